/*
 * Instantiates the UTF-16 string champ template for the whole program and registers
 * TChampWideString by type name.
 */
#include "objectdb/ChampWideString.h"

#include "runtime/Unites.h"

template class _CHAMP_CLASS_<TMethodesWideString, TParametreWideString>;

void InitialiserUniteChampWideString() {
  TracerModule("Initialisation du module ChampWideString.");
  TCustomChamp::EnregistrerClasseChamp(ClasseChampDe<TChampWideString>());
}
