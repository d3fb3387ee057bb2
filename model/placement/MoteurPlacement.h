// The placement the server registers behind `IPlacementCours`: placing the current course and its
// values per place come from model/placement/PlacementCours.h, the weeks a resource takes part in a
// course and the weeks it is free to join it from model/placement/SemainesRessources.h, the course
// change of a period from model/placement/ModificationPeriode.h, and a resource's period change in a
// course from model/placement/ChangementPeriode.h.
//
// The unit registers its instance at start, after the interim placement's, and puts the former
// engine back at stop.
//
// Main thread only, one request at a time.
#pragma once

#include <cstdint>

#include "model/placement/ServicePlacement.h"

class TMoteurPlacement : public IPlacementCours {
 public:
  int32_t PoserCoursCourant(uint8_t Reserve1, uint8_t NouvelEtat, uint8_t Reserve3, int32_t Place,
                            const TypeDomaineHebdomadaire& Semaines, bool IgnorerJoursFeries,
                            TResultPoserCoursCourant* Resultat, bool SansVerification) override;
  void CalculerValeursPlacesCoursCourant(bool Diagnostic, bool Evaluer, bool SemainesTelles,
                                         bool IgnorerJoursFeries,
                                         const TypeDomaineHebdomadaire& Semaines) override;
  // With components `SemainesRessourceDuCours`, without `CumulerSemainesRessourceDuCours` from none.
  bool SemainesRessourceDansCours(bool AvecComposantes, TypeDomaineHebdomadaire& Semaines) override;
  // `SemainesLibresRessource`, Option counting the unavailabilities and Mode the rooms kept free.
  void CalculerSemainesRessourceCours(bool Option, const TypeDomaineHebdomadaire& Semaines, uint8_t Mode,
                                      TypeDomaineHebdomadaire& Resultat, uint32_t RelationExclue) override;
  bool ModifierPeriodeCours(TContexteModificationPeriode& Contexte) override;
  bool ChangerPeriodeCoursCourant(TypeChangementPeriodeRessource& Changement) override;
};

void InitialiserUniteMoteurPlacement();
void FinaliserUniteMoteurPlacement();
