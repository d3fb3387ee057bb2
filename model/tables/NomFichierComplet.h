// A file's full name as the base keeps it, and the HTML publication's root file.
//
// Names kept in a base may come from a Windows machine: both "\" and "/" separate folders.
#pragma once

#include <string>

class TNomFichierComplet {
 public:
  TNomFichierComplet() = default;
  virtual ~TNomFichierComplet() = default;

  // The full name, empty at creation.
  std::string NomFichier;

  // The folder part of `NomFichier` without its final separator; a root keeps its separator ("/",
  // "C:\"); empty when the name holds no folder.
  std::string Dossier() const;
};

// The root page of the HTML publication, held by the base parameters.
class TNomFichierCompletHTML : public TNomFichierComplet {};
