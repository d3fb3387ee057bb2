/*
 * Instantiates the champ template for Booleans and registers its class among the champ classes.
 */
#include "objectdb/ChampBooleen.h"

#include "runtime/Unites.h"

template class _CHAMP_CLASS_<TMethodesBooleen, TParametreBooleen>;

void InitialiserUniteChampBooleen() {
  TracerModule("Initialisation du module ChampBooleen.");
  TCustomChamp::EnregistrerClasseChamp(ClasseChampDe<TChampBooleen>());
}
