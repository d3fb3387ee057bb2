// Folders created, emptied and deleted.
//
// Deletion with content walks the tree through open folders and never follows a symbolic link:
// a link inside the tree is removed as a link, and what it points to, inside or outside the tree,
// is left alone (platform/Dossiers.h).
//
// Failures come back as error trees (runtime/Arbres.h), the first failure at the root and the
// failure it caused below it. A returned error is a root held by the collector of temporary objects:
// it lives until the next turn of the message loop, unless the caller takes it out
// (`DesenregistrerTemporaire`, then frees it) or attaches it under an error of its own.
#pragma once

#include <string>

#include "runtime/ChainesRessources.h"
#include "runtime/Objet.h"

class TErreur;

// Class methods only.
class TDirectory : public TClasseNonInstanciable {
 public:
  TDirectory() = delete;

  // Creates the folder and every missing parent; True when it exists afterwards.
  static bool Creer(const std::string& Chemin);
  // True when the path names a folder.
  static bool Existe(const std::string& Chemin);
  // Deletes every file and every sub-folder (with its content) of the folder, stopping at the first
  // failure; null, or the failure: "Impossible de supprimer le fichier ..." for a file, or the
  // sub-folder's own failure. A folder that cannot be opened (missing, or a symbolic link) is a
  // failure too, and nothing is deleted.
  static TErreur* Vider(const std::string& Chemin);
  // With content: `Vider` first. Then removes the folder; its failure ("Impossible de supprimer le
  // dossier ...") becomes the answer, or is added under the failure of `Vider`. Null on success.
  static TErreur* Supprimer(const std::string& Chemin, bool AvecContenu);
};

// The messages of a failed deletion: the folder, the file's name, its attributes and the reason;
// the folder and the reason.
extern TypeChaineRessource RS_fioI;
extern TypeChaineRessource RS_fioIm;

void InitialiserUniteVxDirectory();
void FinaliserUniteVxDirectory();
