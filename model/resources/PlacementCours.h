// What the placement of a course tells the resources: the weeks in which a resource's timetable
// changed (its modified weeks, `DomaineModifie`), marked on every resource of a placed course and
// on the resources it is made of or belongs to.
//
// The unit installs `ActualiserRessourcesDuCoursPlace` (forced, no weeks) as the refresh that the
// resources of the courses run for a new row (`DefinirActualisationRessourcesCours`,
// model/tables/RelationsCours.h), and puts the former one back at its stop.
//
// Main thread only, one request at a time.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/Domaine.h"

// When Force or the current course is placed (states 1, 2, 5): for every row of the course, every
// week, the weeks W (Mode 1: the row's; Mode 0: Semaines and the row's) are added to the modified
// weeks of the row's resource and of its components (`ParcourirComposantesGroupe`, developed, mode
// 1), each through `CM_MODIFIER_DOMAINE_MODIFIE_RESS`. Every table keeps its position.
void ActualiserRessourcesDuCoursPlace(uint8_t Mode, const TypeDomaineHebdomadaire& Semaines, bool Force);
// `ActualiserRessourcesDuCoursPlace(1, no weeks, False)` on each course record of Cours that exists.
void ActualiserRessourcesDesCours(std::span<const uint32_t> Cours);

void InitialiserUnitePlacementCours();
void FinaliserUnitePlacementCours();
