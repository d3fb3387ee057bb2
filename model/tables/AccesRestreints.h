// Who besides their owner may work on a protected room or a protected course.
//
// Two twin tables on the table-unit design of model/tables/TablesUnite.h: ".RRU" (family 0x20) for
// resources and ".PRC" (family 0x21) for courses. A row grants one user (`Mode` 1, `Code` the user's
// code) or one group of users (`Mode` 0, `Code` the group's name) access to one element. A ".RRU" row
// is 44 bytes: 0 the resource's kind, 4 the resource's `Ident`, 8 `Mode`, 9 `Code` as a short string
// of 32 characters, two padding bytes. A ".PRC" row is 40 bytes: 0 the course's `Ident`, 4 `Mode`, 5
// `Code`, two padding bytes. A row whose element is gone is refused at the load. Bases older than 3.0.4
// hold ".RRU" rows of 12 bytes: 0 the kind, 4 the resource, 8 a user's code of 3 (`Mode` 1 when read).
//
// A room is open to everybody unless its protection flag is set, a course unless its access mode is
// set; then to its owner, to the administrators of the profile being served, to the users granted
// here, and to the members of the groups granted here. A piece of a split course is judged by the
// grants of its parent. The users base answers through model/tables/DroitsRequete.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/tables/TablesUnite.h"

inline constexpr size_t LongueurCodeAcces = 32;
inline constexpr uint8_t ModeAccesGroupe = 0, ModeAccesUtilisateur = 1;

struct TypeAccesLimiteRessource {
  int32_t Ident;  // the row's slot identifier
  uint8_t Genre;
  uint8_t Mode;
  uint8_t Code[LongueurCodeAcces + 1];
  uint8_t Remplissage;
  uint32_t Ressource;
};
static_assert(offsetof(TypeAccesLimiteRessource, Ident) == 0 &&
              offsetof(TypeAccesLimiteRessource, Ressource) == 40);

inline constexpr uint32_t TailleLigneAccesLimite = 44;
inline constexpr uint32_t DecalageAccesGenre = 0, DecalageAccesRessource = 4, DecalageAccesMode = 8,
                          DecalageAccesCode = 9;
static_assert(DecalageAccesCode + LongueurCodeAcces + 1 + 2 == TailleLigneAccesLimite);

inline constexpr int32_t IndexGrantAcces = 1;  // Genre, Ressource, Mode, Code (without case); unique
inline constexpr int32_t IndexIdentAcces = 2;  // Ident

extern TTableUnite<TypeAccesLimiteRessource> TableAccesRestreints;

void LibererTableAccesRestreints();
void CreerTableAccesRestreints();
void EmpilerAccesLimiteCourant();
void DepilerAccesLimiteCourant();
bool TrouverAccesLimite(uint32_t Ident);
// `CM_CREER_ACCES_LIMITES_RESSOURCES_PAR_DEFAUT`: pushes and pops its code.
void CreerAccesLimitesRessourcesParDefaut();
// `DefinirAccesLimite` for resource record Ressource: the grant (Mode, Code cut to 32), written
// through; answers its status and identifier. False for a missing resource or a grant that exists.
bool DefinirAccesLimite(uint32_t Ressource, uint8_t Mode, std::string_view Code);
// `SupprimerAccesLimite` on the current grant (`CM_SUPPRIMER_ACCES_LIMITE_RESSOURCE`), written through.
bool SupprimerAccesLimite();
// `CM_SUPPRIMER_TOUS_ACCES_LIMITES_RESSOURCES`: every grant, in record-number order.
void SupprimerTousAccesLimites();
// `CM_SUPPRIMER_ACCES_LIMITES_RESSOURCE_ELEMENT`: every grant to resource record Ressource, whatever
// the kind the row holds, written through.
void SupprimerAccesLimitesElement(uint32_t Ressource);
// The family 0x20 dispatcher: elements by their `Ident`, grants by theirs; an unknown one answers
// False and changes nothing; the deletion of an element's grants answers False.
bool ExecuterCommandeAccesLimitesRessources(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                            const void* Parametre);

// The current resource may be worked on by the user of code Code (Mode 1) or the group named Code
// (Mode 0).
bool RessourceCouranteAccessibleA(uint8_t Mode, std::string_view Code);
// The requesting user may not work on the current resource.
bool RessourceCouranteInaccessible();
// The same for resource record Ressource; the resources' position kept.
bool RessourceInaccessible(uint32_t Ressource);

struct TypeAccesLimiteCours {
  int32_t Ident;  // the row's slot identifier
  uint8_t Mode;
  uint8_t Code[LongueurCodeAcces + 1];
  uint8_t Remplissage[2];
  uint32_t Cours;
};
static_assert(offsetof(TypeAccesLimiteCours, Ident) == 0 && offsetof(TypeAccesLimiteCours, Cours) == 40);

inline constexpr uint32_t TailleLigneAccesLimiteCours = 40;
inline constexpr uint32_t DecalageAccesCoursCours = 0, DecalageAccesCoursMode = 4, DecalageAccesCoursCode = 5;
static_assert(DecalageAccesCoursCode + LongueurCodeAcces + 1 + 2 == TailleLigneAccesLimiteCours);

inline constexpr int32_t IndexGrantAccesCours = 1;  // Cours, Mode, Code (without case); unique
inline constexpr int32_t IndexIdentAccesCours = 2;  // Ident

extern TTableUnite<TypeAccesLimiteCours> TablePRC;

void LibererTablePRC();
void CreerTablePRC();
void EmpilerAccesLimiteCoursCourant();
void DepilerAccesLimiteCoursCourant();
bool TrouverAccesLimiteCours(uint32_t Ident);
// `CM_CREER_ACCES_LIMITES_COURS_PAR_DEFAUT`: pushes and pops its code.
void CreerAccesLimitesCoursParDefaut();
// `DefinirAccesLimite` for course record Cours: the grant (Mode, Code cut to 32), written through;
// answers its status and identifier. False for a missing course or a grant that exists.
bool DefinirAccesLimiteCours(uint32_t Cours, uint8_t Mode, std::string_view Code);

inline constexpr CodeCommandeModification CM_SUPPRIMER_ACCES_LIMITE_COURS = 0x80210300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUS_ACCES_LIMITES_COURS = 0x80210301;
inline constexpr CodeCommandeModification CM_SUPPRIMER_ACCES_LIMITES_COURS_ELEMENT = 0x80210302;
// `CM_SUPPRIMER_ACCES_LIMITE_COURS` on the current course grant, written through.
bool SupprimerAccesLimiteCours();
// `CM_SUPPRIMER_TOUS_ACCES_LIMITES_COURS`: every course grant, in record-number order.
void SupprimerTousAccesLimitesCours();
// `CM_SUPPRIMER_ACCES_LIMITES_COURS_ELEMENT`: every grant to course record Cours, written through. A
// deleted course's record number goes to the next course made, which would otherwise inherit them.
void SupprimerAccesLimitesCours(uint32_t Cours);
// The family 0x21 dispatcher, the twin of the rooms' one.
bool ExecuterCommandeAccesLimitesCours(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                       const void* Parametre);

// The current course may be worked on by the user of code Code (Mode 1) or the group named Code
// (Mode 0); the courses' position is kept.
bool CoursCourantAccessibleA(uint8_t Mode, std::string_view Code);
// The requesting user may not work on the current course.
bool CoursCourantInaccessible();
// There is a current course, and the requesting user may modify courses and work on this one.
bool CoursCourantModifiable();
// The current resource may be withdrawn from the current course by the requesting user: a room
// unless the course is refused to the user and either the room is too or the user may not manage
// the rooms of protected courses; another kind unless the course is refused to the user.
bool RessourceCouranteRetirable();

void InscrireAccesRestreints();
void InscrireAccesLimitesCours();

void InitialiserUniteAccesRestreints();
void FinaliserUniteAccesRestreints();
