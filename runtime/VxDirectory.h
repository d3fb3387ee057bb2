// Folders created, emptied and deleted.
//
// Deletion with content walks the tree through open folders and never follows a symbolic link:
// a link inside the tree is removed as a link, and what it points to, inside or outside the tree,
// is left alone (platform/Dossiers.h).
//
// Failures come back as a tree of messages, the first failure at the root and the failures it
// caused below it, in the shape of the system's error trees. `TypeEchecDossier` holds that shape
// until the error-tree classes exist; they will take it over node for node.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/Objet.h"

// One failure and the failures under it.
struct TypeEchecDossier {
  std::string Message;
  std::vector<std::unique_ptr<TypeEchecDossier>> Enfants;

  explicit TypeEchecDossier(std::string Texte) : Message(std::move(Texte)) {}
  void AjouterEnfant(std::unique_ptr<TypeEchecDossier> Enfant) { Enfants.push_back(std::move(Enfant)); }
};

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
  static std::unique_ptr<TypeEchecDossier> Vider(const std::string& Chemin);
  // With content: `Vider` first. Then removes the folder; its failure ("Impossible de supprimer le
  // dossier ...") becomes the answer, or is added under the failure of `Vider`. Null on success.
  static std::unique_ptr<TypeEchecDossier> Supprimer(const std::string& Chemin, bool AvecContenu);
};

void InitialiserUniteVxDirectory();
void FinaliserUniteVxDirectory();
