#include "base/JournalErreurs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "model/tables/FichiersBase.h"
#include "platform/Emplacements.h"
#include "tests/model/TablesEssai.h"

namespace essai_JournalErreurs {

using namespace essai_tables;
namespace fs = std::filesystem;

class JournalErreurs : public TEssaiTables {
 protected:
  void SetUp() override {
    TEssaiTables::SetUp();
    FChargeeAvant = BaseChargee;
  }
  void TearDown() override {
    BaseChargee = FChargeeAvant;
    TEssaiTables::TearDown();
  }
  bool FChargeeAvant = false;
};

// Beside the loaded base; without one, in the state folder under the program's name.
TEST_F(JournalErreurs, ACoteDeLaBaseSinonDansLeDossierDEtat) {
  BaseChargee = true;
  NomBaseCourante = Dossier / "Plan.SMP";
  EXPECT_EQ(NomJournalErreurs(), Dossier / "Plan.LOG");
  BaseChargee = false;
  EXPECT_EQ(NomJournalErreurs(), plateforme::RepertoireEtat() + "base_tests.LOG");
}

// Texts are appended as they are, one after the other; an empty text makes no file.
TEST_F(JournalErreurs, DesTextesAjoutesEntiersEtAucunFichierPourUnTexteVide) {
  BaseChargee = true;
  NomBaseCourante = Dossier / "Plan.SMP";
  EcrireJournalErreurs("");
  EXPECT_FALSE(fs::exists(Dossier / "Plan.LOG"));
  EcrireJournalErreurs("A");
  EcrireJournalErreurs("B\r\n\xE9t\xE9");
  EXPECT_EQ(LireFichierEssai(Dossier / "Plan.LOG"), "AB\r\n\xE9t\xE9");

  BaseChargee = false;
  const std::string Etat = NomJournalErreurs();
  fs::remove(Etat);
  EcrireJournalErreurs("C");
  EcrireJournalErreurs("D");
  EXPECT_EQ(LireFichierEssai(Etat), "CD");
  fs::remove(Etat);
}

// A log that cannot be opened, or that another writer holds, is left as it was: traced, not told.
TEST_F(JournalErreurs, UnJournalInaccessibleEstSeulementTrace) {
  BaseChargee = true;
  NomBaseCourante = Dossier / "Dossier.SMP";
  fs::create_directory(Dossier / "Dossier.LOG");
  EcrireJournalErreurs("rapport");
  EXPECT_TRUE(fs::is_directory(Dossier / "Dossier.LOG"));
  EXPECT_EQ(GTrace.size(), 1u);

  NomBaseCourante = Dossier / "Plan.SMP";
  EcrireJournalErreurs("avant ");
  const int Autre = ::open((Dossier / "Plan.LOG").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(Autre, 0);
  ASSERT_EQ(::flock(Autre, LOCK_EX), 0);
  EcrireJournalErreurs("pendant");
  ::close(Autre);
  EcrireJournalErreurs("apr\xE8s");
  EXPECT_EQ(LireFichierEssai(Dossier / "Plan.LOG"), "avant apr\xE8s");
  EXPECT_EQ(GTrace.size(), 2u);
}

// A link planted in the log's place beside the base is never followed: its target stays as it was,
// and the refusal is traced.
TEST_F(JournalErreurs, UnLienPlanteNEstPasSuivi) {
  BaseChargee = true;
  NomBaseCourante = Dossier / "Plan.SMP";
  EcrireFichierEssai(Dossier / "cible", "cible");
  fs::create_symlink(Dossier / "cible", Dossier / "Plan.LOG");
  EcrireJournalErreurs("rapport");
  EXPECT_EQ(LireFichierEssai(Dossier / "cible"), "cible");
  ASSERT_EQ(GTrace.size(), 1u);
  EXPECT_NE(GTrace.back().find("symbolic link"), std::string::npos) << GTrace.back();
}

}  // namespace essai_JournalErreurs
