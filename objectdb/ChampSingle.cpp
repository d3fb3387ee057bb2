/*
 * Instantiates the single-precision champ template for the whole program and registers
 * TChampSingle by type name.
 */
#include "objectdb/ChampSingle.h"

#include "runtime/Unites.h"

template class _CHAMP_CLASS_<TMethodesSingle, TParametreSingle>;

void InitialiserUniteChampSingle() {
  TracerModule("Initialisation du module ChampSingle.");
  TCustomChamp::EnregistrerClasseChamp(ClasseChampDe<TChampSingle>());
}
