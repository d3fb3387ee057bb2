// The sub-families: named divisions of a family (model/tables/Familles.h).
//
// Table ".SFM", family 0x0C, on the table-unit design of model/tables/TablesUnite.h. The family "CFA"
// keeps five sub-families, "T1", "T2", "T3", "A1" and "A2", which the default rows create and which
// cannot be deleted (`SousFamilleProtegee` compares the names exactly).
//
// File rows of 20 bytes: the family's `Ident` at 0, the name (length byte and 13 characters) at 4,
// two zero bytes. A row whose family is not in the families table is refused at the load. Two
// sub-families of one family cannot share a name, compared without case. In bases older than 2.0.91
// the sub-families of the family "LUXO" (the subjects' "CFA" now) had other names, read as "T1" to
// "T3": "oui" and "non" before 2.0.86, "faf (a1)", "activ. 2 (a2)" and "autre (a3)" after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/tables/TablesUnite.h"

inline constexpr uint32_t LongueurNomSousFamille = 13;

// The in-memory row.
struct TypeSousFamille {
  int32_t Ident;     // the row's slot identifier
  uint32_t Famille;  // record number of the family
  uint8_t Nom[LongueurNomSousFamille + 1];
  uint8_t Reserve[2];
};
static_assert(sizeof(TypeSousFamille) == 24 && offsetof(TypeSousFamille, Famille) == 4 &&
              offsetof(TypeSousFamille, Nom) == 8);

inline constexpr uint32_t TailleLigneSousFamille = 20;
inline constexpr uint32_t DecalageSousFamilleFamille = 0, DecalageSousFamilleNom = 4;
static_assert(DecalageSousFamilleNom + LongueurNomSousFamille + 1 + 2 == TailleLigneSousFamille);

// Index 1: (`Famille`, `Nom` without case), unique. Index 2: `Ident`.
inline constexpr int32_t IndexNomSousFamille = 1, IndexIdentSousFamille = 2;

extern TTableUnite<TypeSousFamille> TableSousFamilles;

void LibererTableSousFamilles();
// Frees any store and makes an empty one with its two indexes.
void CreerTableSousFamilles();
void ViderSousFamilleCourante();
void EmpilerSousFamilleCourante();
void DepilerSousFamilleCourante();
// Positions the table on the sub-family of identifier Ident: True on an exact hit; otherwise the row
// that was current stays current.
bool TrouverSousFamille(uint32_t Ident);
// Positions the table on the N-th (from 1) sub-family of family record Famille in name order; True
// when there is one, the row that was current staying current otherwise.
bool TrouverNiemeSousFamille(int32_t N, uint32_t Famille);
// Action(Argument) on every sub-family in record-number order, the next noted before the call, until
// one answers True; the position is put back.
bool ParcourirSousFamilles(TypeRoutineXi Action, void* Argument);
// Action(Argument) on the sub-families of the current family in name order until one answers True,
// where the table stays unless Preserver puts the current sub-family back. Nothing without a current
// family.
bool ParcourirSousFamillesDeFamilleCourante(TypeRoutineXi Action, void* Argument, bool Preserver);
// The current sub-family's family is named exactly "CFA" and its own name is exactly one of the five
// default names.
bool SousFamilleProtegee();

// `CM_CREER_SOUS_FAMILLE`: a sub-family of that name (cut to 13) in family record Famille; False when
// the family does not exist. Answers its status and identifier.
bool CreerSousFamille(std::string_view Nom, uint32_t Famille);
// `CM_CREER_SOUS_FAMILLES_PAR_DEFAUT`: the five default sub-families in the subjects' family "CFA"
// when it exists (those already there are refused silently).
void CreerSousFamillesParDefaut();
// `CM_MODIFIER_SOUS_FAMILLE`: the current row takes family record Famille and the name Nom (cut to
// 13), keeping its `Ident`. `CM_MODIFIER_NOM_SOUS_FAMILLE`: its name alone. False without a current
// row, for a duplicate within the family (nothing written), and, for the first, when the family does
// not exist or when a sub-family that has assignments would move to another family: the assignments
// would then name a sub-family outside their family.
bool ModifierSousFamille(uint32_t Famille, std::string_view Nom);
bool ModifierNomSousFamille(std::string_view Nom);
// `CM_SUPPRIMER_SOUS_FAMILLE`: nothing for a protected sub-family (False); otherwise its assignments
// go, then the row (each written through). True once deleted.
bool SupprimerSousFamilleCourante();
// `CM_SUPPRIMER_TOUTES_SOUS_FAMILLES`: the deletion on every row in record-number order.
void SupprimerToutesSousFamilles();
// `CM_SUPPRIMER_TABLEAU_SOUS_FAMILLES`: the deletion on each sub-family of identifier in Idents; the
// identifiers that name none are answered (status True) and returned. Nothing for an empty set.
std::vector<int32_t> SupprimerSousFamilles(const std::vector<int32_t>& Idents);
// The family 0x0C dispatcher; any other code answers False.
bool ExecuterCommandeSousFamilles(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

bool CompleterSousFamillesApresLecture();
void InscrireSousFamilles();

void InitialiserUniteSousFamilles();
void FinaliserUniteSousFamilles();
