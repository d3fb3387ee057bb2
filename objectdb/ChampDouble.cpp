/*
 * Instantiates the champ template for doubles under TMethodesDouble and registers the resulting
 * class.
 */
#include "objectdb/ChampDouble.h"

#include "runtime/Unites.h"

template class _CHAMP_CLASS_<TMethodesDouble, TParametreDouble>;

void InitialiserUniteChampDouble() {
  TracerModule("Initialisation du module ChampDouble.");
  TCustomChamp::EnregistrerClasseChamp(ClasseChampDe<TChampDouble>());
}
