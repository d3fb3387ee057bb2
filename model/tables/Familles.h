// The families: named classifications of one kind of entity (subjects, students, cursus, modules or
// resources), each divided into sub-families (model/tables/SousFamilles.h).
//
// Table ".FMR", family 0x0B, on the table-unit design of model/tables/TablesUnite.h. The subjects'
// family "CFA" is kept by every base: the default rows rename a subjects' family "LUXO" to it, or
// create it, and it cannot be deleted (`FamilleProtegee` compares its name exactly, while the name
// index ignores case).
//
// File rows of 15 bytes: the kind at 0, the name (length byte and 13 characters) at 1. A length byte
// above 13 is clamped. Two families of one kind cannot share a name, compared without case: the
// second is refused at the load and at its creation. Bases older than 4.0.99 stored other kind
// numbers, converted by the version when read; before 2.0.103 the family "CFA" was stored as "faf" or
// "cfa" (2.0.86 to 2.0.102) and is read as "CFA".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/tables/TablesUnite.h"

inline constexpr uint32_t LongueurNomFamille = 13;

// The in-memory row.
struct TypeFamille {
  int32_t Ident;  // the row's slot identifier
  uint8_t Genre;  // 0 subjects, 3 students, 5 cursus, 6 modules, any other resources
  uint8_t Nom[LongueurNomFamille + 1];
  uint8_t Reserve;
};
static_assert(sizeof(TypeFamille) == 20 && offsetof(TypeFamille, Genre) == 4 &&
              offsetof(TypeFamille, Nom) == 5);

inline constexpr uint32_t TailleLigneFamille = 15;
inline constexpr uint32_t DecalageFamilleGenre = 0, DecalageFamilleNom = 1;
static_assert(DecalageFamilleNom + LongueurNomFamille + 1 == TailleLigneFamille);

// Index 1: (`Genre`, `Nom` without case), unique. Index 2: `Ident`.
inline constexpr int32_t IndexNomFamille = 1, IndexIdentFamille = 2;
// The subjects' kind, and the name of the family every base keeps.
inline constexpr uint8_t GenreFamilleMatieres = 0;
inline constexpr std::string_view NomFamilleProtegee = "CFA";

extern TTableUnite<TypeFamille> TableFamilles;

void LibererTableFamilles();
// Frees any store and makes an empty one with its two indexes.
void CreerTableFamilles();
void ViderFamilleCourante();
void EmpilerFamilleCourante();
void DepilerFamilleCourante();
// Positions the table on the family of identifier Ident: True on an exact hit; otherwise the row
// that was current stays current.
bool TrouverFamille(uint32_t Ident);
// Positions the table on the family of that kind and name (without case); the row that was current
// stays current when there is none.
bool TrouverFamilleParNom(std::string_view Nom, uint8_t Genre);
// Action(Argument) on every family in record-number order, the next one noted before the call, until
// one answers True, where the table then stays unless Preserver puts the current family back.
bool ParcourirFamilles(TypeRoutineXi Action, void* Argument, bool Preserver);
// The current family's name is exactly "CFA".
bool FamilleProtegee();

// `CM_CREER_FAMILLE`: a family of that kind and name (cut to 13); answers its status and identifier.
bool CreerFamille(uint8_t Genre, std::string_view Nom);
// `CM_MODIFIER_FAMILLE`: the current family takes that kind and name, keeping its `Ident`; False
// when that would duplicate another family (nothing written), and, nothing pushed, when a family that
// has assignments would change kind: their entities would then be read in another table.
bool ModifierFamille(uint8_t Genre, std::string_view Nom);
// `CM_MODIFIER_NOM_FAMILLE`: the current family's name alone (cut to 13); False for a duplicate.
bool ModifierNomFamille(std::string_view Nom);
// `CM_SUPPRIMER_FAMILLE`: nothing for "CFA" (False); otherwise the family's assignments go, then its
// sub-families, then the row (each written through). True once deleted.
bool SupprimerFamilleCourante();
// `CM_SUPPRIMER_TOUTES_FAMILLES`: the deletion on every row in record-number order ("CFA" stays).
void SupprimerToutesFamilles();
// `CM_SUPPRIMER_TABLEAU_FAMILLES`: the deletion on each family of identifier in Idents; the
// identifiers that name none are answered (status True) and returned. Nothing for an empty set.
std::vector<int32_t> SupprimerFamilles(const std::vector<int32_t>& Idents);
// The family 0x0B dispatcher; any other code answers False.
bool ExecuterCommandeFamilles(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);
// `CM_CREER_FAMILLES_PAR_DEFAUT`: a subjects' family "LUXO" is renamed "CFA", else "CFA" is created.
void CreerFamillesParDefaut();

bool CompleterFamillesApresLecture();
// The family of identifier Ident was read from the file under the name "LUXO" (without case), in the
// last load: the old names of its sub-families are converted.
bool FamilleLueSousLeNomLUXO(uint32_t Ident);
void InscrireFamilles();

void InitialiserUniteFamilles();
void FinaliserUniteFamilles();
