// What the tests of the verification kept in other files share with base/VerificationBase.cpp: the
// copy before the first correction, the list of corrections and the reading of a course's rows.
// Within the verification only; main thread, during a run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/VerificationBase.h"
#include "model/tables/RelationsCours.h"
#include "runtime/Domaine.h"

namespace verification_interne {

// Whether the current defect is to be corrected: in a repair, once the former files are kept.
bool PeutCorriger();
// The extension of a table by its code (`CT_CRS`: "CRS").
std::string NomTable(int32_t Code);
// Lists one correction of the run.
void Noter(TypeCorrectionVerification Correction);
std::string Texte(int64_t Valeur);
// Weeks as runs of their numbers: "1-10, 12".
std::string Texte(const TypeDomaineHebdomadaire& D);
// The records of the course-resource rows of course record Cours; the position kept.
std::vector<uint32_t> RelationsDuCours(uint32_t Cours);
// Lists the change of a course-resource row: its weeks, or its removal (Apres null).
void NoterRelation(uint32_t Genre, const TypeRelationCours& Avant, const TypeRelationCours* Apres);
// Relation record N gets Semaines through the course operation (within its course's placed weeks
// unless the course is floating; removed when none is left), listed as it ends.
void CorrigerSemainesRelation(uint32_t Genre, uint32_t N, const TypeDomaineHebdomadaire& Semaines);
// The courses in the order of the first key.
std::vector<uint32_t> CoursDansLOrdre();

// The last test of a run: classes and their parts, and linked parts, sharing weeks of one course; a
// placed course whose resource is busy elsewhere at its places. Runs when the run goes on after
// defects or none was found (base/VerificationChevauchements.cpp).
void TesterSuperpositions();

}  // namespace verification_interne
