/*
 * Keeps one pointer to the registered placement object and passes each placement call to it with
 * its arguments unchanged. With none registered no placing is done, and the routines that answer a
 * value give 0 or False. The contexts of the period changes are made and released here as well.
 */
#include "model/placement/ServicePlacement.h"

bool OptionPlacementCours = false;
bool PlacementInteractif = false;
TypeBlocOptionsPlacement BlocOptionsPlacement;

namespace {
// Not owned: registering another object deletes nothing, so an object must outlive its
// registration.
IPlacementCours* GPlacement = nullptr;
}  // namespace

std::unique_ptr<TContexteModificationPeriode> CreerContexteModificationPeriode() {
  return std::make_unique<TContexteModificationPeriode>();
}
void LibererContexteModificationPeriode(std::unique_ptr<TContexteModificationPeriode>& Contexte) { Contexte.reset(); }
std::unique_ptr<TContexteChangementPeriode> CreerContexteChangementPeriode() {
  return std::make_unique<TContexteChangementPeriode>();
}
void LibererContexteChangementPeriode(std::unique_ptr<TContexteChangementPeriode>& Contexte) { Contexte.reset(); }

// If A is registered, registering B answers A, and passing A back later restores it.
IPlacementCours* EnregistrerPlacementCours(IPlacementCours* Placement) {
  IPlacementCours* const Avant = GPlacement;
  GPlacement = Placement;
  return Avant;
}
IPlacementCours* PlacementCoursEnregistre() { return GPlacement; }

int32_t PoserCoursCourant(uint8_t Reserve1, uint8_t NouvelEtat, uint8_t Reserve3, int32_t Place,
                          const TypeDomaineHebdomadaire& Semaines, bool IgnorerJoursFeries,
                          TResultPoserCoursCourant* Resultat, bool SansVerification) {
  if (!GPlacement) {
    // `Resultat` may be null; otherwise it is cleared so that no earlier split is read as this
    // one's.
    if (Resultat) *Resultat = {};
    return 0;
  }
  return GPlacement->PoserCoursCourant(Reserve1, NouvelEtat, Reserve3, Place, Semaines, IgnorerJoursFeries, Resultat,
                                       SansVerification);
}
void CalculerValeursPlacesCoursCourant(bool Diagnostic, bool Evaluer, bool SemainesTelles, bool IgnorerJoursFeries,
                                       const TypeDomaineHebdomadaire& Semaines) {
  if (GPlacement)
    GPlacement->CalculerValeursPlacesCoursCourant(Diagnostic, Evaluer, SemainesTelles, IgnorerJoursFeries, Semaines);
}
bool SemainesRessourceDansCours(bool AvecComposantes, TypeDomaineHebdomadaire& Semaines) {
  if (!GPlacement) {
    Semaines = {};
    return false;
  }
  return GPlacement->SemainesRessourceDansCours(AvecComposantes, Semaines);
}
void CalculerSemainesRessourceCours(bool Option, const TypeDomaineHebdomadaire& Semaines, uint8_t Mode,
                                    TypeDomaineHebdomadaire& Resultat, uint32_t RelationExclue) {
  if (!GPlacement) {
    Resultat = {};
    return;
  }
  GPlacement->CalculerSemainesRessourceCours(Option, Semaines, Mode, Resultat, RelationExclue);
}
bool ModifierPeriodeCours(TContexteModificationPeriode& Contexte) {
  // Without an engine `Contexte` is left untouched, so its list of unchanged courses is not
  // filled.
  return GPlacement && GPlacement->ModifierPeriodeCours(Contexte);
}
bool ChangerPeriodeCoursCourant(TypeChangementPeriodeRessource& Changement) {
  if (!GPlacement) {
    // Only the output count is reset; the weeks and options asked stay as the caller set them.
    Changement.NombreCoursModifies = 0;
    return false;
  }
  return GPlacement->ChangerPeriodeCoursCourant(Changement);
}
