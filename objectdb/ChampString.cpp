/*
 * Instantiates the string champ template for the whole program and registers TChampString by type
 * name.
 */
#include "objectdb/ChampString.h"

#include "runtime/Unites.h"

template class _CHAMP_CLASS_<TMethodesString, TParametreString>;

void InitialiserUniteChampString() {
  TracerModule("Initialisation du module ChampString.");
  TCustomChamp::EnregistrerClasseChamp(ClasseChampDe<TChampString>());
}
