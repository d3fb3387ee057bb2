// The server's state folder (KY_ETAT) in a fresh temporary folder for the life of the object; the
// environment is put back afterwards.
#pragma once

#include <string>

#include "tests/platform/DossierTemporaire.h"
#include "tests/platform/Environnement.h"

class TEtatTemporaire {
 public:
  TEtatTemporaire() { FEnvironnement.Definir("KY_ETAT", FDossier.Chemin().c_str()); }

  const std::string& Chemin() const { return FDossier.Chemin(); }
  std::string operator/(const std::string& Nom) const { return FDossier / Nom; }

 private:
  TDossierTemporaire FDossier;
  TEnvironnement FEnvironnement;
};
