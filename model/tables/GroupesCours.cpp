#include "model/tables/GroupesCours.h"

#include <algorithm>

#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/CommandesRelationsCours.h"
#include "model/tables/ParcoursRelationsCours.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/TablesUnite.h"

namespace {

bool EstClasseOuPartie(uint8_t Genre) { return Genre >= GR_Classe && Genre <= GR_Partie2; }

// The resources resource record R contains, sorted and each once; only its classes and parts when
// ClassesSeules.
std::vector<uint32_t> RessourcesLiees(uint32_t R, bool ClassesSeules) {
  std::vector<uint32_t> Liees;
  TRetourPosition Retour(TableRessources);
  if (R == 0 || !XiAllerA(TableRessources.Magasin(), R)) return Liees;
  ParcourirRessourcesLiees(false, NoterRessourceCourante, &Liees);
  if (ClassesSeules) {
    std::erase_if(Liees, [](uint32_t N) {
      return !XiAllerA(TableRessources.Magasin(), N) || !EstClasseOuPartie(TableRessources.Ligne().Genre);
    });
  }
  std::sort(Liees.begin(), Liees.end());
  Liees.erase(std::unique(Liees.begin(), Liees.end()), Liees.end());
  return Liees;
}

struct TypeLigne {
  uint32_t Numero;
  TypeRelationCours Relation;
};
bool NoterLigne(void* Lignes) {
  static_cast<std::vector<TypeLigne>*>(Lignes)->push_back({TableRelationsCours.NumeroCourant(), TableRelationsCours.Ligne()});
  return false;
}
// The rows of course record Cours, in the order of the relations' index 2 (kind, resource, creation).
std::vector<TypeLigne> LignesRelationsDuCours(uint32_t Cours) {
  std::vector<TypeLigne> Lignes;
  ParcourirRelationsDuCours(Cours, NoterLigne, &Lignes, true);
  return Lignes;
}

// Removes row record Ligne (without the pieces' rows).
void RetirerLigne(uint32_t Ligne) {
  TRetourPosition Retour(TableRelationsCours);
  if (XiAllerA(TableRelationsCours.Magasin(), Ligne)) RetirerRessourceDuCours(false);
}

}  // namespace

bool MemesRessourcesLiees(uint32_t R1, uint32_t R2) { return RessourcesLiees(R1, false) == RessourcesLiees(R2, false); }

bool ComposantesEgales(const std::vector<uint32_t>& Ensemble, uint32_t Groupe) {
  return RessourcesLiees(Groupe, true) == Ensemble;
}

uint32_t TrouverGroupeDeComposantes(const std::vector<uint32_t>& Ensemble, uint32_t Exclu) {
  // A group of those components holds the first of them: only the groups that hold it are read, not
  // every group of the base for each course a compaction looks at. Two of them answering send the
  // choice to the walk in name order below.
  if (!Ensemble.empty()) {
    uint32_t Trouve = 0;
    int32_t Nombre = 0;
    std::vector<uint32_t> Candidats = GroupesDeRessource(Ensemble.front());
    std::sort(Candidats.begin(), Candidats.end());
    Candidats.erase(std::unique(Candidats.begin(), Candidats.end()), Candidats.end());
    {
      TRetourPosition Retour(TableRessources);
      for (const uint32_t G : Candidats)
        if (G != Exclu && XiAllerA(TableRessources.Magasin(), G) && TableRessources.Ligne().Genre == GR_Groupe &&
            ComposantesEgales(Ensemble, G)) {
          Trouve = G;
          ++Nombre;
        }
    }
    if (Nombre <= 1) return Trouve;
  }
  std::vector<uint32_t> Groupes;
  {
    TRetourPosition Retour(TableRessources);
    void* T = TableRessources.Magasin();
    for (bool Trouve = XiAllerAuPremier(T, IndexGenreNomRessource); Trouve; Trouve = XiAllerAuSuivant(T, IndexGenreNomRessource))
      if (TableRessources.Ligne().Genre == GR_Groupe) Groupes.push_back(TableRessources.NumeroCourant());
  }
  for (const uint32_t G : Groupes)
    if (G != Exclu && ComposantesEgales(Ensemble, G)) return G;
  return 0;
}

TGroupesParComposantes::TGroupesParComposantes() {
  std::vector<uint32_t> Groupes;
  {
    TRetourPosition Retour(TableRessources);
    void* T = TableRessources.Magasin();
    for (bool Trouve = XiAllerAuPremier(T, IndexGenreNomRessource); Trouve;
         Trouve = XiAllerAuSuivant(T, IndexGenreNomRessource))
      if (TableRessources.Ligne().Genre == GR_Groupe) Groupes.push_back(TableRessources.NumeroCourant());
  }
  // In name order, so that the first group of a set keeps it.
  for (const uint32_t G : Groupes) FGroupes.try_emplace(RessourcesLiees(G, true), G);
}

uint32_t TGroupesParComposantes::Trouver(const std::vector<uint32_t>& Ensemble) const {
  const auto Groupe = FGroupes.find(Ensemble);
  return Groupe == FGroupes.end() ? 0 : Groupe->second;
}

void TGroupesParComposantes::Ajouter(uint32_t Groupe) {
  const auto [Place, Nouveau] = FGroupes.try_emplace(RessourcesLiees(Groupe, true), Groupe);
  if (Nouveau || Place->second == Groupe) return;
  // A set held already: the group first in name order keeps it.
  void* T = TableRessources.Magasin();
  if (XiPositionEnregistrement(T, Groupe, IndexGenreNomRessource) <
      XiPositionEnregistrement(T, Place->second, IndexGenreNomRessource))
    Place->second = Groupe;
}

uint32_t GroupeDesClassesDuCours(uint32_t Cours) {
  TRetourPosition Retour(TableCours);
  if (Cours == 0 || !XiAllerA(TableCours.Magasin(), Cours)) return 0;
  const TypeDomaineHebdomadaire Semaines = TableCours.Ligne().Semaines;
  std::vector<uint32_t> Classes;
  for (const TypeLigne& L : LignesRelationsDuCours(Cours))
    if (EstClasseOuPartie(L.Relation.GenreRessource) && !(L.Relation.Semaines & Semaines).EstVide())
      Classes.push_back(L.Relation.Ressource);
  std::sort(Classes.begin(), Classes.end());
  Classes.erase(std::unique(Classes.begin(), Classes.end()), Classes.end());
  return TrouverGroupeDeComposantes(Classes, 0);
}

bool CompacterRelationsCours(bool Appliquer) {
  const uint32_t Cours = TableCours.NumeroCourant();
  if (Cours == 0 || TableCours.Ligne().GenreCours == GC_Parent) return false;
  TRetourPosition RetourCours(TableCours), RetourRelation(TableRelationsCours), RetourRessource(TableRessources);
  const TypeDomaineHebdomadaire P = TableCours.Ligne().Semaines;
  const std::vector<TypeLigne> Lignes = LignesRelationsDuCours(Cours);
  std::vector<const TypeLigne*> Groupes;  // the group rows among the course's weeks
  bool AvecGroupe = false;
  for (const TypeLigne& L : Lignes) {
    if (L.Relation.GenreRessource != GR_Groupe) continue;
    AvecGroupe = true;
    if (!(L.Relation.Semaines & P).EstVide()) Groupes.push_back(&L);
  }
  if (!AvecGroupe || Groupes.empty()) return false;
  if (Groupes.size() > 1) {
    if (Appliquer)
      for (const TypeLigne* L : Groupes) RetirerLigne(L->Numero);
    return true;
  }
  // With no class or part a group row stands for nothing, outside the course's weeks too.
  if (NombreClassesDuCours(Cours) == 0) {
    if (Appliquer)
      for (const TypeLigne& L : Lignes)
        if (L.Relation.GenreRessource == GR_Groupe) RetirerLigne(L.Numero);
    return true;
  }
  const TypeLigne& G = *Groupes.front();
  const uint32_t H = GroupeDesClassesDuCours(Cours);
  if (H == 0 || (G.Relation.Ressource != H && !MemesRessourcesLiees(G.Relation.Ressource, H))) {
    if (Appliquer) RetirerLigne(G.Numero);
    return true;
  }
  // The group's weeks within the course's are those every class and part holds.
  TypeDomaineHebdomadaire C = DomaineToutesSemaines;
  for (const TypeLigne& L : Lignes)
    if (EstClasseOuPartie(L.Relation.GenreRessource) && !(L.Relation.Semaines & P).EstVide())
      C = C & L.Relation.Semaines;
  const TypeDomaineHebdomadaire R = G.Relation.Semaines;
  if ((C & P & R) == (P & R)) return false;
  if (Appliquer && XiAllerA(TableRelationsCours.Magasin(), G.Numero))
    ModifierPresenceRessourceCours((R - P) | (C & P & R));
  return true;
}

bool CompacterRelationsCoursParcours(void* Argument) {
  CompacterRelationsCours(Argument != nullptr && *static_cast<const uint8_t*>(Argument) != 0);
  return false;
}

bool RessourceCouranteDansRelation(uint32_t Groupe) {
  const uint32_t R = TableRessources.NumeroCourant();
  if (R == 0 || Groupe == 0 || !EstClasseOuPartie(TableRessources.Ligne().Genre)) return false;
  TRetourPosition Retour(TableRelationsRessources);
  return TrouverRelationRessources(Groupe, R);
}
