/*
 * Instantiates the champ template for doubles under TMethodesReal and registers the resulting
 * class.
 */
#include "objectdb/ChampReal.h"

#include "runtime/Unites.h"

template class _CHAMP_CLASS_<TMethodesReal, TParametreReal>;

void InitialiserUniteChampReal() {
  TracerModule("Initialisation du module ChampReal.");
  TCustomChamp::EnregistrerClasseChamp(ClasseChampDe<TChampReal>());
}
