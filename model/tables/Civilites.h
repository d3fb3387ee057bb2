// The civilities ("M.", "Mme", ...) given to teachers, and the disciplines.
//
// Table ".CIV", on the table-unit design of model/tables/TablesUnite.h, one 6-byte row a slot: the
// label as a short string of 5 characters. The default rows are the empty civility, then the
// current language's texts of "SupCivilite/DefautM", "SupCivilite/DefautMlle" and
// "SupCivilite/DefautMme", cut to 5; a row whose label is empty or one of those texts as the defaults
// are made from them (cut to 5, exactly, in the language of the moment) is protected. Labels are unique, ignoring case: a second load of the
// defaults adds nothing.
//
// The disciplines are an in-memory table without file and without operations, made and freed with
// every table and never filled by the server: the export of the base walks it and finds no row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/tables/TablesUnite.h"

// ---- Civilities -------------------------------------------------------------------------------------

inline constexpr size_t LongueurLibelleCivilite = 5;

// The in-memory row.
struct TypeCivilite {
  int32_t Ident;  // the row's slot identifier
  uint8_t Libelle[LongueurLibelleCivilite + 1];
  uint8_t Remplissage[2];
};
static_assert(sizeof(TypeCivilite) == 12 && offsetof(TypeCivilite, Libelle) == 4);

// The disk row: `Libelle` at 0.
inline constexpr uint32_t TailleLigneCivilite = 6;
// Index 1: `Libelle`, unique, ignoring case. Index 2: `Ident`.
inline constexpr int32_t IndexLibelleCivilite = 1;
inline constexpr int32_t IndexIdentCivilite = 2;
// The keys of the default labels, after the empty one.
inline constexpr std::string_view ClesCivilitesParDefaut[] = {"SupCivilite/DefautM", "SupCivilite/DefautMlle",
                                                              "SupCivilite/DefautMme"};

// The store and its position stack; `TableCivilites.Ligne()` is the working record.
extern TTableUnite<TypeCivilite> TableCivilites;

void LibererTableCivilites();
// Frees any store and makes an empty one with its two indexes.
void CreerTableCivilites();
void EmpilerCiviliteCourante();
void DepilerCiviliteCourante();
// Positions the table on a civility: False for 0 or less; 1 to 5 are record numbers; larger values
// are identifiers. When not found the row current before stays current.
bool TrouverCivilite(int32_t Ident);
// The label of record Enregistrement, empty when it does not exist; the current row stays current.
std::string LibelleCivilite(uint32_t Enregistrement);
// The current row's label is empty or one of the current language's default texts.
bool CiviliteCouranteProtegee();

// `CM_CREER_CIVILITE`: a row of that label (cut to 5); answers the client with its status and
// identifier. False for a duplicate.
bool CreerCivilite(std::string_view Libelle);
// `CM_CREER_CIVILITES_PAR_DEFAUT`: the four default rows, those already present refused.
void CreerCivilitesParDefaut();
// `CM_MODIFIER_CIVILITE`: the current row takes the label of the 6-byte disk row at Ligne.
// `CM_MODIFIER_NOM_CIVILITE`: the current row takes Libelle (cut to 5). False for a duplicate.
bool ModifierCivilite(const uint8_t* Ligne);
bool ModifierNomCivilite(std::string_view Libelle);
// `CM_SUPPRIMER_CIVILITE`: deletes the current row once its teachers have the empty civility (none
// when no row has an empty label, never another civility). False, pushing nothing, for a protected
// row; False when a teacher still has it.
bool SupprimerCiviliteCourante();
// `CM_SUPPRIMER_TOUTES_CIVILITES`: every row in record-number order; the protected ones and those a
// teacher keeps stay.
void SupprimerToutesCivilites();
// Some resource has civility record Enregistrement.
bool CiviliteNommee(uint32_t Enregistrement);
// Moves the teachers of a civility being deleted to its replacement, through the resources' own
// operations. The resources' field operations install it; while none is, a civility a teacher has is
// not deleted. Answers the previous one, for the caller to put back.
TypeReporterReferences DefinirReportCiviliteProfesseurs(TypeReporterReferences Reporter);
// The family 0x06 dispatcher: the six `CM_*CIVILITE*` codes; any other code answers False.
bool ExecuterCommandeCivilites(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

// The post-load routine: the default rows unless the base is merged; False.
bool CompleterCivilitesApresLecture();
// Registers ".CIV" and replaces the table's verifier, which accepts every row.
void InscrireCivilites();

// ---- Disciplines ------------------------------------------------------------------------------------

inline constexpr size_t LongueurChampDiscipline = 19;

struct TypeDiscipline {
  int32_t Ident;
  uint8_t Code[LongueurChampDiscipline + 1];
  uint8_t Libelle[LongueurChampDiscipline + 1];
};
static_assert(sizeof(TypeDiscipline) == 44 && offsetof(TypeDiscipline, Code) == 4 &&
              offsetof(TypeDiscipline, Libelle) == 24);

// Index 1: `Code`, unique, ignoring case. Index 2: `Ident`.
inline constexpr int32_t IndexCodeDiscipline = 1;
inline constexpr int32_t IndexIdentDiscipline = 2;

// The store, null while it does not exist.
extern void* TableDisciplines;
void LibererTableDisciplines();
// Frees any store and makes an empty one with its two indexes.
void CreerTableDisciplines();

void InitialiserUniteCivilites();
void FinaliserUniteCivilites();
