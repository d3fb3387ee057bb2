// The mark of a conversion in progress, and the recovery of a conversion that was cut short.
//
// Converting a base of an older version rewrites its header and every table file one at a time. A
// process killed midway leaves files of both layouts, and the header may already say "current":
// such a base must never be read, nor converted again over its "_ancien" copies (the only whole image
// of the base as it was). So, once every former file has its "_ancien" copy on the disk and before
// the first rewrite, the conversion writes "<base>.conversion" at once (a temporary file synced and
// renamed): the version converted from, every file whose former content is in an "_ancien" copy, and
// every file the conversion may create. It removes the mark once every file is in the current
// layouts. A mark found at the next opening means the conversion was interrupted: every listed file
// is put back from its copy, the created ones deleted, the mark removed, and the base opens as an
// older base, converted again. "_ancien" copies alone prove nothing: every save leaves them.
//
// How it fails. The mark is read from a file: its size, counts and names are checked before
// anything is touched, and a name must be one of the base's own files in its folder. A mark that is
// unreadable, names another file or a copy that is missing refuses the opening (one message, one
// trace line) and nothing changes. A restoration that fails midway keeps the mark, so the next
// opening starts it again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/Version.h"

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
// True when the base Base has no mark, or a whole mark whose every copy is there; False with the
// reason in Raison otherwise. Reads only.
bool VerifierConversionInterrompue(const std::string& Base, std::string& Raison);
// Before a writer opens the base Base: nothing without a mark (True). With one, under the base's
// exclusive lock (given back afterwards unless this process held it already), checks the whole mark
// and every copy it names, puts every file back from its copy, deletes the created files, removes
// the mark and traces one line: True, the base is again the older base. False, after one message,
// when the lock is held elsewhere, the mark is refused (nothing touched) or the restoration failed
// (the mark kept).
bool ReprendreConversionInterrompue(const std::string& Base);
// The message of a base whose interrupted conversion cannot be taken up here, with the reason in
// the trace.
void SignalerConversionInterrompue(const std::string& Base, const std::string& Raison);
