/*
 * Instantiates the champ template for unsigned 32-bit integers and registers its class for lookup.
 */
#include "objectdb/ChampCardinal.h"

#include "runtime/Unites.h"

template class _CHAMP_CLASS_<TMethodesCardinal, TParametreCardinal>;

void InitialiserUniteChampCardinal() {
  TracerModule("Initialisation du module ChampCardinal.");
  TCustomChamp::EnregistrerClasseChamp(ClasseChampDe<TChampCardinal>());
}
