#include "model/tables/ComposantesGroupe.h"

#include <vector>

#include "model/resources/Ressources.h"
#include "model/tables/RelationsRessources.h"
#include "runtime/Memoire.h"
#include "runtime/Unites.h"

uint8_t ModeLiaison = 0;

namespace {

// One walk in progress: what it calls, its Mode, the resources it has reached by a related-resource
// step.
struct TypeNiveau {
  TypeMethodeXi Methode;
  void* Argument;
  uint8_t Mode;
  TypeEnsembleTrie Visitees;
};

// The stack of the walks in progress. It may move when a nested walk makes it grow: the steps of a
// walk find their level by its place, never by an address kept across a call.
std::vector<TypeNiveau> GNiveaux;

// A level pushed for the walk's life, its set freed and the level popped on every path.
class TNiveau {
 public:
  TNiveau(TypeMethodeXi Methode, void* Argument, uint8_t Mode) : FPlace(GNiveaux.size()) {
    TypeEnsembleTrie Visitees;
    EnsembleInitialiser(Visitees);
    try {
      GNiveaux.push_back({Methode, Argument, Mode, Visitees});
    } catch (...) {
      EnsembleLiberer(Visitees);
      throw;
    }
  }
  ~TNiveau() {
    EnsembleLiberer(GNiveaux[FPlace].Visitees);
    GNiveaux.pop_back();
  }
  TNiveau(const TNiveau&) = delete;
  TNiveau& operator=(const TNiveau&) = delete;

  size_t FPlace;
};

TypeNiveau& Niveau(void* Place) {
  return GNiveaux[*static_cast<const size_t*>(Place)];
}

// The walk's action on the current resource.
bool AppelerMethode(void* Place) {
  const TypeMethodeXi Methode = Niveau(Place).Methode;
  return Methode.Routine(Methode.Objet, Niveau(Place).Argument);
}

// Back to resource record Ressource, which an action may have moved away from.
void Revenir(uint32_t Ressource) {
  XiAllerA(TableRessources.Magasin(), Ressource);
}

// A resource reached by a related-resource step: the action, the first time only.
bool NouvelleAtteinte(void* Place) {
  if (!EnsembleAjouter(TableRessources.NumeroCourant(), Niveau(Place).Visitees)) return false;
  return AppelerMethode(Place);
}

// The resources related to the current one, in the walk's Mode, each once.
bool LieesNonVisitees(void* Place) {
  return ParcourirRessourcesLiees(Niveau(Place).Mode != 0, NouvelleAtteinte, Place);
}

// A class: the action, then its related resources. A part: the action on its classes, then its
// related resources.
bool ClasseEtLiees(void* Place) {
  const uint32_t Ressource = TableRessources.NumeroCourant();
  if (AppelerMethode(Place)) return true;
  Revenir(Ressource);
  return LieesNonVisitees(Place);
}
bool ClassesDePartieEtLiees(void* Place) {
  const uint32_t Ressource = TableRessources.NumeroCourant();
  if (ParcourirRessourcesParentes(GR_Classe, AppelerMethode, Place)) return true;
  Revenir(Ressource);
  return LieesNonVisitees(Place);
}

// One resource a group holds.
bool ComposanteDuGroupe(void* Place) {
  const uint8_t Genre = TableRessources.Ligne().Genre;
  if (Genre == GR_Classe) return ClasseEtLiees(Place);
  if (EstPartie(Genre)) return ClassesDePartieEtLiees(Place);
  return false;
}

bool ParcourirComposantes(bool Developper, uint8_t Mode, TypeMethodeXi Methode, void* Argument) {
  if (!TableRessources.Existe() || TableRessources.NumeroCourant() == 0 || Methode.Routine == nullptr) return false;
  ModeLiaison = Mode;
  TRetourPosition Retour(TableRessources);
  const TNiveau Pile(Methode, Argument, Mode);
  size_t Place = Pile.FPlace;
  void* const P = &Place;
  switch (TableRessources.Ligne().Genre) {
    case GR_Groupe:
      if (!Developper) return AppelerMethode(P);
      if (AppelerMethode(P)) return true;
      Revenir(Retour.Numero());
      return ParcourirRessourcesLiees(false, ComposanteDuGroupe, P);
    case GR_Classe:
      return ClasseEtLiees(P);
    case GR_Partie:
    case GR_Partie2:
      if (Developper) return ClassesDePartieEtLiees(P);
      if (ParcourirRessourcesParentes(GR_Classe, AppelerMethode, P)) return true;
      Revenir(Retour.Numero());
      return AppelerMethode(P);
    case GR_Professeur:
    case GR_Salle:
      return AppelerMethode(P);
    default:
      return false;
  }
}

}  // namespace

bool ParcourirComposantesGroupe(bool Developper, uint8_t Mode, TypeRoutineXi Action, void* Argument) {
  if (Action == nullptr) return false;
  TAppelRoutine Appel(Action);
  TypeMethodeXi Methode;
  Appel.CommeMethode(Methode);
  return ParcourirComposantes(Developper, Mode, Methode, Argument);
}

bool ParcourirComposantesGroupeMethode(bool Developper, uint8_t Mode, void* Argument, TypeMethodeXi Methode) {
  return ParcourirComposantes(Developper, Mode, Methode, Argument);
}

int32_t ProfondeurComposantesGroupe() {
  return static_cast<int32_t>(GNiveaux.size());
}

void InitialiserUniteComposantesGroupe() {
  TracerModule("Initialisation du module ComposantesGroupe.");
  ModeLiaison = 0;
}

void FinaliserUniteComposantesGroupe() {
  TracerModule("Finalisation du module ComposantesGroupe.");
  ModeLiaison = 0;
  GNiveaux.clear();
  GNiveaux.shrink_to_fit();
}
