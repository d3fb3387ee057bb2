/*
 * Instantiates the champ template for signed 64-bit integers and registers the resulting class.
 */
#include "objectdb/ChampInt64.h"

#include "runtime/Unites.h"

template class _CHAMP_CLASS_<TMethodesInt64, TParametreInt64>;

void InitialiserUniteChampInt64() {
  TracerModule("Initialisation du module ChampInt64.");
  TCustomChamp::EnregistrerClasseChamp(ClasseChampDe<TChampInt64>());
}
