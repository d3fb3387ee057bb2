// The parent relations of split courses: each piece (`GenreCours` 1) is linked to its parent (0),
// one parent per piece; and the walks over the pieces of a split course.
//
// Table ".RPC", family 0x1B, on the table-unit design of model/tables/TablesUnite.h; no default rows.
// File rows of 8 bytes: the parent's and the piece's course identifiers; a row whose parent or piece
// is no course is refused at the load (its slot kept), as is a second parent for a piece.
//
// The routines that work on the current course keep it current unless they say otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/tables/TablesUnite.h"
#include "runtime/Domaine.h"
#include "runtime/Memoire.h"

// The in-memory row; `Parent` and `Fils` are course records.
struct TypeRelationParenteCours {
  int32_t Ident;  // the row's slot identifier
  uint32_t Parent;
  uint32_t Fils;
};
static_assert(sizeof(TypeRelationParenteCours) == 12 && offsetof(TypeRelationParenteCours, Parent) == 4 &&
              offsetof(TypeRelationParenteCours, Fils) == 8);

inline constexpr uint32_t TailleLigneRelationParenteCours = 8;
inline constexpr uint32_t DecalageRelationParent = 0, DecalageRelationFils = 4;

// Index 1: `Ident`. Index 2: (`Parent`, `Fils`). Index 3: `Fils`, unique.
inline constexpr int32_t IndexIdentRelationParente = 1, IndexParentRelationParente = 2,
                         IndexFilsRelationParente = 3;

extern TTableUnite<TypeRelationParenteCours> TableRelationsParenteCours;

// The courses placement gathers (no pieces), made empty with all the tables and freed with them.
extern TypeEnsembleTrie CoursPlacementEnsemble;

// Also makes / frees `CoursPlacementEnsemble`.
void LibererTableRelationsParenteCours();
void CreerTableRelationsParenteCours();
void EmpilerRelationParenteCoursCourante();
void DepilerRelationParenteCoursCourante();
bool TrouverRelationParenteCours(uint32_t Ident);
// Action(Argument) on every row in record-number order until one answers True.
bool ParcourirRelationsParenteCours(TypeRoutineXi Action, void* Argument);

// `CM_CREER_RELATIONS_PARENTE_COURS_PAR_DEFAUT`: push and pop only.
void CreerRelationsParenteCoursParDefaut();
// `CM_CREER_RELATION_PARENTE_COURS`: links course record Fils (a piece) to course record Parent (a
// parent); refused when either is missing or of another kind, or when the piece has a parent.
// Answers the client its status and the new row's identifier. True when made.
bool CreerRelationParenteCours(uint32_t Parent, uint32_t Fils);
// `CM_SUPPRIMER_RELATION_PARENTE_COURS`: deletes the current row. True when deleted.
bool SupprimerRelationParenteCoursCourante();
// `CM_SUPPRIMER_TOUTES_RELATIONS_PARENTE_COURS`: every row.
void SupprimerToutesRelationsParenteCours();
// `CM_SUPPRIMER_RELATIONS_PARENTE_DU_COURS`: the rows where course record Cours is the parent, then
// the row where it is the piece. False when Cours is no course.
bool SupprimerRelationsParenteDuCours(uint32_t Cours);
// The family 0x1B dispatcher: creation (data: the parent's and the piece's course identifiers),
// deletion of a row (value: its identifier), of every row, of a course's rows (value: the course's
// identifier). False for an unknown row, course or code. A link made or taken alone (a row, a piece's
// link) leaves its parent, when it keeps pieces, with the unions of their weeks and the sum of their
// counts (`RecalculerSemainesCoursParent`), as every split keeps them.
bool ExecuterCommandeRelationsParenteCours(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

// ---- The current course and its pieces -------------------------------------------------------------

// A parent: True, it stays current. A piece: the courses table goes to its parent, True when found
// (otherwise the piece stays current). A simple course (or none): False.
bool TrouverCoursParent();
// The record of the current course's parent when it is a piece (0 when it has no relation), else
// the current course itself.
uint32_t CoursParent();
// The courses table goes to the current course's first piece; True when it has one (otherwise the
// course stays current).
bool TrouverPremierePiece();
// The placed weeks / the weeks / the number of weeks of `TrouverCoursParent`'s course; empty, 0 when
// there is none.
TypeDomaineHebdomadaire SemainesPlaceesCoursParent();
TypeDomaineHebdomadaire DomaineCoursParent();
int32_t ValeurCoursParent();
// Action(Argument) on the current course first when AvecParent (its True ends the walk there), then
// on each of its pieces, the courses table on it, until one answers True; the pieces are gathered
// before the first call. Answers whether an action stopped the walk.
bool ParcourirCoursEtFils(TypeRoutineXi Action, void* Argument, bool AvecParent);
// The records of the current course's pieces that exist, in the parent relations' order; the
// courses table left on the current course.
std::vector<uint32_t> PiecesCoursCourant();
// For a piece: Action(Argument) on every piece of its parent, the current one only when
// AvecCourante, until one answers True. Nothing for other courses.
bool ParcourirPiecesSoeurs(TypeRoutineXi Action, void* Argument, bool AvecCourante);
// Pieces of the current course: all, placed (states 1, 2, 5), the others.
int32_t NombreCoursFils();
int32_t NombrePiecesPlacees();
int32_t NombrePiecesNonPlacees();
// The union of the placed weeks of the current course's placed pieces.
TypeDomaineHebdomadaire UnionSemainesPiecesPlacees();
// For a piece: the union of the placed weeks of the other placed pieces of its parent / the sum of
// the other pieces' numbers of weeks. Empty, 0 for other courses.
TypeDomaineHebdomadaire UnionSemainesSoeursPlacees();
int32_t TotalNombreSemainesSoeurs();
// For a parent: adds to Ensemble its pieces whose state is in Etats (bit n for state n) and whose
// weeks meet Domaine. True when Ensemble is not empty.
bool CollecterPieces(TypeEnsembleTrie& Ensemble, uint32_t Etats, const TypeDomaineHebdomadaire& Domaine);
// Adds the current course to `CoursPlacementEnsemble` unless it is a piece.
void AjouterCoursNonPiece();

void InscrireRelationsParenteCours();

void InitialiserUniteRelationsParenteCours();
void FinaliserUniteRelationsParenteCours();
