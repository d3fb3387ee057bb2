// Files the programs create, write into or append to: never through a link someone planted.
//
// A base, trace or state folder may be reachable by other accounts; a link or a FIFO planted there
// under the name of a file the program writes (a lock, a trace, a log, a journal) would make it empty
// or extend another file, or hang. So such a file is opened without following a link and without
// waiting on a FIFO, then kept only when the open file is a regular file of the effective account:
// every later write (a truncation included) goes to what was checked, not to a name.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace plateforme {

// Why a file of our own was not opened.
enum class TypeRefusFichierPropre : uint8_t {
  RFP_Aucun,
  RFP_Systeme,      // the system refused; errno value in Code
  RFP_Lien,         // a symbolic link: not followed
  RFP_PasUnFichier, // a folder, a FIFO, a device...
  RFP_AutreCompte,  // a regular file that another account owns
};
struct TypeEchecFichierPropre {
  TypeRefusFichierPropre Refus = TypeRefusFichierPropre::RFP_Aucun;
  int Code = 0;  // errno; for a refusal of ours, the nearest one (ELOOP, EINVAL, EPERM)
};

// Opens Chemin with the open(2) flags Drapeaux, O_NOFOLLOW, O_NONBLOCK and O_CLOEXEC added (a file
// created gets Droits less the umask), then clears O_NONBLOCK. Answers the descriptor, or -1 with
// Echec saying why, nothing left open. A file opened for writing must belong to the effective
// account; one opened for reading only (a lock file, created or not) may be another's: nothing of
// it changes. A call a signal interrupts is made again.
int OuvrirFichierPropre(const std::string& Chemin, int Drapeaux, mode_t Droits, TypeEchecFichierPropre& Echec);

// The refusal in words for people and traces: "<Chemin>: <reason>".
std::string TexteEchecFichierPropre(const std::string& Chemin, const TypeEchecFichierPropre& Echec);

// Whether a settings file, opened without following a link, whose state is Etat, may rule the program:
// a regular file of the effective account that neither its group nor others may write, as another
// account could otherwise have put its own settings there. Empty when it may; else why not, in
// words: "<Chemin>: <reason>; it is not read".
std::string RefusFichierReglages(const std::string& Chemin, const struct stat& Etat);

// Whether the folder Dossier, where the programs make, replace and lock files, is theirs alone: a
// folder of the effective account that neither its group nor others may write (the sticky bit does
// not help: others could still plant links under the names of files to come). Empty when it is,
// when it does not exist yet (the programs make it theirs) or is no folder (nothing is made there);
// else one line saying why not.
std::string RefusDossierPropre(const std::string& Dossier);

}  // namespace plateforme
