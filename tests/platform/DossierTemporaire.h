// A fresh folder under the system's temporary folder, removed with its content when the test ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "tests/platform/Environnement.h"

class TDossierTemporaire {
 public:
  TDossierTemporaire() {
    std::string Modele = (std::filesystem::temp_directory_path() / "ky-essai-XXXXXX").string();
    if (!mkdtemp(Modele.data())) throw std::runtime_error("mkdtemp failed");
    FChemin = Modele;
  }
  TDossierTemporaire(const TDossierTemporaire&) = delete;
  TDossierTemporaire& operator=(const TDossierTemporaire&) = delete;
  ~TDossierTemporaire() {
    std::error_code Erreur;
    // Tests may leave folders without write permission behind.
    std::filesystem::permissions(FChemin, std::filesystem::perms::owner_all, Erreur);
    for (auto& Entree : std::filesystem::recursive_directory_iterator(FChemin, Erreur))
      if (Entree.is_directory(Erreur) && !Entree.is_symlink(Erreur))
        std::filesystem::permissions(Entree.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, Erreur);
    std::filesystem::remove_all(FChemin, Erreur);
  }
  const std::string& Chemin() const { return FChemin; }
  std::string operator/(const std::string& Nom) const { return FChemin + "/" + Nom; }

 private:
  std::string FChemin;
};

inline std::string LireFichierEssai(const std::string& Chemin) {
  std::ifstream Flux(Chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(Flux), std::istreambuf_iterator<char>()};
}

inline void EcrireFichierEssai(const std::string& Chemin, const std::string& Texte) {
  std::ofstream Flux(Chemin, std::ios::binary | std::ios::trunc);
  Flux << Texte;
}

// A settings store (both levels) in a fresh temporary folder for the object's life, set through the
// environment as an operator would, so that no key of this machine takes part; the environment is
// put back as it was when the object goes.
class TReglagesTemporaires {
 public:
  TReglagesTemporaires() {
    FEnvironnement.Definir("KY_REGLAGES_MACHINE", nullptr);
    FEnvironnement.Definir("KY_REGLAGES_UTILISATEUR", nullptr);
    FEnvironnement.Definir("KY_REGLAGES", Dossier.Chemin().c_str());
  }

  TDossierTemporaire Dossier;

 private:
  TEnvironnement FEnvironnement;
};

// A test whose settings store lives in a fresh temporary folder (see TReglagesTemporaires).
class TEssaiAvecReglages : public testing::Test {
 protected:
  TReglagesTemporaires Reglages;
  TDossierTemporaire& Dossier = Reglages.Dossier;
};
