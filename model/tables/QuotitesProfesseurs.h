// The teachers' quotas: one row per teacher spreading its yearly service over the 52 weeks.
//
// Table ".APP", family 0x22, on the table-unit design of model/tables/TablesUnite.h. A file row is 212
// bytes: 0 the teacher's `Ident`, then the value of each week 1 to 52. A row whose teacher is gone is
// refused at the load, as is a second row for one teacher. Bases older than 4.0.99 hold the same
// fields in rows of 216 bytes (before 2.0.108) or 420.
//
// The 52 values live in the row itself: stores are copied byte for byte (the whole rewrite of a base
// sets them aside and puts them back, a merge restores them when it fails), so a row may own nothing
// outside itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/tables/TablesUnite.h"
#include "model/tables/ValeursHebdomadaires.h"

inline constexpr int32_t SemainesQuotites = TFixedArrayOfValeurHebdomadaire::NombreSemaines;

struct TypeQuotitesProfesseur {
  int32_t Ident;                       // the row's slot identifier
  uint32_t Ressource;                  // the teacher
  int32_t Semaines[SemainesQuotites];  // week w at w − 1
};
static_assert(offsetof(TypeQuotitesProfesseur, Ident) == 0 && sizeof(TypeQuotitesProfesseur) == 216);

inline constexpr uint32_t TailleLigneQuotitesProfesseur = 212;
inline constexpr uint32_t DecalageQuotitesRessource = 0, DecalageQuotitesSemaines = 4;
static_assert(DecalageQuotitesSemaines + 4 * SemainesQuotites == TailleLigneQuotitesProfesseur);

inline constexpr int32_t IndexRessourceQuotites = 1;  // Ressource, unique
inline constexpr int32_t IndexIdentQuotites = 2;      // Ident

extern TTableUnite<TypeQuotitesProfesseur> TableQuotitesProfesseurs;

void LibererTableQuotitesProfesseurs();
void CreerTableQuotitesProfesseurs();
void EmpilerQuotitesProfesseurCourantes();
void DepilerQuotitesProfesseurCourantes();

// Positions the table on the row of identifier Ident; otherwise the current row stays. The registered
// find routine.
bool TrouverQuotitesProfesseur(uint32_t Ident);
// Positions the table on the row of teacher record Ressource; True on an exact hit.
bool TrouverQuotitesRessource(uint32_t Ressource);
bool TrouverQuotitesRessourceCourante();
// Valeurs := the weekly values of the current row (all 0 without one).
void CopierQuotitesCourantes(TFixedArrayOfValeurHebdomadaire& Valeurs);

// The working record := a new row for teacher record Ressource: the base's teacher contribution made
// yearly, then the teacher's yearly quota (the default status's when the teacher or its status is
// missing) spread evenly over the weeks its status applies to, 0 on the others. A status that applies
// to no week spreads over weeks 1 to 52.
void InitialiserQuotitesProfesseur(uint32_t Ressource);
// `CM_CREER_QUOTITES_PROFESSEUR`: the row of an existing teacher record, written through; answers its
// status and identifier. False for a missing teacher or one that has a row.
bool CreerQuotitesProfesseur(uint32_t Ressource);
// Deletes the teacher's row when it has one (written through); True when it had one.
bool SupprimerQuotitesRessource(uint32_t Ressource);
// `CM_CREER_QUOTITES_PROFESSEURS_PAR_DEFAUT`: pushes and pops its code.
void CreerQuotitesProfesseursParDefaut();
// `CM_CREER_QUOTITES_POUR_TOUS_LES_PROFESSEURS`: the row of every named teacher that has none, in the
// teachers' name order. Also run by the upgrade of bases older than 2.0.96.
void CreerQuotitesPourTousLesProfesseurs();
// The operations on the row of the current resource, a teacher (False for another kind), made first
// when it has none. `CM_MODIFIER_QUOTITE_HEBDOMADAIRE_PROFESSEUR`: Valeur on each week of Domaine, the
// other weeks as they were. `CM_AFFECTER_QUOTITES_DU_PROFESSEUR`: the teacher's yearly quota (divided
// by 41 while the base's teacher contribution is yearly) on each week whose value is above 0 (every
// week when none is), 0 on the others.
bool ModifierQuotiteHebdomadaireProfesseur(int32_t Valeur, const TypeDomaineHebdomadaire& Domaine);
bool AffecterQuotitesDuProfesseur();
// `CM_SUPPRIMER_QUOTITES_PROFESSEUR`: deletes the current row.
bool SupprimerQuotitesProfesseurCourant();
// The family 0x22 dispatcher: `CM_CREER_QUOTITES_PROFESSEURS_PAR_DEFAUT`, `CM_CREER_QUOTITES_PROFESSEUR`
// (the teacher by its identifier), the three operations above and the one for all teachers. The other
// codes of the family (0x80220200, 0x80220203, 0x80220204, 0x80220301) have names and no operation:
// like any other code, they answer False.
bool ExecuterCommandeQuotitesProfesseurs(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

void InscrireQuotitesProfesseurs();

void InitialiserUniteQuotitesProfesseurs();
void FinaliserUniteQuotitesProfesseurs();
