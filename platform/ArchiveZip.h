// Zip archives, over libzip: what the base's backups need, adding whole files to an archive and
// reading its entries back.
//
// An archive is changed as a whole or not at all: libzip writes the new archive to a temporary file
// beside it and renames it over the old one only when `Enregistrer` succeeds, so a failure (a full
// disk, a source that cannot be read) leaves the former archive as it was; once it succeeds, the
// archive and its name are flushed to the disk (a power cut keeps it whole). Every call that fails
// answers False with the reason in `Raison()`; nothing is thrown and no failure passes for success.
// A file added is opened at once (so that a missing or unreadable file fails the addition, not the
// whole archive later) and read when the archive is written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plateforme {

// What an archive says of one of its members (untrusted: the sizes are declared, not measured).
struct TypeMembreZip {
  std::string Nom;     // as stored, any separator
  uint64_t Taille = 0;  // declared inflated size
  bool Dossier = false;
  bool Lien = false;     // a symbolic link (Unix attributes)
  bool Chiffre = false;  // encrypted
};

// One archive, open for adding or reading. Not copyable; an archive still open when destroyed is
// abandoned (nothing written).
class TArchiveZip {
 public:
  TArchiveZip() = default;
  TArchiveZip(const TArchiveZip&) = delete;
  TArchiveZip& operator=(const TArchiveZip&) = delete;
  ~TArchiveZip();

  // Opens the archive at Chemin for adding, created when missing (written by `Enregistrer`).
  // Abandons any archive held before. False when the file exists and is no zip archive, or cannot
  // be read.
  bool Ouvrir(const std::string& Chemin);
  // Opens an existing archive for reading only.
  bool OuvrirLecture(const std::string& Chemin);
  bool Ouverte() const { return FArchive != nullptr; }

  // Adds the regular file Source as the entry NomEntree, replacing an entry of that name. False
  // (nothing added) when Source is missing, not a regular file or cannot be opened for reading.
  bool AjouterFichier(const std::string& Source, const std::string& NomEntree);
  // Called once per file added, as `Enregistrer` finishes reading it (a progress step per file).
  // Set before the files are added; files added before keep no call.
  std::function<void()> SurFichierLu;
  // Writes the archive with everything added and closes it. False when it cannot be written: the
  // former archive (or the absence of one) then stays, and the archive is closed all the same.
  bool Enregistrer();
  // Closes without writing anything.
  void Abandonner();

  // The names of the entries, in the archive's order.
  bool Entrees(std::vector<std::string>& Noms);
  // The bytes of entry Nom. False when there is none, it is larger than TailleMaximale, or it cannot
  // be read whole.
  bool LireEntree(const std::string& Nom, std::string& Octets, uint64_t TailleMaximale);

  // How many members the archive holds (-1 when none is open).
  int64_t NombreMembres();
  // Member Index's name, declared size and kind.
  bool Membre(uint64_t Index, TypeMembreZip& Membre);
  // Inflates member Index into a new file Chemin (which must not exist; a link there is not
  // followed), checking its CRC, its bytes flushed to the disk (its name is the caller's to flush
  // where it moves it). False, Chemin removed, when it cannot be made, the member inflates past
  // TailleMaximale bytes or its declared size, or it is damaged.
  bool ExtraireMembre(uint64_t Index, const std::string& Chemin, uint64_t TailleMaximale);

  // Why the last call failed.
  const std::string& Raison() const { return FRaison; }

 private:
  bool OuvrirAvec(const std::string& Chemin, int Drapeaux);
  bool Echec(std::string Raison);
  void* FArchive = nullptr;  // zip_t*
  std::string FChemin;
  std::string FRaison;
};

}  // namespace plateforme
