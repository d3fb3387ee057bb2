// The students' three small reference tables: countries (with a nationality), places (of birth or
// residence, each in a country or none) and admission modes.
//
// Each is a table on the table-unit design of model/tables/TablesUnite.h, without default rows:
// ".PAY" (66 bytes a row: `Code` short string of 3 at 0, `Nom` of 30 at 4, `Nationalite` of 30 at
// 35), ".LIE" (36 bytes: `Nom` of 30 at 0, a padding byte, the country's `Ident` at 32, 0 for none)
// and ".MAD" (61 bytes: `Libelle` of 60 at 0). In memory a place names its country by the country's
// record number; a place read with a country that no longer exists is kept without country, and is
// written back with 0. The countries are read before the places (their table codes come first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/tables/TablesUnite.h"

// ---- Rows -------------------------------------------------------------------------------------------

inline constexpr size_t LongueurCodePays = 3, LongueurNomPays = 30, LongueurNationalite = 30;
inline constexpr size_t LongueurNomLieu = 30;
inline constexpr size_t LongueurLibelleModalite = 60;

struct TypePays {
  int32_t Ident;  // the row's slot identifier
  uint8_t Code[LongueurCodePays + 1];
  uint8_t Nom[LongueurNomPays + 1];
  uint8_t Nationalite[LongueurNationalite + 1];
  uint8_t Remplissage[2];
};
static_assert(sizeof(TypePays) == 72 && offsetof(TypePays, Code) == 4 && offsetof(TypePays, Nom) == 8 &&
              offsetof(TypePays, Nationalite) == 39);

struct TypeLieu {
  int32_t Ident;
  uint32_t Pays;  // the country's record number, 0 for none
  uint8_t Nom[LongueurNomLieu + 1];
  uint8_t Remplissage;
};
static_assert(sizeof(TypeLieu) == 40 && offsetof(TypeLieu, Pays) == 4 && offsetof(TypeLieu, Nom) == 8);

struct TypeModaliteAdmission {
  int32_t Ident;
  uint8_t Libelle[LongueurLibelleModalite + 1];
  uint8_t Remplissage[3];
};
static_assert(sizeof(TypeModaliteAdmission) == 68 && offsetof(TypeModaliteAdmission, Libelle) == 4);

inline constexpr uint32_t TailleLignePays = 66, TailleLigneLieu = 36, TailleLigneModalite = 61;
inline constexpr uint32_t DecalagePaysCode = 0, DecalagePaysNom = 4, DecalagePaysNationalite = 35;
inline constexpr uint32_t DecalageLieuNom = 0, DecalageLieuPays = 32;
static_assert(DecalagePaysNationalite + LongueurNationalite + 1 == TailleLignePays &&
              DecalageLieuPays + 4 == TailleLigneLieu && LongueurLibelleModalite + 1 == TailleLigneModalite);

// Countries: 1 `Ident`; 2 `Code`, not unique; 3 `Nom` and 4 `Nationalite`, unique (ignoring case).
inline constexpr int32_t IndexIdentPays = 1, IndexCodePays = 2, IndexNomPays = 3, IndexNationalitePays = 4;
// Places: 1 `Pays`; 2 `Ident`; 3 `Nom`, unique.
inline constexpr int32_t IndexPaysLieu = 1, IndexIdentLieu = 2, IndexNomLieu = 3;
// Admission modes: 1 `Ident`; 2 `Libelle`, unique.
inline constexpr int32_t IndexIdentModalite = 1, IndexLibelleModalite = 2;

extern TTableUnite<TypePays> TablePays;
extern TTableUnite<TypeLieu> TableLieux;
extern TTableUnite<TypeModaliteAdmission> TableModesAdmission;

// ---- Pattern routines of each table ------------------------------------------------------------------

void LibererTablePays();
void LibererTableLieux();
void LibererTableModesAdmission();
// Free any store and make an empty one with its indexes.
void CreerTablePays();
void CreerTableLieux();
void CreerTableModesAdmission();
void EmpilerPaysCourant();
void DepilerPaysCourant();
void EmpilerLieuCourant();
void DepilerLieuCourant();
void EmpilerModaliteAdmissionCourante();
void DepilerModaliteAdmissionCourante();
// Position the table on the row of identifier Ident: True on an exact hit; otherwise the row that
// was current stays current.
bool TrouverPays(uint32_t Ident);
bool TrouverLieu(uint32_t Ident);
bool TrouverModaliteAdmission(uint32_t Ident);
// The identifier of a record, 0 when it does not exist; the current row stays current.
int32_t IdentPays(uint32_t Enregistrement);
int32_t IdentLieu(uint32_t Enregistrement);
int32_t IdentModaliteAdmission(uint32_t Enregistrement);
// The record number of the row of identifier Ident, 0 when none; the current row stays current.
uint32_t ChercherPays(uint32_t Ident);
uint32_t ChercherLieu(uint32_t Ident);
uint32_t ChercherModaliteAdmission(uint32_t Ident);
// Action(Argument) on each place of country record Pays (0: the places without country), in the
// order of the places' country index, until one answers True; the position saved and put back.
// Answers whether an action stopped the walk.
bool ParcourirLieuxDuPays(uint32_t Pays, TypeRoutineXi Action, void* Argument);
// The same for the current country (nothing without one).
bool ParcourirLieuxDuPaysCourant(TypeRoutineXi Action, void* Argument);

// ---- Operations (see the shape in model/tables/TablesUnite.h) ----------------------------------------

// `CM_CREER_PAYS_PAR_DEFAUT`, `CM_CREER_LIEUX_PAR_DEFAUT`, `CM_CREER_MODALITE_PAR_DEFAUT`: no default
// rows; only push and pop their code.
void CreerPaysParDefaut();
void CreerLieuxParDefaut();
void CreerModesAdmissionParDefaut();
// `CM_CREER_PAYS`, `CM_CREER_LIEU` (no country), `CM_CREER_MODALITE`: a new row, the strings cut to
// their fields; each answers the client with its status and identifier. False for a duplicate.
bool CreerPays(std::string_view Code, std::string_view Nom, std::string_view Nationalite);
bool CreerLieu(std::string_view Nom);
bool CreerModaliteAdmission(std::string_view Libelle);
// `CM_MODIFIER_PAYS_LIEU` on the current place: its country := the country of identifier
// IdentPaysLieu, none when no country has it.
bool ModifierPaysLieu(uint32_t IdentPaysLieu);

// The changes of the current row, each its own code; strings are cut to their fields. False without a
// current row or for a duplicate (a country's name or nationality, a place's name, a mode's label).
// `CM_MODIFIER_PAYS`: code, name and nationality from the 66-byte disk row at Ligne.
bool ModifierPays(const uint8_t* Ligne);
// `CM_MODIFIER_CODE_PAYS`, `CM_MODIFIER_NOM_PAYS`, `CM_MODIFIER_NATIONALITE_PAYS`.
bool ModifierCodePays(std::string_view Code);
bool ModifierNomPays(std::string_view Nom);
bool ModifierNationalitePays(std::string_view Nationalite);
// `CM_MODIFIER_LIBELLE_LIEU`.
bool ModifierLibelleLieu(std::string_view Nom);
// `CM_MODIFIER_MODALITE`: the label of the 61-byte disk row at Ligne. `CM_MODIFIER_NOM_MODALITE`.
bool ModifierModaliteAdmission(const uint8_t* Ligne);
bool ModifierNomModaliteAdmission(std::string_view Libelle);

// The deletions of the current row. A country's places lose it (`CM_MODIFIER_PAYS_LIEU`, each
// written through) before it goes; the students naming it lose it through the students' operations
// (place of birth and town, country, admission mode). False when a row still names it afterwards (a
// resource living in a place).
bool SupprimerPaysCourant();
bool SupprimerLieuCourant();
bool SupprimerModaliteAdmissionCourante();
// `CM_SUPPRIMER_TOUS_PAYS` and `CM_SUPPRIMER_TOUTES_MODALITES` in the order of identifiers;
// `CM_SUPPRIMER_TOUS_LES_LIEUX` in record order, then `CM_CREER_LIEUX_PAR_DEFAUT`. Named rows stay.
void SupprimerTousPays();
void SupprimerTousLesLieux();
void SupprimerToutesModalitesAdmission();
// Some student names country record Enregistrement; some student or resource names place record
// Enregistrement; some student names admission mode record Enregistrement.
bool PaysNomme(uint32_t Enregistrement);
bool LieuNomme(uint32_t Enregistrement);
bool ModaliteAdmissionNommee(uint32_t Enregistrement);
// Clear the references of the students (and, for a place, of the resources) to a row being deleted,
// through their own operations. Their units install them; while none is, a row they name is not
// deleted. Each answers the previous routine, for the caller to put back.
TypeReporterReferences DefinirReportPaysEleves(TypeReporterReferences Reporter);
TypeReporterReferences DefinirReportLieu(TypeReporterReferences Reporter);
TypeReporterReferences DefinirReportModaliteEleves(TypeReporterReferences Reporter);

// The dispatchers of families 0x28 (countries), 0x29 (places) and 0x2E (admission modes); any other
// code answers False.
bool ExecuterCommandePays(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);
bool ExecuterCommandeLieux(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);
bool ExecuterCommandeModesAdmission(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

// Register ".MAD", ".PAY" and ".LIE"; no post-load routine (no default rows).
void InscrireModesAdmission();
void InscrirePays();
void InscrireLieux();

void InitialiserUnitePaysLieuxModesAdmission();
void FinaliserUnitePaysLieuxModesAdmission();
