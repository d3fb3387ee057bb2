// The yardstick of the placement benchmarks: the occupation alone. For the current course, one pass
// over its resources' relation rows, every start of the course that overlaps another placed course
// struck in `ValPlaces` over that course's weeks; it walks neither the members of a resource nor a
// room group's rooms.
#pragma once

#include <algorithm>
#include <cstdint>

#include "model/resources/Cours.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/ValeursPlaces.h"
#include "runtime/Xi.h"

namespace occupation_cours {

struct TypeOccupation {
  int32_t Duree;
  uint32_t Cours;
  int64_t Marques;
};

// Another course of the resource, on its relation row: its weeks struck at every start it overlaps.
inline bool MarquerCours(void* Argument) {
  auto& A = *static_cast<TypeOccupation*>(Argument);
  const TypeCours& O = TableCours.Ligne();
  if (TableCours.NumeroCourant() == A.Cours || O.GenreCours == GC_Parent || !EstEtatPlace(O.Etat) || O.Place < 0 ||
      O.Place >= NombrePlaces || O.Place % NombrePlacesParJour + O.Duree > NombrePlacesParJour)
    return false;
  const TypeDomaineHebdomadaire W = O.SemainesPlacees & TableRelationsCours.Ligne().Semaines;
  const int32_t Debut = O.Place - std::min(A.Duree - 1, O.Place % NombrePlacesParJour);
  for (int32_t p = Debut; p < O.Place + O.Duree; ++p) ValPlaces->Occuper(p, W);
  A.Marques += O.Place + O.Duree - Debut;
  return false;
}

// A resource of the course: its relation rows walked once.
inline bool MarquerRessource(void* Argument) {
  TRetourPosition Cours(TableCours), Relations(TableRelationsCours);
  ParcourirCoursDeRessource(MarquerCours, Argument, true, false, false, DomaineToutesSemaines);
  return false;
}

}  // namespace occupation_cours

// The starts struck for the current course, into `ValPlaces` as it stands.
inline int64_t MarquerOccupationCoursCourant() {
  occupation_cours::TypeOccupation A{std::max(TableCours.Ligne().Duree, 1), TableCours.NumeroCourant(), 0};
  ParcourirRessourcesDuCours(occupation_cours::MarquerRessource, &A, true, false, DomaineToutesSemaines);
  return A.Marques;
}
