// How the courses of a split differ: the comparison of two courses and the difference byte that every
// course of a split keeps (`Differences`).
//
// The byte has three bits: 1 the placements differ, 2 the settings differ, 4 the resources, the
// duration or the subject differ (never without 2, so 6). A comparison runs its tests in a fixed
// order and the first difference found gives the result; the test of the resources comes last and
// adds to it. The stored byte leaves the placement out (mask `MasqueDifferencesStockees`), so that
// two pieces that differ only by their place or state keep 0.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "runtime/Memoire.h"

// The tests of `ComparerCours`, one bit each, in the order they run.
inline constexpr uint16_t CompareDuree = 0x0001, CompareMatiere = 0x0002, CompareTypologie = 0x0004,
                          ComparePonderation = 0x0008, ComparePonderation2 = 0x0010, CompareModeAcces = 0x0020,
                          CompareProprietaire = 0x0040, CompareMemo = 0x0080, CompareSite = 0x4000,
                          CompareFlottant = 0x0200, CompareModeSemaines = 0x0400, CompareEtat = 0x0100,
                          ComparePlace = 0x0800, CompareSemainesPlacees = 0x1000, CompareRessources = 0x2000;
// Every test (before a merge) / every test but the placement ones (for `Differences`).
inline constexpr uint16_t MasqueComparaisonComplete = 0x7FFF, MasqueDifferencesStockees = 0x66FF;

// The difference bits.
inline constexpr uint8_t DifferencePlacement = 1, DifferenceReglages = 2, DifferenceRessources = 6;

// Compares course records A and B under the tests of Masque: 0 when no test finds a difference, else
// the bits above. B's state decides whether the placements are compared (only a placed B), and B
// being floating whether the resources are (rows of A matched by resource and rank in B, same
// weeks, and as many rows). The courses' position is kept; 0 when either course is missing.
uint8_t ComparerCours(uint32_t A, uint32_t B, uint16_t Masque);
// For the split of the current course: the OR of the comparisons (mask `MasqueDifferencesStockees`)
// of each piece with every later one, stored in `Differences` of the parent and of every piece
// (written through when it changes). Nothing for a simple course or a piece without parent; the
// courses' position is kept.
void CalculerDifferencesFractionnement();

// ---- Merging and compaction -----------------------------------------------------------------------
//
// After a change to a piece, two pieces of a split may have become identical: compaction merges them
// (the first keeps its row and takes the other's weeks, placed weeks, week count and relation weeks;
// the other is deleted), rebuilds the parent from what is left and, when one piece is left, dissolves
// the split (the parent becomes a simple course again). Every row changed is written through.

// Merges piece record B into piece record A when `ComparerCours(A, B, MasqueComparaisonComplete)` finds
// no difference; Differences receives the comparison. ForcerOption: `OptionPlacementCours` takes
// ValeurOption while A is placed again. True when merged (B is then gone). The courses' position is
// left on A.
bool FusionnerCours(uint32_t A, uint32_t B, uint8_t& Differences, bool ForcerOption, bool ValeurOption);
// Deletes the current course as a merge does: unplaced (inside a raised treatment level), its
// relation rows, its parent relation and its unavailabilities removed, its row deleted.
void SupprimerCoursFusionne();
// Rebuilds the parent of the current course's split from its pieces (settings from the first, the
// typology and weightings that come first in their tables' first index, the memo first by the locale
// without case, the state of highest priority, the unions of the weeks and the sum of the week
// counts), written through. Nothing for a simple course. The courses' position is kept.
void RecalculerCoursParent();
// For a floating course: each piece of its split gets as weeks its placed weeks and the parent's
// weeks that no placed piece holds, written through when they change. The position is kept.
void RecalculerSemainesPieces();
// `CM_COMPACTER_COURS` on the current course: merges the identical pieces of its split (a piece only
// with its sisters, a parent's pieces all with each other), rebuilds the parent, dissolves a split
// left with one piece, and stores the differences of the others. True at once (nothing pushed) with
// no current course or inside a raised treatment level; False for a simple course. Answers the
// status and the current course's identifier; the table is left on the parent (on the course
// compacted when it was a piece that stays one).
bool CompacterCoursCourant(bool ForcerOption, bool ValeurOption);
// `CompacterCoursCourant(False, False)` on the course of identifier Ident; False when none.
bool CompacterCoursParIdent(uint32_t Ident);
// `CM_COMPACTER_LISTE_COURS`: compacts each course of Liste (records) that exists; Liste then holds
// the courses for which compaction answered True (the parent after a dissolution). Answers True and
// the set as identifiers. Nothing, no answer, for an empty list.
bool CompacterCours(TypeEnsembleTrie& Liste);
// Compacts every parent of a split in the base, and marks the base modified.
void CompacterTousCours();

// ---- Upkeep of a split's parent from its pieces -----------------------------------------------------

// For the parent of the current course (itself when a parent): its weeks and placed weeks become the
// unions of its pieces', its number of weeks their sum, written through; then its relation rows
// follow its pieces' (`ActualiserRelationsRessourcesCoursCourant`). The courses' position is kept.
void RecalculerSemainesCoursParent();
// For the current course (a parent) and resource record Ressource: for each rank n, the parent's n-th
// row with the resource takes the union of the weeks of its pieces' n-th rows, or is added when it
// has none and the union is not empty; the ranks stop at the first with neither. Positions kept.
void RecalculerRelationCoursParent(uint32_t Ressource);
// `RecalculerRelationCoursParent` for every resource of the current course or of one of its pieces.
void ActualiserRelationsRessourcesCoursCourant();

// ---- Nested course treatments ----------------------------------------------------------------------
//
// Placement, period changes, deletion, splitting and compaction itself raise the level around their
// work, so that compaction runs once, from the outermost operation: while the level is above 0,
// compaction does nothing and answers True.

// The level of nested treatments, 0 at start.
uint32_t NiveauTraitementCours();
// One level more / one less (never below 0).
void EntrerTraitementCours();
void SortirTraitementCours();
// Raises the level for its lifetime, so that every exit lowers it, exceptions included.
class TTraitementCours {
 public:
  TTraitementCours() { EntrerTraitementCours(); }
  ~TTraitementCours() { SortirTraitementCours(); }
  TTraitementCours(const TTraitementCours&) = delete;
  TTraitementCours& operator=(const TTraitementCours&) = delete;
};
