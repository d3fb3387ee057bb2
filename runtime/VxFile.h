// File helpers over the platform's files.
#pragma once

#include <string>
#include <string_view>

#include "runtime/Objet.h"

// Class methods only.
class TFile : public TClasseNonInstanciable {
 public:
  TFile() = delete;

  // True when the file was deleted; a folder is never deleted here.
  static bool Supprimer(const std::string& Chemin);
  // True when the path names something that is not a folder.
  static bool Existe(const std::string& Chemin);
  // A name that holds a folder (either separator) unchanged; a bare name made absolute against the
  // current folder.
  static std::string CheminComplet(std::string_view Nom);
};

void InitialiserUniteVxFile();
void FinaliserUniteVxFile();
