// The teacher statuses: the service a category of teacher owes (yearly quota, its face-to-face part
// T1, the fixed T3, the flat T2 allowance, weekly figures) and the weeks it applies to. One status
// is the default one.
//
// Table ".STP", on the table-unit design of model/tables/TablesUnite.h, 72 bytes a row: `Nom` (short
// string of 30) at 0, `Quotite` 32, `T1` 36, `ForfaitT2` 40, `T3` 44, `ParDefaut` 48, `QuotiteHebdo`
// 52, `MaxT1Semaine` 56, `MaxT1Cycle` 60, `DomaineApplication` 64 (7 bytes), one padding byte. A
// domain read empty applies to weeks 1 to 41, as a new row does. Bases older than 5.0.3 hold rows of
// 48 or 68 bytes with `Nom`, `Quotite` 32, `T1` 36, `T3` 40 and `ParDefaut` 44 only.
//
// A status is compared with another by its ratio (T2 part / T1) × 10000; the default numbers give
// 4887, which `ChercherStatutProfesseurProche` looks for when a default status is needed. The
// figures come from files and peers: the derived values are computed on 64 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/tables/TablesUnite.h"
#include "runtime/Domaine.h"

inline constexpr size_t LongueurNomStatut = 30;

// The in-memory row.
struct TypeStatutProfesseur {
  int32_t Ident;  // the row's slot identifier
  uint8_t Nom[LongueurNomStatut + 1];
  uint8_t Remplissage1;
  int32_t Quotite;
  int32_t T1;
  int32_t ForfaitT2;
  int32_t T3;
  uint8_t ParDefaut;  // 1: the default status
  uint8_t Remplissage2[3];
  int32_t QuotiteHebdo;
  int32_t MaxT1Semaine;
  int32_t MaxT1Cycle;
  TypeDomaineHebdomadaire DomaineApplication;
  uint8_t Remplissage3;
};
static_assert(sizeof(TypeStatutProfesseur) == 76 && offsetof(TypeStatutProfesseur, Nom) == 4 &&
              offsetof(TypeStatutProfesseur, Quotite) == 36 && offsetof(TypeStatutProfesseur, ParDefaut) == 52 &&
              offsetof(TypeStatutProfesseur, DomaineApplication) == 68);

inline constexpr uint32_t TailleLigneStatutProfesseur = 72;
inline constexpr uint32_t DecalageStatutNom = 0, DecalageStatutQuotite = 32, DecalageStatutT1 = 36,
                          DecalageStatutForfaitT2 = 40, DecalageStatutT3 = 44, DecalageStatutParDefaut = 48,
                          DecalageStatutQuotiteHebdo = 52, DecalageStatutMaxT1Semaine = 56,
                          DecalageStatutMaxT1Cycle = 60, DecalageStatutDomaine = 64;
static_assert(DecalageStatutDomaine + 7 + 1 == TailleLigneStatutProfesseur);
// Index 1: `Ident`. Index 2: `Nom`, unique, ignoring case. Index 3: `ParDefaut`.
inline constexpr int32_t IndexIdentStatut = 1;
inline constexpr int32_t IndexNomStatut = 2;
inline constexpr int32_t IndexDefautStatut = 3;

// The values of a new row.
inline constexpr int32_t QuotiteHebdoStatutNeuf = 3500;
inline constexpr TypeDomaineHebdomadaire DomaineStatutNeuf = TypeDomaineHebdomadaire::Semaines(1, 41);
// The ratio × 10000 of the default numbers, the one a default status is nearest to.
inline constexpr double RapportStatutDeReference = 4887;

// The default rows, in their order of creation.
struct TypeStatutParDefaut {
  std::string_view Nom;
  int32_t Quotite;
  int32_t T1;
  int32_t T3;
};
inline constexpr TypeStatutParDefaut StatutsParDefaut[] = {
    {"PEG", 143500, 84000, 18450},
    {"PETT", 143500, 84000, 18450},
    {"PEPTP \xE9lectricit\xE9", 143500, 88200, 18450},
    {"PEPTP autre", 143500, 92400, 18450},
    {"Formateur EPS", 143500, 92400, 18450},
    {"Educateur sportif", 143500, 92400, 18450},
};

// The store and its position stack; `TableStatutsProfesseurs.Ligne()` is the working record.
extern TTableUnite<TypeStatutProfesseur> TableStatutsProfesseurs;

void LibererTableStatutsProfesseurs();
// Frees any store and makes an empty one with its three indexes.
void CreerTableStatutsProfesseurs();
void EmpilerStatutProfesseurCourant();
void DepilerStatutProfesseurCourant();
// Positions the table on the row of identifier Ident: True on an exact hit; otherwise the row that
// was current stays current.
bool TrouverStatutProfesseur(uint32_t Ident);
// Positions the table on the first default row (by index 3); False when none or without a store.
bool TrouverStatutProfesseurParDefaut();
// Nom is byte for byte one of the six default names.
bool EstNomStatutProfesseurParDefaut(std::string_view Nom);

// On the current row: `Quotite` − `T1` − `T3` − `ForfaitT2`; that over `T1` (0 when `T1` ≤ 0); Valeur
// times that ratio, rounded to the nearest integer, halves to even.
int64_t ResteStatutProfesseur();
double RapportStatutProfesseur();
int64_t ArrondirSelonStatutProfesseur(int32_t Valeur);
// The record number of the row, in record-number order, whose ratio × 10000 is strictly nearest to
// Rapport, the distance to beat starting at Rapport itself (so that a ratio 0 is never chosen for a
// positive Rapport); 0 when none. The current row stays current.
uint32_t ChercherStatutProfesseurProche(double Rapport);
// The same among the rows but record Exclu.
uint32_t ChercherStatutProfesseurProche(double Rapport, uint32_t Exclu);
// Positions the table on the row ChercherStatutProfesseurProche gives (Rapport 0 meaning 4887);
// False when none.
bool TrouverStatutProfesseurProche(double Rapport);

// `CM_CREER_STATUT_PROFESSEUR`: a new row (the values of a new row) with those four fields;
// answers the client with its status and identifier. False for a duplicate name.
bool CreerStatutProfesseur(std::string_view Nom, int32_t Quotite, int32_t T1, int32_t T3);
// `CM_MODIFIER_DEFAUT_STATUT_PROFESSEUR` on the current row; the other rows are not touched.
bool ModifierDefautStatutProfesseur(uint8_t ParDefaut);
// Makes record Enregistrement the one default row: the former default loses its mark first. Nothing
// for 0 or a record that does not exist. The current row stays current.
void DefinirStatutProfesseurParDefaut(uint32_t Enregistrement);
// `CM_CREER_STATUTS_PROFESSEUR_PAR_DEFAUT`: the six default rows (those present refused), then,
// when no row is the default, the one nearest to 4887 becomes it.
void CreerStatutsProfesseurParDefaut();

// The changes of the current row, each its own code; the row's `Ident` is kept. False without a
// current row, or when the store refused (a name another status has).
// `CM_MODIFIER_STATUT_PROFESSEUR`: every field from the 72-byte disk row at Ligne, read as the load
// reads it (an empty domain applies to weeks 1 to 41).
bool ModifierStatutProfesseur(const uint8_t* Ligne);
// `CM_MODIFIER_NOM_STATUT_PROFESSEUR`: Nom, cut to 30.
bool ModifierNomStatutProfesseur(std::string_view Nom);
// One Int32 field: `CM_MODIFIER_QUOTITE_STATUT_PROFESSEUR` (`Quotite`), `..._T1_...` (`T1`),
// `..._T3_...` (`T3`), `..._MAXT1_SEMAINE_...`, `..._MAXT1_CYCLE_...`, `..._QUOTITE_HEBDO_...` and
// `CM_MODIFIER_T2FORFAIT_STATUT_PROFESSEUR` (`ForfaitT2`). False for another code.
bool ModifierChampStatutProfesseur(CodeCommandeModification Code, int32_t Valeur);
// `CM_MODIFIER_DOM_APPLI_STATUT_PROFESSEUR`: the weeks the status applies to; an empty domain is
// refused (False, nothing pushed).
bool ModifierDomaineApplicationStatutProfesseur(const TypeDomaineHebdomadaire& Domaine);
// `CM_MODIFIER_DOM_APPLI_TABLEAU_STATUT_PROF`: each status of identifier in Idents, in their order,
// takes (its weeks ∪ Ajoutees) − Retirees through the change above (an empty result leaves it as it
// is); identifiers naming no status are passed by.
void ModifierDomainesApplicationStatutsProfesseur(const TypeDomaineHebdomadaire& Ajoutees,
                                                  const TypeDomaineHebdomadaire& Retirees,
                                                  const std::vector<int32_t>& Idents);
// `CM_SUPPRIMER_STATUT_PROFESSEUR`: deletes the current row once its teachers have the status nearest
// to 4887 among the other rows; a deleted default status hands its mark to the status nearest to 4887.
// False, pushing nothing, for one of the six default names; False when a teacher still has it.
bool SupprimerStatutProfesseurCourant();
// `CM_SUPPRIMER_TOUS_STATUTS_PROFESSEUR`: the deletion on every row in record-number order.
void SupprimerTousStatutsProfesseur();
// Some resource has status record Enregistrement.
bool StatutProfesseurNomme(uint32_t Enregistrement);
// Moves the teachers of a status being deleted to its replacement, through the resources' own
// operations (which recompute their quotas). The resources' field operations install it; while none
// is, a status a teacher has is not deleted. Answers the previous one, for the caller to put back.
TypeReporterReferences DefinirReportStatutProfesseurs(TypeReporterReferences Reporter);
// The family 0x25 dispatcher: the sixteen `CM_*STATUT*PROF*` codes; any other code answers False.
bool ExecuterCommandeStatutsProfesseurs(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

// The post-load routine: the default rows unless the base is merged; False.
bool CompleterStatutsProfesseursApresLecture();
// Registers ".STP".
void InscrireStatutsProfesseurs();

void InitialiserUniteStatutsProfesseurs();
void FinaliserUniteStatutsProfesseurs();
