/*
 * Instantiates the champ template for interface references and registers TChampInterface as a
 * champ class.
 */
#include "objectdb/ChampInterface.h"

#include "runtime/Unites.h"

template class _CHAMP_CLASS_<TMethodesIInterface, TParametreInterface>;

void InitialiserUniteChampInterface() {
  TracerModule("Initialisation du module ChampInterface.");
  TCustomChamp::EnregistrerClasseChamp(ClasseChampDe<TChampInterface>());
}
