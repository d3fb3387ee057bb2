/*
 * Gives the rest of the program its placement operations through one stateless object whose
 * methods hand each call to free or static functions. Those work on the current rows of the shared
 * tables, so a caller positions the tables first. Start and stop must be paired, because the
 * engine displaced at start is remembered in a single pointer.
 */
#include "model/placement/MoteurPlacement.h"

#include "model/placement/ChangementPeriode.h"
#include "model/placement/ModificationPeriode.h"
#include "model/placement/PlacementCours.h"
#include "model/placement/SemainesRessources.h"
#include "runtime/Unites.h"

namespace {

TMoteurPlacement GMoteur;
IPlacementCours* GMoteurAvant = nullptr;

}  // namespace

int32_t TMoteurPlacement::PoserCoursCourant(uint8_t Reserve1, uint8_t NouvelEtat, uint8_t Reserve3,
                                            int32_t Place, const TypeDomaineHebdomadaire& Semaines,
                                            bool IgnorerJoursFeries, TResultPoserCoursCourant* Resultat,
                                            bool SansVerification) {
  // Evicting needs an earlier computation of the values for this same course: without one, a place
  // with blocked weeks counts as no conflict shown and the call answers 0.
  return TPlacementCoursCourant::PoserCoursCourant(Reserve1, NouvelEtat, Reserve3, Place, Semaines,
                                                   IgnorerJoursFeries, Resultat, SansVerification);
}

void TMoteurPlacement::CalculerValeursPlacesCoursCourant(bool Diagnostic, bool Evaluer, bool SemainesTelles,
                                                         bool IgnorerJoursFeries,
                                                         const TypeDomaineHebdomadaire& Semaines) {
  // With Evaluer false only the constraints are applied, and the course row keeps its former
  // proposal.
  TPlacementCoursCourant::CalculerValeursPlacesCoursCourant(Diagnostic, Evaluer, SemainesTelles,
                                                            IgnorerJoursFeries, Semaines);
}

bool TMoteurPlacement::SemainesRessourceDansCours(bool AvecComposantes, TypeDomaineHebdomadaire& Semaines) {
  Semaines = {};
  if (AvecComposantes)
    SemainesRessourceDuCours(Semaines);
  else
    CumulerSemainesRessourceDuCours(Semaines);
  return !Semaines.EstVide();
}

void TMoteurPlacement::CalculerSemainesRessourceCours(bool Option, const TypeDomaineHebdomadaire& Semaines,
                                                      uint8_t Mode, TypeDomaineHebdomadaire& Resultat,
                                                      uint32_t RelationExclue) {
  // The excluded relation goes before the result here, the reverse of this method's own order.
  SemainesLibresRessource(Option, Semaines, Mode, RelationExclue, Resultat);
}

bool TMoteurPlacement::ModifierPeriodeCours(TContexteModificationPeriode& Contexte) {
  // The leading `::` is needed, since the member of the same name hides the free function. Both
  // lists in Contexte are updated in place.
  return ::ModifierPeriodeCours(Contexte.Enregistrement, Contexte.CoursDemandes, Contexte.CoursNonModifies);
}

bool TMoteurPlacement::ChangerPeriodeCoursCourant(TypeChangementPeriodeRessource& Changement) {
  return ChangerPeriodeRessourceCoursCourant(Changement);
}

void InitialiserUniteMoteurPlacement() {
  TracerModule("Initialisation du module MoteurPlacement.");
  GMoteurAvant = EnregistrerPlacementCours(&GMoteur);
}

void FinaliserUniteMoteurPlacement() {
  TracerModule("Finalisation du module MoteurPlacement.");
  // Put back before the pointer is cleared; a second stop would register null.
  EnregistrerPlacementCours(GMoteurAvant);
  GMoteurAvant = nullptr;
}
