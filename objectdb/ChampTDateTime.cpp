/*
 * Instantiates the date champ template for the whole program and registers TChampTDateTime by its
 * type name.
 */
#include "objectdb/ChampTDateTime.h"

#include "runtime/Unites.h"

template class _CHAMP_CLASS_<TMethodesTDateTime, TParametreTDateTime>;

void InitialiserUniteChampTDateTime() {
  TracerModule("Initialisation du module ChampTDateTime.");
  TCustomChamp::EnregistrerClasseChamp(ClasseChampDe<TChampTDateTime>());
}
