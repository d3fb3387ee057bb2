// The memberships of students: a student belongs to a class or to a part of one of its partitions.
//
// Table ".RRE", family 0x2B, on the table-unit design of model/tables/TablesUnite.h, no default rows.
// The memberships keep three things current: the computed headcount (`EffectifCalcule`) of each class
// and part, the links between parts (model/resources/LiensPartie.h) that shared students justify, and
// the rule that leaving a class leaves its parts.
//
// File rows of 12 bytes: 0 `Genre`, 4 the `Ident` of the resource, 8 that of the student. A row whose
// resource is missing or not a class or part, or whose student is missing, is refused at the load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "model/tables/TablesUnite.h"

struct TypeRelationRessourceEleve {
  int32_t Ident;  // the row's slot identifier
  uint8_t Genre;  // the resource's kind: 2 class, 3 or 4 part
  uint8_t Reserve[3];
  uint32_t Ressource;  // resource record
  uint32_t Eleve;      // student record
};
static_assert(offsetof(TypeRelationRessourceEleve, Ident) == 0);

inline constexpr uint32_t TailleLigneRelationRessourceEleve = 12;
inline constexpr uint32_t DecalageAppartenanceGenre = 0, DecalageAppartenanceRessource = 4,
                          DecalageAppartenanceEleve = 8;

inline constexpr int32_t IndexIdentAppartenance = 1;   // Ident
inline constexpr int32_t IndexRessourceEleve = 2;      // (Genre, Ressource, Eleve), unique
inline constexpr int32_t IndexEleveRessource = 3;      // (Eleve, Genre, Ressource)
inline constexpr int32_t IndexGenreEleve = 4;          // (Genre, Eleve)

extern TTableUnite<TypeRelationRessourceEleve> TableRelationsRessourceEleve;

void LibererTableRelationsRessourceEleve();
void CreerTableRelationsRessourceEleve();
void EmpilerRelationRessourceEleveCourante();
void DepilerRelationRessourceEleveCourante();
// Positions the table on the membership of identifier Ident; otherwise the current row stays. The
// registered find routine.
bool TrouverRelationRessourceEleve(uint32_t Ident);

// A membership of student record Eleve in resource record Ressource (of its kind): False when either is
// missing, the resource is not a class or a part, or the membership exists. The resource's headcount is
// recounted and written through, then the membership.
bool CreerRelationRessourceEleve(uint32_t Ressource, uint32_t Eleve);
// Deletes the current membership: a class membership first takes the student out of that class's
// parts; leaving a part turns the links its students alone justified optional (SupprimerLiens 0) or
// deletes the mandatory ones (1), and deletes the links to parts of other classes left without a common
// student. The resource's headcount drops by one. Inutilise is passed on to the nested deletions only.
bool SupprimerRelationRessourceEleveCourante(uint8_t Inutilise, uint8_t SupprimerLiens);
// The record of the membership (Genre, Ressource, Eleve), 0 when none; the position kept.
uint32_t AppartenanceDe(uint8_t Genre, uint32_t Ressource, uint32_t Eleve);
// Deletes every membership of student record Eleve of kind Genre (0: every kind), each as
// SupprimerRelationRessourceEleveCourante(Inutilise, 0) does; answers whether one was deleted.
bool SupprimerAppartenancesDeEleve(uint32_t Eleve, uint8_t Genre, uint8_t Inutilise);
// For the current resource when it is a group: its computed headcount := the sum of the headcounts
// (`EffectifRessourceCourante`) of its members that are not groups, written through when it changes.
void RecalculerEffectifGroupe();
// The same for every group that holds resource record Ressource; the position kept.
void RecalculerEffectifsGroupesDe(uint32_t Ressource);
// `CM_CREER_RELATIONSRESSOURCEELEVE_PAR_DEFAUT`: push and pop only.
void CreerRelationsRessourceEleveParDefaut();

// Whether student record Eleve may join resource X, and the classes and parts X must then be linked to
// (the student's other classes and parts of the same class when it links by students, of other classes
// when the base says so). Refused when one of them shares a group or a course with X.
bool EleveAdmissibleDansRessource(uint32_t Eleve, uint32_t X, std::vector<uint32_t>& Conflits);
// The core of `CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES` for one student: when admissible, the
// membership, then a mandatory link from X to each conflicting resource. Answers whether the membership
// was made.
bool AjouterEleveARessource(uint32_t Eleve, uint32_t X);

// The student records of resource Ressource (memberships of its own kind), sorted.
std::vector<uint32_t> ElevesDeRessource(uint32_t Ressource);

// The walks: the other end positioned (students or resources table) and the membership current during
// each call, rows noted first (those an action deletes are skipped), until one answers True; the
// positions put back. Each answers whether an action stopped it.
bool ParcourirElevesDeRessource(uint8_t Genre, uint32_t Ressource, TypeRoutineXi Action, void* Argument);
bool ParcourirElevesDeRessourceCourante(uint8_t Genre, TypeRoutineXi Action, void* Argument);
bool ParcourirElevesDeClasse(uint32_t Ressource, TypeRoutineXi Action, void* Argument);
bool ParcourirElevesDeClasseCourante(TypeRoutineXi Action, void* Argument);
int32_t NombreElevesDeClasseCourante();
bool ParcourirRessourcesDeEleve(uint32_t Eleve, TypeRoutineXi Action, void* Argument);
bool ParcourirRessourcesDeEleveCourant(TypeRoutineXi Action, void* Argument);
bool ParcourirClassesDeEleve(uint32_t Eleve, TypeRoutineXi Action, void* Argument);
bool ParcourirClassesDeEleveCourant(TypeRoutineXi Action, void* Argument);
bool ParcourirPartiesDeEleve(uint32_t Eleve, TypeRoutineXi Action, void* Argument);
bool ParcourirPartiesDeEleveCourant(TypeRoutineXi Action, void* Argument);
// The student's parts of kind Genre (3 or 4) that belong to class Classe.
bool ParcourirPartiesDeClasseDeEleve(uint8_t Genre, uint32_t Classe, uint32_t Eleve, TypeRoutineXi Action,
                                     void* Argument);
// Every membership in the order of index Index.
bool ParcourirRelationsRessourceEleve(int32_t Index, TypeRoutineXi Action, void* Argument);

// Adds to Ensemble the groups related to each class and part of student record Eleve.
void AjouterGroupesDeEleve(uint32_t Eleve, std::set<uint32_t>& Ensemble);

void InscrireRelationsRessourceEleve();

void InitialiserUniteRelationsRessourceEleve();
void FinaliserUniteRelationsRessourceEleve();
