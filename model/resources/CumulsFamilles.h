// The family accumulations: while the workloads (model/resources/Charges.h) go over a teacher's
// courses, each course's week-by-week and month-by-month values and its four totals are added up per
// teacher, per family and per sub-family of the course's subject, for the families listed in
// `FamillesCumulees` (the subjects' family "CFA" only).
//
// The sums live in a store of the record engine with no file, no command family and no broadcast,
// made and freed with the grid-sized structures (model/tables/ToutesTables.h) and rebuilt from the
// courses at every computation of the workloads. A row holds its four arrays inline: it owns them,
// freeing the store frees them, and a row copied is a whole copy. The store keeps its own position
// stack (`EmpilerCumulFamilleCourant`), which the all-tables push and pop take last.
//
// Main thread only, one request at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/tables/ValeursHebdomadaires.h"
#include "model/tables/ValeursMensuelles.h"

// The kind of the accumulating entity of a teacher's rows.
inline constexpr uint8_t GenreCumulProfesseur = 1;
// The name of the sub-family whose courses also add, scaled, to the teacher's row of sub-family 0.
inline constexpr const char* NomSousFamilleCumulT1 = "T1";

// One row. `Hebdo*` cell w − 1 holds week w (1 to 52), `Mensuel*` cell m − 1 month m (1 to 13).
struct TypeCumulFamille {
  uint8_t Genre;
  uint8_t Reserve[3];
  uint32_t Element;      // resource record
  uint32_t Famille;      // family record
  uint32_t SousFamille;  // sub-family record; 0 for the scaled row
  int32_t Total1, Total2, Total3, Total4;
  std::array<int32_t, TFixedArrayOfValeurHebdomadaire::NombreSemaines> Hebdo1, Hebdo2;
  std::array<int32_t, TFixedArrayOfValeurMensuelle::NombreMois> Mensuel1, Mensuel2;
};
static_assert(offsetof(TypeCumulFamille, Element) == 4 && offsetof(TypeCumulFamille, SousFamille) == 12 &&
              offsetof(TypeCumulFamille, Hebdo1) == 32 &&
              sizeof(TypeCumulFamille) == 32 + 4 * (52 + 52 + 13 + 13));

// Index 1, unique: (`Genre` as a byte, `Element`, `Famille`, `SousFamille`). Index 2: (`Famille`,
// `SousFamille`).
inline constexpr int32_t IndexElementCumulFamille = 1, IndexFamilleCumulFamille = 2;

// Frees any store, then makes an empty one; `FamillesCumulees` is emptied. The grid-sized structures'
// pair, NombrePlaces unused.
void CreerCumulsFamilles(int32_t NombrePlaces);
// Frees the store (rows and their arrays) and empties `FamillesCumulees`; nothing without a store.
void LibererCumulsFamilles();
// The store (null while it does not exist); its working record is the current row.
void* MagasinCumulsFamilles();
int32_t NombreCumulsFamilles();
// Pushes the current row's record number / pops one and goes back to it (nothing without a store).
void EmpilerCumulFamilleCourant();
void DepilerCumulFamilleCourant();
// The row (Genre, Element, Famille, SousFamille), copied into Ligne; False when there is none. The
// current row is kept.
bool LireCumulFamille(uint8_t Genre, uint32_t Element, uint32_t Famille, uint32_t SousFamille,
                      TypeCumulFamille& Ligne);

// The family records that accumulate, ascending.
const std::vector<uint32_t>& FamillesCumulees();
// Empties `FamillesCumulees`, then adds the first family, in record-number order, named "CFA"
// (`FamilleProtegee`), if any. The families' position is kept.
void ListerFamillesCumulees();

// Subject record Matiere is assigned to a family of `FamillesCumulees` (one of subjects): its courses
// have values to add.
bool MatiereCumulee(uint32_t Matiere);

// For every row of the current resource (index 1, `Genre` 1, the only kind made): its four arrays
// emptied and its totals 0. The rows stay.
void ViderCumulsRessourceCourante();
// Adds a course of subject Matiere (record) to the rows of the current resource, kind 1, for each
// family F of `FamillesCumulees` that is a family of subjects and to which the subject is assigned,
// in its sub-family S: the row (1, resource, F, S) gets the arrays and totals added (made when
// missing). When F is "CFA" and S is named "T1", the row (1, resource, F, 0) also gets Hebdo2 and
// Mensuel2 scaled by the larger of the subject's `CoefficientLUXO` / 10000 and the ratio of the
// teacher's status, each value taken to the nearest integer (halves to even), added to its `Hebdo1`
// and `Mensuel1`, and Hebdo2 and Mensuel2 themselves added to its own. The current rows of the
// families, sub-families, assignments, subjects, statuses and resources are kept.
void CumulerCoursFamilles(uint32_t Matiere, const TFixedArrayOfValeurHebdomadaire& Hebdo1,
                          const TFixedArrayOfValeurHebdomadaire& Hebdo2,
                          const TFixedArrayOfValeurMensuelle& Mensuel1,
                          const TFixedArrayOfValeurMensuelle& Mensuel2, int32_t Total1, int32_t Total2,
                          int32_t Total3, int32_t Total4);

void InitialiserUniteCumulsFamilles();
void FinaliserUniteCumulsFamilles();
