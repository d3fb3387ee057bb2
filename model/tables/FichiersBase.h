// The file set of a base: its names, its header file opened and closed around the work on it, its
// lock, its loading under the wait screen, its copies, its zip archive and its deletion.
//
// A base is a header file ".SMP", one file per registered table and companion files (the base's name
// with an extension of one or two characters, or ".SPR"), all named by changing the extension of
// `NomBaseCourante`. Opening a table file may meet a file that another process (a copy, a backup
// tool) holds for a moment: the open is tried again after a pause, up to a bound read from the
// settings, never forever and never without a pause, so that a file held for good ends in a clear
// failure instead of a server that spins.
//
// One base is served by one server. The header cannot carry that lock (it is replaced whole at each
// write), so each base has a lock file of its own beside it, "<base>.verrou", locked with flock:
// exclusively by a server that writes (mode 1), shared by one that only reads. The first
// `OuvrirFichiersBase` of a base takes it and keeps it across every later access level, the close of
// the outermost one included; `LibererVerrouBase` releases it when the base is closed for good. A
// base held by another server fails to open as a file held by another program does. The lock file
// itself is never removed while the base exists: removing it would let two servers lock two files of
// one name.
// A writer's lock file holds its process number until it releases the lock: a number found there
// when the lock is taken is a lock file left by a run that was killed, taken over with a line in the
// trace.
//
// How it fails. The header is rewritten through a temporary file renamed over it: a crash or a
// failed write leaves the former header whole, and the failure is traced and answered. A copy goes
// to a temporary name and replaces the destination only once whole. Every routine that can fail
// answers it (a Boolean); notes for the operator go to the table layer's trace
// (model/tables/Voisinage.h), questions to the message box, which never blocks a server nobody sits
// at.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/FichiersEnregistrements.h"
#include "runtime/Flux.h"
#include "runtime/Version.h"

namespace plateforme {
class TArchiveZip;
}

// Full path of the open base's header file; every file of the base is named by changing its extension.
extern std::string NomBaseCourante;
// The header's extension.
inline constexpr char ExtensionBase[] = ".SMP";

// The open modes of the base's files: 1 reads and writes, exclusively; anything else reads, denying
// writes to others (the numbers the system always used: 18 and 32).
int32_t ModeOuvertureFichier(int32_t Mode);

// Where the bound of the retries is kept: a number of milliseconds, 10 s when missing or out of
// 0 .. 600000.
inline constexpr char CheminReglagesFichiers[] = "Software\\Veltoria\\Corvala\\Fichiers";
inline constexpr char NomReglageDelaiOuverture[] = "Delai Ouverture";
inline constexpr uint32_t DelaiOuvertureParDefautMs = 10000;
// The pause between two tries.
inline constexpr uint32_t PauseReessaiMs = 50;
// The bound read from the settings, in milliseconds.
uint32_t DelaiOuvertureFichiers();

// The pause between two tries (the thread sleeps). Replaceable so that a test counts tries instead
// of waiting; null puts the sleep back. Answers the previous one.
using TypePauseReessai = void (*)(uint32_t Millisecondes);
TypePauseReessai DefinirPauseReessai(TypePauseReessai Pause);

// Makes the data written to an open table file reach the disk: `SynchroniserDonnees` of the stream,
// or, when set, a replacement (tests count the syncs or make them fail). Throws
// plateforme::EErreurFlux on failure. Answers the previous replacement; null puts the stream's back.
using TypeSynchroniserFichier = void (*)(plateforme::TFluxFichier& Flux);
TypeSynchroniserFichier DefinirSynchronisationFichier(TypeSynchroniserFichier Synchroniser);
void SynchroniserFichier(plateforme::TFluxFichier& Flux);

// Opens Nom as a record file (`OuvrirFichierEnregistrements`) with ModeFichier, a mode of
// platform/FluxFichier.h, and records of TailleLigne bytes. With Reessayer, a failed open is tried
// again after each pause until the bound of the settings has passed. True when open;
// `ErreurFichierEnregistrements` tells the same, and Raison receives the system's text of the last
// failure.
bool OuvrirFichierAvecReessai(const std::string& Nom, int32_t ModeFichier, int32_t TailleLigne,
                              TypeFichierEnregistrements& Fichier, bool Reessayer, std::string* Raison = nullptr);

// Nom with its extension (from the last dot of its last component) replaced by Extension (which
// holds its dot).
std::string ChangerExtension(std::string_view Nom, std::string_view Extension);
// True when two file names are equal but for the case of ASCII letters (bases copied from Windows).
bool NomsEgauxSansCasse(std::string_view A, std::string_view B);
// The "_ancien" name of a file: "_ancien" between its name and its extension, in the same folder;
// a bare name is made a full path against the current folder. Either separator marks a folder.
std::string NomFichierAncien(std::string_view Nom);
// The version copy's name of a file: "_V_<major>_<minor>_<release>" between its name and its
// extension, as `NomFichierAncien` places "_ancien".
std::string NomFichierVersion(const TypeVersion& Version, std::string_view Nom);
// That suffix alone, "_V_<major>_<minor>_<release>".
std::string SuffixeFichierVersion(const TypeVersion& Version);

// ---- The header file ------------------------------------------------------------------------------

// The header file while an access is open (record size 1: a byte stream); closed otherwise.
extern TypeFichierEnregistrements FichierEntete;
// Nested `OuvrirFichiersBase` not yet closed.
extern uint32_t ProfondeurOuverture;
// The mode of the last `OuvrirFichiersBase` (1 read-write, anything else read).
extern int32_t ModeOuvertureBase;
// Write and read the header from the stream they are given. Empty (doing nothing) until the base's
// lifecycle installs its writer and reader; a hook reports a failure by throwing.
using TypeCrochetEntete = std::function<void(TFlux& Flux)>;
extern TypeCrochetEntete CrochetEcritureEntete;
extern TypeCrochetEntete CrochetLectureEntete;
// Why the header reader stopped a load: 1, 2, 3, 4 or 6 (6: nothing to show); 0 for none. Cleared
// by the first `OuvrirFichiersBase`.
extern uint8_t MotifEchecLecture;
// From `ChargerBase` to `TerminerChargementBase`.
extern bool ChargementBaseEnCours;
// A base is loaded in memory: set by `ChargerBase` when it answers True, cleared when every table
// is freed (`LibererToutesTables`). The header reader does nothing while it is set, so that opening
// the files of a loaded base again never reads its header over the values in memory.
extern bool BaseChargee;

// The bound of the wait for a header file held elsewhere, in milliseconds: 30 s when missing or out
// of 0 .. 600000.
inline constexpr char NomReglageDelaiOuvertureBase[] = "Delai Ouverture Base";
inline constexpr uint32_t DelaiOuvertureBaseParDefautMs = 30000;
uint32_t DelaiOuvertureBase();

// Points NomBaseCourante at Nom (made a full path) and creates the missing files of its set: the
// header, written through `CrochetEcritureEntete` (a temporary file renamed into place, so that a
// failed writer leaves no header), then, with VerifierTables, every missing table file
// (`CreerFichiersTablesManquants`). An existing header is left untouched; one this process cannot
// write is refused with the "netbasesA" message. A new header also removes the mark of an
// interrupted conversion left beside it, which names files that are no longer this base's. False
// when anything failed: NomBaseCourante is then put back.
bool CreerFichiersBase(const std::string& Nom, int32_t Mode, bool VerifierTables);
// Begins one nested access to the header file of NomBaseCourante (its extension made ".SMP").
// The first level takes the base's lock (exclusive in mode 1, shared otherwise), opens the header
// in `ModeOuvertureFichier`(Mode) and, while `EcritureImmediate` is set, reads it through
// `CrochetLectureEntete` (a hook that throws interrupts the load, traced); inner levels only count.
// When the first level cannot open (the lock or the header held elsewhere) and Avertir is set, a
// header this process cannot write is told ("netbasesV"), then the open is retried under the wait
// screen ("netbasesVeu") until `DelaiOuvertureBase` has passed. True when the access is open; the
// depth stays 0 otherwise.
bool OuvrirFichiersBase(bool Avertir, int32_t Mode);
// Ends one nested access: the close of a two-level nesting's inner level writes the header
// (`EcrirePreferences`) unless the load was interrupted; the outermost level (or a forced close,
// which ends every level) first brings the table files in line (`TerminerEcrituresBase`) and
// closes the header. The base's lock stays held. Nothing when no access is open.
void FermerFichiersBase(bool Forcer);
// Rewrites the header whole through `CrochetEcritureEntete` while an access is open, write-through
// is on and a writer is installed (True without doing anything otherwise). See
// `RecreerFichierEntete`.
bool EcrirePreferences();
// Writes the header anew through `CrochetEcritureEntete` into a temporary file, syncs it, renames it
// over the header, syncs the folder and reopens `FichierEntete` on it, read-write. False, traced,
// when the writer throws or anything fails: the former header is then whole and still open.
bool RecreerFichierEntete();
// Writes the header through `CrochetEcritureEntete` into the file Nom (a temporary file synced and
// renamed into place), the open header untouched: a converted base is written beside the base.
// False, traced, when anything failed: Nom is then as before.
bool EcrireEnteteVers(const std::string& Nom);

// ---- The base's lock ---------------------------------------------------------------------------

// The lock file's extension (neither a table's nor a companion's).
inline constexpr char ExtensionVerrou[] = ".verrou";
// The extension of the mark an interrupted conversion leaves beside the base (base/ConversionInterrompue.h):
// neither a table's, a companion's nor the lock's, and too long for the temporaries a lock takeover
// removes.
inline constexpr char ExtensionMarqueurConversion[] = ".conversion";

// Takes the lock of the base named Nom (any extension) for this process: exclusive for mode 1,
// shared otherwise; a lock this process holds already is kept (and made exclusive when mode 1
// asks). The lock file is created when missing. False when another process holds it in a way that
// excludes the one asked, or it cannot be made.
bool PrendreVerrouBase(const std::string& Nom, int32_t Mode);
// True when this process holds the lock of the base named Nom.
bool VerrouBaseDetenu(const std::string& Nom);
// True when another process holds the lock of the base named Nom at all (a writer could not take
// it). Takes nothing.
bool VerrouBaseTenuAilleurs(const std::string& Nom);
// The lock file of the base named Nom, as an absolute path.
std::string CheminVerrouBase(const std::string& Nom);
// The process number the writer holding the lock of the base named Nom marked in its lock file;
// empty when none can be read.
std::string ProcessusVerrouBase(const std::string& Nom);
// Releases the lock of the base named Nom that this process holds; nothing when it holds none. The
// base's closing calls it with the base's name once its header is closed; the lock file stays.
void LibererVerrouBase(const std::string& Nom);

// ---- Loading -----------------------------------------------------------------------------------

// Reads every table file of the base under the wait screen. When the header reader interrupted the
// load, tells why (by `MotifEchecLecture`: 1 "netconneCe", 2 "netconneCet", 3 "netconneCett", 6
// nothing, else "netconneVo") and answers False. Otherwise sets `ChargementBaseEnCours`; with
// write-through on and Avant given, runs Avant (which makes the stores and registers the tables),
// turns write-through off and runs `LireTablesInscrites` under the wait screen showing Texte (by
// default "netconneLec" or, for a conversion, "netconneConv", then the base's name). False, with
// write-through on again, when the load was interrupted; True leaves write-through off.
bool ChargerBase(const std::function<void()>& Avant, std::string Texte);
// Runs Apres (when given) and clears `ChargementBaseEnCours`, even when Apres throws.
void TerminerChargementBase(const std::function<void()>& Apres);

// ---- Copies ------------------------------------------------------------------------------------

// Copies the file Source to Destination in blocks of 64 KiB through a temporary file synced and
// renamed over Destination, so that Destination is never left cut: it keeps its former content
// unless the whole copy is in place. Bare names are taken in the current folder; with CreerDossier
// Destination's folder and its parents are made. False when Source is missing, or any read, write,
// sync or rename failed.
bool CopierFichierBrut(const std::string& Source, const std::string& Destination, bool CreerDossier);
// Copies one file; an existing Destination is refused (False) unless Ecraser is 1.
bool CopierFichier(const std::string& Source, const std::string& Destination, int32_t Ecraser);
// Copies the header and every registered table file that exists of the base Source to the base
// Destination (companions are not copied). False, copying nothing, when another process holds
// Destination's lock; False when a copy failed (the others are still made).
bool CopierFichiersBase(const std::string& Source, const std::string& Destination);
// Copies every registered table file that exists of Source beside Destination.
bool CopierFichiersTables(const std::string& Source, const std::string& Destination);
// Copies the open base's header to its "_ancien" name.
bool ConserverCopieAncienne();

// ---- Zip archive -------------------------------------------------------------------------------

// The companion files of the base named Nom: the regular files (links are not followed) of its folder
// whose name is the base's and whose extension has one or two characters or is ".SPR", matched
// without ASCII case; full paths, in the folder's order.
std::vector<std::string> FichiersCompagnons(const std::string& Nom);
// Adds to the archive NomZip (created when missing) the header, every registered table file that
// exists and the companions of the base Nom, each under its name without folder (an entry of that
// name is replaced). False, each failure traced, unless every file was added and the archive written;
// what could be added is kept. SurFichier (may be empty) is called once per file, as it is read into
// the archive.
bool AjouterBaseZip(const std::string& Nom, const std::string& NomZip, const std::function<void()>& SurFichier = {});
// The table files and the companions of base Nom, into an archive open for adding.
bool AjouterTablesZip(const std::string& Nom, plateforme::TArchiveZip& Zip);
bool AjouterCompagnonsZip(const std::string& Nom, plateforme::TArchiveZip& Zip);

// ---- Deletion ----------------------------------------------------------------------------------

// Deletes every file of the base Nom: the header, the registered table files, the companions, the
// mark of an interrupted conversion and, last, the lock file, unless this process held the base's lock before the call: it then keeps the
// lock and its file (it deletes a base to write it anew). False, deleting nothing, when another
// process holds the base's lock or the header cannot be deleted.
bool SupprimerFichiersBase(const std::string& Nom);
// Deletes every registered table file of NomBaseCourante that exists (failures ignored).
void SupprimerFichiersTables();
// Deletes the companion files of the base Nom (failures ignored).
void SupprimerFichiersCompagnons(const std::string& Nom);

void InitialiserUniteFichiersBase();
void FinaliserUniteFichiersBase();
