// The routines that act on every table unit at once, and the registration of every table file.
//
// Each routine calls the same pattern routine of every unit (model/tables/TablesUnite.h) in one fixed
// order, the table order: one constant list in ToutesTables.cpp, where each table unit adds its line
// at its place as it is written (units not written yet are absent). The structures sized by the grid
// (model/tables/DimensionsGrille.h) are another list, of create and free pairs, filled the same way.
//
// The registration of the table files (`EnregistrerTablesBase`) goes by table code, 0 to 41: the table
// number of every table is its code + 1, what clients receive with every change. A table whose unit
// this server does not hold yet is registered as a placeholder (its extension, row size 0,
// model/tables/FichiersTables.h), so that the numbers never shift.
#pragma once

#include <cstdint>

// Frees every store, then the grid-sized structures. Harmless twice; the layer's stop calls it.
void LibererToutesTables();
// Frees everything, makes every store (empty), the grid-sized structures, then registers every
// table file (`EnregistrerTablesBase`, which picks each table's layout from VersionBaseCourante).
void CreerToutesTables();
// `Empiler<X>Courant` / `Depiler<X>Courant` of every table, in the table order for both (each unit
// has its own stack), room labels right after class labels, the disciplines left out; then the
// family accumulations' position.
void EmpilerToutesTables();
void DepilerToutesTables();
// The default rows of every table but the disciplines, then the list of accumulated families, as one
// command (`CM_CREER_STRUCTURES_PAR_DEFAUT`): the operations it nests never answer a client.
void CreerStructuresParDefaut();
// Frees, then makes the grid-sized structures for NombrePlaces places, noted in
// `NombrePlacesStructures`.
void CreerStructuresGrille();
// Frees them when they exist.
void LibererStructuresGrille();
// Whether the grid-sized structures exist, and the NombrePlaces they were made for.
bool StructuresGrilleExistent();
int32_t NombrePlacesStructures();

// Frees every table registration and registers the 42 table files in code order.
void EnregistrerTablesBase();

void InitialiserUniteToutesTables();
void FinaliserUniteToutesTables();
