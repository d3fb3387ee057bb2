// The summary of the current course's weeks that course placement asks for before it changes them
// (the period change of courses, family 0x1C): how many courses of its split float or are placed,
// the bounds on its number of weeks, and the week sets still free, common to the pieces or movable.
// Also the freeing of the lists of course details of the slot-state grid.
//
// "Floating" is a course whose `Flottant` is set: it takes `NombreSemaines` weeks among its
// `Semaines`. A piece's parent gives the values of the split as a whole; a course that is no piece is
// its own parent. Locked weeks (`DomaineVerrouillage`, model/tables/ParametresBase.h) never appear
// in the sets of weeks still free or movable.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/Domaine.h"

class TObjetInterfacable;

struct ResumeSemainesCours {
  // A floating course: 1, a parent the number of its pieces; else 0.
  int32_t NombreFlottants;
  // With placed weeks: 1, a parent its placed pieces when floating, else all its pieces; else 0.
  int32_t NombreAvecSemainesPlacees;
  int32_t NombreFlottantsBis;  // = NombreFlottants
  // Floating only (else 0): a parent's `NombreSemaines`; another course the number of its placed
  // weeks when in a placed state, else 1.
  int32_t MinimumSemaines;
  // Floating only (else 0): a parent's `NombreSemaines`; a piece with `ModeSemaines` 2, 999 less its
  // sisters' numbers of weeks, another piece its parent's weeks less the parent's number plus its
  // own; a simple course 999 with `ModeSemaines` 2, else the number of its weeks.
  int32_t MaximumSemaines;
  // A floating parent or simple course: with `ModeSemaines` 2 the number of its placed weeks (at
  // least 1), else `NombreSemaines`; any other: the same from its parent, at least 1.
  int32_t NombreSemainesAttendu;
  int32_t NombreSemainesFlottant;               // floating: `NombreSemaines`; else -1
  TypeDomaineHebdomadaire SemainesFlottant;     // floating: `Semaines`; else empty
  TypeDomaineHebdomadaire SemainesDisponibles;  // weeks 1-52 less its parent's placed weeks, less locked
  // A floating parent: its `Semaines` less the weeks common to them and to every piece's.
  TypeDomaineHebdomadaire SemainesNonCommunes;
  TypeDomaineHebdomadaire SemainesOccupees;  // `SemainesPlacees`
  // A piece or simple course with placed weeks: (its `Semaines` when floating, else weeks 1-52) less
  // locked weeks for a simple course or `ModeSemaines` 2; for another piece its placed weeks with
  // those of that set its parent has not placed, less locked weeks. Else empty.
  TypeDomaineHebdomadaire SemainesModifiables;
  // A parent: its placed weeks less those common to them and to every piece's placed weeks.
  TypeDomaineHebdomadaire SemainesPlaceesNonCommunes;
  // (Floating: its parent's `Semaines`, else its own) less locked weeks.
  TypeDomaineHebdomadaire SemainesHorsVerrou;
};

// Resume := the summary of the current course (all zero and empty without one). The current course
// is kept.
void CalculerResumeSemainesCours(ResumeSemainesCours& Resume);
// Mode 1: the current course's `SemainesPlacees`, mode 2: its `Semaines`, intersected with the same
// set of each of its pieces in turn, stopping once empty; Semaines unchanged for another mode. The
// current course is kept.
void SemainesCommunesPieces(int32_t Mode, TypeDomaineHebdomadaire& Semaines);

// A course detail of the slot-state grid, one link of a list: an object, owned when ObjetPossede,
// six per-place word arrays (model/tables/EtatsPlaces.h, each null or its own) and the next link.
struct TypeDetailCours {
  TObjetInterfacable* Objet = nullptr;
  bool ObjetPossede = false;
  std::array<uint32_t*, 6> Tableaux{};
  TypeDetailCours* Suivant = nullptr;
};

// Frees Detail (made by new), its arrays and its object when it owns it, and sets it to null;
// nothing for null. The link is not followed.
void LibererDetailCours(TypeDetailCours*& Detail);
// Frees every detail of the list from Liste on, following the links; Liste := null.
void LibererListeDetailsCours(TypeDetailCours*& Liste);
