// The resources of the courses: one row says that a resource (teacher, group, class, part, room or
// room group) takes part in a course during a set of weeks.
//
// Table ".RLC", family 0x1A, table code 28, on the table-unit design of model/tables/TablesUnite.h.
// A course holds at most one row for a resource, but for a room group (a room whose room count is not
// 1), which holds one row for each room of the group the course needs. The rows that join one
// resource to one course are ranked 1, 2, ... in creation (record-number) order; the rows of a split
// course's parent and of its pieces correspond by resource and rank.
//
// A file row is 16 bytes: 0 the resource's `Ident`, 4 the course's `Ident`, 8 the weeks (7 bytes), 15
// zero. A row whose resource or course is gone is refused at the load; every row read puts its
// resource among the resources whose derived values wait to be recomputed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/tables/TablesUnite.h"
#include "runtime/Domaine.h"

struct TypeRelationCours {
  uint32_t Ident;  // the row's slot identifier
  uint32_t Ressource;
  uint32_t Cours;
  uint8_t GenreRessource;  // the resource's kind, copied when the row is made or read
  TypeDomaineHebdomadaire Semaines;
};
static_assert(offsetof(TypeRelationCours, Ident) == 0 && sizeof(TypeRelationCours) == 20);

inline constexpr uint32_t TailleLigneRelationCours = 16;
inline constexpr uint32_t DecalageRelationCoursRessource = 0, DecalageRelationCoursCours = 4,
                          DecalageRelationCoursSemaines = 8;
static_assert(DecalageRelationCoursSemaines + sizeof(TypeDomaineHebdomadaire) + 1 == TailleLigneRelationCours);

inline constexpr int32_t IndexRessourceRelationCours = 1;  // Ressource, Cours
inline constexpr int32_t IndexCoursRelationCours = 2;      // Cours, GenreRessource, Ressource
inline constexpr int32_t IndexIdentRelationCours = 3;      // Ident

inline constexpr CodeCommandeModification CM_CREER_RELATIONS_COURS_PAR_DEFAUT = 0x801A0000;
inline constexpr CodeCommandeModification CM_AJOUTER_RESSOURCE_AU_COURS = 0x801A0100;

extern TTableUnite<TypeRelationCours> TableRelationsCours;
// The current row of `TableRelationsCours`: the relation its last search or move reached.
inline TypeRelationCours& RelationCoursCourante() { return TableRelationsCours.Ligne(); }

void LibererTableRelationsCours();
// The unit's store, none of its indexes unique.
void CreerTableRelationsCours();
// A store of the same rows and indexes into Table (freed first), for the private copies of the walks;
// with Index2Unique a second row of one course, kind and resource is refused.
void CreerTableRelationsCours(void*& Table, bool Index2Unique);
// Clears the working record.
void ViderRelationCoursCourante();
void EmpilerRelationCoursCourante();
void DepilerRelationCoursCourante();
// Positions the table on the row of identifier Ident; otherwise the current row stays. The registered
// find routine.
bool TrouverRelationCours(uint32_t Ident);
// Positions the table on the row of rank N (from 1) joining course record Cours and resource record
// Ressource; False, the current row kept, when N is 0 or past the last such row.
bool TrouverNiemeRelationCours(uint32_t Cours, uint32_t Ressource, uint32_t N);
// The rank of the current row among the rows joining its resource to its course; 0 without one.
int32_t RangRelationCoursCourante();
// Positions the table on the row of course record Cours that corresponds to the current row (same
// resource, same rank) / of the current course.
bool TrouverRelationCorrespondante(uint32_t Cours);
bool TrouverRelationCoursCourante();
// The current resource takes part in the current course: never a group; otherwise its first row in
// the course exists and, unless the course is floating, meets the course's placed weeks. The
// relations' position is kept.
bool RessourceCouranteDansCoursCourant();
// Writes the deletion of the current row through and deletes it; pushes no command.
bool SupprimerRelationCoursCourante();
// `CM_CREER_RELATIONS_COURS_PAR_DEFAUT`: pushes and pops its code.
void CreerRelationsCoursParDefaut();

// `AjouterRessourceAuCours` (`CM_AJOUTER_RESSOURCE_AU_COURS`), course and resource by record: a row
// joining them over Semaines (within the course's placed weeks unless the course is floating),
// written through; the new row is current. Refused (False) for a missing course or resource, a
// resource the course holds already (but a room group), or no week left. Answers its status and the
// row's identifier; the current course and resource are kept.
bool AjouterRessourceAuCours(uint32_t Cours, uint32_t Ressource, const TypeDomaineHebdomadaire& Semaines);
// What a new row asks of the placement's side: the resources of the current course refreshed
// (forced, no weeks). Nothing until a unit installs it; answers the former routine.
using TypeActualiserRessourcesCours = void (*)();
TypeActualiserRessourcesCours DefinirActualisationRessourcesCours(TypeActualiserRessourcesCours Routine);

// Queues the resources of course record Cours for the recomputation of their derived values
// (`RessourcesAMettreAJour`, model/tables/RelationsRessources.h), a room's room group with it. The
// relations' position and working record are kept. The courses' write-through runs it; every row of
// this table written through queues its own resource the same way.
void AjouterRessourcesDuCoursAMettreAJour(uint32_t Cours);

void InscrireRelationsCours();

void InitialiserUniteRelationsCours();
void FinaliserUniteRelationsCours();
