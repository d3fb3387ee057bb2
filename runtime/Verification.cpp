/*
 * Runs the verification pass of the service and publishes what it finds. ExecuterService starts a
 * pass with the service's own options, Verifier gathers the errors into one tree, and
 * SignalerErreurs notifies the subscribers, then switches the application's service off. The event
 * identifier must have been drawn by the unit's start before any of this.
 */
#include "runtime/Verification.h"

#include <vector>

#include "runtime/Arbres.h"
#include "runtime/Unites.h"

TypeEventId IdEvtErreursVerification = 0;

// --- TCustomVerifiable ---------------------------------------------------------------------------

TCustomVerifiable::~TCustomVerifiable() {
  // The service would otherwise verify a freed object at the next turn.
  TServiceVerifiablesApplication::Desenregistrer(this);
}

// --- TServiceVerifiables -------------------------------------------------------------------------

TServiceVerifiables::TServiceVerifiables(std::string Nom, uint8_t Priorite,
                                         const TypeAccesseurService* Accesseur)
    : _TSERVICE_OPTIONS_(std::move(Nom), Priorite, Accesseur, {OV_Globale}) {}

void TServiceVerifiables::Verifier(TypeOptionsVerification Options, TErreur*& Erreur) {
  // With service options [OV_Globale], a call with [OV_AvecTrace] stops here: an error the caller
  // passed in is neither changed nor published.
  if ((Options * OptionsService()).Vide()) return;
  PasserService(Options, Erreur, "TServiceVerifiables.Verifier");
  if (Erreur) SignalerErreurs(Erreur);
}

void TServiceVerifiables::SignalerErreurs(TErreur* Erreur) {
  const TypeAccesseurService* Acces = Accesseur();
  if (!Acces || !Acces->Classe().HeriteDe(ClasseDe<TServiceVerifiablesApplication>())) return;
  Notifier(IdEvtErreursVerification, Erreur);
  // Comes after the notification, so subscribers are called before this switches the service off.
  if (TServiceVerifiables* Service = TServiceVerifiablesApplication::LireService()) Service->SetActif(false);
}

TErreur* TServiceVerifiables::ExecuterService() {
  TErreur* Erreur = nullptr;
  Verifier(OptionsService(), Erreur);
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
