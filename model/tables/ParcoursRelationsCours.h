// Safe walks over the course-resource relations (model/tables/RelationsCours.h), and the small
// queries built on that table.
//
// The routines that walk these rows often change or delete the very rows they visit, or start other
// walks. A walk (`TParcoursRelationsCours`) therefore first copies the rows it will visit into a
// private store of the same layout (`CreerTableRelationsCours(Table, Index2Unique)`), each copy
// holding in `Ident` the record number of the row it was copied from, and then visits its copies:
// the table may change under it as it likes. The copy costs one insertion per row; it buys the
// freedom to delete or rewrite rows, and to start nested walks, inside the routine.
//
// Visiting one copy, in the order of the private store's index the walk is given:
//   1. with the week filter on, a copy whose weeks do not meet the filter is passed by (unless its
//      weeks are empty and empty weeks are accepted);
//   2. the relations table goes to the row the copy was made from, its current row kept first when
//      asked; a row deleted meanwhile, or whose record now holds another course or resource, is not
//      found: the routine is not called and the walk goes on (with `ValeurSiIntrouvable` as that
//      copy's answer, False by default);
//   3. likewise the resources table on the row's resource and the courses table on its course, when
//      asked;
//   4. the routine is called with the walk's argument; then what was kept is put back, on every path.
// The walk stops at the first answer True and answers True; False when none.
//
// Main thread only, one request at a time.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/Domaine.h"
#include "runtime/Memoire.h"
#include "runtime/Objet.h"
#include "runtime/Xi.h"

// One walk over copies of course-resource relations.
class TParcoursRelationsCours : public TObjetInterfacable {
  KY_CLASSE(TParcoursRelationsCours, TObjetInterfacable)
 public:
  // An empty walk over a private store whose index 2 (course, kind, resource) is unique or not: a
  // unique one keeps one copy per course, kind and resource, the weeks of the rows that would repeat
  // it joining its own.
  explicit TParcoursRelationsCours(bool Index2Unique = false);
  ~TParcoursRelationsCours() override;

  // The routine to call, or a method of an object in its place (the last one given holds).
  void DefinirRoutine(TypeRoutineXi Routine);
  void DefinirMethode(TypeMethodeXi Methode);

  // Copies relation record Numero; False when it is no row or the store refused the copy. The
  // relations table keeps its current row.
  bool Copier(uint32_t Numero);
  // Copies the rows of course record Cours (the relations' index 2 order); those joining resource
  // record Ressource and course record Cours (index 1); every row (record-number order). Answer how
  // many rows were copied. The relations table keeps its current row.
  int32_t CopierRelationsDuCours(uint32_t Cours);
  int32_t CopierRelationsRessourceCours(uint32_t Ressource, uint32_t Cours);
  int32_t CopierToutesRelations();
  // The copies held.
  int32_t NombreCopies() const;

  // Visits the copies in the order of the private store's index Index: 2 (course, kind, resource,
  // then copy order), or 3 (the rows' record numbers); 0 is the copy order.
  bool Parcourir(int32_t Index, void* Argument);

  bool PositionnerRelation = true;   // the relations table on the copied row
  bool GarderRelation = true;        // its current row kept and put back around each call
  bool PositionnerRessource = false; // the resources table on the row's resource
  bool GarderRessource = true;
  bool PositionnerCours = false;     // the courses table on the row's course
  bool GarderCours = true;
  bool ValeurSiIntrouvable = false;  // the answer of a copy whose positioning failed
  bool SansFiltreSemaines = true;
  bool AvecSemainesVides = false;    // with the filter on, copies of empty weeks pass
  TypeDomaineHebdomadaire FiltreSemaines =
      TypeDomaineHebdomadaire::Semaines(TypeDomaineHebdomadaire::SemaineMin, TypeDomaineHebdomadaire::SemaineMax);

 private:
  bool Appeler(void* Argument);
  bool VisiterCopie(void* Argument);

  void* FCopies = nullptr;
  TypeRoutineXi FRoutine = nullptr;
  TypeMethodeXi FMethode;
};

// The entry points: each makes a walk (index 2 not unique, so that every row is copied), fills it,
// visits it with Restaurer as `GarderRelation` and frees it; the other flags keep their defaults.
// The rows of the current course / of course record Cours, in the order of the relations' index 2
// (kind, resource record, creation); these two visit copies kept in a list, in that order, as such
// a walk would, without its store.
bool ParcourirRelationsCoursCourant(TypeRoutineXi Action, void* Argument, bool Restaurer);
bool ParcourirRelationsDuCours(uint32_t Cours, TypeRoutineXi Action, void* Argument, bool Restaurer);
// The rows joining resource record Ressource and course record Cours, in creation (record-number)
// order; then the same for the current resource, and for the current resource and course.
bool ParcourirRelationsRessourceCours(uint32_t Ressource, uint32_t Cours, TypeRoutineXi Action, void* Argument,
                                      bool Restaurer);
bool ParcourirRelationsRessourceCouranteCours(uint32_t Cours, TypeRoutineXi Action, void* Argument, bool Restaurer);
bool ParcourirRelationsRessourceCouranteCoursCourant(TypeRoutineXi Action, void* Argument, bool Restaurer);
// Every row of the table, in record-number order.
bool ParcourirToutesRelationsCours(TypeRoutineXi Action, void* Argument, bool Restaurer);

// ---- Queries (every table keeps its current row) --------------------------------------------------

// Whether the current resource takes part in course record Cours (callers pass the current course)
// in some of Semaines: never for a group; Semaines is first narrowed to the course's placed weeks
// when it is placed (`Etat` 1, 2 or 5), to its weeks otherwise, and one of the rows joining the
// resource to the course must meet what is left.
bool RessourcePresenteDansCours(uint32_t Cours, const TypeDomaineHebdomadaire& Semaines);
// The rows of course record Cours whose resource is a class or a part (kinds 2 to 4), every week.
int32_t NombreClassesDuCours(uint32_t Cours);
// The rows of the current course whose resource is not a group and whose weeks meet the course's
// placed weeks (any row when the course is floating).
int32_t NombreRessourcesPresentesDuCours();
// Compteurs[n - 1] := how many rows of the current course hold week n among those whose resource is
// room record Groupe itself or a room of that room group (`GroupeDeSalle`).
void CompterSallesDuGroupeParSemaine(uint32_t Groupe, std::array<int32_t, 52>& Compteurs);
// Adds to Ensemble (initialised by the caller) the classes and parts / every resource of the current
// course.
void CollecterClassesDuCours(TypeEnsembleTrie& Ensemble);
void CollecterRessourcesDuCours(TypeEnsembleTrie& Ensemble);
