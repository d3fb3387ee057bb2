// The course groupings: short names that courses may carry so that they are handled together.
//
// Table ".RGC", family 0x18, on the table-unit design of model/tables/TablesUnite.h; no default rows.
// File rows of 9 bytes: the name (length byte and 8 characters), its length clamped. Two groupings
// cannot share a name, compared without case: the second is refused at the load and at its creation.
//
// Beside it lives a store without file that nothing uses yet (8-byte rows: two bytes and a 32-bit
// value), made and freed with it, so that a later unit finds it as the base always had it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/tables/TablesUnite.h"

inline constexpr uint32_t LongueurNomRegroupement = 8;

// The in-memory row.
struct TypeRegroupementCours {
  int32_t Ident;  // the row's slot identifier
  uint8_t Nom[LongueurNomRegroupement + 1];
  uint8_t Reserve[3];
};
static_assert(sizeof(TypeRegroupementCours) == 16 && offsetof(TypeRegroupementCours, Nom) == 4);

inline constexpr uint32_t TailleLigneRegroupementCours = LongueurNomRegroupement + 1;

// Index 1: `Nom` without case, unique. Index 2: `Ident`.
inline constexpr int32_t IndexNomRegroupement = 1, IndexIdentRegroupement = 2;

extern TTableUnite<TypeRegroupementCours> TableRegroupementsCours;

// The row of the store without file: index 1 unique on the two bytes, index 2 on (Octet1, Valeur).
struct TypeLigneSansFichier {
  uint8_t Octet1;
  uint8_t Octet2;
  uint8_t Reserve[2];
  uint32_t Valeur;
};
static_assert(sizeof(TypeLigneSansFichier) == 8 && offsetof(TypeLigneSansFichier, Valeur) == 4);
// The store without file; null while the groupings' store does not exist.
extern void* TableSansFichierRegroupements;

// Free both stores / make both afresh, empty, with their indexes.
void LibererTableRegroupementsCours();
void CreerTableRegroupementsCours();
void EmpilerRegroupementCoursCourant();
void DepilerRegroupementCoursCourant();
// Positions the table on the grouping of identifier Ident: True on an exact hit; otherwise the row
// that was current stays current.
bool TrouverRegroupementCours(uint32_t Ident);
// Action(Argument) on every grouping in record-number order, the next noted before the call, until
// one answers True; the position is put back.
bool ParcourirRegroupementsCours(TypeRoutineXi Action, void* Argument);
// Some course carries the current grouping.
bool RegroupementCourantUtilise();
// The largest of the names read as whole numbers, a name that is not one counting 0.
int32_t PlusGrandNumeroRegroupement();

// `CM_CREER_REGROUPEMENT_COURS`: a grouping of that name (cut to 8); answers its status and identifier.
bool CreerRegroupementCours(std::string_view Nom);
// `CM_CREER_REGROUPEMENTS_COURS_PAR_DEFAUT`: no default rows; push and pop only.
void CreerRegroupementsCoursParDefaut();
// `CM_MODIFIER_NOM_REGROUPEMENT_COURS`: the current grouping takes Nom (cut to 8) when it differs;
// a name another grouping has leaves the row as it was. True with a current row.
bool ModifierNomRegroupementCours(std::string_view Nom);
// `CM_SUPPRIMER_REGROUPEMENT_COURS`: deletes the current grouping once its courses have none. False
// when a course still has it.
bool SupprimerRegroupementCoursCourant();
// `CM_SUPPRIMER_TOUS_REGROUPEMENTS_COURS`: the deletion on every grouping in record-number order.
void SupprimerTousRegroupementsCours();
// Some course has grouping record Enregistrement.
bool RegroupementNomme(uint32_t Enregistrement);
// Takes the grouping away from its courses, through the courses' own operations. The courses' field
// operations install it; while none is, a grouping a course has is not deleted. Answers the previous
// one, for the caller to put back.
TypeReporterReferences DefinirReportRegroupementCours(TypeReporterReferences Reporter);
// The family 0x18 dispatcher: the five `CM_*REGROUPEMENT*_COURS` codes; any other code answers False.
bool ExecuterCommandeRegroupementsCours(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

void InscrireRegroupementsCours();

void InitialiserUniteRegroupementsCours();
void FinaliserUniteRegroupementsCours();
