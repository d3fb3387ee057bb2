#include "runtime/RamasseMiettes.h"

#include <string_view>

#include "runtime/Arbres.h"
#include "runtime/Unites.h"

namespace {

constexpr std::string_view NomsOptionsCollecte[] = {"OC_Globale", "OC_AvecDestruction", "OC_AvecTrace",
                                                    "OC_AvecMessage"};

}  // namespace

// --- TObjetTemporaire ----------------------------------------------------------------------------

TObjetTemporaire::TObjetTemporaire(bool AvecRamasseMiettes) {
  if (AvecRamasseMiettes) TRamasseMiettes::Enregistrer(this);
}

TObjetTemporaire::~TObjetTemporaire() {
  TRamasseMiettes::Desenregistrer(this);
}

// --- the collector -------------------------------------------------------------------------------

bool TServiceRamasseMiettes::Ajouter(TObjetInterfacable* Objet) {
  if (auto* Collectable = dynamic_cast<TCustomCollectable*>(Objet)) Collectable->SetCollecteActive(false);
  return TServiceObjets::Ajouter(Objet);
}

TErreur* TServiceRamasseMiettes::ExecuterService() {
  while (LibererPremier()) {
  }
  return nullptr;
}

TServiceRamasseMiettes* TRamasseMiettes::CreerService() {
  return new TServiceRamasseMiettes("TRamasseMiettes", 1, true, Descripteur());
}

// --- TCustomCollectable --------------------------------------------------------------------------

TCustomCollectable::TCustomCollectable(bool PossedeObjets) : TListeObjetsInterfacable(PossedeObjets) {}

void TCustomCollectable::SetCollecteActive(bool Valeur) {
  if (Valeur == FCollecteActive) return;
  FCollecteActive = Valeur;
  if (FSurChangement) FSurChangement(this);
}

void TCustomCollectable::AjouterOptions(TypeOptionsCollecte Options) {
  FOptionsCollecte = FOptionsCollecte + Options;
  for (int32_t i = 0; i < Nombre(); ++i)
    if (auto* Element = Interroger<ICollectable>(this->Element(i))) Element->AjouterOptions(Options);
}

void TCustomCollectable::RetirerOptions(TypeOptionsCollecte Options) {
  FOptionsCollecte = FOptionsCollecte - Options;
  for (int32_t i = 0; i < Nombre(); ++i)
    if (auto* Element = Interroger<ICollectable>(this->Element(i))) Element->RetirerOptions(Options);
}

void TCustomCollectable::Collecter(TypeOptionsCollecte Options, TErreur*& Erreur) {
  if (!FCollecteActive) return;
  const TypeOptionsCollecte Communes = Options * FOptionsCollecte;
  if (Communes.Vide()) return;
  for (int32_t i = 0; i < Nombre(); ++i) {
    auto* Element = Interroger<ICollectable>(this->Element(i));
    if (!Element) continue;
    TErreur* ErreurElement = nullptr;
    Element->Collecter(Communes, ErreurElement);
    if (!ErreurElement) continue;
    if (!Erreur) Erreur = new TErreur("TCustomCollectable.Collecter");
    ErreurElement->AttacherA(Erreur);
  }
  if (Erreur && FSurErreur) FSurErreur(this, Erreur);
}

std::string TCustomCollectable::TracerProprietes(TCustomTraceur* Traceur) const {
  return Traceur->TracerValeur("Options", TChaineCollectable::OptionsEnChaine(FOptionsCollecte)) +
         Traceur->TracerValeur("CollecteActive", BooleenEnTexte(FCollecteActive));
}

std::string TCustomCollectable::TracerContenu(bool Complet, TCustomTraceur* Traceur) const {
  std::string Texte;
  for (int32_t i = 0; i < Nombre(); ++i) Texte += TCustomTracable::TracerObjet(Element(i), Complet, Traceur);
  return Texte;
}

// --- TChaineCollectable --------------------------------------------------------------------------

std::string TChaineCollectable::OptionEnChaine(TypeOptionCollecte Option) {
  const auto Rang = static_cast<size_t>(Option);
  return Rang < std::size(NomsOptionsCollecte) ? std::string(NomsOptionsCollecte[Rang]) : "Inconnu";
}

std::string TChaineCollectable::OptionsEnChaine(TypeOptionsCollecte Options) {
  return OptionsEnTexte(NomsOptionsCollecte, Options.Bits());
}

void InitialiserUniteRamasseMiettes() {
  TracerModule("Initialisation du module RamasseMiettes.");
  EnregistrerInterface<ICollectable>();
}

void FinaliserUniteRamasseMiettes() {
  TracerModule("Finalisation du module RamasseMiettes.");
}
