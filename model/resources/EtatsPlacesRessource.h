// The slot-state grid of a resource: for the current resource and a set of weeks, one place-state
// word (model/tables/EtatsPlaces.h) per place of the weekly grid, saying which course occupies the
// place and whether the resource is unavailable there, on all or only some of the weeks asked.
//
// The room-group rules, the course-resource relations, the compatibility of two resources and the
// workloads call it for a whole year of one resource at a time, so the per-place week sets of its
// unavailabilities are one flat block kept between uses (made with the structures sized by the grid,
// model/tables/ToutesTables.h) and cleared only after a resource that had unavailabilities.
//
// Main thread only, one request at a time; not re-entrant.
#pragma once

#include <cstdint>

#include "runtime/Domaine.h"

// The value of a word whose place two different courses occupy.
inline constexpr uint32_t ValeurPlusieursCours = 0x03FFFFFF;

// Clears Grille (NombrePlaces words, the caller's) and fills it for the current resource R and the
// weeks Semaines:
//   - a room that stands for several rooms takes the summary of the shared grid computed for it with
//     its unavailabilities (`CalculerEtatsPlacesDomaine`; the grid the shared one held is set aside
//     and put back): on each place the most rooms busy in one week, and the flags;
//   - any other resource: on each place, flag A when one of its unavailabilities of kind 1 whose
//     weeks meet Semaines covers the place (B too when those rows hold every week of Semaines there),
//     flag C when one of kind 0 does on weeks no kind-1 row holds (D too when those weeks are all of
//     Semaines); then, for each placed course of R (not the parent of a split course) whose placed
//     weeks, R's row's weeks and Semaines meet, each of its places up to the grid's last takes the
//     course's record number when free, `ValeurPlusieursCours` when it held another course.
// The current rows are put back.
void CalculerEtatsPlacesRessource(const TypeDomaineHebdomadaire& Semaines, uint32_t* Grille);

// The pair of the structures sized by the grid: the per-place week sets for NombrePlaces places, and
// their freeing. A computation for another number of places makes them anew.
void CreerTamponsEtatsPlacesRessource(int32_t NombrePlaces);
void LibererTamponsEtatsPlacesRessource();

void InitialiserUniteEtatsPlacesRessource();
void FinaliserUniteEtatsPlacesRessource();
