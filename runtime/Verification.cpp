#include "runtime/Verification.h"

#include <string_view>

#include "runtime/Arbres.h"
#include "runtime/Unites.h"

TypeEventId IdEvtErreursVerification = 0;

namespace {

constexpr std::string_view NomsOptionsVerification[] = {"OV_Globale", "OV_AvecCorrection", "OV_AvecTrace",
                                                        "OV_AvecMessage"};

IVerifiable* Verifiable(IInterface* Interface) {
  return Interface ? dynamic_cast<IVerifiable*>(Interface) : nullptr;
}

}  // namespace

// --- TCustomVerifiable ---------------------------------------------------------------------------

TCustomVerifiable::TCustomVerifiable(bool PossedeObjets) : TListeObjetsInterfacable(PossedeObjets) {}

TCustomVerifiable::~TCustomVerifiable() {
  // The service would otherwise verify a freed object at the next turn.
  TServiceVerifiablesApplication::Desenregistrer(this);
}

void TCustomVerifiable::SetVerificationActive(bool Valeur) {
  if (Valeur == FVerificationActive) return;
  FVerificationActive = Valeur;
  if (FSurChangement) FSurChangement(this);
}

void TCustomVerifiable::AjouterOptions(TypeOptionsVerification Options) {
  FOptionsVerification = FOptionsVerification + Options;
  for (int32_t i = 0; i < Nombre(); ++i)
    if (auto* Element = Interroger<IVerifiable>(this->Element(i))) Element->AjouterOptions(Options);
}

void TCustomVerifiable::RetirerOptions(TypeOptionsVerification Options) {
  FOptionsVerification = FOptionsVerification - Options;
  for (int32_t i = 0; i < Nombre(); ++i)
    if (auto* Element = Interroger<IVerifiable>(this->Element(i))) Element->RetirerOptions(Options);
}

void TCustomVerifiable::Verifier(TypeOptionsVerification Options, TErreur*& Erreur) {
  if (!FVerificationActive) return;
  const TypeOptionsVerification Communes = Options * FOptionsVerification;
  if (Communes.Vide()) return;
  for (int32_t i = 0; i < Nombre(); ++i) {
    auto* Element = Interroger<IVerifiable>(this->Element(i));
    if (!Element) continue;
    TErreur* ErreurElement = nullptr;
    Element->Verifier(Communes, ErreurElement);
    if (!ErreurElement) continue;
    if (!Erreur) Erreur = new TErreur("TCustomVerifiable.Verifier");
    ErreurElement->AttacherA(Erreur);
  }
  if (Erreur && FSurErreur) FSurErreur(this, Erreur);
}

std::string TCustomVerifiable::TracerProprietes(TCustomTraceur* Traceur) const {
  return Traceur->TracerValeur("Options", TChaineVerification::OptionsEnChaine(FOptionsVerification)) +
         Traceur->TracerValeur("VerificationActive", BooleenEnTexte(FVerificationActive));
}

std::string TCustomVerifiable::TracerContenu(bool Complet, TCustomTraceur* Traceur) const {
  std::string Texte;
  for (int32_t i = 0; i < Nombre(); ++i) Texte += TCustomTracable::TracerObjet(Element(i), Complet, Traceur);
  return Texte;
}

// --- TChaineVerification -------------------------------------------------------------------------

std::string TChaineVerification::OptionEnChaine(TypeOptionVerification Option) {
  const auto Rang = static_cast<size_t>(Option);
  return Rang < std::size(NomsOptionsVerification) ? std::string(NomsOptionsVerification[Rang]) : "Inconnu";
}

std::string TChaineVerification::OptionsEnChaine(TypeOptionsVerification Options) {
  return OptionsEnTexte(NomsOptionsVerification, Options.Bits());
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
    if (!ErreurElement) continue;
    if (!Erreur) Erreur = new TErreur("TServiceVerifiables.Verifier");
    ErreurElement->AttacherA(Erreur);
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
