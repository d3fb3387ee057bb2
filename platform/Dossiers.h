// Folders walked and emptied without ever following a symbolic link.
//
// A recursive delete that follows a link to a folder deletes what lies outside the tree, and one
// that checks an entry's kind by path and then acts by path can be fooled by an entry swapped for a
// link in between. So folders are held open (a descriptor) and every entry is looked at and removed
// relative to its open folder, with links reported as links.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plateforme {

// One entry of a folder. `Dossier` is True only for a real folder, never for a link to one; `Mode`
// is the entry's own st_mode (of the link itself for a link).
struct TypeEntreeDossier {
  std::string Nom;
  bool Dossier = false;
  uint32_t Mode = 0;
  // The entry's own size in bytes and last modification (seconds since 1970, UTC).
  int64_t Taille = 0;
  int64_t Modification = 0;
};

// An open folder. Not copyable; closed when destroyed.
class TDossierOuvert {
 public:
  TDossierOuvert() = default;
  TDossierOuvert(const TDossierOuvert&) = delete;
  TDossierOuvert& operator=(const TDossierOuvert&) = delete;
  ~TDossierOuvert();

  // Opens the folder at Chemin; False (see `Erreur`) when it is missing, not a folder, or a
  // symbolic link.
  bool Ouvrir(const std::string& Chemin);
  // Opens the sub-folder Nom of an open folder, with the same refusals.
  bool OuvrirDans(const TDossierOuvert& Parent, const std::string& Nom);
  // Every entry but "." and "..", in the order the system gives them.
  bool Lister(std::vector<TypeEntreeDossier>& Entrees);
  // Whether the folder lies on a file system the kernel makes up (proc, sysfs, devtmpfs, cgroup,
  // debugfs...): a walk of the disks skips it, its "files" are not files.
  bool SurSystemeVirtuel() const;
  // Removes an entry that is not a folder (a link is removed, never its target).
  bool SupprimerFichier(const std::string& Nom);
  // Removes an empty sub-folder.
  bool SupprimerDossierVide(const std::string& Nom);
  // errno of the last failure.
  int Erreur() const { return FErreur; }

 private:
  bool Echec();
  int FDescripteur = -1;
  int FErreur = 0;
};

// Removes an empty folder by path; False with errno set otherwise.
bool SupprimerDossierVide(const std::string& Chemin);
// Creates a folder and every missing parent, each new name flushed in its parent (a power cut
// keeps the folders made); True when it exists as a folder afterwards.
bool CreerDossiers(const std::string& Chemin);
// True when Chemin is a folder (following links, as any path use does).
bool DossierExiste(const std::string& Chemin);
// True when Chemin is something other than a folder (following links).
bool FichierExiste(const std::string& Chemin);
// Removes a file (not a folder) by path.
bool SupprimerFichier(const std::string& Chemin);

}  // namespace plateforme
