// The general parameters of the open base: teacher-workload defaults, spacing minima, the place of the
// half-day, the establishment's name, how headcounts are taken, the modification journal's settings.
//
// They are plain globals, not rows of a table: the base header (written and read by the base's
// lifecycle, above this layer) saves them, and family 0x01 changes them. The family's handler
// `ExecuterCommandeParametresGeneraux` forwards the six codes of `TParametresBase`
// (model/tables/ParametresBase.h) to it and calls one setter here for each other code; it writes the
// header at once (`EcrirePreferences`) whatever the outcome.
//
// Every setter has one shape: False, doing nothing, when the value is already held; otherwise it pushes
// its code, stores the value, marks the base modified, does its particular work, broadcasts the change
// and pops its code. The particular work that belongs to higher layers (recomputing the groups'
// headcounts, deleting the part links across classes, the modification journal) goes through the two
// small interfaces below, which their owners register; with nothing registered it is skipped.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "model/tables/CodesCommandes.h"
#include "runtime/Booleen.h"

// ---- The globals, with their defaults (`InitialiserParametresGeneraux`) ------------------------------

// Teacher contributions are counted by year (True) or by week.
extern TypeBooleen ApportProfesseurAnnuel;  // True
extern int32_t ApportProfesseurParDefaut;   // 0
extern int32_t NbMoisProfesseurParDefaut;   // 12
extern int32_t T3MinHSProfesseur;           // 18450
extern int32_t CycleT1Professeur;           // 3
extern int32_t SeuilHSSProfesseur;          // 3500
extern int32_t MaxHSSProfesseur;            // 300
extern int32_t SeuilHSAProfesseur;          // 143500
extern int32_t MaxHSAProfesseur;            // 13000
// Given to a new class and a new room; not saved.
extern int32_t EffectifClasseParDefaut;  // 0
extern int32_t EffectifSalleParDefaut;   // 0
// The place of the day at which the afternoon starts; set with the grid (the unit's start gives half
// the places of a day, the header and a new base their own).
extern int32_t PlaceDemiJournee;
extern int32_t EspacementMinimumClasse;      // 0
extern int32_t EspacementMinimumProfesseur;  // 0
// The place choice breaks ties by half-day (the header's half-day preference).
extern TypeBooleen DepartagerParDemiJournee;  // True
// The establishment's name, at most `LongueurNomEtablissementSPR` characters.
extern std::string NomEtablissementSPR;  // empty
inline constexpr uint32_t LongueurNomEtablissementSPR = 255;
// A resource's weeks may be marked modified (the header's "modified domain allowed").
extern TypeBooleen MarquageSemainesModifiees;  // True
// Headcounts of classes and parts are the number of their students.
extern TypeBooleen GestionParEleves;  // False
// Computed headcounts are preferred to entered ones.
extern TypeBooleen GestionEffectif;  // True
// The modification journal is kept, and for how many days.
extern TypeBooleen ConserverTrace;        // False
extern int32_t JoursConservationJournal;  // 5

// Two values kept for the header's sake. The first is set by `InitialiserParametresGeneraux` and read
// by the base upgrades (an old base's course headcounts are reset to 0 while it holds); the second is
// a byte of the header's fixed block held as read and written back, 0 from the unit's start.
extern TypeBooleen RemiseAZeroEffectifsCours;   // True
extern uint8_t OctetReserveParametresGeneraux;  // 0

// ---- Routines --------------------------------------------------------------------------------------

// The nine teacher values and the two default headcounts to their defaults.
void InitialiserParametresProfesseurs();
// Both spacing minima to 0, `DepartagerParDemiJournee` to True.
void InitialiserEspacements();
// Every general parameter to its default, without a command or a broadcast: the two routines above, the
// record of the last base verification (through `IJournalModifications` when registered),
// `RemiseAZeroEffectifsCours` True, `NomEtablissementSPR` empty, the journal off and 5 days; and, when
// `ParametresBase` exists, `SetActivationModulesEtCursus(False)`. Run at the unit's start, when a base is
// created and by the header reader.
void InitialiserParametresGeneraux();
// The first place of a day whose start label (model/tables/LibellesHeures.h) begins with "12"; half the
// places of a day when there is none (or no labels).
int32_t PlaceDeMidi();

// ---- Setters (one per code of family 0x01 besides those of `TParametresBase`) ------------------------
// Each answers True when the value changed, False, sending nothing, when it was already held.

bool SetNomEtablissementSPR(const std::string& Nom);  // cut to 255 characters
// Also converts the default contribution through `SetApportProfesseurParDefaut` (× 52 to annual, div 52
// to weekly, a nested command of its own) before its own broadcast.
bool SetApportProfesseurAnnuel(TypeBooleen Annuel);
bool SetApportProfesseurParDefaut(int32_t Valeur);
bool SetNbMoisProfesseurParDefaut(int32_t Valeur);
bool SetT3MinHSProfesseur(int32_t Valeur);
bool SetCycleT1Professeur(int32_t Valeur);
bool SetSeuilHSSProfesseur(int32_t Valeur);
bool SetMaxHSSProfesseur(int32_t Valeur);
bool SetSeuilHSAProfesseur(int32_t Valeur);
bool SetMaxHSAProfesseur(int32_t Valeur);
bool SetPlaceDemiJournee(int32_t Valeur);
bool SetEspacementMinimumClasse(int32_t Valeur);
bool SetEspacementMinimumProfesseur(int32_t Valeur);
// Stores the name in `ParametresBase->FichierRacineHTML()` (False without the instance).
bool SetFichierRacineHTML(const std::string& Nom);
// Code 0x80010401, which has no name.
bool SetMarquageSemainesModifiees(TypeBooleen Valeur);
// Both recompute every group's computed headcount; switching `GestionParEleves` off first deletes the
// part links whose two parts belong to different classes.
bool SetGestionParEleves(TypeBooleen Valeur);
bool SetGestionEffectif(TypeBooleen Valeur);
// Switching on closes and reopens the journal and re-arms its daily timer.
bool SetConserverTrace(TypeBooleen Valeur);
bool SetJoursConservationJournal(int32_t Valeur);
// Code 0x80010A00: an action, not a setter. Deletes the oldest daily journals so that at most
// `JoursConservationJournal` remain; no broadcast; always True.
bool SupprimerJournauxInutilesCommande();

// Family 0x01. True for a handled code whose data were acceptable, False for any other; the base header
// is written at once in every case. Data too short throw `EErreurRequete` (model/tables/LecteurRequete.h)
// before anything changes.
bool ExecuterCommandeParametresGeneraux(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                        const void* Parametre);

// ---- What higher layers do for these parameters ----------------------------------------------------

// The resources' layer: headcounts and part links.
class ICascadesParametresGeneraux {
 public:
  virtual ~ICascadesParametresGeneraux() = default;
  // Recomputes every group's computed headcount as the switches now take them, writing each changed
  // group through; the resources' current row restored.
  virtual void RecalculerEffectifsGroupes() = 0;
  // Deletes every link between two parts whose classes differ, in both directions.
  virtual void SupprimerLiensPartiesEntreClasses() = 0;
};

// The base's lifecycle: the modification journal and the header's verification record.
class IJournalModifications {
 public:
  virtual ~IJournalModifications() = default;
  // Closes and reopens today's journal and re-arms the timer for just after the next midnight.
  virtual void ArreterJournal() = 0;
  // Deletes the oldest daily journals so that at most `JoursConservationJournal` remain.
  virtual void SupprimerJournauxInutiles() = 0;
  // Resets the record of the last base verification kept in the header.
  virtual void ReinitialiserVerificationBase() = 0;
  // When the journal is on: one line per element of Ensemble with the command's name and its course's
  // texts; Genre 0: Ensemble holds course records, 1: course-resource relation records, each logged
  // through its course (`JournalCours`, `JournalRelationsCours`).
  virtual void JournaliserModification(uint8_t Genre, CodeCommandeModification Code,
                                       std::span<const uint32_t> Ensemble) = 0;
  // When the journal is on: one line for the command alone.
  virtual void JournaliserCommande(CodeCommandeModification Code) = 0;
};

// The kinds of `JournaliserModification`.
inline constexpr uint8_t JournalCours = 0, JournalRelationsCours = 1;

// The journal entries of the command handlers, through the registered journal; nothing while none is.
void JournaliserModification(uint8_t Genre, CodeCommandeModification Code, std::span<const uint32_t> Ensemble);
void JournaliserCommande(CodeCommandeModification Code);

// Register an object (null: none); each answers the previous one, for the caller to put back.
ICascadesParametresGeneraux* EnregistrerCascadesParametresGeneraux(ICascadesParametresGeneraux* Cascades);
IJournalModifications* EnregistrerJournalModifications(IJournalModifications* Journal);

// Runs `InitialiserParametresGeneraux`, sets `OctetReserveParametresGeneraux` to 0 and
// `PlaceDemiJournee` to half the places of a day.
void InitialiserUniteParametresGeneraux();
void FinaliserUniteParametresGeneraux();
