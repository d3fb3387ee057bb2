#include "model/tables/NomFichierComplet.h"

namespace {

bool EstSeparateur(char C) { return C == '/' || C == '\\'; }

}  // namespace

std::string TNomFichierComplet::Dossier() const {
  const size_t Dernier = NomFichier.find_last_of("/\\:");
  if (Dernier == std::string::npos) return {};
  // A drive ("C:") or a root ("\", "C:\") keeps its last character; a folder loses its separator.
  const bool Racine = !EstSeparateur(NomFichier[Dernier]) || Dernier == 0 || NomFichier[Dernier - 1] == ':' ||
                      EstSeparateur(NomFichier[Dernier - 1]);
  return NomFichier.substr(0, Racine ? Dernier + 1 : Dernier);
}
