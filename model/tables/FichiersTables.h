// Table files and the table registry.
//
// A base keeps each table in a file of fixed-size rows beside its header: no header of its own, row
// 0 a filler of 0xFF bytes, row k (k ≥ 1) slot k, a slot of all 0xFF free. The row in slot k is known
// everywhere (requests, broadcasts, references on disk) by its identifier `Ident` = k × S, S the row
// size, which is not stored in the file but in the in-memory row, at `DecalageIdent`.
//
// Each table unit registers its file here (`InscrireTable`): the registry gives it its table number
// (registration order, 1-based), reads every registered file into its Xi store through the unit's
// load converter (`LireTablesInscrites`), creates missing files, rewrites one file whole and sets all
// stores aside and back.
//
// How it fails. The load never stops on a question nobody can answer and never loses a row on disk:
// a row the converter refuses stays in its slot, that slot is never given to a new row, and the next
// whole rewrite of the table keeps the former file as its "_ancien" copy; every row left out is
// counted, by file and reason, for the base's lifecycle to tell (`BilanChargement`). A file that cannot be
// opened within the settings' bound, an exception, a post-load routine or a "No" interrupt the load
// (`ChargementInterrompu`), the reason in the trace (model/tables/Voisinage.h). A whole rewrite goes
// to a temporary file made to reach the disk and renamed over the table's file; until then neither
// the file nor the rows' identifiers change, and a failure answers False.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/FichiersEnregistrements.h"
#include "runtime/Memoire.h"
#include "runtime/Version.h"

// ---- Table codes --------------------------------------------------------------------------------

// The tables of a base, in the order the base registers them: a table's number is its code + 1.
inline constexpr int32_t NombreCodesTables = 42;
inline constexpr int32_t CT_CIV = 0, CT_PON = 1, CT_CAL = 2, CT_JRF = 3, CT_MAD = 4, CT_PAY = 5, CT_LIE = 6,
                         CT_ELE = 7, CT_FMR = 8, CT_SFM = 9, CT_TYP = 10, CT_MAT = 11, CT_RLM = 12, CT_CUR = 13,
                         CT_MDL = 14, CT_STP = 15, CT_SIT = 16, CT_TSI = 17, CT_RES = 18, CT_PRT = 19,
                         CT_RFM = 20, CT_RLR = 21, CT_LPP = 22, CT_RLP = 23, CT_LCL = 24, CT_RGC = 25,
                         CT_MCR = 26, CT_CRS = 27, CT_RLC = 28, CT_RPC = 29, CT_IRS = 30, CT_ICR = 31,
                         CT_PAM = 32, CT_RRU = 33, CT_PRC = 34, CT_APP = 35, CT_RRE = 36, CT_LSL = 37,
                         CT_PSI = 38, CT_RRM = 39, CT_RCM = 40, CT_RAP = 41;
// The extension of each code's file.
inline constexpr std::array<const char*, NombreCodesTables> ExtensionsTables = {
    ".CIV", ".PON", ".CAL", ".JRF", ".MAD", ".PAY", ".LIE", ".ELE", ".FMR", ".SFM", ".TYP", ".MAT", ".RLM", ".CUR",
    ".MDL", ".STP", ".SIT", ".TSI", ".RES", ".PRT", ".RFM", ".RLR", ".LPP", ".RLP", ".LCL", ".RGC", ".MCR", ".CRS",
    ".RLC", ".RPC", ".IRS", ".ICR", ".PAM", ".RRU", ".PRC", ".APP", ".RRE", ".LSL", ".PSI", ".RRM", ".RCM", ".RAP"};

// The table number of each code (0: not registered), written by each unit's registration.
extern std::array<int32_t, NombreCodesTables> NumerosFichiersTables;
// The last stable number given by the tables whose rows carry one; a new row takes the counter + 1.
// The positions are fixed and are not table codes. The base's header saves and restores the array.
extern std::array<uint32_t, NombreCodesTables> CompteursTables;
inline constexpr int32_t CompteurEleves = 7, CompteurMatieres = 11, CompteurSites = 15, CompteurTrajets = 16,
                         CompteurRessources = 17, CompteurPartitions = 18, CompteurMemosCours = 24,
                         CompteurPublication = 38;

// ---- Flags of the layer (the base's lifecycle sets them; false at start) ------------------------

extern bool LectureTablesEnCours;  // while LireTablesInscrites runs; some converters read it
extern bool LectureBaseEnCours;    // while LireTablesInscrites runs; the ending of the program waits
extern bool ChargementInterrompu;  // the load was stopped
extern bool FusionEnCours;         // a base is being merged into the open one
extern bool CreationBaseEnCours;   // a new base is being created: no post-load routine runs
extern bool BaseAConvertir;        // a base of an older version is read: units pick an old layout
extern bool ConversionEnCours;     // a base is being converted
// While set, a whole rewrite never replaces an "_ancien" copy: a conversion made every copy before
// its first rewrite, and those copies are the only whole image of the base as it was.
extern bool CopiesAnciennesFigees;
// Write-through of single rows (true at start): while false no row reaches a file, and a whole
// rewrite leaves a table file with its filler row only.
extern bool EcritureImmediate;
// The version of the open base, from its header.
extern TypeVersion VersionBaseCourante;
// Two values the header of a base older than 3.1.6 holds for the teacher statuses; 0 otherwise. Set
// at every header read.
extern std::array<int32_t, 2> ValeursStatutsEnteteAncien;

// ---- Routines a table unit gives --------------------------------------------------------------

// Operations: 0 insert, 1 change, 2 delete (the load passes 0).
inline constexpr int32_t OperationInsertion = 0;
inline constexpr int32_t OperationModification = 1;
inline constexpr int32_t OperationSuppression = 2;

// Fills the working record Enregistrement (the store's) from the disk row at Tampon, for the slot of
// identifier Ident; False refuses the row.
using TypeConvertirLecture = bool (*)(const uint8_t* Tampon, void* Enregistrement, uint32_t Ident, int32_t Operation);
// Fills the disk row at Tampon (zeroed) from the working record and stamps Ident on the record.
using TypeConvertirEcriture = bool (*)(void* Enregistrement, uint8_t* Tampon, uint32_t Ident, int32_t Operation);
// Post-load routine: True interrupts the load.
using TypeCompleterApresLecture = bool (*)();
// Called after each row the load converter accepted, once its insert has been tried.
using TypeTraiterLigneLue = void (*)(const uint8_t* Tampon, void* Enregistrement, uint32_t Ident, int32_t Operation);
// Stored, never called.
using TypeRoutineStockee = void (*)();
// Around every write-through of a row.
using TypeModificationLigne = void (*)(int32_t Operation, int32_t NumeroTable, uint32_t Ident);
// Positions the store on the row of identifier Ident; True when found.
using TypeTrouver = bool (*)(uint32_t Ident);
// Called after each row inserted or matched while a base is merged.
using TypeTraiterFusion = void (*)();

// The routines of one table, any of them null but the converters of a table that is read or written.
struct TypeRoutinesTable {
  TypeConvertirLecture ConvertirLecture = nullptr;
  TypeConvertirEcriture ConvertirEcriture = nullptr;
  TypeCompleterApresLecture CompleterApresLecture = nullptr;
  TypeTraiterLigneLue TraiterLigneLue = nullptr;
  TypeRoutineStockee RoutineStockee1 = nullptr;
  TypeRoutineStockee RoutineStockee2 = nullptr;
  TypeModificationLigne AvantModification = nullptr;
  TypeModificationLigne ApresModification = nullptr;
  TypeTrouver Trouver = nullptr;
  TypeTraiterFusion TraiterFusion = nullptr;
};

// ---- The registry -------------------------------------------------------------------------------

// What the write-through of single rows (model/tables/EcritureLignes.h) keeps for one table between
// two sync points, and the rows it could not write yet. A whole rewrite or a new file of the table
// makes all of it obsolete (`AbandonnerEcritures`).
struct TypeEcrituresTable {
  // Open from a row's first write until the base's files close, a whole rewrite of the table, or a
  // write under another base's name; Base is the base's name it was opened under.
  TypeFichierEnregistrements Fichier;
  std::string Base;
  // The rows written since the file's last sync point, slot and S bytes each, kept to be written
  // again should the sync fail or the file be replaced or removed from outside, in every policy.
  std::vector<uint32_t> SlotsNonSynchronises;
  std::vector<uint8_t> LignesNonSynchronisees;
  // Rows that could not be written: slot → the latest image, written before anything else of the
  // table at its next write-through and at each sync point.
  std::map<uint32_t, std::vector<uint8_t>> EnAttente;
  // The last open, write or sync failed: reported once until one succeeds; an open is then tried
  // once instead of waiting for the settings' bound again.
  bool EnEchec = false;
};

// One registered table file. Owned by the registry.
struct DescripteurFichierTable : TypeRoutinesTable {
  DescripteurFichierTable();
  DescripteurFichierTable(const DescripteurFichierTable&) = delete;
  DescripteurFichierTable& operator=(const DescripteurFichierTable&) = delete;
  ~DescripteurFichierTable();

  TypeFichierEnregistrements Fichier;  // open only inside the routines of this unit
  uint8_t* Tampon = nullptr;           // the unit's disk-row buffer of TailleLigne bytes
  void** Table = nullptr;              // the unit's store variable, so that a store made later is seen
  void* CopieTable = nullptr;          // the store set aside by MemoriserToutesTables (owned)
  uint32_t TailleLigne = 0;            // S
  std::string Extension;               // with its dot, at most 4 characters
  TypeEnsembleTrie EmplacementsLibres;       // free slots of the file
  TypeEnsembleTrie CopieEmplacementsLibres;  // set aside by MemoriserToutesTables
  // Slots the file holds (the last slot read, written or created); a new row is appended after it.
  uint32_t NombreEmplacements = 0;
  // Offset of `Ident` in the in-memory row: 0, 4 where the row starts with its own `Numero`.
  uint32_t DecalageIdent = 0;
  // Slots whose row the load refused: never given to a new row, and the next whole rewrite keeps the
  // former file as its "_ancien" copy.
  TypeEnsembleTrie EmplacementsRefuses;
  // Set aside with the store, for the file the restored store describes.
  uint32_t CopieNombreEmplacements = 0;
  TypeEnsembleTrie CopieEmplacementsRefuses;
  TypeEcrituresTable Ecritures;
  // While the load runs: the record of each slot's row as the load inserted it (0: none), so that
  // the later tables' rows find the rows they name without searching an index. Valid (NombreLus ≥ 0)
  // from the end of the table's read while the store keeps that many records and no row of it is
  // inserted, changed or deleted through its unit (`OublierNumerosLus`).
  std::vector<uint32_t> NumerosLus;
  int32_t NombreLus = -1;
};

// Closes the write-through's file of the table without syncing it and forgets its unsynced and
// waiting rows: for a file replaced or emptied as a whole. A write-ahead log holding rows gets its
// checkpoint first (as before `LibererTablesInscrites`).
void AbandonnerEcritures(DescripteurFichierTable& Descripteur);

// What a unit registers: its routines and the fields of the descriptor it fills.
struct TypeInscriptionTable : TypeRoutinesTable {
  uint8_t* Tampon = nullptr;
  void** Table = nullptr;
  uint32_t TailleLigne = 0;
  std::string Extension;
  uint32_t DecalageIdent = 0;
};

inline constexpr int32_t NombreMaximalTablesInscrites = 200;
// The descriptors by table number − 1; null past NombreTablesInscrites.
extern std::array<std::unique_ptr<DescripteurFichierTable>, NombreMaximalTablesInscrites> DescripteursFichiersTables;
extern int32_t NombreTablesInscrites;

// The descriptor of table number Numero (1-based), null when none.
DescripteurFichierTable* DescripteurTable(int32_t Numero);

// Registers a table file and answers its number (the count of registrations). The extension is cut
// to 4 characters. A row size of 0 registers a placeholder: a table whose unit this server does not
// hold keeps its number and its file's name (copies and archives of the base carry the file), and
// the load, the creation of files and the rewrites pass it by. Throws std::invalid_argument for a
// table (row size above 0) without a store variable, and std::logic_error for a registration past
// NombreMaximalTablesInscrites (nothing registered then).
int32_t InscrireTable(const TypeInscriptionTable& Inscription);
// The registration holds a number and a file name only (row size 0).
inline bool EstInscriptionReservee(const DescripteurFichierTable& Descripteur) { return Descripteur.TailleLigne == 0; }
// Frees every registration (their copies of stores included); the stores stay the units'.
void LibererTablesInscrites();

// The layouts of a table by version: Bornes[i] is the version bound of old layout i, oldest first.
struct TypeBorneVersion {
  uint32_t Majeur = 0;
  uint32_t Mineur = 0;
  uint32_t Release = 0;
  uint32_t Build = 0;
  int32_t Parties = 3;  // compared over major, minor and release, or over the four parts
};
// The layout to register: without BaseAConvertir the current one (Bornes.size()); with it, the first
// old layout whose bound VersionBaseCourante is older than (over the bound's parts), else the
// current one.
size_t ChoisirDisposition(std::span<const TypeBorneVersion> Bornes);

// The table file's name: NomBaseCourante with the table's extension.
std::string NomFichierTable(const DescripteurFichierTable& Descripteur);
// The file that holds the table now: the exact name when it exists, else the one file of the folder
// whose name matches it without ASCII case (a base copied from Windows); the exact name when none
// does. Throws std::runtime_error, naming both, when two files match and the exact one is missing.
std::string FichierTableExistant(const DescripteurFichierTable& Descripteur, bool& Existe);
// The same, a refusal told in Motif (False) instead of thrown.
bool ChercherFichierTable(const DescripteurFichierTable& Descripteur, std::string& Fichier, bool& Existe,
                          std::string& Motif);

// Where the time of a load goes, table by table: filled only while a caller (a benchmark) points
// MesuresChargement at one, so that the load pays nothing for it otherwise. Seconds of the monotonic
// clock.
struct TypeMesureLectureTable {
  std::string Extension;
  uint64_t Octets = 0;       // bytes read from the file
  uint32_t Lignes = 0;       // rows inserted into the store
  double Lecture = 0;        // opening the file and reading its blocks
  double Conversion = 0;     // the load converter and the routine after each row
  double Indexation = 0;     // inserting the rows into the store and its indexes
  double Completion = 0;     // the post-load routine
  double Total = 0;          // the table's whole load (the free slots and traces included)
};
struct TypeMesuresChargement {
  double CreationMagasins = 0;  // the empty stores made before the load
  double Tables = 0;            // LireTablesInscrites whole (missing files created included)
  double MisesAJour = 0;        // the upgrades of the loaded base
  std::vector<TypeMesureLectureTable> ParTable;  // in table-number order
};
extern TypeMesuresChargement* MesuresChargement;  // null: nothing is measured
// The clock of those measures, in seconds.
double InstantMesure();

// ---- What the load left out ---------------------------------------------------------------------
//
// The base must open whatever a file holds, so the load leaves out what it cannot take; it never does
// so silently. Each table file's load is counted: the rows it held and those it left out, by reason,
// kept from the end of the load until the next load or the closing of the base.

// Why the load left a row out of its table.
enum TypeMotifAbandon : uint8_t {
  MA_LigneTronquee = 0,        // the file ends inside the row: a record cut short
  MA_ChampInvalide = 1,        // the load converter refused one of its fields
  MA_ReferenceInconnue = 2,    // it names a row that the base does not hold
  MA_IdentifiantEnDouble = 3,  // its key is another row's (a unique index refused it)
};
inline constexpr size_t NombreMotifsAbandon = 4;

// One row left out: its slot in the file and why.
struct TypeLigneAbandonnee {
  uint32_t Slot = 0;
  TypeMotifAbandon Motif = MA_ChampInvalide;
  bool operator==(const TypeLigneAbandonnee&) const = default;
};

// The load of one table file.
struct TypeBilanTable {
  std::string Extension;                                 // ".CRS"
  std::string Fichier;                                   // the file read
  uint32_t LignesLues = 0;                               // slots holding a row, those left out included
  std::array<uint32_t, NombreMotifsAbandon> Abandons{};  // rows left out, by reason
  uint64_t OctetsRestants = 0;                           // bytes past the last whole row
  bool Vide = false;                                     // not even its filler row: the file was emptied
  std::vector<TypeLigneAbandonnee> Lignes;               // each row left out, in slot order
  // The extensions of the tables whose missing rows the rows left out for a reference named.
  std::vector<std::string> TablesReferencees;
  uint32_t Abandonnees() const;
  // Rows left out, bytes left over or no filler row: the file is damaged.
  bool Endommage() const { return Abandonnees() > 0 || OctetsRestants > 0 || Vide; }
};

// The damaged table files of the last load of the open base, in table-number order (a merge's load
// leaves them as they were).
const std::vector<TypeBilanTable>& BilanChargement();
// The rows the last load left out, over every table.
uint32_t LignesAbandonneesAuChargement();
// Forgets the counts (the base is closed).
void OublierBilanChargement();
// One line for the operator on a damaged file: what it held, what was left out and why (Windows-1252).
std::string TexteBilanTable(const TypeBilanTable& Bilan);
// The reason in a few words, for lists (Windows-1252).
std::string_view NomMotifAbandon(TypeMotifAbandon Motif);
// While a load converter runs: a search of table Numero for a row that is not there (identifier not
// 0). A row refused after it is counted as naming an unknown row of that table.
void NoterReferenceManquante(int32_t Numero);

// While the load runs, the record of the row of identifier Ident (the field at DecalageIdent) in
// table Numero's store, from the rows its load inserted: True, Enregistrement set (0 when no row has
// that identifier), when that answer is sure; False when the caller must search.
bool NumeroLuDIdent(int32_t Numero, uint32_t DecalageIdent, uint32_t Ident, uint32_t& Enregistrement);
// The rows of table Numero may have changed: its load's record map is no longer used.
void OublierNumerosLus(int32_t Numero);

// Reads every registered table file into its store, in table-number order (see the head of this
// file). Sets ChargementInterrompu when the load stopped.
void LireTablesInscrites();
// Creates the file of table Numero with its filler row only (an existing file is emptied). False for
// 0, an unknown number, or when the file cannot be created; True, touching nothing, for a placeholder.
bool CreerFichierTable(int32_t Numero);
// Creates every missing table file of NomBaseCourante. False, after a message, when a table file is
// not writable by this process; False, traced, when a file cannot be created or two files match a
// table's name without case.
bool CreerFichiersTablesManquants();
// Rewrites table Numero's file whole from its store (see the head of this file). Every row keeps the
// slot its identifier names, so identifiers held in other rows and by clients stay true; a row naming
// no slot, or one an earlier row holds (a merge), takes the first free slot once the file is in place.
// Slots without a row are free (0xFF); the file ends at the last row. With GarderAncien, or when the
// load refused rows of the table, the former file becomes its "_ancien" copy (never while
// `CopiesAnciennesFigees` is set). False when anything failed: the former file and identifiers then
// stay. A placeholder's file is left as it is (True).
bool RecreerFichierTable(int32_t Numero, bool GarderAncien);
// Makes the "_ancien" copy of table Numero's file as `RecreerFichierTable` does (a hard link, else a
// synced copy): Fichier receives the file's path as found (another case included), empty when the
// table has no file or is a placeholder (nothing done), Ancien the copy's path. The folder's entry
// of a link is not synced here. False, with the reason in Motif, when the copy cannot be made.
bool ConserverAncienTable(int32_t Numero, std::string& Fichier, std::string& Ancien, std::string& Motif);
// The tables of an older base, read with the row sizes TaillesLues (by table number, from 1) and
// registered since in their current layouts: every row's identifier, its slot times the size read,
// becomes its slot times the registered size, so that the rewrite keeps each row in its slot. A row
// whose identifier names no slot at the size read is given 0 (the rewrite gives it a free slot).
void ReporterIdentsALaTailleInscrite(std::span<const uint32_t> TaillesLues);
// Writes every row of the store into the open file of table Numero, each at its slot as
// `RecreerFichierTable` places them; nothing while EcritureImmediate is off. The file must hold no row
// past its filler (a new file): rows beyond the store's would stay. False when the file is not open or
// a write failed (identifiers unchanged).
bool EcrireTableComplete(int32_t Numero);
// Set every store and free-slot set aside / put them back (the current stores are freed).
void MemoriserToutesTables();
void RestaurerToutesTables();
// How many registered table files exist beside NomBaseCourante.
int32_t NombreFichiersTables();

// Slot k's identifier (k × S) and an identifier's slot (Ident / S; 0 for a placeholder).
uint32_t IdentDeSlot(const DescripteurFichierTable& Descripteur, uint32_t Slot);
uint32_t SlotDIdent(const DescripteurFichierTable& Descripteur, uint32_t Ident);

void InitialiserUniteFichiersTables();
void FinaliserUniteFichiersTables();
