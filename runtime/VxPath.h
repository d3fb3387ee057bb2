// Path helpers. This system writes paths with "/", but paths read from bases and settings written
// on Windows hold "\": every routine that takes a path apart accepts both separators.
#pragma once

#include <string>
#include <string_view>

#include "runtime/Objet.h"

// Class methods only.
class TPath : public TClasseNonInstanciable {
 public:
  TPath() = delete;

  // The folder separator this system writes.
  static char Separateur() { return '/'; }
  // True for either separator.
  static bool EstSeparateur(char c) { return c == '/' || c == '\\'; }
  // Folder + Nom when the folder ends with a separator, folder + "/" + Nom otherwise, Nom alone
  // when the folder is empty.
  static std::string Combiner(std::string_view Dossier, std::string_view Nom);
  // The path made absolute against the current folder, "." and ".." resolved by name.
  static std::string CheminAbsolu(std::string_view Chemin);
  // A stored path in this system's form: every "\" becomes "/".
  static std::string CheminLocal(std::string_view Stocke);
  // The folder part with its final separator; empty when the path holds no separator.
  static std::string ExtraireRepertoire(std::string_view Chemin);
  // The part after the last separator.
  static std::string ExtraireNomFichier(std::string_view Chemin);
  // The extension of the name part with its ".", empty when it has none.
  static std::string ExtraireExtension(std::string_view Chemin);
};

void InitialiserUniteVxPath();
void FinaliserUniteVxPath();
