// The dimensions of the weekly grid.
//
// The grid is a sequence of places (time slots), numbered from 0: NombreJours days, each cut into
// NombreHeuresParJour hours of NombrePasParHeure steps. Every per-place structure of the system
// (place bit sets, values per place, slot states) is sized from these values; they are set when a
// base header is read or the grid settings are edited, and the structures follow at the next
// creation of the tables (model/tables/ToutesTables.h).
//
// The values are only ever changed together by `DefinirDimensionsGrille`, which keeps the relations
// below and refuses a grid the rest of the system cannot hold: a day holds at most 145 places (the
// size of the hour-label block of the base header).
#pragma once

#include <cstdint>

extern int32_t NombreJours;             // 1: days of the grid (1 to 7)
extern int32_t DernierJour;             // 0: NombreJours − 1
extern int32_t NombreHeuresParJour;     // 10
extern int32_t NombrePasParHeure;       // 2: 1 (an hour), 2 (30 minutes), 4 (15 minutes) or 6 (10 minutes)
extern int32_t NombrePasParHeureSaisi;  // 2: the steps per hour as last entered, NombrePasParHeure
extern int32_t NombrePlacesParJour;     // 20: NombreHeuresParJour × NombrePasParHeure
extern int32_t DernierePlaceDuJour;     // 19: NombrePlacesParJour − 1
extern int32_t NombrePlaces;            // 20: NombrePlacesParJour × NombreJours
extern int32_t DernierePlace;           // 19: NombrePlaces − 1
extern int32_t DernierMotPlaces;        // 0: NombrePlaces div 32
extern int32_t NombreMotsPlaces;        // 1: DernierMotPlaces + 1, the 32-bit words of a set of places

// The grid of a base read into the running one (`ConversionEnCours`), as its header stores it: the
// tables' readers move its places into the running grid. The header reader sets them at every read.
extern int32_t NombrePlacesParJourStocke;  // 20
extern int32_t NombrePasParHeureStocke;    // 2

// The most places a grid day may hold.
inline constexpr int32_t NombreMaximalPlacesParJour = 145;

// Sets the grid to Jours days (1 to 7) of HeuresParJour hours (1 or more) of PasParHeure steps (1, 2,
// 4 or 6), at most NombreMaximalPlacesParJour places a day, and every derived value. False, changing
// nothing, for any other grid.
bool DefinirDimensionsGrille(int32_t Jours, int32_t HeuresParJour, int32_t PasParHeure);
// Whether DefinirDimensionsGrille takes that grid, changing nothing: for a window that must refuse
// before it changes anything else.
bool DimensionsGrilleAcceptees(int32_t Jours, int32_t HeuresParJour, int32_t PasParHeure);
// Back to the start values (1 day of 10 hours of 2 steps).
void ReinitialiserDimensionsGrille();
