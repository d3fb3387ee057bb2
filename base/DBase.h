// A writer of dBase III files (".DBF"): one table of character, numeric and date fields, written
// once from start to end, the way the export for Quivel hands its tables over.
//
// A caller declares the fields of a descriptor (`InitialiserFichierDBase`, `AjouterChampDBase`),
// then `EcrireFichierDBase` writes the file, calling three routines of the caller around and for
// each record; the routine that fills a record puts its values with `EcrireChaineDBase`,
// `EcrireNombreDBase` and `EcrireDateDBase`, and the descriptor is freed with `LibererFichierDBase`
// in every case. The reader of these files finds rows by their rank, so the file is byte-exact:
//
//   0 0x03, 1 the bytes 5F 04 1C (a fixed date of last update), 4 the record count (UInt32),
//   8 the header length 34 + 32 × fields (UInt16), 10 the record length 1 + the field lengths
//   (UInt16), 12 twenty zeros; 32 one 32-byte descriptor a field (0 the name, at most 10
//   characters, zero-padded; 11 the type letter; 16 the length; 17 the decimals; the rest zero);
//   then 0D 00; then the records, each a space (not deleted) and its fields at their positions; last
//   0x1A. Texts are in the OEM code page that the setting "Page De Code Export Quivel" of the
//   server's key names (850 by default); numbers are written with "." whatever the locale.
//
// How it fails. A file is never written in place: it is written beside its name as a temporary
// file, every write checked, then synced and renamed over the name, the previous file kept as its
// ".BAK" (an older ".BAK" replaced) only then. A file that cannot be created or written, or a
// structure that the format cannot hold (over 2,046 fields, a record over 65,535 bytes), raises
// `EDBError`; the previous file then stays as it was and no temporary file is left. A put on a field
// of the wrong type raises `EDBError` too; a put on an undeclared name is reported by
// `ModeErreurDBase` (by default: ignored). A number too long for its field is never written: cut, it
// would be a wrong number, and the format's overflow mark ("*" over the field) reads as no value, a
// broken link for a reader that finds rows by their rank. The record gets the mark, each field counts
// its overflows, and closing a file that has any raises `EDBError` naming each such field with its
// count and width ("DBaseValeursTropLongues_SSSS"): the previous file stays as it was.
//
// Main thread only: the mode and the last text shown are unit-wide.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/DateHeure.h"

namespace plateforme {
class TRemplacementFichier;
}

// The failure of the writer; its message is a text of the system (Windows-1252).
class EDBError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The field types, with the letter each writes in its descriptor.
enum TypeChampDBase : uint8_t {
  CD_Date = 0,       // "D"
  CD_Logique = 1,    // "L": no value can be put; stays blank
  CD_Memo = 2,       // "M": no value can be put; stays blank
  CD_Caractere = 3,  // "C"
  CD_Numerique = 4,  // "N"
};

inline constexpr uint32_t TailleEnteteDBase = 32;
inline constexpr uint32_t TailleDescripteurChampDBase = 32;
inline constexpr uint32_t LongueurNomChampDBase = 10;
// The most fields a header of 16-bit length holds (34 + 32 × 2,046 = 65,506), and the longest record.
inline constexpr uint32_t NombreMaximalChampsDBase = 2046;
inline constexpr uint32_t LongueurMaximaleEnregistrementDBase = 65535;
// The code page of the texts when the setting names none the writer can use.
inline constexpr int32_t PageDeCodeDBaseParDefaut = 850;
inline constexpr char NomReglagePageDeCodeDBase[] = "Page De Code Export Quivel";

// Offsets in the 32-byte header and in a field descriptor.
namespace entete_dbase {
inline constexpr uint32_t Version = 0, DateMiseAJour = 1, NombreEnregistrements = 4, LongueurEntete = 8,
                          LongueurEnregistrement = 10;
}
namespace descripteur_dbase {
inline constexpr uint32_t Nom = 0, Type = 11, Longueur = 16, Decimales = 17;
}
static_assert(entete_dbase::LongueurEnregistrement + 2 <= TailleEnteteDBase &&
              descripteur_dbase::Decimales < TailleDescripteurChampDBase &&
              descripteur_dbase::Nom + LongueurNomChampDBase < descripteur_dbase::Type);

// One declared field: its offset in the record (1 for the first, after the deletion flag), its
// descriptor exactly as written, and the numbers put in it that were too long for it.
struct TypeChampFichierDBase {
  uint16_t Position = 0;
  std::array<uint8_t, TailleDescripteurChampDBase> Descripteur{};
  uint32_t Debordements = 0;
};

// One file being written; owned by its caller, freed with `LibererFichierDBase`. Not copyable.
struct TypeFichierDBase {
  TypeFichierDBase();
  ~TypeFichierDBase();
  TypeFichierDBase(const TypeFichierDBase&) = delete;
  TypeFichierDBase& operator=(const TypeFichierDBase&) = delete;

  // The temporary file being written, or none.
  std::unique_ptr<plateforme::TRemplacementFichier> Handle;
  // The file's full path, never cut.
  std::string NomFichier;
  // The header as written, kept up to date while fields are added and records written.
  std::array<uint8_t, TailleEnteteDBase> Entete{};
  int32_t NombreChamps = 0;
  std::vector<TypeChampFichierDBase> Champs;
  std::array<uint8_t, 2> Terminateur{};
  // 1-based number of the record being filled (set before each call of the fill routine).
  uint32_t NumeroEnregistrement = 0;
  // The record being built, exactly the record length.
  std::vector<uint8_t> Enregistrement;
  // The OEM code page of the texts, from the setting when the descriptor was initialised.
  int32_t PageDeCode = PageDeCodeDBaseParDefaut;
  // The bytes of the text page for each Windows byte, -1 where a text of it needs the converter
  // (`TranscriptionDBase`), for the page `PageTranscription` (0: none yet).
  std::array<int16_t, 256> Transcription{};
  int32_t PageTranscription = 0;
  // Where the search of a field by name starts: after the last one found, since a record is mostly
  // filled in the order of its fields; only while no two fields share a name (else the first wins).
  size_t ChampSuivant = 0;
  bool NomsDistincts = true;
};

// How a reference to an undeclared field is reported: 0 raise `EDBError`, 1 tell it in the message
// box (a text equal to the last one shown is not shown again), 2 ignore it. 2 when the unit starts.
extern uint8_t ModeErreurDBase;
// Values read back from a record are trimmed of spaces (dates, logical and numeric fields always
// are). True when the unit starts.
extern bool ElaguerValeursDBase;

// The descriptor cleared, then: the name, the header's first bytes (03 5F 04 1C), header length 34,
// record length 1, no field, the terminator 0D 00, a record of one byte, the code page of the setting.
void InitialiserFichierDBase(const std::string& NomFichier, TypeFichierDBase& Fichier);
// Appends a field: the first 10 characters of Nom (up to a character 0), its type, length and
// decimals, at the end of the record; answers the length. Duplicate names are accepted. Raises
// `EDBError` when the file would hold more than 2,046 fields or records over 65,535 bytes.
uint8_t AjouterChampDBase(std::string_view Nom, TypeChampDBase Genre, uint8_t Longueur, uint8_t Decimales,
                          TypeFichierDBase& Fichier);
// Starts the temporary file beside the name and writes the header (record count 0), the
// descriptors and the terminator. True; raises `EDBError` ("DBaseErreurCreation_S") when the file
// cannot be made or written, leaving nothing behind.
bool CreerFichierDBase(TypeFichierDBase& Fichier);

// The caller's routines, each given the descriptor. `Remplir` puts the values of record
// `NumeroEnregistrement` (a record of spaces) and answers True when there is no further record.
using TypeRoutineDBase = std::function<void(TypeFichierDBase&)>;
using TypeRemplissageDBase = std::function<bool(TypeFichierDBase&)>;

// On an open file: `AvantEcriture`, then records while `Remplir` answers False, then the end mark and
// the header with its record count, then `ApresEcriture`. Any routine may be empty; without
// `Remplir` no record is written. Raises `EDBError` ("DBaseErreurCreation_S") when a write fails, and
// lets the caller's exceptions through; the file then stays a temporary one.
void EcrireEnregistrementsDBase(TypeFichierDBase& Fichier, const TypeRoutineDBase& AvantEcriture,
                                const TypeRemplissageDBase& Remplir, const TypeRoutineDBase& ApresEcriture);
// Syncs the temporary file and puts it in place of the name, the previous file becoming the ".BAK";
// clears `Handle`. Raises `EDBError` ("DBaseErreurCreation_S") when it cannot, and
// ("DBaseValeursTropLongues_SSSS", a line a field) when a number did not fit its field: the
// temporary file is then removed and the previous file kept.
void FermerFichierDBase(TypeFichierDBase& Fichier);
// `CreerFichierDBase`, `EcrireEnregistrementsDBase`, `FermerFichierDBase`: what the exporters call.
void EcrireFichierDBase(TypeFichierDBase& Fichier, const TypeRoutineDBase& AvantEcriture,
                        const TypeRemplissageDBase& Remplir, const TypeRoutineDBase& ApresEcriture);
// Removes a temporary file still open (the name keeps its previous file), frees the fields and the
// record, and clears the descriptor.
void LibererFichierDBase(TypeFichierDBase& Fichier);

// The 1-based number of the first field named exactly Nom (case counts), 0 when none. Reading
// (Ecrire False): Valeur := the field's bytes of the record in the Windows code page, cut at a
// character 0, trimmed as `ElaguerValeursDBase` says. Writing: Valeur padded with spaces, cut to the
// field's length and stored in the code page of the file. An undeclared name clears Valeur when
// reading and is reported with "DBaseChampManquant_SS" (the field, the file) by
// `SignalerErreurDBase`.
int32_t ChercherChampDBase(TypeFichierDBase& Fichier, std::string_view Nom, bool Ecrire, std::string& Valeur);
// Put a value into the record: a text (left-aligned, cut to the field), a number (fixed notation
// with the field's decimals and 15 significant digits, right-aligned; when longer, "*" over the
// whole field and the field's overflow counted, which fails the file's closing), a date ("yyyymmdd"; spaces for a date of 0 or less). An undeclared name: reported, then
// nothing. A field of another type (character, numeric, date respectively) raises `EDBError`:
// "DBaseErreurConversionEnChaine" (or "...EnNombre", "...EnDate"), "\r\n", then
// "DBaseNomFichierNomDuChamp_SS" with the file's and the field's names.
void EcrireChaineDBase(TypeFichierDBase& Fichier, std::string_view Nom, std::string_view Valeur);
void EcrireNombreDBase(TypeFichierDBase& Fichier, std::string_view Nom, double Valeur);
void EcrireDateDBase(TypeFichierDBase& Fichier, std::string_view Nom, TypeDateHeure Valeur);

// Reports Texte by `ModeErreurDBase`.
void SignalerErreurDBase(const std::string& Texte);

// For each Windows byte, its byte in code page Page when the page's converter gives that byte for it
// alone and within any text of such bytes (a page of one byte a character, without states); -1 for
// a byte whose texts must go through the converter. Found once per page and thread.
const std::array<int16_t, 256>& TranscriptionDBase(int32_t Page);

// The text of a number as a field of that length and decimals holds it; empty when it is longer.
std::string FormaterNombreDBase(double Valeur, uint8_t Longueur, uint8_t Decimales);

// The name with its extension replaced by ".BAK" (added when it has none).
std::string NomFichierBakDBase(const std::string& NomFichier);
// What `GarderCopieBakDBase` did with the file of a name.
enum class TypeCopieBak : uint8_t {
  Aucune,    // no file of that name (or neither step could be done)
  Lien,      // the ".BAK" is a second name of the file, which stays in place
  Deplacee,  // the file was moved to the ".BAK" (a file system without hard links)
};
// Makes the file of that name, when there is one, its ".BAK" (an older ".BAK" removed), before a new
// file is renamed over the name: a rename of the ".BAK" over the name undoes both.
TypeCopieBak GarderCopieBakDBase(const std::string& NomFichier);

void InitialiserUniteDBase();
void FinaliserUniteDBase();
