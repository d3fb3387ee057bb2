// Files that hold secrets (credentials, coded passwords): readable by their owner only, replaced at
// once.
//
// A secret that another account could have read or replaced is not used, so a file is read only
// when it is a plain file (no link followed) of the effective account with no permission for its
// group or others, and no larger than the caller allows. A file is written into a temporary file of
// the same folder with mode 0600, synced, renamed over the old one, then the folder synced: a crash
// leaves either the old file or the new one, never a mix, and never a moment where others may read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plateforme {

// Why a private file was not read or written; the caller puts it in words for people.
enum class TypeEchecFichierPrive : uint8_t {
  EFP_NonOuvert,         // the system's reason in Code
  EFP_PasUnFichier,      // a folder, a link, a device...
  EFP_AutreCompte,       // owned by another account than the effective one
  EFP_OuvertAuxAutres,   // some permission for its group or others (0600 or 0400 expected)
  EFP_TropGrand,
  EFP_NonCree,           // the temporary file beside it; the system's reason in Code
  EFP_NonEcrit,          // the system's reason in Code
};
struct TypeErreurFichierPrive {
  TypeEchecFichierPrive Echec = TypeEchecFichierPrive::EFP_NonOuvert;
  int Code = 0;  // errno, where the system refused
};

// The whole content of Chemin. False, with Erreur saying why, when it cannot be opened, is not a
// plain file, belongs to another account, has any permission for its group or others, or is larger
// than TailleMaximum.
bool LireFichierPrive(const std::string& Chemin, size_t TailleMaximum, std::string& Contenu,
                      TypeErreurFichierPrive& Erreur);

// Replaces Chemin by Contenu with mode 0600, atomically. False, with Erreur, when anything failed
// (Chemin is then as it was).
bool EcrireFichierPrive(const std::string& Chemin, std::string_view Contenu, TypeErreurFichierPrive& Erreur);

}  // namespace plateforme
