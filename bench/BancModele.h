// What the plain benchmarks over the model layer share: their two arguments, the units up to the
// model started and stopped, and a scratch base folder that goes with them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

#include "containers/UnitesContainers.h"
#include "model/UnitesModel.h"
#include "model/tables/FichiersBase.h"
#include "objectdb/UnitesObjectDB.h"
#include "runtime/UnitesRuntime.h"

// [count] [runs], each positive; otherwise the usage line goes to standard error and false comes back.
inline bool LireArgumentsBanc(int argc, char** argv, int32_t NombreParDefaut, const char* Usage, int32_t& Nombre,
                              int32_t& Essais) {
  Nombre = argc > 1 ? std::atoi(argv[1]) : NombreParDefaut;
  Essais = argc > 2 ? std::atoi(argv[2]) : 3;
  if (Nombre > 0 && Essais > 0) return true;
  std::fprintf(stderr, "Usage: %s\n", Usage);
  return false;
}

// Starts the units, makes a fresh folder under Parent and names the current base in it; the folder
// is removed and the units stopped when it goes.
class TBancModele {
 public:
  explicit TBancModele(const std::string& Parent) {
    FUnites.Ajouter(UnitesRuntime());
    FUnites.Ajouter(UnitesContainers());
    FUnites.Ajouter(UnitesObjectDB());
    FUnites.Ajouter(UnitesModel());
    FUnites.Demarrer();
    std::string Modele = Parent + "/ky-banc-XXXXXX";
    if (!mkdtemp(Modele.data())) {
      std::perror(Modele.c_str());
      return;
    }
    FDossier = Modele;
    NomBaseCourante = FDossier + "/Banc.SMP";
  }
  ~TBancModele() {
    if (!FDossier.empty()) std::filesystem::remove_all(FDossier);
    FUnites.Arreter();
  }
  TBancModele(const TBancModele&) = delete;
  TBancModele& operator=(const TBancModele&) = delete;

  // Empty when the folder could not be made.
  const std::string& Dossier() const { return FDossier; }

 private:
  TSequenceUnites FUnites;
  std::string FDossier;
};
