// The weightings table: the weightings a course may carry, in units of 1/36000 hour (36000, one
// hour, is the neutral weighting and the table's default row, which always stays).
//
// File ".PON", one 4-byte row per slot: the value. Bases older than 3.0.21 stored the values at
// another scale, told by the file's first row: 1296000 there means every value is 36 times too large,
// 1000 that every value is 36 times too small; the load brings them to the current scale.
//
// Deleting a weighting first moves the courses that use it to the default row, through the courses'
// own operations (the hook below), and is refused when there is no default row to move them to.
// Operations answer False when refused; nothing is then written or marked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/tables/TablesUnite.h"

// The in-memory row.
struct TypePonderation {
  int32_t Ident;    // the row's slot identifier
  uint32_t Valeur;  // 1/36000 hour
};
static_assert(sizeof(TypePonderation) == 8 && offsetof(TypePonderation, Ident) == 0 &&
              offsetof(TypePonderation, Valeur) == 4);

// The disk row: the value, little-endian.
inline constexpr uint32_t TailleLignePonderation = 4;
// The default weighting, one hour.
inline constexpr uint32_t PonderationParDefaut = 36000;
// Index 1: `Valeur`, unique. Index 2: `Ident`.
inline constexpr int32_t IndexValeurPonderation = 1;
inline constexpr int32_t IndexIdentPonderation = 2;

// The store and its position stack; `TablePonderations.Ligne()` is the working record.
extern TTableUnite<TypePonderation> TablePonderations;

void LibererTablePonderations();
// Frees any store and makes an empty one with its two indexes.
void CreerTablePonderations();
// Working record := zeros, `Valeur` := 36000.
void ViderPonderationCourante();
void EmpilerPonderationCourante();
void DepilerPonderationCourante();
// Positions the table on the row of identifier Ident: True on an exact hit; otherwise the row that
// was current stays current.
bool TrouverPonderation(uint32_t Ident);
// The working record's value is the default one.
bool EstPonderationParDefaut();
// Positions the table on the default row; True when there is one.
bool TrouverPonderationParDefaut();
// The default row's record number, 0 when none; the current row is unchanged.
uint32_t ChercherPonderationParDefaut();
// Action(Argument) on every row until one answers True (see TTableUniteBase::Parcourir).
bool ParcourirPonderations(TypeRoutineXi Action, void* Argument);

// The operations (see the shape in model/tables/TablesUnite.h).
// `CM_CREER_PONDERATIONS_PAR_DEFAUT`: on an empty table only, the 20 rows 0 and every multiple of
// 3000 from 18000 to 72000.
void CreerPonderationsParDefaut();
// `CM_CREER_PONDERATION`: a row of that value; answers the client with its status and identifier.
bool CreerPonderation(uint32_t Valeur);
// `CM_MODIFIER_PONDERATION`: the current row takes the fields of Enregistrement, keeping its `Ident`.
bool ModifierPonderation(const TypePonderation& Enregistrement);
// `CM_MODIFIER_VALEUR_PONDERATION`: the current row takes Valeur.
bool ModifierValeurPonderation(uint32_t Valeur);
// `CM_SUPPRIMER_PONDERATION`: deletes the current row once every course using it has moved to the
// default row. False, pushing nothing, for the default row itself; False with no default row. True
// when the row was deleted.
bool SupprimerPonderationCourante();
// `CM_SUPPRIMER_TOUTES_PONDERATIONS`: deletes every row but the default one.
void SupprimerToutesPonderations();
// The same operations on the row of a given identifier; False when no row has it.
bool ModifierPonderationDIdent(uint32_t Ident, const TypePonderation& Enregistrement);
bool ModifierValeurPonderationDIdent(uint32_t Ident, uint32_t Valeur);
bool SupprimerPonderationDIdent(uint32_t Ident);

// The post-load routine: the default rows unless the base is merged; False.
bool CompleterPonderationsApresLecture();
// Registers ".PON" with the layout VersionBaseCourante asks for (see the head of this file) and
// clears the scale flags of the old layouts.
void InscrirePonderations();
// The family 0x07 dispatcher: the six `CM_*PONDERATION*` codes, their data read through
// `TLecteurRequete`; any other code answers False.
bool ExecuterCommandePonderations(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

// ---- The courses' part of a deletion ---------------------------------------------------------------

// Moves every course whose first or second weighting is row Supprimee (a record number) to row
// Remplacante, through the courses' own operations, before row Supprimee leaves. The courses unit
// installs it; null (none installed, no course table): nothing to move.
using TypeReporterPonderationCours = void (*)(uint32_t Supprimee, uint32_t Remplacante);
// Installs the routine and answers the previous one, for the caller to put back.
TypeReporterPonderationCours DefinirReportPonderationCours(TypeReporterPonderationCours Reporter);

void InitialiserUnitePonderations();
void FinaliserUnitePonderations();
