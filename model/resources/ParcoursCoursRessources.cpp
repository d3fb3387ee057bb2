#include "model/resources/ParcoursCoursRessources.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/ParcoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/Partitions.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsRessources.h"

bool SalleMultipleCourante = false;

namespace {

// A row to visit: its record number and that of the course or resource at its other end, which the
// row must still name at its visit.
struct TypeLigneVisitee {
  uint32_t Relation;
  uint32_t Autre;
};

// The list of a walk in progress, lent for the walk's life from the lists kept one per depth: a walk
// started by an action of another takes the next one. The lists keep their room between walks.
class TListeParcours {
 public:
  TListeParcours() : FProfondeur(Profondeur()++) {
    if (Listes().size() <= FProfondeur) Listes().emplace_back();
    Liste().clear();
  }
  ~TListeParcours() { --Profondeur(); }
  TListeParcours(const TListeParcours&) = delete;
  TListeParcours& operator=(const TListeParcours&) = delete;

  // A deque does not move its lists when it grows, so a walk keeps its own while deeper ones start.
  std::vector<TypeLigneVisitee>& Liste() { return Listes()[FProfondeur]; }

 private:
  static std::deque<std::vector<TypeLigneVisitee>>& Listes() {
    static std::deque<std::vector<TypeLigneVisitee>> L;
    return L;
  }
  static size_t& Profondeur() {
    static size_t P = 0;
    return P;
  }
  size_t FProfondeur;
};

// Gives `SalleMultipleCourante` back at the end of the walk.
class TRetourSalleMultiple {
 public:
  TRetourSalleMultiple() : FAvant(SalleMultipleCourante) {}
  ~TRetourSalleMultiple() { SalleMultipleCourante = FAvant; }
  TRetourSalleMultiple(const TRetourSalleMultiple&) = delete;
  TRetourSalleMultiple& operator=(const TRetourSalleMultiple&) = delete;

 private:
  bool FAvant;
};

bool TablesPretesParcoursCoursRessources() {
  return TableRelationsCours.Existe() && TableRessources.Existe() && TableCours.Existe();
}

// Goes to relation record Numero when it still joins course Cours and resource Ressource.
bool AllerALigne(uint32_t Numero, uint32_t Cours, uint32_t Ressource) {
  return XiAllerA(TableRelationsCours.Magasin(), Numero) && RelationCoursCourante().Cours == Cours &&
         RelationCoursCourante().Ressource == Ressource;
}

// The rows of course record Cours (of kind Genre only when Genre is below `NombreGenresRessources`)
// to visit, in the relations' index 2 order, into Lignes: see `ParcourirRessourcesDuCours`. The
// relations and resources tables are left anywhere.
void CollecterRessourcesDuCours(uint32_t Cours, uint8_t Genre, bool ParRelation, bool ToutesSemaines,
                                const TypeDomaineHebdomadaire& Semaines, std::vector<TypeLigneVisitee>& Lignes) {
  void* T = TableRelationsCours.Magasin();
  const bool UnGenre = Genre < NombreGenresRessources;
  RelationCoursCourante() = TypeRelationCours{};
  RelationCoursCourante().Cours = Cours;
  RelationCoursCourante().GenreRessource = UnGenre ? Genre : 0;
  XiChercher(T, IndexCoursRelationCours);
  const auto DuCours = [&] {
    return XiNumeroCourant(T) != 0 && RelationCoursCourante().Cours == Cours &&
           (!UnGenre || RelationCoursCourante().GenreRessource == Genre);
  };
  bool Present = DuCours();
  while (Present) {
    if (!ToutesSemaines && !RelationCoursCourante().Semaines.Rencontre(Semaines)) {
      Present = XiAllerAuSuivant(T, IndexCoursRelationCours) && DuCours();
      continue;
    }
    const uint32_t Ressource = RelationCoursCourante().Ressource;
    const bool Salle = RelationCoursCourante().GenreRessource == GR_Salle;
    Lignes.push_back({XiNumeroCourant(T), Ressource});
    Present = XiAllerAuSuivant(T, IndexCoursRelationCours) && DuCours();
    // A run needs a next row of the same room, and only then is the room looked at (the resources
    // table, left anywhere here, is put back by the walk): most rooms are alone in their course.
    const bool Multiple = Salle && Present && RelationCoursCourante().Ressource == Ressource &&
                          XiAllerA(TableRessources.Magasin(), Ressource) && EstSalleMultiple();
    // The run of the following rows of the same room: each row, or only its last.
    while (Multiple && Present && RelationCoursCourante().Ressource == Ressource) {
      if (ParRelation)
        Lignes.push_back({XiNumeroCourant(T), Ressource});
      else
        Lignes.back().Relation = XiNumeroCourant(T);
      Present = XiAllerAuSuivant(T, IndexCoursRelationCours) && DuCours();
    }
  }
}

bool ParcourirRessourcesDuCoursGenre(uint8_t Genre, TypeRoutineXi Action, void* Argument, bool ParRelation,
                                     bool ToutesSemaines, const TypeDomaineHebdomadaire& Semaines) {
  if (!ToutesSemaines && Semaines.EstVide()) return false;
  if (!TablesPretesParcoursCoursRessources() || TableCours.NumeroCourant() == 0) return false;
  const uint32_t Cours = TableCours.NumeroCourant();
  TRetourSalleMultiple RetourSalle;
  TRetourPosition RetourRelation(TableRelationsCours), RetourRessource(TableRessources), RetourCours(TableCours);
  TListeParcours Liste;
  std::vector<TypeLigneVisitee>& Lignes = Liste.Liste();
  CollecterRessourcesDuCours(Cours, Genre, ParRelation, ToutesSemaines, Semaines, Lignes);
  // The course is put back before each call after the first (an action may have moved it) and at
  // the end: so it is current at every call, and after the walk, with one positioning the fewer.
  bool Appele = false;
  for (const TypeLigneVisitee& L : Lignes) {
    if (!AllerALigne(L.Relation, Cours, L.Autre) || !XiAllerA(TableRessources.Magasin(), L.Autre)) continue;
    if (Appele) XiAllerA(TableCours.Magasin(), Cours);
    Appele = true;
    SalleMultipleCourante = EstSalleMultiple();
    if (Action(Argument)) return true;
  }
  return false;
}

// The rows of resource record Ressource, in the relations' index 1 order, into Lignes (their
// courses beside them). The relations table is left anywhere.
void CollecterCoursDeRessource(uint32_t Ressource, std::vector<TypeLigneVisitee>& Lignes) {
  void* T = TableRelationsCours.Magasin();
  RelationCoursCourante() = TypeRelationCours{};
  RelationCoursCourante().Ressource = Ressource;
  XiChercher(T, IndexRessourceRelationCours);
  for (bool Present = XiNumeroCourant(T) != 0; Present && RelationCoursCourante().Ressource == Ressource;
       Present = XiAllerAuSuivant(T, IndexRessourceRelationCours))
    Lignes.push_back({XiNumeroCourant(T), RelationCoursCourante().Cours});
}

}  // namespace

bool ParcourirRessourcesDuCours(TypeRoutineXi Action, void* Argument, bool ParRelation, bool ToutesSemaines,
                                const TypeDomaineHebdomadaire& Semaines) {
  return ParcourirRessourcesDuCoursGenre(NombreGenresRessources, Action, Argument, ParRelation, ToutesSemaines,
                                         Semaines);
}

bool ParcourirRessourcesDuCoursDeGenre(uint8_t Genre, TypeRoutineXi Action, void* Argument, bool ToutesSemaines,
                                       const TypeDomaineHebdomadaire& Semaines) {
  if (Genre >= NombreGenresRessources) return false;
  return ParcourirRessourcesDuCoursGenre(Genre, Action, Argument, false, ToutesSemaines, Semaines);
}

bool ParcourirCoursDeRessource(TypeMethodeXi Action, void* Argument, bool ParRelation, bool ToutesSemaines,
                               bool AvecSemainesVides, const TypeDomaineHebdomadaire& Semaines) {
  if (!ToutesSemaines && !AvecSemainesVides && Semaines.EstVide()) return false;
  if (!TablesPretesParcoursCoursRessources() || TableRessources.NumeroCourant() == 0 ||
      Action.Routine == nullptr)
    return false;
  const uint32_t Ressource = TableRessources.NumeroCourant();
  TRetourSalleMultiple RetourSalle;
  TRetourPosition RetourRelation(TableRelationsCours), RetourCours(TableCours), RetourRessource(TableRessources);
  const bool Multiple = EstSalleMultiple();
  TListeParcours Liste;
  std::vector<TypeLigneVisitee>& Lignes = Liste.Liste();
  CollecterCoursDeRessource(Ressource, Lignes);
  const bool ParRun = Multiple && !ParRelation;
  // R is put back before each call after the first (an action may have moved it) and at the end.
  bool Appele = false;
  for (size_t i = 0; i < Lignes.size();) {
    const uint32_t Cours = Lignes[i].Autre;
    size_t Suivante = i + 1;
    if (!AllerALigne(Lignes[i].Relation, Cours, Ressource)) {
      i = Suivante;
      continue;
    }
    TypeDomaineHebdomadaire X = RelationCoursCourante().Semaines;
    if (ParRun) {
      // The run of R's rows in this course, visited once on its last row still present.
      uint32_t Derniere = Lignes[i].Relation;
      for (; Suivante < Lignes.size() && Lignes[Suivante].Autre == Cours; ++Suivante)
        if (AllerALigne(Lignes[Suivante].Relation, Cours, Ressource)) {
          X = X | RelationCoursCourante().Semaines;
          Derniere = Lignes[Suivante].Relation;
        }
      if (XiNumeroCourant(TableRelationsCours.Magasin()) != Derniere) XiAllerA(TableRelationsCours.Magasin(), Derniere);
    }
    i = Suivante;
    const bool PourSesSemainesVides = AvecSemainesVides && X.EstVide();
    if (!ToutesSemaines && !PourSesSemainesVides && !X.Rencontre(Semaines)) continue;
    if (!XiAllerA(TableCours.Magasin(), Cours)) continue;
    if (!ToutesSemaines && !PourSesSemainesVides && !(TableCours.Ligne().Semaines & X).Rencontre(Semaines))
      continue;
    if (Appele) XiAllerA(TableRessources.Magasin(), Ressource);
    Appele = true;
    SalleMultipleCourante = Multiple;
    if (Action.Routine(Action.Objet, Argument)) return true;
  }
  return false;
}

bool ParcourirCoursDeRessource(TypeRoutineXi Action, void* Argument, bool ParRelation, bool ToutesSemaines,
                               bool AvecSemainesVides, const TypeDomaineHebdomadaire& Semaines) {
  if (Action == nullptr) return false;
  TAppelRoutine Appel(Action);
  TypeMethodeXi Methode;
  Appel.CommeMethode(Methode);
  return ParcourirCoursDeRessource(Methode, Argument, ParRelation, ToutesSemaines, AvecSemainesVides, Semaines);
}

bool ParcourirCoursDeSalleOuGroupe(TypeRoutineXi Action, void* Argument, bool ParRelation, bool ToutesSemaines,
                                   bool AvecSemainesVides, const TypeDomaineHebdomadaire& Semaines) {
  if (!ToutesSemaines && !AvecSemainesVides && Semaines.EstVide()) return false;
  if (!TablesPretesParcoursCoursRessources() || TableRessources.NumeroCourant() == 0) return false;
  const uint32_t Courante = TableRessources.NumeroCourant();
  const bool CouranteSalle = TableRessources.Ligne().Genre == GR_Salle;
  TRetourPosition RetourRessource(TableRessources);
  // The rooms first, then a walk on each: the rooms' walk must not hold the resources' position. A room
  // whose group is the current resource is joined to it by a relation from it: only those rooms are
  // read, not every room of the base (a verification asks this for each row of a room in a group),
  // then taken in the order of the resources' index 1 as a walk of every room would meet them.
  std::vector<std::pair<uint32_t, uint32_t>> Salles;  // position in index 1, record
  void* T = TableRessources.Magasin();
  if (CouranteSalle) Salles.emplace_back(XiPositionEnregistrement(T, Courante, IndexUniqueRessource), Courante);
  if (TableRelationsRessources.Existe()) {
    std::vector<uint32_t> Jointes;
    EmpilerRelationRessourcesCourante();
    TypeRelationRessources& L = TableRelationsRessources.Ligne();
    L = TypeRelationRessources{};
    L.Genre1 = GR_Salle;
    L.Ressource1 = Courante;
    L.Genre2 = GR_Salle;
    for (const uint32_t N : TableRelationsRessources.Collecter(IndexPaireRelation, [&](const TypeRelationRessources& R) {
           return R.Genre1 == GR_Salle && R.Ressource1 == Courante && R.Genre2 == GR_Salle;
         }))
      if (XiAllerA(TableRelationsRessources.Magasin(), N)) Jointes.push_back(L.Ressource2);
    DepilerRelationRessourcesCourante();
    std::sort(Jointes.begin(), Jointes.end());
    Jointes.erase(std::unique(Jointes.begin(), Jointes.end()), Jointes.end());
    for (const uint32_t Salle : Jointes)
      if (Salle != Courante && GenreDeRessource(Salle) == GR_Salle && GroupeDeSalle(Salle) == Courante)
        Salles.emplace_back(XiPositionEnregistrement(T, Salle, IndexUniqueRessource), Salle);
  }
  std::sort(Salles.begin(), Salles.end());
  for (const auto& [Position, Salle] : Salles) {
    if (Position == 0 || !XiAllerA(T, Salle)) continue;
    if (ParcourirCoursDeRessource(Action, Argument, ParRelation, ToutesSemaines, AvecSemainesVides, Semaines))
      return true;
  }
  return false;
}

bool ParcourirSallesDuGroupe(TypeRoutineXi Action, void* Argument) {
  if (!TableRelationsRessources.Existe() || !TableRessources.Existe() || TableRessources.NumeroCourant() == 0 ||
      TableRessources.Ligne().Genre != GR_Salle)
    return false;
  const uint32_t Groupe = TableRessources.NumeroCourant();
  TRetourSalleMultiple RetourSalle;
  TRetourPosition RetourRelation(TableRelationsRessources), RetourRessource(TableRessources);
  TListeParcours Liste;
  std::vector<TypeLigneVisitee>& Salles = Liste.Liste();
  void* T = TableRelationsRessources.Magasin();
  TypeRelationRessources& L = TableRelationsRessources.Ligne();
  L = TypeRelationRessources{};
  L.Genre1 = GR_Salle;
  L.Ressource1 = Groupe;
  L.Genre2 = GR_Salle;
  XiChercher(T, IndexPaireRelation);
  for (bool Present = XiNumeroCourant(T) != 0;
       Present && L.Genre1 == GR_Salle && L.Ressource1 == Groupe && L.Genre2 == GR_Salle;
       Present = XiAllerAuSuivant(T, IndexPaireRelation))
    if (L.Ressource2 != Groupe) Salles.push_back({XiNumeroCourant(T), L.Ressource2});
  for (const TypeLigneVisitee& S : Salles) {
    if (!XiAllerA(T, S.Relation) || L.Ressource1 != Groupe || L.Ressource2 != S.Autre ||
        !XiAllerA(TableRessources.Magasin(), S.Autre))
      continue;
    SalleMultipleCourante = EstSalleMultiple();
    if (Action(Argument)) return true;
  }
  return false;
}

int32_t NombreRessourcesDuCours() {
  int32_t Nombre = 0;
  ParcourirRessourcesDuCours(CompterAppel, &Nombre, true, true, TypeDomaineHebdomadaire{});
  return Nombre;
}

bool ParcourirPartitionsDeClasse(uint8_t Genre, TypeRoutineXi Action, void* Argument) {
  if (!TablePartitions.Existe() || !TableRessources.Existe() || TableRessources.NumeroCourant() == 0 ||
      TableRessources.Ligne().Genre != GR_Classe || !EstPartie(Genre))
    return false;
  TRetourSalleMultiple RetourSalle;
  TRetourPosition RetourRessource(TableRessources), RetourPartition(TablePartitions);
  std::vector<uint32_t> Partitions;
  for (const uint32_t P : PartitionsDeClasse(TableRessources.NumeroCourant()))
    if (XiAllerA(TablePartitions.Magasin(), P) && (TablePartitions.Ligne().Nom[0] == 0) == (Genre == GR_Partie2))
      Partitions.push_back(P);
  for (const uint32_t P : Partitions) {
    if (!XiAllerA(TablePartitions.Magasin(), P)) continue;
    SalleMultipleCourante = false;  // a class
    if (Action(Argument)) return true;
  }
  return false;
}

int32_t CompterDansPartition(uint32_t Partition) {
  if (!TablePartitions.Existe() || Partition == 0) return 0;
  TRetourPosition RetourPartition(TablePartitions);
  int32_t Nombre = 0;
  if (XiAllerA(TablePartitions.Magasin(), Partition)) ParcourirPartiesPartition(CompterAppel, &Nombre);
  return Nombre;
}

bool ContraintesSitesCours(TypeRoutineXi Action, void* Argument, const TypeDomaineHebdomadaire& Semaines) {
  return ParcourirCoursDeRessource(Action, Argument, true, false, false, Semaines);
}
