// The placement the server runs until the placement engine is built: exact wherever no placing
// decision is needed, and refusing every decision it cannot check.
//
// Unplacing a course (or some of its weeks) changes exactly the fields placement changes, splitting a
// course that keeps other placed weeks; a resource leaving a course, or weeks taken out of a course,
// are applied and the course's rows follow. A resource joins a course only where its grid shows it
// free at every place of the course on every week of the join, the course's own rows left out: this
// implementation never puts a resource in two courses at one place and week. It never chooses a
// place, evicts or re-places: a placing answers 0 and changes nothing, and the values per place say
// every place is taken, so that the course operations' own checks refuse to place or lengthen.
//
// The unit registers it with `EnregistrerPlacementCours` at start and puts the former engine back at
// stop; the engine, once built, replaces it by registering its own.
//
// Main thread only, one request at a time.
#pragma once

#include <cstdint>

#include "model/placement/ServicePlacement.h"

class TPlacementProvisoire : public IPlacementCours {
 public:
  int32_t PoserCoursCourant(uint8_t Reserve1, uint8_t NouvelEtat, uint8_t Reserve3, int32_t Place,
                            const TypeDomaineHebdomadaire& Semaines, bool IgnorerJoursFeries,
                            TResultPoserCoursCourant* Resultat, bool SansVerification) override;
  void CalculerValeursPlacesCoursCourant(bool Diagnostic, bool Evaluer, bool SemainesTelles, bool IgnorerJoursFeries,
                                         const TypeDomaineHebdomadaire& Semaines) override;
  bool SemainesRessourceDansCours(bool AvecComposantes, TypeDomaineHebdomadaire& Semaines) override;
  void CalculerSemainesRessourceCours(bool Option, const TypeDomaineHebdomadaire& Semaines, uint8_t Mode,
                                      TypeDomaineHebdomadaire& Resultat, uint32_t RelationExclue) override;
  bool ModifierPeriodeCours(TContexteModificationPeriode& Contexte) override;
  bool ChangerPeriodeCoursCourant(TypeChangementPeriodeRessource& Changement) override;
};

// The weeks among Semaines on which the current resource is not free at every place of course record
// Cours (for a parent, of each placed piece) where the course is placed: a kind-1 unavailability, a
// course other than Cours's split or than the course of relation row RelationExclue (0: none), or,
// for a room group, all its rooms busy. Empty for a course not placed. Positions kept.
TypeDomaineHebdomadaire SemainesRessourceOccupee(uint32_t Cours, const TypeDomaineHebdomadaire& Semaines,
                                                 uint32_t RelationExclue);

// The unit: registers its instance at start, puts the former engine back at stop.
void InitialiserUnitePlacementProvisoire();
void FinaliserUnitePlacementProvisoire();
