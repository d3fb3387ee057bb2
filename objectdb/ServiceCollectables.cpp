#include "objectdb/ServiceCollectables.h"

#include <vector>

#include "runtime/Unites.h"

namespace {

ICollectable* Collectable(IInterface* Interface) {
  return Interface ? dynamic_cast<ICollectable*>(Interface) : nullptr;
}

}  // namespace

TServiceCollectables::TServiceCollectables(std::string Nom, uint8_t Priorite, const TypeAccesseurService* Accesseur)
    : TServiceInterfaces(std::move(Nom), Priorite, Accesseur) {}

bool TServiceCollectables::Ajouter(IInterface* Interface) {
  ICollectable* Element = Collectable(Interface);
  // Collecting itself would never end.
  if (!Element || Element == static_cast<ICollectable*>(this)) return false;
  return TServiceInterfaces::Ajouter(Interface);
}

bool TServiceCollectables::Retirer(IInterface* Interface) {
  return Collectable(Interface) && TServiceInterfaces::Retirer(Interface);
}

void TServiceCollectables::AjouterOptions(TypeOptionsCollecte Options) {
  FOptionsCollecte = FOptionsCollecte + Options;
  for (IInterface* Interface : std::vector<IInterface*>(Interfaces()))
    if (Contient(Interface)) Collectable(Interface)->AjouterOptions(Options);
}

void TServiceCollectables::RetirerOptions(TypeOptionsCollecte Options) {
  FOptionsCollecte = FOptionsCollecte - Options;
  for (IInterface* Interface : std::vector<IInterface*>(Interfaces()))
    if (Contient(Interface)) Collectable(Interface)->RetirerOptions(Options);
}

void TServiceCollectables::Collecter(TypeOptionsCollecte Options, TErreur*& Erreur) {
  if ((Options * FOptionsCollecte).Vide()) return;
  // A transient table that collects hands itself to the collector and may leave the service: the
  // walk is on a copy, and skips what has left.
  for (IInterface* Interface : std::vector<IInterface*>(Interfaces())) {
    if (!Contient(Interface)) continue;
    TErreur* ErreurElement = nullptr;
    Collectable(Interface)->Collecter(FOptionsCollecte, ErreurElement);
    RassemblerErreur(Erreur, ErreurElement, "TServiceCollectables.Collecter");
  }
}

TErreur* TServiceCollectables::ExecuterService() {
  TErreur* Erreur = nullptr;
  Collecter(FOptionsCollecte, Erreur);
  return Erreur;
}

TServiceCollectables* TServiceCollectablesApplication::CreerService() {
  return new TServiceCollectables("TServiceCollectablesApplication", 2, Descripteur());
}

void InitialiserUniteServiceCollectables() {
  TracerModule("Initialisation du module ServiceCollectables.");
}
