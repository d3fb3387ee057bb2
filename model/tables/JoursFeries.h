// The public holidays of the school year, as intervals of whole days.
//
// Table ".JRF", family 0x09, on the table-unit design of model/tables/TablesUnite.h. Adding a day
// extends or merges intervals, removing one shortens or splits an interval, so that the table always
// holds maximal runs of consecutive days: intervals never overlap and none starts the day after
// another ends. The workload computations ask whether a date is a holiday and how many holidays fall
// on a weekday or in a set of weeks.
//
// The file holds 16 bytes a row (`Debut`, `Fin` as doubles); bases older than 2.0.14 held one day
// (8 bytes) a row, read as a one-day interval; the base's upgrade then merges them
// (`FusionnerJoursFeries`). A row whose dates are not dates of the calendar, or whose `Debut` is
// after its `Fin`, is refused at the load.
//
// Dates from requests must be dates of the calendar (runtime/DateHeure.h `EstDateCalendrier`),
// otherwise the request answers False; a range of more than 366 days is refused too: each day is a
// command of its own, written through.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/tables/TablesUnite.h"
#include "runtime/DateHeure.h"
#include "runtime/Domaine.h"

// The in-memory row.
struct TypeJourFerie {
  int32_t Ident;  // the row's slot identifier
  int32_t Remplissage;
  double Debut;  // first day of the interval
  double Fin;    // last day (Debut <= Fin)
};
static_assert(sizeof(TypeJourFerie) == 24 && offsetof(TypeJourFerie, Ident) == 0 &&
              offsetof(TypeJourFerie, Debut) == 8 && offsetof(TypeJourFerie, Fin) == 16);

// The disk rows: `Debut` at 0 and `Fin` at 8; before 2.0.14, the day at 0.
inline constexpr uint32_t TailleLigneJourFerie = 16;
inline constexpr uint32_t TailleLigneJourFerieAncienne = 8;
// Index 1: `Ident`. Index 2: `Debut`, unique. Index 3: `Fin`.
inline constexpr int32_t IndexIdentJourFerie = 1;
inline constexpr int32_t IndexDebutJourFerie = 2;
inline constexpr int32_t IndexFinJourFerie = 3;
// The longest range one request may add or remove, in days.
inline constexpr int32_t NombreMaximalJoursParRequete = 366;

// The store and its position stack; `TableJoursFeries.Ligne()` is the working record.
extern TTableUnite<TypeJourFerie> TableJoursFeries;

void LibererTableJoursFeries();
// Frees any store and makes an empty one with its three indexes.
void CreerTableJoursFeries();
void EmpilerJourFerieCourant();
void DepilerJourFerieCourant();
// Positions the table on the interval of identifier Ident: True on an exact hit; otherwise the row
// that was current stays current.
bool TrouverJourFerie(uint32_t Ident);
// `CM_CREER_JOURS_FERIES_PAR_DEFAUT`: the table has no default rows; only pushes and pops its code.
void CreerJoursFeriesParDefaut();

// ---- Operations (each pushes its code, writes every changed row through and marks the base) ---------

// `CM_AJOUTER_UN_JOUR_FERIE`: day X (whole) becomes a holiday, extending or merging intervals. False
// when it already was one.
bool AjouterJourFerie(double X);
// `CM_SUPPRIMER_UN_JOUR_FERIE`: day X (whole) is no longer a holiday, shortening or splitting its
// interval. False when it was not one (or the split's insertion failed).
bool RetirerJourFerie(double X);
// `CM_AJOUTER_JOURS_FERIES` / `CM_SUPPRIMER_JOURS_FERIES`: every day from Trunc(Premier) to
// Trunc(Dernier), each as its own command; nothing when Premier > Dernier.
void AjouterJoursFeries(double Premier, double Dernier);
void RetirerJoursFeries(double Premier, double Dernier);
// `CM_SUPPRIMER_JOUR_FERIE`: deletes the interval of identifier Ident; False when none has it.
bool SupprimerJourFerieDIdent(uint32_t Ident);
// `CM_SUPPRIMER_JOURS_FERIES_HORS_DATES`: deletes the intervals outside the days of F .. L (their
// times of day dropped) and clips those that straddle them. Nothing without a store.
void LimiterJoursFeries(double F, double L);
// `CM_SUPPRIMER_TOUS_JOURS_FERIES`: every interval, in record-number order.
void SupprimerTousJoursFeries();
// Joins every interval with the one starting the day after it ends (no command of its own); the
// base's upgrade runs it on an old base's single days.
void FusionnerJoursFeries();

// ---- Queries (the current row stays current) ----------------------------------------------------------

// Whether Date lies in an interval.
bool EstJourFerie(TypeDateHeure Date);
// The weeks n of Semaines (1 to 52) whose weekday Jour, week 1 being the week of DateDebut, is a
// holiday.
void DomaineJoursFeries(int32_t Jour, const TypeDomaineHebdomadaire& Semaines, TypeDomaineHebdomadaire& Domaine,
                        TypeDateHeure DateDebut);
// How many weeks n of Semaines (1 to 52) have their weekday Jour, counted from the week of DateDebut,
// on a holiday; 0 when Jour is not in the day set JoursActifs (bit n: weekday n).
int32_t CompterJoursFeriesDuJour(int32_t Jour, const TypeDomaineHebdomadaire& Semaines, uint8_t JoursActifs,
                                 TypeDateHeure DateDebut);
// How many days of the intervals that begin by Trunc(DateFin) are working days
// (model/tables/ParametresBase.h) of a week of Domaine, weeks counted from DateDebut; an interval
// that begins before Domaine's first week counts its days from there. At most the weeks of Domaine
// times the working days of a week.
int32_t CompterJoursFeriesOuvres(const TypeDomaineHebdomadaire& Domaine, TypeDateHeure DateDebut,
                                 TypeDateHeure DateFin);

// Registers ".JRF" with the layout VersionBaseCourante asks for; no post-load routine.
void InscrireJoursFeries();
// The family 0x09 dispatcher: the eight `CM_*JOUR*FERIE*` codes, their data read through
// `TLecteurRequete`; any other code answers False.
bool ExecuterCommandeJoursFeries(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

void InitialiserUniteJoursFeries();
void FinaliserUniteJoursFeries();
