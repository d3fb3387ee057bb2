#include "runtime/Classes.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "runtime/Unites.h"

namespace {

// Created at the first registration, freed by the shutdown pass.
std::unique_ptr<TListeClassesFinalisables> ClassesFinalisables;

// Class name → class; created at the first registration, freed by the registry's finaliser.
using TypeAssociationNomsClasses = std::map<std::string, const TClasse*, std::less<>>;
std::unique_ptr<TypeAssociationNomsClasses> AssociationNomsClasses;

}  // namespace

// --- TListeClassesFinalisables -------------------------------------------------------------------

bool TListeClassesFinalisables::Ajouter(const TClasse& Classe) {
  if (Contient(Classe)) return false;
  FClasses.push_back(&Classe);
  return true;
}

bool TListeClassesFinalisables::Contient(const TClasse& Classe) const {
  return std::find(FClasses.begin(), FClasses.end(), &Classe) != FClasses.end();
}

int32_t TListeClassesFinalisables::Finaliser() {
  const int32_t Limite = Nombre() + MargeFinalisations;
  int32_t Appels = 0;
  while (!FClasses.empty() && Appels < Limite) {
    const TClasse* Classe = FClasses.front();
    FClasses.erase(FClasses.begin());
    ++Appels;
    // A finaliser may register classes: they join the list behind the ones waiting.
    if (TClasse::TypeFinaliseur Finaliseur = Classe->Finaliseur()) Finaliseur();
  }
  FClasses.clear();
  return Appels;
}

// --- TClasseFinalisable --------------------------------------------------------------------------

void TClasseFinalisable::EnregistrerClasse(const TClasse& Classe) {
  if (!ClassesFinalisables) ClassesFinalisables = std::make_unique<TListeClassesFinalisables>();
  ClassesFinalisables->Ajouter(Classe);
}

bool TClasseFinalisable::EstEnregistree(const TClasse& Classe) {
  return ClassesFinalisables && ClassesFinalisables->Contient(Classe);
}

std::vector<const TClasse*> TClasseFinalisable::ClassesEnregistrees() {
  return ClassesFinalisables ? ClassesFinalisables->Classes() : std::vector<const TClasse*>();
}

void FinaliserClasses() {
  if (!ClassesFinalisables) return;
  ClassesFinalisables->Finaliser();
  // Registrations made by the last finalisers, past the cap, went to this list: dropped with it.
  ClassesFinalisables.reset();
}

// --- TGestionnaireNomsDeClasse -------------------------------------------------------------------

void TGestionnaireNomsDeClasse::Enregistrer(const TClasse& Classe) {
  if (!AssociationNomsClasses) {
    AssociationNomsClasses = std::make_unique<TypeAssociationNomsClasses>();
    // A registry created again after the shutdown pass must still be freed by the next one.
    TClasseFinalisable::EnregistrerClasse(ClasseStatique());
  }
  const auto Trouve = AssociationNomsClasses->find(Classe.Nom());
  if (Trouve != AssociationNomsClasses->end())
    Trouve->second = &Classe;
  else
    AssociationNomsClasses->emplace(std::string(Classe.Nom()), &Classe);
}

const TClasse* TGestionnaireNomsDeClasse::Chercher(std::string_view Nom) {
  if (!AssociationNomsClasses) return nullptr;
  const auto Trouve = AssociationNomsClasses->find(Nom);
  return Trouve == AssociationNomsClasses->end() ? nullptr : Trouve->second;
}

std::unique_ptr<TObjetInterfacable> TGestionnaireNomsDeClasse::Creer(std::string_view Nom) {
  const TClasse* Classe = Chercher(Nom);
  return Classe ? Classe->Creer() : nullptr;
}

std::vector<const TClasse*> TGestionnaireNomsDeClasse::Enregistrees() {
  std::vector<const TClasse*> Classes;
  if (AssociationNomsClasses)
    for (const auto& [Nom, Classe] : *AssociationNomsClasses) Classes.push_back(Classe);
  return Classes;
}

void TGestionnaireNomsDeClasse::Finaliser() {
  AssociationNomsClasses.reset();
}

void InitialiserUniteClasses() {
  TracerModule("Initialisation du module Classes.");
  TClasseFinalisable::EnregistrerClasse(ClasseDe<TGestionnaireNomsDeClasse>());
}

void FinaliserUniteClasses() {
  FinaliserClasses();
  TracerModule("Finalisation du module Classes.");
}
