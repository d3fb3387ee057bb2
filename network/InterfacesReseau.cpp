/*
 * Registers the identity of each network interface at start-up so that objects can be queried for
 * it; an interface added to the header needs its own line here, and finalisation only traces.
 */
#include "network/InterfacesReseau.h"

#include "runtime/Unites.h"

void InitialiserUniteInterfacesReseau() {
  TracerModule("Initialisation du module InterfacesReseau.");
  EnregistrerInterface<IInterlocuteurReseau>();
  EnregistrerInterface<ISerialisationRequete>();
  EnregistrerInterface<ISerialisationReponse>();
  EnregistrerInterface<IDeclarationObjets>();
  EnregistrerInterface<IObjetParReference>();
  EnregistrerInterface<IContenuObjet>();
  EnregistrerInterface<IIdentifiableReseau>();
  EnregistrerInterface<IExecutableLocal>();
  EnregistrerInterface<ITraitementParDefaut>();
  EnregistrerInterface<IInterlocuteur>();
}

void FinaliserUniteInterfacesReseau() {
  TracerModule("Finalisation du module InterfacesReseau.");
}
