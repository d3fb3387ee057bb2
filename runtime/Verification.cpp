#include "runtime/Verification.h"

#include <vector>

#include "runtime/Arbres.h"
#include "runtime/Unites.h"

TypeEventId IdEvtErreursVerification = 0;

namespace {

IVerifiable* Verifiable(IInterface* Interface) {
  return Interface ? dynamic_cast<IVerifiable*>(Interface) : nullptr;
}

}  // namespace

// --- TCustomVerifiable ---------------------------------------------------------------------------

TCustomVerifiable::~TCustomVerifiable() {
  // The service would otherwise verify a freed object at the next turn.
  TServiceVerifiablesApplication::Desenregistrer(this);
}

// --- TServiceVerifiables -------------------------------------------------------------------------

TServiceVerifiables::TServiceVerifiables(std::string Nom, uint8_t Priorite,
                                         const TypeAccesseurService* Accesseur)
    : TServiceInterfaces(std::move(Nom), Priorite, Accesseur) {}

bool TServiceVerifiables::Ajouter(IInterface* Interface) {
  IVerifiable* Element = Verifiable(Interface);
  // Verifying itself would never end.
  if (!Element || Element == static_cast<IVerifiable*>(this)) return false;
  return TServiceInterfaces::Ajouter(Interface);
}

bool TServiceVerifiables::Retirer(IInterface* Interface) {
  return Verifiable(Interface) && TServiceInterfaces::Retirer(Interface);
}

void TServiceVerifiables::AjouterOptions(TypeOptionsVerification Options) {
  FOptionsVerification = FOptionsVerification + Options;
  for (IInterface* Interface : std::vector<IInterface*>(Interfaces()))
    if (Contient(Interface)) Verifiable(Interface)->AjouterOptions(Options);
}

void TServiceVerifiables::RetirerOptions(TypeOptionsVerification Options) {
  FOptionsVerification = FOptionsVerification - Options;
  for (IInterface* Interface : std::vector<IInterface*>(Interfaces()))
    if (Contient(Interface)) Verifiable(Interface)->RetirerOptions(Options);
}

void TServiceVerifiables::Verifier(TypeOptionsVerification Options, TErreur*& Erreur) {
  if ((Options * FOptionsVerification).Vide()) return;
  // A verifier may leave the service (or free another verifiable) while verifying: the walk is on a
  // copy, and skips what has left.
  for (IInterface* Interface : std::vector<IInterface*>(Interfaces())) {
    if (!Contient(Interface)) continue;
    TErreur* ErreurElement = nullptr;
    Verifiable(Interface)->Verifier(FOptionsVerification, ErreurElement);
    RassemblerErreur(Erreur, ErreurElement, "TServiceVerifiables.Verifier");
  }
  if (Erreur) SignalerErreurs(Erreur);
}

void TServiceVerifiables::SignalerErreurs(TErreur* Erreur) {
  const TypeAccesseurService* Acces = Accesseur();
  if (!Acces || !Acces->Classe().HeriteDe(ClasseDe<TServiceVerifiablesApplication>())) return;
  Notifier(IdEvtErreursVerification, Erreur);
  if (TServiceVerifiables* Service = TServiceVerifiablesApplication::LireService()) Service->SetActif(false);
}

TErreur* TServiceVerifiables::ExecuterService() {
  TErreur* Erreur = nullptr;
  Verifier(FOptionsVerification, Erreur);
  return Erreur;
}

TServiceVerifiables* TServiceVerifiablesApplication::CreerService() {
  return new TServiceVerifiables("ServiceVerifiablesApplication", 0, Descripteur());
}

void InitialiserUniteVerification() {
  TracerModule("Initialisation du module Verification.");
  EnregistrerInterface<IVerifiable>();
  IdEvtErreursVerification = TObjetAbonnant::NouvelEvenement();
}

void FinaliserUniteVerification() {
  TracerModule("Finalisation du module Verification.");
}
