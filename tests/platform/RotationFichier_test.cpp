// A growing file kept within a size: turned into numbered old files, a few kept, and the file that
// holds this writer's first line never lost. Lines are appended as a trace appends them, each
// after asking the rotation.
#include "platform/RotationFichier.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FichierVerrou.h"
#include "platform/FluxFichier.h"
#include "tests/platform/DossierTemporaire.h"

namespace {

namespace fs = std::filesystem;
using plateforme::FichierDebutConserve;
using plateforme::FichierTourne;
using plateforme::TRotationFichier;

std::string Lire(const std::string& Chemin) {
  std::ifstream Flux(Chemin, std::ios::binary);
  std::stringstream Texte;
  Texte << Flux.rdbuf();
  return Texte.str();
}

class RotationFichier : public testing::Test {
 protected:
  // Line n of the writer W: 10 bytes, "W0000n...\n".
  void Ecrire(TRotationFichier& Rotation, char Ecrivain, int n) {
    char Ligne[11];
    std::snprintf(Ligne, sizeof Ligne, "%c%05d...\n", Ecrivain, n);
    Rotation.Preparer(Trace, 10);
    ASSERT_TRUE(plateforme::AjouterAuFichier(Trace, std::string_view(Ligne, 10)));
  }
  // Every file of the trace that exists, with its size.
  std::vector<std::pair<std::string, uintmax_t>> Fichiers() const {
    std::vector<std::pair<std::string, uintmax_t>> R;
    for (const auto& E : fs::directory_iterator(Dossier.Chemin()))
      if (E.path().filename().string().rfind("trace", 0) == 0 && E.path().extension() != ".verrou")
        R.emplace_back(E.path().filename().string(), E.file_size());
    std::sort(R.begin(), R.end());
    return R;
  }

  TDossierTemporaire Dossier;
  const std::string Trace = Dossier / "trace";
};

// 100 bytes a file, 2 old ones: the lines go on in order across the files, none holds more than its
// size, and only the last ones and this writer's first are kept.
TEST_F(RotationFichier, LeFichierTourneEtGardeLesPremieresLignesDeCeLancement) {
  TRotationFichier Rotation(100, 2);
  for (int n = 1; n <= 10; ++n) Ecrire(Rotation, 'A', n);
  EXPECT_EQ(Fichiers(), (std::vector<std::pair<std::string, uintmax_t>>{{"trace", 100}}))
      << "a full file is turned only when the next line would not fit";
  Ecrire(Rotation, 'A', 11);
  EXPECT_EQ(Fichiers(), (std::vector<std::pair<std::string, uintmax_t>>{{"trace", 10}, {"trace.1", 100}}));
  for (int n = 12; n <= 45; ++n) Ecrire(Rotation, 'A', n);
  // Lines 1-10 were in the file the third rotation dropped: kept aside; 11-20 are gone.
  EXPECT_EQ(Fichiers(), (std::vector<std::pair<std::string, uintmax_t>>{
                            {"trace", 50}, {"trace.1", 100}, {"trace.2", 100}, {"trace.debut", 100}}));
  EXPECT_EQ(Lire(FichierDebutConserve(Trace)).substr(0, 10), "A00001...\n");
  EXPECT_EQ(Lire(FichierTourne(Trace, 2)).substr(0, 10), "A00021...\n");
  EXPECT_EQ(Lire(FichierTourne(Trace, 1)).substr(0, 10), "A00031...\n");
  EXPECT_EQ(Lire(Trace).substr(0, 10), "A00041...\n");

  // Another run (a new writer) on the same files, its first lines after the former run's last: that
  // file is kept in its turn, in place of the former run's start.
  TRotationFichier Suivant(100, 2);
  for (int n = 1; n <= 40; ++n) Ecrire(Suivant, 'B', n);
  const std::string Debut = Lire(FichierDebutConserve(Trace));
  EXPECT_EQ(Debut.substr(0, 10), "A00041...\n");
  EXPECT_NE(Debut.find("B00001...\n"), std::string::npos) << Debut;
  for (const auto& [Nom, Taille] : Fichiers()) EXPECT_LE(Taille, 100u) << Nom;
}

// What must not be turned: a size of 0 (no bound), a link in place of the file, a file whose lock
// another writer holds (that writer turns it).
TEST_F(RotationFichier, RienNeTourneSansTailleNiSurUnLienNiSousLeVerrouDUnAutre) {
  TRotationFichier SansBorne(0, 2);
  for (int n = 1; n <= 30; ++n) Ecrire(SansBorne, 'A', n);
  EXPECT_EQ(Fichiers(), (std::vector<std::pair<std::string, uintmax_t>>{{"trace", 300}}));

  TRotationFichier Rotation(100, 2);
  {
    plateforme::TFichierVerrou Autre;
    ASSERT_TRUE(Autre.Prendre(Trace + ".verrou", true));
    EXPECT_FALSE(Rotation.Preparer(Trace, 10));
    EXPECT_TRUE(fs::exists(Trace));
  }
  EXPECT_TRUE(Rotation.Preparer(Trace, 10));
  EXPECT_EQ(fs::file_size(FichierTourne(Trace, 1)), 300u);

  fs::remove(FichierTourne(Trace, 1));
  fs::remove(Trace);
  const std::string Cible = Dossier / "ailleurs";
  std::ofstream(Cible) << std::string(500, 'x');
  fs::create_symlink(Cible, Trace);
  EXPECT_FALSE(Rotation.Preparer(Trace, 10));
  EXPECT_TRUE(fs::is_symlink(Trace));
  EXPECT_FALSE(fs::exists(FichierTourne(Trace, 1)));
}

}  // namespace
