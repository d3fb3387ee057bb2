/*
 * Ties temporary objects to the collector service: construction may register them, destruction
 * always withdraws them, and the service's turn frees whatever is still registered.
 */
#include "runtime/RamasseMiettes.h"

#include "runtime/Unites.h"

// --- TObjetTemporaire ----------------------------------------------------------------------------

TObjetTemporaire::TObjetTemporaire(bool AvecRamasseMiettes) {
  if (AvecRamasseMiettes) TRamasseMiettes::Enregistrer(this);
}

TObjetTemporaire::~TObjetTemporaire() {
  TRamasseMiettes::Desenregistrer(this);
}

// --- the collector -------------------------------------------------------------------------------

bool TServiceRamasseMiettes::Ajouter(TObjetInterfacable* Objet) {
  // A null or another kind of object fails the cast and goes straight to the list.
  if (auto* Collectable = dynamic_cast<TCustomCollectable*>(Objet)) Collectable->SetCollecteActive(false);
  return TServiceObjets::Ajouter(Objet);
}

TErreur* TServiceRamasseMiettes::ExecuterService() {
  // Taking the first entry afresh at each pass keeps the loop valid while destructors add or
  // withdraw entries.
  while (LibererPremier()) {
  }
  return nullptr;
}

TServiceRamasseMiettes* TRamasseMiettes::CreerService() {
  return new TServiceRamasseMiettes("TRamasseMiettes", 1, true, Descripteur());
}

void InitialiserUniteRamasseMiettes() {
  TracerModule("Initialisation du module RamasseMiettes.");
  EnregistrerInterface<ICollectable>();
}

void FinaliserUniteRamasseMiettes() {
  TracerModule("Finalisation du module RamasseMiettes.");
}
