/*
 * Instantiates the champ template for stored durations and registers TChampDuree as a champ class.
 */
#include "objectdb/ChampDuree.h"

#include "runtime/Unites.h"

template class _CHAMP_CLASS_<TMethodesDuree, TParametreDuree>;

void InitialiserUniteChampDuree() {
  TracerModule("Initialisation du module ChampDuree.");
  TCustomChamp::EnregistrerClasseChamp(ClasseChampDe<TChampDuree>());
}
