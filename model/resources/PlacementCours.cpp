/*
 * Marks the weeks in which the timetable of a course's resources changes. The entry routine packs
 * mode and weeks into one structure, the walk over the course's rows works out each row's weeks in
 * it, and a second walk hands them to the row's resource and components. The course must be
 * current beforehand.
 */
#include "model/resources/PlacementCours.h"

#include "model/resources/CommandesRessources.h"
#include "model/resources/Cours.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/tables/ComposantesGroupe.h"
#include "model/tables/RelationsCours.h"
#include "runtime/Unites.h"

namespace {

TypeActualiserRessourcesCours GActualisationAvant = nullptr;

struct TypeActualisation {
  uint8_t Mode;
  TypeDomaineHebdomadaire Semaines;
  // Rewritten at each row before the inner walk reads it, so one structure serves both walks.
  TypeDomaineHebdomadaire Marquees;  // W of the row being visited
};

bool MarquerRessource(void* Argument) {
  ModifierDomaineModifieRessource(true, static_cast<TypeActualisation*>(Argument)->Marquees);
  return false;
}

// On each row of the course: its resource current, the relations table on the row.
bool ActualiserRessource(void* Argument) {
  auto& A = *static_cast<TypeActualisation*>(Argument);
  const TypeDomaineHebdomadaire& Ligne = TableRelationsCours.Ligne().Semaines;
  // In mode 0, with Semaines 3 to 5 and a row on weeks 5 to 8, only week 5 is marked; a row
  // without a common week is passed by.
  A.Marquees = A.Mode == 1 ? Ligne : A.Semaines & Ligne;
  if (!A.Marquees.EstVide()) ParcourirComposantesGroupe(true, 1, MarquerRessource, &A);
  return false;
}

void ActualiserForce() { ActualiserRessourcesDuCoursPlace(1, TypeDomaineHebdomadaire{}, true); }

}  // namespace

void ActualiserRessourcesDuCoursPlace(uint8_t Mode, const TypeDomaineHebdomadaire& Semaines, bool Force) {
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0) return;
  if (!Force && !EstEtatPlace(TableCours.Ligne().Etat)) return;
  TypeActualisation A{Mode, Semaines, {}};
  ParcourirRessourcesDuCours(ActualiserRessource, &A, true, true, TableCours.Ligne().SemainesPlacees);
}

void ActualiserRessourcesDesCours(std::span<const uint32_t> Cours) {
  if (!TableCours.Existe()) return;
  // The loop moves the courses table, because the refresh reads the current course.
  TRetourPosition Retour(TableCours);
  for (const uint32_t C : Cours)
    if (XiAllerA(TableCours.Magasin(), C)) ActualiserRessourcesDuCoursPlace(1, TypeDomaineHebdomadaire{}, false);
}

void InitialiserUnitePlacementCours() {
  TracerModule("Initialisation du module PlacementCours.");
  GActualisationAvant = DefinirActualisationRessourcesCours(ActualiserForce);
}

void FinaliserUnitePlacementCours() {
  TracerModule("Finalisation du module PlacementCours.");
  DefinirActualisationRessourcesCours(GActualisationAvant);
  GActualisationAvant = nullptr;
}
