// Where and when a resource or a course may not (kind 1) or should not (kind 0) be placed.
//
// Two twin tables of one row, on the table-unit design of model/tables/TablesUnite.h: ".IRS" (family
// 0x1D) for resources, ".ICR" (family 0x1E) for courses. A row says that its element is unavailable
// on the places `PlaceDebut` to `PlaceFin` (absolute places of the weekly grid, both included) during
// the weeks `Domaine`. The rows of a split course are kept on its parent, so that every piece sees
// them.
//
// The maintenance routines keep the rows of one element in shape: rows of one kind never share a
// place, a kind 0 row never shares a place and a week with a kind 1 row, and two rows of one kind and
// the same weeks that meet or touch are one row.
//
// A file row is 24 bytes: 0 the element's `Ident`, 4 `Genre`, three padding bytes, 8 `PlaceDebut`,
// 12 `PlaceFin`, 16 `Domaine` (7 bytes), one padding byte. Bases older than 3.0.0 have 20-byte rows
// without the kind (0 the element, 4 `PlaceDebut`, 8 `PlaceFin`, 12 `Domaine`), read as kind 1. A
// row whose element is gone is refused at the load, and so is, while a base of another grid is
// converted, a row whose range the running grid cannot hold (`ConvertirPlagePlaces`).
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/tables/TablesUnite.h"
#include "runtime/Domaine.h"

struct TypeIndisponibilite {
  int32_t Ident;  // the row's slot identifier
  uint8_t Genre;  // 0 should not, 1 may not; kind 1 rows take precedence
  uint8_t Remplissage[3];
  uint32_t Element;  // the resource's or the course's record
  uint32_t PlaceDebut;
  uint32_t PlaceFin;  // included
  TypeDomaineHebdomadaire Domaine;
  uint8_t Remplissage2;
};
static_assert(offsetof(TypeIndisponibilite, Ident) == 0 && sizeof(TypeIndisponibilite) == 28);

inline constexpr uint32_t TailleLigneIndisponibilite = 24;
inline constexpr uint32_t DecalageIndispoElement = 0, DecalageIndispoGenre = 4, DecalageIndispoDebut = 8,
                          DecalageIndispoFin = 12, DecalageIndispoDomaine = 16;
static_assert(DecalageIndispoDomaine + sizeof(TypeDomaineHebdomadaire) + 1 == TailleLigneIndisponibilite);
// The layout of bases older than 3.0.0.
inline constexpr uint32_t TailleLigneIndisponibiliteAncienne = 20;
inline constexpr uint32_t DecalageIndispoAncienDebut = 4, DecalageIndispoAncienneFin = 8,
                          DecalageIndispoAncienDomaine = 12;
static_assert(DecalageIndispoAncienDomaine + sizeof(TypeDomaineHebdomadaire) + 1 ==
              TailleLigneIndisponibiliteAncienne);

inline constexpr uint8_t GenreIndispoPreference = 0, GenreIndispoStricte = 1;

inline constexpr int32_t IndexElementIndispo = 1;  // Element (unsigned), Genre
inline constexpr int32_t IndexIdentIndispo = 2;    // Ident

inline constexpr CodeCommandeModification CM_CREER_INDISPONIBILITES_RESSOURCES_PAR_DEFAUT = 0x801D0000;
inline constexpr CodeCommandeModification CM_CREER_INDISPONIBILITES_COURS_PAR_DEFAUT = 0x801E0000;

inline constexpr CodeCommandeModification CM_SAISIR_INDISPONIBILITE = 0x801F0100;
inline constexpr CodeCommandeModification CM_COPIER_INDISPONIBILITES = 0x801F0101;
inline constexpr CodeCommandeModification CM_SUPPRIMER_INDISPONIBILITE = 0x801F0300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_INDISPONIBILITES_ELEMENT = 0x801F0301;
inline constexpr CodeCommandeModification CM_SUPPRIMER_INDISPONIBILITES_DE_GENRE = 0x801F0302;

extern TTableUnite<TypeIndisponibilite> TableIndisponibilitesRessources;
extern TTableUnite<TypeIndisponibilite> TableIndisponibilitesICR;

void LibererTableIndisponibilitesRessources();
void CreerTableIndisponibilitesRessources();
void EmpilerIndisponibiliteRessourcesCourante();
void DepilerIndisponibiliteRessourcesCourante();
bool TrouverIndisponibiliteRessources(uint32_t Ident);
// Pushes and pops its code: the table has no default rows.
void CreerIndisponibilitesRessourcesParDefaut();
// Action(Argument) for each row of kind Genre of the current resource whose weeks meet Domaine (every
// row with Toutes), the table on the row; the current resource is put back after each call. Stops at
// the first True and answers it; both positions are put back. Rows the action deletes are not visited.
bool ParcourirIndisponibilitesRessourceCourante(TypeRoutineXi Action, void* Argument, uint8_t Genre,
                                                const TypeDomaineHebdomadaire& Domaine, bool Toutes);

void LibererTableIndisponibilitesICR();
void CreerTableIndisponibilitesICR();
void EmpilerIndisponibiliteCoursCourante();
void DepilerIndisponibiliteCoursCourante();
bool TrouverIndisponibiliteCours(uint32_t Ident);
void CreerIndisponibilitesCoursParDefaut();
// The same walk over the rows of the current course's parent (`CoursParent`: the course itself unless
// it is a piece of a split course); the current course is put back after each call and at the end.
bool ParcourirIndisponibilitesCoursCourant(TypeRoutineXi Action, void* Argument, uint8_t Genre,
                                           const TypeDomaineHebdomadaire& Domaine, bool Toutes);

// The maintenance of both tables, chosen by CodeTable (CT_IRS: Element is a resource record; CT_ICR:
// a course record). Each pushes its code and pops it, writes every row it changes through and marks
// the base modified; the positions of the element's table and of the unavailabilities are kept.
//
// Enters the places PlaceDebut to PlaceFin over the weeks Domaine as kind Genre: a kind 1 entry first
// takes those weeks out of the kind 0 rows; a kind 0 entry leaves out what kind 1 rows hold; rows of
// the kind that it meets are split and joined so that the shape above holds. False for a missing
// element, an empty or reversed range or one past the grid's last place. Empty weeks change nothing.
bool SaisirIndisponibilite(uint32_t Element, int32_t CodeTable, uint32_t PlaceDebut, uint8_t Genre,
                           const TypeDomaineHebdomadaire& Domaine, uint32_t PlaceFin);
// Takes the weeks Domaine out of the rows of kind Genre on the places PlaceDebut to PlaceFin; a row
// left without weeks is deleted. False for a missing element or a reversed range.
bool SupprimerIndisponibilite(uint32_t Element, int32_t CodeTable, uint32_t PlaceDebut, uint8_t Genre,
                              const TypeDomaineHebdomadaire& Domaine, uint32_t PlaceFin);
// A copy of every row of Source for Destination, each entered as `SaisirIndisponibilite` enters it so
// that rows Destination holds already stay in shape with them. False when either is missing, and when
// they are one element (the copy would meet its own rows).
bool CopierIndisponibilites(int32_t CodeTable, uint32_t Source, uint32_t Destination);
// Deletes every row of the element / of the element and kind Genre. False for a missing element.
bool SupprimerIndisponibilitesElement(uint32_t Element, int32_t CodeTable);
bool SupprimerIndisponibilitesDeGenre(uint32_t Element, int32_t CodeTable, uint8_t Genre);

// The stored range PlaceDebut to PlaceFin of a base being converted (model/tables/ParametresBase.h)
// in the running grid: the start moves to the same weekday and time, or forward to the first working
// day (place 0) up to the end's day; the end to the step before the time that follows it (the last
// place of the day when it ended its stored day), or back to the last place of the previous working
// day down to the start's day. False, changing nothing, when a day is no working day of the base or
// the range comes out empty.
bool ConvertirPlagePlaces(uint32_t& PlaceDebut, uint32_t& PlaceFin);

void InscrireIndisponibilitesRessources();
void InscrireIndisponibilitesCours();

void InitialiserUniteIndisponibilites();
void FinaliserUniteIndisponibilites();
