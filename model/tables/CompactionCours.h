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
