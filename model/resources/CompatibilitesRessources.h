// Whether two resources may be put together (linked parts, members of one group), as their courses
// and unavailabilities allow.
//
// The links between parts and the students' memberships (model/resources/LiensPartie.h) ask
// `RessourcesCompatibles`, which answers `RessourcesCompatiblesParCours` once this unit has started:
// it installs it there (`DefinirRessourcesCompatibles`) and puts the routine found before back when
// it stops.
//
// Main thread only, one request at a time.
#pragma once

#include <cstdint>

// True when no course of resource record R1 clashes with resource record R2. For each course of R1
// (every row of R1, weeks 1 to 52), W is the row's weeks ∩ the course's placed weeks, and an empty W
// is no clash; a placed course (`Place` below `PlaceNonPlacee`) clashes when R2 occupies one of its
// places in W (`CalculerEtatsPlacesRessource`), a course not placed when R2 takes part in it in W
// (`RessourcePresenteDansCours`). A missing R1 clashes with nothing. The current rows are put back.
bool RessourcesCompatiblesParCours(uint32_t R1, uint32_t R2);
// True when no placed course of resource record R2 falls on an unavailability of R1, or of R1's class
// when R1 is a part: each placed course's placed weeks must meet no unavailability row (of either
// kind) of R1 whose places meet the course's places. The current rows are put back.
bool DisponibilitesCompatibles(uint32_t R1, uint32_t R2);

void InitialiserUniteCompatibilitesRessources();
void FinaliserUniteCompatibilitesRessources();
