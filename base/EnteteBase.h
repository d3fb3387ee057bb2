// The header file of a base (".SMP"): everything of a base that is not a table row.
//
// It holds the version that wrote it, the weekly grid's dimensions, the general parameters, the
// hour labels of one day's places, the counters of identifiers of every table and the settings of
// backups, sites and the automatic export. The writer always stamps 5.0.6 (build 1).
//
// Reading goes in two steps. `DecoderEnteteBase` turns the bytes into a record of every value read,
// or a refusal with its reason; it touches no global, so that a damaged or hostile header changes
// nothing. `LireEnteteBase` then applies the record through the setters of the parameters' owners.
//
// Layout (little-endian; a string is an Int32 length then its bytes; a ShortString[n] a length byte
// then n bytes; a date a double of days since 1899-12-30):
//   0     64  fixed block of 32 Int16 (offsets below), unlisted words 0
//   64     4  ApportProfesseurParDefaut          68  4 SeuilHSSProfesseur
//   72    12  MaxHSSProfesseur, SeuilHSAProfesseur, MaxHSAProfesseur
//   84     4  CycleT1Professeur                  88  4 T3MinHSProfesseur
//   92     8  PremiereDate                      100  7 locked weeks
//   107   20  verification: two dates, two Int16
//   127  18P  hour labels: for each place p of a day, entry p of series 0 then of series 1, each a
//             ShortString[6] and two flag bytes (screen, print)
//   ...  168  42 counters (slot order of ListeExtensionsTables), then the variable fields listed in
//             `TypeEnteteBase` after `Compteurs`, then the end marker 04 00 00 00 03 'F' 'I' 'N'.
//
// Older layouts. Every version since the second generation added, dropped or moved fields; the
// decoder follows the version of the fixed block field by field, gives the defaults of the values an
// older base lacks, maps its shorter counter blocks onto the current slots and passes by the blocks
// no reader uses any more. Such a base is marked `BaseAConvertir`: its tables are read in their old
// layouts and it is saved again in the current one.
//
// How it fails. A header is untrusted: a value the grid or a later reader cannot hold (see
// `DecoderEnteteBase`) refuses the whole header with reason 5, naming the field and its offset in
// the trace, and no global changes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/Sauvegardes.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/ParametresBase.h"
#include "runtime/DateHeure.h"
#include "runtime/Domaine.h"
#include "runtime/Flux.h"

// The version every header is written in.
inline constexpr uint32_t MajeurEntete = 5, MineurEntete = 0, ReleaseEntete = 6, BuildEntete = 1;

// Offsets of the fixed block.
inline constexpr size_t TailleBlocFixe = 64;
inline constexpr size_t DecalageMajeur = 0, DecalageMineur = 2, DecalageRelease = 4, DecalagePlacesParJour = 6,
                        DecalageJours = 8, DecalageHeuresParJour = 10, DecalageJoursOuvres = 12,
                        DecalagePlaceDemiJournee = 14, DecalageEspacementClasse = 18,
                        DecalageEspacementProfesseur = 20, DecalageBuild = 22, DecalageApportAnnuel = 28,
                        DecalageNbMois = 32, DecalageActivationDemiPension = 34, DecalageDebutDemiPension = 36,
                        DecalageFinDemiPension = 38, DecalageDureeServiceDemiPension = 40,
                        DecalageRemiseAZero = 42, DecalagePreferenceDemiJournee = 44, DecalageReserveParametres = 46,
                        DecalageGestionParEleves = 48, DecalageGestionEffectif = 50;
static_assert(DecalageGestionEffectif + 2 <= TailleBlocFixe);
inline constexpr size_t DecalagePremiereDate = 92, TailleLibelleEntete = 9, DecalageLibelles = 127;
static_assert(DecalagePremiereDate == TailleBlocFixe + 7 * 4 && DecalageLibelles == DecalagePremiereDate + 8 + 7 + 20);
// The longest text of an hour label, and of the strings a header may hold.
inline constexpr size_t LongueurMaximaleLibelle = 6;
inline constexpr int32_t LongueurMaximaleChaineEntete = 32 * 1024;
// The last eight bytes of every header written.
inline constexpr std::array<uint8_t, 8> MarqueFinEntete = {4, 0, 0, 0, 3, 'F', 'I', 'N'};

// One hour label as stored.
struct TypeLibelleEntete {
  std::string Texte;  // at most 6 bytes
  int8_t Ecran = 0;
  int8_t Impression = 0;
  bool operator==(const TypeLibelleEntete&) const = default;
};

// The version numbers a header carries (build: the word at +22).
struct TypeVersionEntete {
  uint32_t Majeur = 0, Mineur = 0, Release = 0, Build = 0;
  bool operator==(const TypeVersionEntete&) const = default;
};

// Every value a header holds, in the order it holds them.
struct TypeEnteteBase {
  TypeVersionEntete Version;
  // The fixed block.
  int32_t NombrePlacesParJour = 0, NombreJours = 0, NombreHeuresParJour = 0;
  uint8_t JoursOuvres = 0;
  int32_t PlaceDemiJournee = 0;
  int32_t EspacementMinimumClasse = 0, EspacementMinimumProfesseur = 0;
  bool ApportProfesseurAnnuel = false;
  int32_t NbMoisProfesseurParDefaut = 0;
  uint8_t ActivationDemiPension = 0;
  int32_t DebutDemiPension = 0, FinDemiPension = 0, DureeServiceDemiPension = 0;
  uint8_t RemiseAZeroEffectifsCours = 1;  // read as word +42 XOR 1; the writer puts 0 there always
  int32_t PreferenceDemiJournee = 0;
  uint8_t ReserveParametres = 0;
  int32_t GestionParEleves = 0, GestionEffectif = 0;
  // Fields 2 to 9.
  int32_t ApportProfesseurParDefaut = 0, SeuilHSSProfesseur = 0, MaxHSSProfesseur = 0, SeuilHSAProfesseur = 0,
          MaxHSAProfesseur = 0, CycleT1Professeur = 0, T3MinHSProfesseur = 0;
  TypeDateHeure PremiereDate = 0;
  TypeDomaineHebdomadaire DomaineVerrouillage;
  TypeDateHeure DateDerniereVerification = 0, DateDerniereReparation = 0;
  int16_t NombreDefautsCours = 0, NombreDefautsRessources = 0;
  // Field 10: one entry per place of a day in each series.
  std::array<std::vector<TypeLibelleEntete>, 2> Libelles;
  // Fields 11 to 24.
  std::array<uint32_t, NombreCodesTables> Compteurs{};
  uint8_t GenresRessourcesDemiPension = 0;
  std::string FichierHTML;
  uint8_t DomaineModifieRessAutorise = 0;
  std::string NomEtablissement;  // at most 255 bytes
  TypeParametresSauvegarde Sauvegarde;
  TypeParametresArchivage Archivage;
  uint8_t ClotureAutomatique = 0, ConserverTrace = 0;
  int32_t JoursConservationJournal = 0;
  std::array<uint8_t, 36> Sites{};
  uint8_t LienSelonAutresClasses = 0;
  TParametresExportAutoQuivel Export;
  uint8_t ActivationModulesEtCursus = 0;
  bool operator==(const TypeEnteteBase&) const = default;
};

// The bytes of a header holding Entete, stamped 5.0.6 build 1 whatever its `Version`; the reserved
// field 21 as 17 zero bytes, then the end marker. Texts longer than their stored room are cut.
std::vector<uint8_t> EncoderEnteteBase(const TypeEnteteBase& Entete);

// Why a header is refused (`MotifEchecLecture`): 3 newer than this version, 4 a first-generation
// base, 5 a value no reader may take, 6 an empty file (told, then nothing more) or a base whose table
// files are missing and that the operator did not take.
inline constexpr uint8_t MotifVersionRecente = 3, MotifPremiereGeneration = 4, MotifEnteteInvalide = 5,
                         MotifEnteteVide = 6, MotifBaseIncomplete = 6;

// What the decoder needs of the running program: whether the header is read into the running grid
// (`ConversionEnCours`), and that grid.
struct TypeContexteEntete {
  bool Conversion = false;
  int32_t NombreJours = 0, NombreHeuresParJour = 0, NombrePasParHeure = 0;
};

struct TypeDecodageEntete {
  uint8_t Motif = 0;  // 0: read
  std::string Raison;  // for the trace: the field and its offset
  bool BaseAConvertir = false;
  TypeEnteteBase Entete;
  // What an older layout says besides the record. The grid as stored (equal to the record's unless
  // read into the running grid); how many tables its counters cover (0 before 3.0.0), which is how
  // many table files it had; the two values a base older than 3.1.6 kept for the teacher statuses.
  int32_t PlacesParJourStockees = 0, PasParHeureStockes = 0;
  int32_t NombreTablesComptees = 0;
  std::array<int32_t, 2> ValeursStatuts{};
  // Blocks an older base lacks, whose defaults depend on the open base: given when applied.
  bool SauvegardeAbsente = false, SitesAbsents = false;
  // Hour labels read into a longer day: the labels from this place on are regenerated from this
  // label (-1: nothing to regenerate).
  int32_t PlaceLibellesProlonges = -1;
  std::string LibelleProlonge;
};

// Reads a header of any layout written since the second generation; older layouts get the defaults
// of the fields they lack and their obsolete blocks are passed by. Refused with reason 5: a file
// shorter than its fields; a grid of 0 hours a day, of steps per hour other than 1, 2, 4 or 6, whose
// places a day are not hours × steps or above 145, of 0 or more than 7 days; working days holding
// none of days 1 to 7; a string length or block size negative, beyond the bytes left or above 32 KiB;
// a label longer than 6; a date that is not finite. A half-day place beyond the day is read as half
// the day; a backup frequency of 0 as 1; folders lose their surrounding spaces; a label starting with
// a space gets "0" for it. With Contexte.Conversion the stored grid is checked, then the running grid
// kept and the places rescaled into it. Pure: touches no global.
TypeDecodageEntete DecoderEnteteBase(std::span<const uint8_t> Octets, const TypeContexteEntete& Contexte = {});

// The header of the open base from the values in memory.
TypeEnteteBase EnteteDepuisGlobales();
// Writes the header of the open base into Flux, then makes VersionBaseCourante 5.0.6 (build kept).
void EcrireEnteteBase(TFlux& Flux);
// Reads the header of the open base from Flux (all of it) unless a base is loaded: every general
// parameter back to its default, then the values read, applied without broadcast. While
// `ConversionEnCours` the running grid stays and the stored one is noted (`NombrePlacesParJourStocke`,
// `NombrePasParHeureStocke`) for the tables' readers. Unless a base is being created, the table files
// the counters cover must all be there, or the operator is asked whether to go on (a daemon: No). A
// refusal sets `ChargementInterrompu` and `MotifEchecLecture` and changes nothing else (an empty file
// is told first).
void LireEnteteBase(TFlux& Flux);
// Why `LireEnteteBase` refused the last header it read (the field, its offset and its value, or the
// version), for the operator; empty when it took it.
const std::string& RaisonRefusEntete();

// What the data server calls after each answered request: while the base's files are open and
// write-through is on, rewrites the header when its image differs from the last one written or
// read for this base (each rewrite costs a sync; most requests leave the header as it is).
void EcrireEnteteApresRequete();

void InitialiserUniteEnteteBase();
void FinaliserUniteEnteteBase();
