// The students of a base: civil state, addresses, telephone numbers, national number, birth, nationality,
// admission mode, a free cursus text, e-mail, an external identifier, the owner's user code and a stable
// number. The classes and parts a student belongs to are the memberships of
// model/resources/RelationsRessourceEleve.h, not fields of the row.
//
// Table ".ELE", family 0x2A, on the table-unit design of model/tables/TablesUnite.h, no default rows.
// File rows of 536 bytes (short strings as length byte and characters; 32-bit values little-endian; the
// date an 8-byte floating number of days): 0 `Numero`, 4 `Identifiant`[80], 85 `Nom`[25],
// 111 `NomJeuneFille`[25], 137 `Prenom`[25], 164 `Adresse1`[60], 225 `Adresse2`[60],
// 286 `CodePostal`[5], 292 `Ville`, 296 `Fixe`[20], 317 `Portable`[20], 338 `NumeroNational`[16],
// 360 `DateNaissance`, 368 `LieuNaissance`, 372 `Pays`, 376 `Sexe`, 384 `Redoublant`, 385 `Cursus`[60],
// 448 `ModaliteAdmission`, 452 `Email`[60], 513 a coded value of 13 raw bytes carried unread,
// 526 `Proprietaire`[3]; other bytes 0. Places, countries and admission modes are stored by identifier;
// one that names no row is read as none. The load never refuses a row (but for a duplicate key) and
// raises the students' counter to every number read. A base older than 4.0.9 is read from the rows of
// 184, 448 or 456 bytes its version stored (Eleves.cpp); the fields they lack are empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/tables/TablesUnite.h"

inline constexpr uint32_t LongueurIdentifiantEleve = 80, LongueurNomEleve = 25, LongueurAdresseEleve = 60,
                          LongueurCodePostalEleve = 5, LongueurTelephoneEleve = 20,
                          LongueurNumeroNationalEleve = 16, LongueurCursusEleve = 60, LongueurEmailEleve = 60,
                          LongueurValeurCodeeEleve = 16, LongueurProprietaireEleve = 3;
// The raw bytes of the coded value in a file row.
inline constexpr uint32_t OctetsValeurCodeeEleve = 13;

// The in-memory row.
struct TypeEleve {
  int32_t Ident;    // the row's slot identifier
  uint32_t Numero;  // stable number, unique
  uint8_t Identifiant[LongueurIdentifiantEleve + 1];
  uint8_t Nom[LongueurNomEleve + 1];
  uint8_t NomJeuneFille[LongueurNomEleve + 1];
  uint8_t Prenom[LongueurNomEleve + 1];
  uint8_t Adresse1[LongueurAdresseEleve + 1];
  uint8_t Adresse2[LongueurAdresseEleve + 1];
  uint8_t CodePostal[LongueurCodePostalEleve + 1];
  uint8_t Reserve1;
  uint32_t Ville;  // place record, 0 none
  uint8_t Fixe[LongueurTelephoneEleve + 1];
  uint8_t Portable[LongueurTelephoneEleve + 1];
  uint8_t NumeroNational[LongueurNumeroNationalEleve + 1];
  uint8_t Reserve2;
  double DateNaissance;    // days
  uint32_t LieuNaissance;  // place record, 0 none
  uint32_t Pays;           // country record, 0 none
  uint8_t Sexe;
  uint8_t Redoublant;
  uint8_t Cursus[LongueurCursusEleve + 1];
  uint8_t Reserve3;
  uint32_t ModaliteAdmission;  // admission mode record, 0 none
  uint8_t Email[LongueurEmailEleve + 1];
  uint8_t TriSecondaire;  // memory only: 1 created since the base was opened, 0 read
  uint8_t TriPrincipal;   // memory only: 1
  // The 13 coded bytes and a character 0 as a short string; never interpreted here.
  uint8_t ValeurCodee[LongueurValeurCodeeEleve + 1];
  uint8_t Proprietaire[LongueurProprietaireEleve + 1];
};
static_assert(offsetof(TypeEleve, Ident) == 0 && offsetof(TypeEleve, DateNaissance) % 8 == 0);

namespace disque_eleve {
inline constexpr uint32_t Taille = 536;
inline constexpr uint32_t Numero = 0, Identifiant = 4, Nom = 85, NomJeuneFille = 111, Prenom = 137, Adresse1 = 164,
                          Adresse2 = 225, CodePostal = 286, Ville = 292, Fixe = 296, Portable = 317,
                          NumeroNational = 338, DateNaissance = 360, LieuNaissance = 368, Pays = 372, Sexe = 376,
                          Redoublant = 384, Cursus = 385, ModaliteAdmission = 448, Email = 452, ValeurCodee = 513,
                          Proprietaire = 526;
static_assert(Nom == Identifiant + LongueurIdentifiantEleve + 1 && Prenom == NomJeuneFille + LongueurNomEleve + 1 &&
              Adresse2 == Adresse1 + LongueurAdresseEleve + 1 && Portable == Fixe + LongueurTelephoneEleve + 1 &&
              NumeroNational + LongueurNumeroNationalEleve + 1 <= DateNaissance &&
              Cursus + LongueurCursusEleve + 1 <= ModaliteAdmission &&
              ValeurCodee == Email + LongueurEmailEleve + 1 && Proprietaire == ValeurCodee + OctetsValeurCodeeEleve &&
              Proprietaire + LongueurProprietaireEleve + 1 <= Taille);
}  // namespace disque_eleve
inline constexpr uint32_t TailleLigneEleve = disque_eleve::Taille;

// The indexes (strings in the user's locale without case).
inline constexpr int32_t IndexIdentEleve = 1;           // Ident
inline constexpr int32_t IndexNomPrenomDateEleve = 2;   // (Nom, Prenom, DateNaissance), unique
inline constexpr int32_t IndexTriEleve = 3;             // (TriPrincipal desc., TriSecondaire desc., Nom, Prenom)
inline constexpr int32_t IndexNumeroNationalEleve = 4;  // NumeroNational
inline constexpr int32_t IndexNumeroEleve = 5;          // Numero, unique
inline constexpr int32_t IndexIdentifiantEleve = 6;     // Identifiant
inline constexpr int32_t IndexNomDateEleve = 7;         // (Nom, DateNaissance)
inline constexpr int32_t IndexNomPrenomEleve = 8;       // (Nom, Prenom)

extern TTableUnite<TypeEleve> TableEleves;
// The current row of `TableEleves`: the student its last search or move reached.
inline TypeEleve& EleveCourant() { return TableEleves.Ligne(); }

void LibererTableEleves();
// Frees any store and makes an empty one with its eight indexes.
void CreerTableEleves();
void EmpilerEleveCourant();
void DepilerEleveCourant();
// The working record as a new student: zeros, both sort bytes 1, the requesting user as owner, no
// place of birth and no country (this server has no default ones).
void ViderEleveCourant();

// Positions the table on the student of identifier Ident; otherwise the current row stays. The
// registered find routine.
bool TrouverEleve(uint32_t Ident);
// The record of the student of identifier Ident, 0 when none; the position kept.
uint32_t ChercherEleve(uint32_t Ident);
// The identifier of the student at record Enregistrement, 0 when none; the position kept.
uint32_t LigneEleve(uint32_t Enregistrement);
bool EleveExiste(uint32_t Enregistrement);
bool EleveExisteParLigne(uint32_t Ident);
// Positions the table on the first student of that external identifier (without case); otherwise the
// current row stays.
bool TrouverEleveParIdentifiant(std::string_view Identifiant);

// Action(Argument) on every student in the order of index Index (rows noted first) until one answers
// True; the position put back. Answers whether an action stopped the walk.
bool ParcourirEleves(int32_t Index, TypeRoutineXi Action, void* Argument);
// The same, in record-number order, for the students whose place of birth, country or admission mode
// is the current row of the places, countries or admission modes.
bool ParcourirElevesDuLieu(TypeRoutineXi Action, void* Argument);
bool ParcourirElevesDuPays(TypeRoutineXi Action, void* Argument);
bool ParcourirElevesDeModaliteAdmission(TypeRoutineXi Action, void* Argument);
// The same for the students who live in the current place (`Ville`).
bool ParcourirElevesDeLaVille(TypeRoutineXi Action, void* Argument);

// `CM_CREER_ELEVE`: needs the right to create students (else False, nothing pushed). A new student of
// those names (cut to 25) and date, numbered from the counter; answers its status and identifier. A
// student of the same names and date is refused and the counter stays.
bool CreerEleve(std::string_view Nom, std::string_view Prenom, double DateNaissance);
// `CM_CREER_ELEVES_PAR_DEFAUT`: no default rows; push and pop only.
void CreerElevesParDefaut();

void InscrireEleves();

void InitialiserUniteEleves();
void FinaliserUniteEleves();
