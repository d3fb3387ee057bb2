// The table list of a base and the routines that write its whole file set.
//
// A base on disk is its header ".SMP" and one file per table beside it. The table number of every
// table (what each broadcast row change carries, the order the base image streams and the save
// walks) is its position in `EnregistrerTablesBase` (model/tables/ToutesTables.h): code + 1, 1 to 42.
// The counters of identifiers (`CompteursTables`) are in another order, `ListeExtensionsTables`,
// which places ".MDL" after ".ICR": the header stores the slots in that order.
//
// How it fails. A save keeps the former header as "<base>_ancien.SMP" and each former table file as
// "<base>_ancien.<EXT>"; a table whose file cannot be rewritten keeps its old file and stops the save
// (False, traced and told), so that a failed save never passes for a done one. The flags the save
// changes for its length and `NomBaseCourante` are put back on every exit, failures included.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/ConversionInterrompue.h"
#include "model/tables/FichiersTables.h"

// The 42 table extensions in the order of the counter slots of `CompteursTables`.
inline constexpr std::array<const char*, NombreCodesTables> ListeExtensionsTables = {
    ".CIV", ".PON", ".CAL", ".JRF", ".MAD", ".PAY", ".LIE", ".ELE", ".FMR", ".SFM", ".TYP", ".MAT", ".RLM", ".CUR",
    ".STP", ".SIT", ".TSI", ".RES", ".PRT", ".RFM", ".RLR", ".LPP", ".RLP", ".LCL", ".RGC", ".MCR", ".CRS", ".RLC",
    ".RPC", ".IRS", ".ICR", ".MDL", ".PAM", ".RRU", ".PRC", ".APP", ".RRE", ".LSL", ".PSI", ".RRM", ".RCM", ".RAP"};
// The header's one-entry list (file 0 of the set).
inline constexpr std::array<const char*, 1> ListeExtensionsEntete = {".SMP"};
// The companion file that names the base's printing settings; restored under a new name as a table is.
inline constexpr char ExtensionParametresImpression[] = ".SPR";

// Rewrites every registered table file (code 0 to 41, a number 0 passed by), each former file kept
// as its "_ancien" copy. Stops at the first table that cannot be rewritten (its old file stays):
// False, traced.
bool EcrireToutesTables();
// Saves the open base whole (`EcrireBaseEnCours`) under the wait screen: the text of
// "SupReseaCompressionEnCours" for a compression, else of "SupConstEnregistrement_en_cours_...7".
bool EcrireFichiersBase(bool Compression);
// Registers every table in its current layout, keeps the former header as "_ancien", writes the
// header and every table file anew. Write-through, the conversion flags and `NomBaseCourante` are
// as before on every exit. False, traced and told through the message box, when anything failed:
// the base then stays as modified as it was.
bool EcrireBaseEnCours();
// The base just read (`BaseAConvertir` or `ConversionEnCours`), its upgrades run in memory with
// write-through off, converted as one unit (base/ConversionInterrompue.h): the former files' version
// copies named (`NomFichierVersion` of the version read, "_2", "_3"... when taken), the whole base
// written in its current layouts into the folder "<base>.conversion.d" (every row in the slot it
// was read from, the tables twice so that references name the identifiers the first pass gave, the
// header last), the mark written, then `BasculerFichiersBase`. Afterwards the base on disk is current,
// `VersionBaseCourante` is the current version and the open header is the new one. No "_ancien"
// copy is made.
//
// How it fails. Before any file of the base is replaced, a failure (a write, a full disk, a copy)
// removes what the conversion made (copies, mark, folder): the base's files are as they were. A
// failure once a file is replaced keeps the mark: the next opening completes the switch. Either way
// False after one message. A stop by the hook leaves everything as a process killed there would.
bool ConvertirBaseLue();
// Called at every point of a conversion (`TypePointConversion`, in the order documented there:
// each file written into the folder, tables of the first pass, of the second, the header; the mark;
// each version copy; each rename, the header's last), with the rank of that point in the
// conversion, from 1. False stops the conversion there, its files and mark as a process killed at
// that point leaves them (tests). Empty: never stops. Answers the previous one.
using TypeCrochetConversion = std::function<bool(TypePointConversion Point, uint32_t Rang)>;
TypeCrochetConversion DefinirCrochetConversion(TypeCrochetConversion Crochet);
// The writing of a copy: the header's "_ancien" copy and every table file of `NomBaseCourante`
// rewritten from the stores, which are put back as they were afterwards (their identifiers
// included). A call from within a running one does nothing and answers False.
bool ReecrireBase();
// Writes through, as insertions, every row the load made in memory while write-through was off (the
// default rows the post-load routines add to a base that lacks them): a row whose identifier names
// no slot of its table's file. Tables in number order, so that a row naming a row of an earlier
// table names its new identifier. Write-through must be on; nothing is written otherwise. Answers
// the number of rows passed to the write-through (a file that refuses keeps them waiting).
int32_t EcrireLignesFaitesALaLecture();
// Deletes NomBaseCourante's file with extension Extension, when it exists.
void SupprimerFichierBase(std::string_view Extension);
// Deletes the file ".DIS" that bases older than 4.0.99 kept.
void SupprimerFichierDis();

// An entry of a base's archive being restored: its stored name and the name it is restored under.
struct TypeEntreeRestauree {
  std::string NomStocke;
  std::string NomSortie;
};
// The name a restored file takes when the base is restored as NouveauNom: a file with no extension
// or one of one or two characters, the header, a table file or the printing settings takes
// NouveauNom's folder and name with its own extension (as listed, upper case); any other file keeps
// its stored name. Either separator ends a folder; extensions are compared in ASCII upper case.
void NomFichierRestaure(TypeEntreeRestauree& Entree, std::string_view NouveauNom);

void InitialiserUniteTablesBase();
void FinaliserUniteTablesBase();
