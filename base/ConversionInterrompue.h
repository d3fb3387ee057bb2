// The mark of a conversion in progress, the switch of a base to its converted files, and the
// recovery of a conversion that was cut short.
//
// A conversion writes the converted base beside the base, then a mark "<base>.conversion" at once (a
// temporary file synced and renamed) that names every file of the switch, then switches the files
// (below). A mark found at the next opening means the switch was interrupted: it is completed. A
// folder found without a mark means the base was never touched: it is deleted.
//
// Conversions of earlier releases rewrote the header and every table file in place, one at a time,
// after a mark of the former format naming every file and its "_ancien" copy, and every file the
// conversion may create. Such a mark is still taken up: every listed file is put back from its copy,
// the created ones deleted, the mark removed, and the base opens as an older base, converted again.
// "_ancien" copies alone prove nothing: every save leaves them.
//
// How it fails. A mark is read from a file: its size, counts and names are checked before anything
// is touched, and a name must be one of the base's own files in its folder. A mark that is
// unreadable, names another file, a copy that is missing, or a file whose size is not the one it
// names refuses the opening (one message, one trace line) and nothing changes. A recovery that
// fails midway keeps the mark, so the next opening starts it again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/Version.h"

// ---- The conversion as one unit -----------------------------------------------------------------
//
// A conversion today never rewrites the base's files in place. It writes the whole converted base
// into the folder "<base>.conversion.d" beside it (the same file names, every file and the folder
// synced), then writes its mark, "KYCONVERSION 2": every former file of the base with the version
// copy it gets and its size, every file of the folder with its size, the header last. From the mark
// on, `BasculerFichiersBase` makes the version copies (hard links, a copy where a link is refused),
// syncs, renames each new file over the base's, the header last, removes the former files that no
// new file replaces (a name of another case), syncs, removes the folder, then the mark. Every step
// is idempotent: an opening that finds the mark completes the steps left, one that finds the folder
// without a mark deletes it unread (the base was never touched). A version copy never replaces a
// file: its name is chosen free when the mark is written ("_2", "_3"... when taken).
//
// A copy of the open base written over a former copy (`CopierBase`: backups, archives) is switched in
// the same way, by a mark without version copies: it keeps none of the files it replaces.
//
// A mark of the older format ("KYCONVERSION 1", below) was left by a conversion that rewrote the
// files in place: it is still read and the base restored from its "_ancien" copies.

// One former file of the base and its version copy.
struct TypeCopieVersion {
  std::string Fichier;  // the file as found in the base's folder
  std::string Copie;    // its version copy, in the same folder
  uint64_t Taille = 0;  // the former file's size
  bool operator==(const TypeCopieVersion&) const = default;
};
// One file of the conversion folder, renamed over the base's file of that name.
struct TypeFichierConverti {
  std::string Nom;
  uint64_t Taille = 0;
  bool operator==(const TypeFichierConverti&) const = default;
};
// What a mark of the format 2 says. Names are plain file names.
struct TypeBasculeConversion {
  TypeVersion Depuis;                         // the version converted from
  std::vector<TypeCopieVersion> Copies;       // in link order, the header first
  std::vector<TypeFichierConverti> Fichiers;  // in rename order, the header last
};
// The largest file a mark may name (1 TiB): a size past it is not one the base wrote.
inline constexpr uint64_t TailleMaximaleFichierMarqueur = uint64_t{1} << 40;

// The conversion folder of the base Base (any extension): "<base>.conversion.d", no final separator.
std::string CheminDossierConversion(std::string_view Base);
// The mark's bytes: "KYCONVERSION 2", "depuis M.m.r.b", one "version<TAB>file<TAB>copy<TAB>size"
// line per copy, one "fichier<TAB>name<TAB>size" line per converted file, then "fin"; lines end
// with LF.
std::string EncoderBasculeConversion(const TypeBasculeConversion& Bascule);
// Reads a mark of the format 2 of the base whose file name without extension is Radical. False, with
// the reason in Raison and Bascule untouched, unless the bytes are a whole mark within the bounds
// whose every name is Radical (without ASCII case) followed by an extension of 1 to 3 letters or
// digits, a copy being Radical + "_V_M_m_r" (the version converted from) + optionally "_2".."_9999"
// + its file's extension; sizes decimal within `TailleMaximaleFichierMarqueur`; the header's copy
// first, the header's file last, no name listed twice in a list, no copy a base file.
bool DecoderBasculeConversion(std::string_view Octets, std::string_view Radical,
                              TypeBasculeConversion& Bascule, std::string& Raison);
// The format of a mark's bytes: 1, 2, or 0 when neither header begins them.
int FormatMarqueurConversion(std::string_view Octets);

// The points a conversion passes, in this order: each file written into the folder (each table file
// of the first pass, then each of the second, then the header), the mark written, each version copy
// made (the header's first), each file renamed over the base's (the header's last). A test stops
// the conversion at any of them.
enum class TypePointConversion { PC_FichierEcrit, PC_Marque, PC_Lien, PC_Renommage };
using TypePoursuivreBascule = std::function<bool(TypePointConversion Point)>;

// The switch of the files of the base Base to the converted ones that Bascule names, from wherever
// it stood: every copy and file checked first (`VerifierBasculeConversion`), then the copies made,
// the files renamed, the folder and the mark removed, each sync done. Poursuivre (when given) is
// called after each copy made and each rename; False stops there, as a process killed at that point
// would. True when the base is whole in its converted files and neither folder nor mark is left;
// False with Raison otherwise, Renommes telling whether a base file was already replaced.
bool BasculerFichiersBase(const std::string& Base, const TypeBasculeConversion& Bascule,
                          const TypePoursuivreBascule& Poursuivre, std::string& Raison, bool& Renommes);
// Read-only: True when the switch Bascule can be completed from what the disk holds: each copy
// there at its size, or its file there at its size while no file was renamed; each converted file
// in the folder at its size, or renamed already (the base's file at its size); the folder a folder.
bool VerifierBasculeConversion(const std::string& Base, const TypeBasculeConversion& Bascule,
                               std::string& Raison);
// Removes the conversion folder of the base Base and whatever it holds (no sub-folder is followed),
// then syncs the base's folder. True when no folder is left.
bool SupprimerDossierConversion(const std::string& Base);
// Writes the mark of format 2 at once (temporary file, sync, rename, sync of the folder).
bool EcrireBasculeConversion(const std::string& Base, const TypeBasculeConversion& Bascule,
                             std::string& Motif);

// ---- The mark of the older format -----------------------------------------------------------------

// What a mark says. Names are plain file names in the base's folder.
struct TypeMarqueurConversion {
  TypeVersion Depuis;                                       // the version converted from
  std::vector<std::pair<std::string, std::string>> Copies;  // a file and its "_ancien" copy, the header first
  std::vector<std::string> Creations;                       // files the base did not have
};

// Bounds of a mark read from a file.
inline constexpr size_t TailleMaximaleMarqueur = 64 * 1024;
inline constexpr size_t NombreMaximalFichiersMarqueur = 256;  // per list
inline constexpr size_t LongueurMaximaleNomMarqueur = 255;

// The mark's path for the base Base (any extension).
std::string CheminMarqueurConversion(std::string_view Base);

// The mark's bytes: "KYCONVERSION 1", "depuis M.m.r.b", one "copie<TAB>file<TAB>copy" line per
// copy, one "cree<TAB>file" line per created file, then "fin"; lines end with LF.
std::string EncoderMarqueurConversion(const TypeMarqueurConversion& Marqueur);
// Reads a mark of the base whose file name without extension is Radical. False, with the reason in
// Raison and Marqueur untouched, unless the bytes are a whole mark within the bounds above whose
// every name is Radical (without ASCII case) followed by an extension of 1 to 3 letters or digits,
// a copy being Radical + "_ancien" + its file's extension; the header's copy listed first, no file
// listed twice.
bool DecoderMarqueurConversion(std::string_view Octets, std::string_view Radical, TypeMarqueurConversion& Marqueur,
                               std::string& Raison);

// Writes the mark of the base Base at once (temporary file, sync, rename, sync of the folder). False
// with Motif when it is not in place.
bool EcrireMarqueurConversion(const std::string& Base, const TypeMarqueurConversion& Marqueur, std::string& Motif);
// Removes the mark of the base Base and syncs the folder. True when no mark is left on the disk.
bool SupprimerMarqueurConversion(const std::string& Base);

// True when a mark (or anything under its name) is beside the base Base.
bool ConversionInterrompue(const std::string& Base);
// True when the base Base has no mark, or a whole mark that can be taken up (format 1: every copy
// there; format 2: `VerifierBasculeConversion`); False with the reason in Raison otherwise. Reads
// only.
bool VerifierConversionInterrompue(const std::string& Base, std::string& Raison);
// Before a writer opens the base Base: nothing without a mark or folder (True). Under the base's
// exclusive lock (given back afterwards unless this process held it already): a conversion folder
// without a mark is deleted unread; a mark of format 2 is checked whole and its switch completed
// (`BasculerFichiersBase`), the base then converted; a mark of format 1 is checked whole with every
// copy it names, every file put back from its copy, the created files deleted, the mark removed, the
// base again the older one. One trace line; True. False, after one message, when the lock is held
// elsewhere, the mark or folder is refused (nothing touched) or the work failed (the mark kept).
bool ReprendreConversionInterrompue(const std::string& Base);
// Removes the temporary files a stop left of a mark of Base being written ("<mark>.XXXXXX": never
// a mark, so never read), said in the trace; the number removed. Only with Base's lock held: the
// temporary file may be another holder's mark on its way.
int SupprimerMarquesInachevees(const std::string& Base);
// The message of a base whose interrupted conversion cannot be taken up here, with the reason in
// the trace.
void SignalerConversionInterrompue(const std::string& Base, const std::string& Raison);
