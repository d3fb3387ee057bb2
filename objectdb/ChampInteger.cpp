/*
 * Instantiates the champ template for signed 32-bit integers and registers TChampInteger as a
 * champ class.
 */
#include "objectdb/ChampInteger.h"

#include "runtime/Unites.h"

template class _CHAMP_CLASS_<TMethodesInteger, TParametreInteger>;

void InitialiserUniteChampInteger() {
  TracerModule("Initialisation du module ChampInteger.");
  TCustomChamp::EnregistrerClasseChamp(ClasseChampDe<TChampInteger>());
}
