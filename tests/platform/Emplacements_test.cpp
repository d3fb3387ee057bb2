#include "platform/Emplacements.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "tests/platform/DossierTemporaire.h"

namespace {

// A test that changes the variables the places are decided from, and puts them back as it found them.
class Emplacements : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* Nom : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "LOGS_DIRECTORY", "KY_REGLAGES",
                            "KY_REGLAGES_MACHINE", "KY_REGLAGES_UTILISATEUR", "KY_TRACES"}) {
      const char* Valeur = getenv(Nom);
      FAnciennes[Nom] = Valeur ? std::optional<std::string>(Valeur) : std::nullopt;
      unsetenv(Nom);
    }
  }
  void TearDown() override {
    for (const auto& [Nom, Valeur] : FAnciennes) {
      if (Valeur)
        setenv(Nom.c_str(), Valeur->c_str(), 1);
      else
        unsetenv(Nom.c_str());
    }
  }

  TDossierTemporaire Dossier;

 private:
  std::map<std::string, std::optional<std::string>> FAnciennes;
};

// A service account's home folder that does not exist, or is no folder, gives the machine's places
// rather than places under it that nothing can create; a real home gives the XDG places.
TEST_F(Emplacements, UnCompteDeServiceSansMaisonPrendLesDossiersDeLaMachine) {
  EcrireFichierEssai(Dossier / "fichier", "");
  const std::string Machine = "/var/lib/kyserveur/Utilisateur-" + std::to_string(getuid()) + ".reglages";
  struct Cas {
    std::string Maison;
    std::string Reglages;
    std::string Traces;
  };
  const Cas Table[] = {
      {Dossier / "absente", Machine, "/var/log/kyserveur/"},
      {Dossier / "fichier", Machine, "/var/log/kyserveur/"},
      {Dossier.Chemin(), Dossier / ".config/kyserveur/Utilisateur.reglages",
       Dossier / ".local/state/kyserveur/"},
  };
  for (const Cas& C : Table) {
    setenv("HOME", C.Maison.c_str(), 1);
    EXPECT_EQ(plateforme::FichierReglagesUtilisateur(), C.Reglages) << C.Maison;
    EXPECT_EQ(plateforme::RepertoireTraces(), C.Traces) << C.Maison;
  }
  // Folders named outright still win over a missing home.
  setenv("HOME", (Dossier / "absente").c_str(), 1);
  setenv("XDG_CONFIG_HOME", Dossier.Chemin().c_str(), 1);
  setenv("LOGS_DIRECTORY", "/var/log/service:/autre", 1);
  EXPECT_EQ(plateforme::FichierReglagesUtilisateur(), Dossier / "kyserveur/Utilisateur.reglages");
  EXPECT_EQ(plateforme::RepertoireTraces(), "/var/log/service/");
}

}  // namespace
