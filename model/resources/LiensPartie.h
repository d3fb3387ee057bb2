// The links between resources that hold students: classes and parts of partitions. Linked resources
// count as related for the rest of the model (`RelationExiste`); a link is mandatory when the two share
// students (the memberships make it so) and optional when a user set it or the shared students left.
// Every link is stored twice, once in each direction, with the same flag; the two ends differ.
//
// Table ".LPP", family 0x2F, on the table-unit design of model/tables/TablesUnite.h, no default rows.
// File rows of 12 bytes: 0 the `Ident` of `Ressource1`, 4 that of `Ressource2`, 8 `Obligatoire`. A row
// whose two resources are not both found is refused at the load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "model/tables/TablesUnite.h"

struct TypeLienPartie {
  int32_t Ident;        // the row's slot identifier
  uint8_t Obligatoire;  // 1 mandatory, 0 optional
  uint8_t Reserve[3];
  uint32_t Ressource1;  // resource records
  uint32_t Ressource2;
};
static_assert(offsetof(TypeLienPartie, Ident) == 0);

inline constexpr uint32_t TailleLigneLienPartie = 12;
inline constexpr uint32_t DecalageLienRessource1 = 0, DecalageLienRessource2 = 4, DecalageLienObligatoire = 8;

inline constexpr int32_t IndexPaireLien = 1;         // (Ressource1, Ressource2), unique
inline constexpr int32_t IndexPaireInverseLien = 2;  // (Ressource2, Ressource1)
inline constexpr int32_t IndexIdentLien = 3;         // Ident

// What CompatibiliteLienPartie answers.
enum TypeCompatibiliteLien : int32_t {
  CL_Compatibles = 0,
  CL_GenreInterdit = 1,   // a teacher, a group or a room
  CL_MemeEnsemble = 2,    // a class and its own part, or two members of one group
  CL_CoursCommun = 3,     // a course in common
  CL_PasRessources = 4,   // not two different resources
};

extern TTableUnite<TypeLienPartie> TableLiensPartie;

void LibererTableLiensPartie();
void CreerTableLiensPartie();
void EmpilerLienPartieCourant();
void DepilerLienPartieCourant();

// Positions the table on the link of identifier Ident; otherwise the current row stays. The registered
// find routine.
bool TrouverLienPartieParLigne(uint32_t Ident);
// Positions the table on the row (A, B); with VerifierGenres, False when A or B is not a class or a part.
bool TrouverLienPartie(uint32_t A, uint32_t B, bool VerifierGenres);
// The row (A, B) or (B, A) exists and both ends are classes or parts; Obligatoire receives its flag (0
// when absent). The position kept.
bool LienPartieExiste(uint32_t A, uint32_t B, uint8_t& Obligatoire);

// Whether the courses of two resources allow them to be linked (no course in common). The courses
// register it; until then every pair is compatible.
using TypeRessourcesCompatibles = bool (*)(uint32_t A, uint32_t B);
TypeRessourcesCompatibles DefinirRessourcesCompatibles(TypeRessourcesCompatibles Routine);
bool RessourcesCompatibles(uint32_t A, uint32_t B);
// Two resources of a common group (their groups meet).
bool RessourcesDansUnGroupeCommun(uint32_t A, uint32_t B);
// Whether A and B may be linked (see TypeCompatibiliteLien), tested in that order.
int32_t CompatibiliteLienPartie(uint32_t A, uint32_t B);

// `CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES` from resource records: False for A = B or a class with
// its own part (nothing pushed) and for an incompatible pair; a link with a part of the second family is
// optional; an existing optional link asked mandatory becomes so. Both rows written through.
bool CreerLienPartie(uint32_t A, uint32_t B, uint8_t Obligatoire);
// `CM_MODIFIER_OBLIGATOIRE_LIENSPARTIESDECLASSE`: both rows get the flag; False when nothing changed.
bool ModifierObligatoireLienPartie(uint32_t A, uint32_t B, uint8_t Obligatoire);
// `CM_SUPPRIMER_LIENS_PARTIE_ENTRE_LES_RESSOURCES`: deletes (A, B) when Toujours or optional, then (B,
// A); answers whether (A, B) was found.
bool SupprimerLienPartie(uint32_t A, uint32_t B, bool Toujours);
// `CM_SUPPRIMER_LIENS_PARTIES_DE_RESSOURCE`: every link of A, whatever its flag.
void SupprimerLiensPartieDeRessource(uint32_t A);
// `CM_CREER_LIENS_PARTIE_PAR_DEFAUT`: push and pop only.
void CreerLiensPartieParDefaut();

// Fills the two sets with the students of A and of B and answers whether they share one.
bool PartiesOntElevesEnCommun(uint32_t A, uint32_t B, std::set<uint32_t>& ElevesA, std::set<uint32_t>& ElevesB);
// Action(Argument), the resources table on each, for every resource linked to the current resource
// (other than itself), only those of its class with MemeClasse, only those of another with AutreClasse,
// until one answers True; the positions put back.
bool ParcourirPartiesLiees(TypeRoutineXi Action, void* Argument, bool MemeClasse, bool AutreClasse);
// The resources linked to resource record A (other than itself), in record order of the links.
std::vector<uint32_t> PartiesLieesDe(uint32_t A);
bool ParcourirPartiesLieesDe(uint32_t A, TypeRoutineXi Action, void* Argument, bool AutreClasse, bool MemeClasse);

// Filters and actions for walks of the links, on the current link: its two ends belong to different
// classes; both ends belong to the class record *Argument; delete its pair; set its pair's flag to the
// byte *Argument. The actions answer False.
bool LienEntreClassesDifferentes(void* Argument);
bool LienDansClasse(void* Argument);
bool SupprimerLienCourant(void* Argument);
bool ModifierObligatoireLienCourant(void* Argument);

void InscrireLiensPartie();

void InitialiserUniteLiensPartie();
void FinaliserUniteLiensPartie();
