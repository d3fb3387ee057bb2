// Named calendars: the weeks of a school year and its division into periods. Groups, classes and
// parts name a calendar; the contributions per period name a calendar and one of its periods.
//
// Table ".CAL", on the table-unit design of model/tables/TablesUnite.h, 111 bytes a row: `Libelle`
// (short string of 10) at 0, `Semaines` (7 bytes) at 11, `Periodes` (92 bytes: the week domains of
// the periods, 7 bytes each, from the first) at 18, `Reserve` at 110. `Periodes` beyond the first
// domains and `Reserve` belong to the clients: the server keeps their bytes as given.
//
// The calendar with the empty name is the blank calendar, made after every load (a second load is
// refused by the unique name) and given to the resources whose calendar goes; the first calendar
// row is the default calendar of resources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/tables/TablesUnite.h"
#include "runtime/Domaine.h"

inline constexpr size_t LongueurLibelleCalendrier = 10;
inline constexpr size_t TaillePeriodesCalendrier = 92;

// The in-memory row.
struct TypeCalendrier {
  int32_t Ident;  // the row's slot identifier
  uint8_t Libelle[LongueurLibelleCalendrier + 1];
  TypeDomaineHebdomadaire Semaines;
  uint8_t Periodes[TaillePeriodesCalendrier];
  uint8_t Reserve;
  uint8_t Remplissage;
};
static_assert(sizeof(TypeCalendrier) == 116 && offsetof(TypeCalendrier, Libelle) == 4 &&
              offsetof(TypeCalendrier, Semaines) == 15 && offsetof(TypeCalendrier, Periodes) == 22 &&
              offsetof(TypeCalendrier, Reserve) == 114);

inline constexpr uint32_t TailleLigneCalendrier = 111;
inline constexpr uint32_t DecalageCalendrierLibelle = 0, DecalageCalendrierSemaines = 11,
                          DecalageCalendrierPeriodes = 18, DecalageCalendrierReserve = 110;
static_assert(DecalageCalendrierPeriodes + TaillePeriodesCalendrier == DecalageCalendrierReserve &&
              DecalageCalendrierReserve + 1 == TailleLigneCalendrier);
// Index 1: `Libelle`, unique, ignoring case. Index 2: `Ident`.
inline constexpr int32_t IndexLibelleCalendrier = 1;
inline constexpr int32_t IndexIdentCalendrier = 2;

// The store and its position stack; `TableCalendriers.Ligne()` is the working record.
extern TTableUnite<TypeCalendrier> TableCalendriers;

void LibererTableCalendriers();
// Frees any store and makes an empty one with its two indexes.
void CreerTableCalendriers();
void EmpilerCalendrierCourant();
void DepilerCalendrierCourant();
// Positions the table on the row of identifier Ident: True on an exact hit; otherwise the row that
// was current stays current.
bool TrouverCalendrier(uint32_t Ident);
// The current calendar's name is empty (False without a current row).
bool CalendrierCourantEstVide();
// Action(Argument) on every calendar in record order until one answers True (see
// TTableUniteBase::Parcourir).
bool ParcourirCalendriers(TypeRoutineXi Action, void* Argument);
// Working record := a new calendar: empty name, weeks 1 to 52, the four periods 1-13, 14-26, 27-39
// and 40-52, zeros after them, `Reserve` 0.
void InitialiserCalendrierCourant();

// `CM_CREER_CALENDRIER`: a calendar named Nom (cut to 10), a copy of the calendar of identifier
// Modele, or new when Modele is 0; answers the client with its status and identifier. A model not
// found is refused before anything is pushed (False, no answer). False for a duplicate name.
bool CreerCalendrier(std::string_view Nom, uint32_t Modele);
// `CM_CREER_CALENDRIERS_PAR_DEFAUT`: the blank calendar (refused when present).
void CreerCalendriersParDefaut();
// `CM_MODIFIER_CALENDRIER`: the current row takes every field of the 111-byte disk row at Ligne (read as
// the load reads it), keeping its `Ident`. `CM_MODIFIER_LIBELLE_CALENDRIER`: its name (cut to 10).
// False for a name another calendar has.
bool ModifierCalendrier(const uint8_t* Ligne);
bool ModifierLibelleCalendrier(std::string_view Libelle);
// `CM_SUPPRIMER_CALENDRIER`: the blank calendar stays (True: nothing to do). Another one moves its
// classes and parts to the blank calendar, leaves the contributions per period that name it without
// calendar, and is deleted. False when there is no blank calendar or a resource (a group or the blank
// class included) still names it.
bool SupprimerCalendrierCourant();
// `CM_SUPPRIMER_TOUS_CALENDRIERS`: the deletion on every calendar in record order.
void SupprimerTousCalendriers();
// Some resource names calendar record Enregistrement.
bool CalendrierNomme(uint32_t Enregistrement);
// Moves the resources of a calendar being deleted to the blank calendar, through the resources' own
// operations. The resources' field operations install it; while none is, a calendar a resource names
// is not deleted. Answers the previous one, for the caller to put back.
TypeReporterReferences DefinirReportCalendrierRessources(TypeReporterReferences Reporter);
// The family 0x08 dispatcher: the six `CM_*CALENDRIER*` codes; any other code answers False.
bool ExecuterCommandeCalendriers(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

// The post-load routine: the blank calendar unless the base is merged; False.
bool CompleterCalendriersApresLecture();
// Registers ".CAL".
void InscrireCalendriers();

void InitialiserUniteCalendriers();
void FinaliserUniteCalendriers();
