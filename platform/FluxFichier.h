// A file stream in place of the Windows one, and an append-one-line helper for trace files.
//
// Open modes keep the numbers of the original file-stream modes, so that the modes stored in
// records and passed by callers keep their meaning: an access (low bits) OR a sharing rule, or
// `ModeCreation` alone. Windows sharing rules become advisory flock(2) locks taken at open, which
// is what keeps two servers of one machine from writing the same file: an open that denies
// others, or that writes while denying writes, takes the lock exclusively; an open that only reads
// while denying writes takes it shared; "deny nothing" takes none. A lock refused is an open that
// fails, as a sharing violation was.
//
// Writing is all or nothing: a write the system cuts short is retried for the rest, and a write
// that cannot finish throws `EErreurFlux`, never returns quietly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plateforme {

// Accesses.
inline constexpr int32_t ModeLecture = 0x0000;
inline constexpr int32_t ModeEcriture = 0x0001;
inline constexpr int32_t ModeLectureEcriture = 0x0002;
// Sharing rules, OR-ed with an access.
inline constexpr int32_t PartageCompatible = 0x0000;
inline constexpr int32_t PartageExclusif = 0x0010;
inline constexpr int32_t PartageRefusEcriture = 0x0020;
inline constexpr int32_t PartageRefusLecture = 0x0030;
inline constexpr int32_t PartageLibre = 0x0040;
// Alone: creates the file or empties it, opened for reading and writing, exclusively; a link, anything
// but a regular file or another account's file in its place is refused (`OuvrirFichierPropre`).
inline constexpr int32_t ModeCreation = 0xFFFF;

// Origins of `TFluxFichier::Positionner`.
inline constexpr int OrigineDebut = 0;
inline constexpr int OrigineCourante = 1;
inline constexpr int OrigineFin = 2;

// A read, write or seek that failed on an open stream, or a use of a closed one.
class EErreurFlux : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One open file. Closed when destroyed; not copyable.
class TFluxFichier {
 public:
  TFluxFichier() = default;
  TFluxFichier(const TFluxFichier&) = delete;
  TFluxFichier& operator=(const TFluxFichier&) = delete;
  ~TFluxFichier();

  // Opens Chemin with a mode (above), closing any file held before. False when the file cannot be
  // opened or its lock is held elsewhere; `Raison` then tells why. Never throws.
  bool Ouvrir(const std::string& Chemin, int32_t Mode);
  void Fermer();
  bool Ouvert() const { return FDescripteur >= 0; }
  const std::string& Chemin() const { return FChemin; }
  // The system's text of the last open failure.
  const std::string& Raison() const { return FRaison; }

  // Reads up to Taille bytes at the current position; answers how many, fewer only at the end of
  // the file. Throws EErreurFlux when the system reports an error.
  size_t Lire(void* Tampon, size_t Taille);
  // Writes all Taille bytes at the current position, or throws EErreurFlux.
  void Ecrire(const void* Tampon, size_t Taille);
  // Writes all Taille bytes at byte Decalage without moving the current position (one positioned
  // write, retried for the rest when the system cuts it short), or throws EErreurFlux.
  void EcrireA(int64_t Decalage, const void* Tampon, size_t Taille);
  // Makes the file's data written so far reach the disk (fdatasync), or throws EErreurFlux. After a
  // failure the system may have dropped the unwritten pages: what was written since the last success
  // must be written again.
  void SynchroniserDonnees();
  // Moves to Decalage from an origin and answers the new position; throws EErreurFlux on failure
  // (a position before the start, among others).
  int64_t Positionner(int64_t Decalage, int Origine);
  int64_t Position();
  int64_t Taille();

 private:
  [[noreturn]] void Echouer(const char* Operation, int Code) const;
  void ExigerOuvert(const char* Operation) const;

  int FDescripteur = -1;
  std::string FChemin;
  std::string FRaison;
};

// Appends Octets at the end of a file in one write, creating the file and its missing folders.
// Appends from several processes never interleave within one call. Whole or not at all: bytes
// that a full disk cut short are taken back. A link is never followed; anything but a regular file
// of this account is refused, never waited on. False when anything fails.
bool AjouterAuFichier(const std::string& Chemin, std::string_view Octets);
// The same, with the path and the reason in Motif when it fails.
bool AjouterAuFichier(const std::string& Chemin, std::string_view Octets, std::string& Motif);

// A new content for a file, put in its place at once: it is written to a temporary file beside the
// file (`Flux`), then `Valider` makes it reach the disk and renames it over the file, so that a
// reader or a crash meets the old content or the new, never part of one. Until then, and whenever
// anything fails, the file keeps its former content (or stays absent); the temporary file is
// removed unless `Valider` succeeded. Not copyable.
class TRemplacementFichier {
 public:
  TRemplacementFichier() = default;
  TRemplacementFichier(const TRemplacementFichier&) = delete;
  TRemplacementFichier& operator=(const TRemplacementFichier&) = delete;
  ~TRemplacementFichier();

  // Creates the temporary file for Chemin, with the permissions Droits less the umask's (as for
  // any file created), open for reading and writing. False, with the path and the system's reason in Motif, when it cannot be made (the
  // folder must exist).
  bool Commencer(const std::string& Chemin, unsigned Droits, std::string& Motif);
  // The temporary file; writes throw EErreurFlux as any stream's.
  TFluxFichier& Flux() { return FFlux; }
  // Syncs the temporary file, renames it over the file and syncs the folder. False, with Motif,
  // when the sync or the rename failed: the file is then untouched and the temporary file gone.
  bool Valider(std::string& Motif);
  // Removes the temporary file; the file is untouched.
  void Abandonner();

 private:
  TFluxFichier FFlux;
  std::string FChemin;
  std::string FTemporaire;
};

// Replaces a file's content at once with Octets (see `TRemplacementFichier`). The file gets the
// permissions Droits. False, with the path and the system's reason in Motif and the old file
// untouched, when anything fails; the folder must exist.
bool RemplacerFichier(const std::string& Chemin, std::string_view Octets, unsigned Droits,
                      std::string& Motif);

// Makes the entries of the folder holding the file Chemin (a file just created or renamed there)
// reach the disk. False when the folder cannot be opened or synced.
bool SynchroniserDossierDe(const std::string& Chemin);

// The system's text for an errno value.
std::string TexteErreurSysteme(int Code);

// A count of the writes this process made through `TFluxFichier` (writes, files emptied at their
// creation, replacements put in place): a copy of files made at one count is still theirs while the
// count has not moved and their prints (below) are the same.
uint64_t GenerationEcritures();

// What tells a file's content apart without reading it: its identity, size and times of change;
// all zero when it does not exist.
struct TypeEmpreinteFichier {
  uint64_t Peripherique = 0, Noeud = 0;
  int64_t Taille = 0, Modification = 0, Changement = 0;  // times in nanoseconds
  bool operator==(const TypeEmpreinteFichier&) const = default;
};
TypeEmpreinteFichier EmpreinteFichier(const std::string& Chemin);

}  // namespace plateforme
