#include "server/Installation.h"

// Defined in the build's one generated unit (server/CMakeLists.txt), the only one that changes with
// the installation prefix.
extern "C" const char ky_repertoire_programmes_installes[];

std::string CheminProgrammeInstalle(std::string_view Nom) {
  std::string Chemin = ky_repertoire_programmes_installes;
  if (Chemin.empty() || Chemin.back() != '/') Chemin += '/';
  return Chemin + std::string(Nom);
}
