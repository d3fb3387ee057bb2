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
// The tables of an older base just read in their old layouts (`BaseAConvertir`), written at once in
// the current ones, as `EcrireBaseEnCours` saves: the former header and table files kept as their
// "_ancien" copies (the base as it was), the header and every table file written anew, each row in
// the slot it was read from. The tables are written twice, so that the references written first
// name rows whose identifiers the rewrite gave (rows made by the load). `VersionBaseCourante` stays
// the version read, for the upgrades that follow. False, traced and told, when anything failed.
//
// Before its first rewrite, once every former file has its "_ancien" copy on the disk, a conversion
// writes the mark of base/ConversionInterrompue.h, and removes it once every file is in the current
// layouts: a conversion cut short leaves it, and the next opening restores the base. No "_ancien"
// copy is replaced meanwhile. A conversion that fails keeps its mark.
bool ConvertirBaseLue();
// Called by a conversion before each file it rewrites and once more before it removes its mark,
// with the count of files rewritten so far; False stops the conversion there, its files and mark as
// a process killed at that point leaves them (tests). Empty: never stops. Answers the previous one.
using TypeCrochetConversion = std::function<bool(uint32_t FichiersReecrits)>;
TypeCrochetConversion DefinirCrochetConversion(TypeCrochetConversion Crochet);
// The writing of a copy: the header's "_ancien" copy and every table file of `NomBaseCourante`
// rewritten from the stores, which are put back as they were afterwards (their identifiers
// included). A call from within a running one does nothing and answers False.
bool ReecrireBase();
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
