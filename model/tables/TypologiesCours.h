// The course typologies: the kind of teaching of a course ("Cours", "TD", "TP", "Option", "Aucun"
// for none), with a colour, a duration in grid steps and a structure number (0 none, 1 lecture, 2
// practical work, 3 option).
//
// Table ".TYP", on the table-unit design of model/tables/TablesUnite.h, 28 bytes a row: `Nom`
// (short string of 13) at 0, two padding bytes, `Couleur` at 16, `Duree` at 20, `Structure` at 24,
// three padding bytes. The five default names are protected by an exact, case-sensitive comparison,
// while the name index ignores case: "cours" cannot be created beside "Cours". Bases older than
// 4.0.99 hold rows of 20 bytes (name, colour) or, before 2.0.12, of 14 (the name; an empty one is
// read as "Cours"): their typologies last an hour and are of structure 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/tables/TablesUnite.h"

inline constexpr size_t LongueurNomTypologie = 13;
// The colour of a row given none: the system's button face.
inline constexpr uint32_t CouleurTypologieParDefaut = 0xFF00000F;

// The in-memory row (`Nom` at 8 and `Structure` at 28, as the creation request places them).
struct TypeTypologieCours {
  int32_t Ident;  // the row's slot identifier
  uint32_t Couleur;
  uint8_t Nom[LongueurNomTypologie + 1];
  uint8_t Remplissage1[2];
  int32_t Duree;  // grid steps
  uint8_t Structure;
  uint8_t Remplissage2[3];
};
static_assert(sizeof(TypeTypologieCours) == 32 && offsetof(TypeTypologieCours, Nom) == 8 &&
              offsetof(TypeTypologieCours, Duree) == 24 && offsetof(TypeTypologieCours, Structure) == 28);

inline constexpr uint32_t TailleLigneTypologieCours = 28;
inline constexpr uint32_t DecalageTypologieNom = 0, DecalageTypologieCouleur = 16, DecalageTypologieDuree = 20,
                          DecalageTypologieStructure = 24;
static_assert(DecalageTypologieNom + LongueurNomTypologie + 1 + 2 == DecalageTypologieCouleur &&
              DecalageTypologieStructure + 4 == TailleLigneTypologieCours);
// Index 1: `Nom`, unique, ignoring case. Index 2: `Ident`.
inline constexpr int32_t IndexNomTypologie = 1;
inline constexpr int32_t IndexIdentTypologie = 2;

// The default rows, in their order of creation, with their structures.
struct TypeTypologieParDefaut {
  std::string_view Nom;
  uint8_t Structure;
};
inline constexpr TypeTypologieParDefaut TypologiesParDefaut[] = {
    {"Aucun", 0}, {"Cours", 1}, {"TD", 2}, {"TP", 2}, {"Option", 3}};

// The store and its position stack; `TableTypologiesCours.Ligne()` is the working record.
extern TTableUnite<TypeTypologieCours> TableTypologiesCours;

void LibererTableTypologiesCours();
// Frees any store and makes an empty one with its two indexes.
void CreerTableTypologiesCours();
void EmpilerTypologieCoursCourante();
void DepilerTypologieCoursCourante();
// Positions the table on the row of identifier Ident: True on an exact hit; otherwise the row that
// was current stays current.
bool TrouverTypologieCours(uint32_t Ident);
// The record number of the row named "Aucun" by the name index (case ignored), 0 when none or without a store; the current
// row stays current.
uint32_t TypologieCoursParDefaut();
// The record number of the row named Nom by the name index (case ignored), 0 when none or without a
// store; the current row stays current.
uint32_t ChercherTypologieCoursNommee(std::string_view Nom);
// The `Structure` of record Typologie, 1 when it does not exist; the current row stays current.
uint8_t StructureTypologieCours(uint32_t Typologie);
// Nom is byte for byte one of the five default names.
bool EstNomTypologieParDefaut(std::string_view Nom);

// `CM_CREER_TYPOLOGIE_COURS`: a row of that name (cut to 13) and structure, of duration
// NombrePasParHeure for a default name, else the duration of "Aucun" (0 without one). Refused at
// once, pushing nothing and answering nothing, for an empty name, and, once the table holds two rows,
// for the current language's text of "SupAffTypologieCoursParDefaut" (ignoring case). Otherwise
// answers the client with its status and identifier; False for a duplicate.
bool CreerTypologieCours(std::string_view Nom, uint8_t Structure);
// `CM_CREER_TYPOLOGIES_COURS_PAR_DEFAUT`: the five default rows, those already present refused.
void CreerTypologiesCoursParDefaut();

// `CM_MODIFIER_TYPOLOGIE_COURS` on the current row: colour, name, duration and structure from a row
// of the 28-byte disk layout at Ligne, the `Ident` kept. False for a duplicate name.
bool ModifierTypologieCours(const uint8_t* Ligne);
// `CM_MODIFIER_NOM_TYPOLOGIE_COURS` / `CM_MODIFIER_DUREE_TYPOLOGIE_COURS` on the current row.
bool ModifierNomTypologieCours(std::string_view Nom);
bool ModifierDureeTypologieCours(int32_t Duree);
// `CM_MODIFIER_STRUCTURE_TYPOLOGIE_COURS` on the current row: refused at 0 while a subject
// contribution uses the typology; a new value takes the contributions per period of its
// contributions first (their spreading over parts follows the structure).
bool ModifierStructureTypologieCours(uint8_t Structure);
// `CM_SUPPRIMER_TYPOLOGIE_COURS` on the current row: nothing for a default name; refused while a
// subject contribution uses it, when no row is named "Aucun" (or the row is that one), and while a
// course names it and no routine moves the courses to "Aucun" (`DefinirReportTypologieCours`).
// True once deleted, written through.
bool SupprimerTypologieCours();
// `CM_SUPPRIMER_TOUTES_TYPOLOGIES_COURS`: the deletion on every row in record-number order.
void SupprimerToutesTypologiesCours();
// Installs the routine that moves the courses naming a typology being deleted to its replacement
// (through the courses' own operation); null: none. Answers the former one.
TypeReporterReferences DefinirReportTypologieCours(TypeReporterReferences Reporter);
// The family 0x0D dispatcher; any other code answers False.
bool ExecuterCommandeTypologiesCours(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                     const void* Parametre);

// The post-load routine: the default rows unless the base is merged; False.
bool CompleterTypologiesCoursApresLecture();
// Registers ".TYP".
void InscrireTypologiesCours();

void InitialiserUniteTypologiesCours();
void FinaliserUniteTypologiesCours();
