// Placing the current course in the weekly grid: where it can go (`CalculerValeursPlacesCoursCourant`)
// and the placing, moving or unplacing itself (`PoserCoursCourant`), which every placement command,
// period change, verification and upgrade reaches through the placement seam
// (model/placement/ServicePlacement.h).
//
// A placement decides first and changes after. Every reason to refuse (a place where the course does
// not fit, no weeks, no piece of a split to place, weeks blocked at the place, a course in the way
// that may not be evicted) is found before the first row changes, so that a placement answering 0
// leaves every row as it was (but the evaluation fields a re-evaluation stores without writing),
// writes and broadcasts nothing. Courses in the way are evicted only when the grid showed the
// conflict before the re-evaluation, and only when that grid was computed for this course (or, for
// the pieces a split parent places, for the parent): a grid left by another computation (another
// client's course) evicts nothing. A split parent placing its pieces one by one answers 1 as soon as
// one of them, or one unplaced beforehand, changed.
//
// Main thread only, one request at a time. Not reentrant but through its own recursion (the pieces of
// a split, the courses evicted), which runs once the outer computation has used `ValPlaces`. The
// treatment level (`TTraitementCours`) and the placement option byte are given back on every exit,
// exceptions included.
#pragma once

#include <cstdint>
#include <vector>

#include "model/placement/ServicePlacement.h"
#include "runtime/Domaine.h"

// The two operations, named as the seam names them; the engine (model/placement/MoteurPlacement.h)
// forwards to them.
class TPlacementCoursCourant {
 public:
  // Fills `ValPlaces` for the current course over the weeks (Semaines when SemainesTelles, else
  // Semaines ∩ its weeks) through the constraints; with Evaluer, chooses its best place for the number
  // of weeks it still needs and stores `PlaceProposee`, `SemainesProposees`, `CoutProposition` and (a
  // split parent keeps its own) `Cout` in the row, neither written nor broadcast. Nothing without a
  // current course or a grid. Positions kept.
  static void CalculerValeursPlacesCoursCourant(bool Diagnostic, bool Evaluer, bool SemainesTelles,
                                                bool IgnorerJoursFeries,
                                                const TypeDomaineHebdomadaire& Semaines);

  // Gives the current course the state NouvelEtat at Place over the weeks of Semaines: placing (an
  // unplaced course to a placed state), moving (placed to placed), unplacing (placed to unplaced, the
  // place then `PlaceNonPlacee` whatever Place says) or only a new unplaced state. A placed state needs
  // a Place from which the course's duration fits in its day. The course is split when only some of its
  // weeks change (Resultat, when given, receives both courses of the split), the courses in its way
  // are evicted (see above), and at the end the course and the courses evicted are compacted.
  // Reserve1 and Reserve3 only go on to the pieces of a split. The weeks asked are first cut to the
  // course's weeks, then to the number it wants. 1 when rows changed, 0 when nothing was done; a split
  // parent is placed whole or not at all (every piece asked at the place, decided before any piece
  // leaves its own), 1 only then. The table is left on the course placed (the first course of a split).
  static int32_t PoserCoursCourant(uint8_t Reserve1, uint8_t NouvelEtat, uint8_t Reserve3, int32_t Place,
                                   const TypeDomaineHebdomadaire& Semaines, bool IgnorerJoursFeries,
                                   TResultPoserCoursCourant* Resultat, bool SansVerification);
};

// The marks of `Indicateurs` placement sets: the course changed since its reference place / it was
// evicted by an interactive placement.
inline constexpr uint8_t IndicateurCoursModifie = 0x20, IndicateurCoursDeplace = 0x40;
// The bit of `Differences` that says the pieces of a split differ in resources, duration or subject.
inline constexpr uint8_t BitDifferencesRessources = 0x04;

// The records of the courses the placements since the last call took off their place to make room, in
// the order they were evicted; the list is emptied. The placement command reports them.
std::vector<uint32_t> PrendreCoursEvinces();

// Process-wide values other units read, set at the unit's start (with the headcount a new class and
// a new room take, `EffectifClasseParDefaut` and `EffectifSalleParDefaut`, 0): courses are checked
// when verified; no default calendar; the weekly values of courses count their weeks.
extern bool VerificationCoursActive;
extern uint32_t CalendrierParDefaut;
extern bool ValeursHebdomadairesParSemaines;

// A test hook, False but in the test that shows the randomized checks catch a broken placement: while
// set, a placement stopped by a course it may not evict has evicted the courses met before it all the
// same (the refusal then leaves changes behind).
extern bool EssaiEvictionSansControle;

void InitialiserUnitePlacementCoursCourant();
void FinaliserUnitePlacementCoursCourant();
