// The folder chooser: what it answers for a selected sub-folder, for the folder shown, for Cancel;
// its action caption; a file selected disables the action.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "objectdb/localisation/Traduction.h"
#include "server/console/ChoixRepertoireDialog.h"
#include "server/console/FicheGlobalesConsole.h"
#include "tests/console/EssaiConsole.h"
#include "tests/ui/EssaiUi.h"
#include "ui/TexteQt.h"

namespace {

// Runs the folder chooser on a small temporary tree, made anew for each test, in two ways.
// ChoisirRepertoire blocks until the dialog closes, so the tests calling it first hand
// PendantLaBoucle the clicks to make meanwhile, then check the returned bool and the path left in
// Dossier. The last test creates the dialog itself, reads its state after each call and must
// destroy it at the end.
class ChoixRepertoire : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(Arbre / "Sous");
    EcrireFichierEssai(Arbre / "note.txt", "x");
  }

  // Gives null when no entry has exactly this name, so a caller can assert on the entry before
  // selecting it.
  QListWidgetItem* Element(TChoixRepertoireDialog& Dialogue, const char* Nom) {
    const auto Trouves = Dialogue.ListeDossier->findItems(QString::fromUtf8(Nom), Qt::MatchExactly);
    return Trouves.isEmpty() ? nullptr : Trouves.front();
  }

  TDossierTemporaire Arbre;
};

TEST_F(ChoixRepertoire, UnSousDossierChoisiRevientAvecSaBarre) {
  std::string Dossier = Arbre.Chemin();
  // Must be set before ChoisirRepertoire is called: the dialog it looks for exists only during
  // that call.
  const auto Action = PendantLaBoucle([this] {
    auto* Dialogue = dynamic_cast<TChoixRepertoireDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(Dialogue, nullptr);
    EXPECT_EQ(Dialogue->ButtonAction->text().toStdString(), "Valider");
    EXPECT_EQ(Dialogue->Titre(), "Choisir");
    // QRect::right() is x + width - 1, hence the + 1 before the gap of 4 pixels: a Cancel button
    // at x 100, 75 wide, has right() 174 and puts the action button at 179.
    EXPECT_EQ(Dialogue->ButtonCancel->geometry().right() + 1 + 4, Dialogue->ButtonAction->x());
    QListWidgetItem* Sous = Element(*Dialogue, "Sous");
    ASSERT_NE(Sous, nullptr);
    Dialogue->ListeDossier->setCurrentItem(Sous);
    ASSERT_TRUE(Dialogue->ButtonAction->isEnabled());
    QTest::mouseClick(Dialogue->ButtonAction, Qt::LeftButton);
  });
  ASSERT_TRUE(ChoisirRepertoire(Dossier, "Valider", "Choisir", nullptr));
  // Dossier is both the starting folder and the answer: it went in without a final slash and comes
  // back with one.
  EXPECT_EQ(Dossier, Arbre.Chemin() + "/Sous/");
}

TEST_F(ChoixRepertoire, SansSelectionLeDossierMontreEtAnnulerRendFaux) {
  std::string Dossier = Arbre.Chemin();
  {
    const auto Action = PendantLaBoucle([] {
      auto* Dialogue = dynamic_cast<TChoixRepertoireDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(Dialogue, nullptr);
      // No caption given: the OK caption.
      EXPECT_EQ(DepuisQString(Dialogue->ButtonAction->text()), TraduireCle("ChoixRepertoireOK"));
      QTest::mouseClick(Dialogue->ButtonAction, Qt::LeftButton);
    });
    ASSERT_TRUE(ChoisirRepertoire(Dossier, "", "", nullptr));
    EXPECT_EQ(Dossier, Arbre.Chemin() + "/");
  }
  const auto Action = PendantLaBoucle([] {
    auto* Dialogue = dynamic_cast<TChoixRepertoireDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(Dialogue, nullptr);
    QTest::mouseClick(Dialogue->ButtonCancel, Qt::LeftButton);
  });
  // Copied after the first choice, so it already ends with a slash; Cancel must leave that very
  // text.
  std::string Avant = Dossier;
  EXPECT_FALSE(ChoisirRepertoire(Dossier, "", "", nullptr));
  EXPECT_EQ(Dossier, Avant);
}

TEST_F(ChoixRepertoire, UnFichierChoisiDesactiveLActionEtLesAccesseursSontFiges) {
  auto* Dialogue = TFiche::Creer<TChoixRepertoireDialog>();
  Dialogue->ChangerDossier(Arbre.Chemin());
  EXPECT_EQ(Dialogue->FullPath(), Arbre.Chemin() + "/");
  EXPECT_TRUE(Dialogue->ButtonAction->isEnabled());
  Dialogue->ListeDossier->setCurrentItem(Element(*Dialogue, "note.txt"));
  EXPECT_FALSE(Dialogue->ButtonAction->isEnabled());
  // Selecting the folder after the file shows that the disabling is undone, not final.
  Dialogue->ListeDossier->setCurrentItem(Element(*Dialogue, "Sous"));
  EXPECT_TRUE(Dialogue->ButtonAction->isEnabled());
  Dialogue->SetFileName("x.smp");
  Dialogue->SetFilter("*.*");
  // Both getters answer this fixed text whatever the setters were just given.
  EXPECT_EQ(Dialogue->FileName(), "NE PAS TOUCHER");
  EXPECT_EQ(Dialogue->Filter(), "NE PAS TOUCHER");
  // A new folder is made in the folder shown and selected.
  Dialogue->NouveauDossier();
  EXPECT_TRUE(std::filesystem::is_directory(Arbre / TraduireCle("ChoixRepertoireNomNouveauDossier")));
  EXPECT_EQ(Dialogue->SousDossier(), TraduireCle("ChoixRepertoireNomNouveauDossier"));
  Dialogue->Detruire();
}

}  // namespace
