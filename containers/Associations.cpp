/*
 * Instantiates the association template for the three key and value pairings its header declares
 * extern, and supplies the deletion of owned objects that pair removal and Vider reach through the
 * virtual LibererValeur.
 */
#include "containers/Associations.h"

#include "runtime/Unites.h"

template class _TEMPLATE_ASSOC<uint32_t, TObjetInterfacable*, ComparaisonsCardinalObjet>;
template class _TEMPLATE_ASSOC<std::string, const TClasse*, ComparaisonsStringClass>;
template class _TEMPLATE_ASSOC<TObjetInterfacable*, TypeListeEventId, ComparaisonsObjetTypeListeEventId>;

void TAssociationCardinalObjet::LibererValeur(TObjetInterfacable*& Valeur) {
  delete Valeur;
  Valeur = nullptr;
}

void InitialiserUniteAssociations() {
  TracerModule("Initialisation du module Associations.");
}

void FinaliserUniteAssociations() {
  TracerModule("Finalisation du module Associations.");
}
