// The console's globals: the dialogs' filters and proposals, the colour dialog's custom colours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

#include "objectdb/localisation/Traduction.h"
#include "platform/Boucle.h"
#include "server/FicheGlobales.h"
#include "server/console/DialoguesConsole.h"
#include "server/console/FicheGlobalesConsole.h"
#include "tests/console/EssaiConsole.h"
#include "tests/ui/EssaiUi.h"
#include "ui/Ressources.h"
#include "ui/TexteQt.h"

namespace {

// Globales is declared before Fiche, which is built from it: members are constructed in this order
// and destroyed in reverse, so Fiche must stay second. Each test gets a fresh pair.
class FicheGlobalesConsoleEssai : public testing::Test {
 protected:
  TFicheGlobales Globales{*plateforme::BoucleCourante()};
  TFicheGlobalesConsole Fiche{Globales};
};

TEST_F(FicheGlobalesConsoleEssai, FiltresALaQtQuiIgnorentLaCasse) {
  EXPECT_EQ(Fiche.OpenDialogTyx().nameFilters(), QStringList{"Bases Smp (*.Smp)"});
  EXPECT_EQ(Fiche.SaveDialogCFG().nameFilters(), QStringList{"Fichiers CFG (*.CFG)"});
  // The pattern list replaces the label's own parenthesis, semicolons become blanks, and the
  // closing bar adds no third entry.
  EXPECT_EQ(FiltresQt("Textes (*.txt)|*.txt;*.TXT|Tout|*.*|"), (QStringList{"Textes (*.txt *.TXT)", "Tout (*.*)"}));
  for (const char* Nom : {"X.SMP", "x.smp", "Lycee.Smp"}) EXPECT_TRUE(FiltreAccepte(Fiche.FiltreBases(), Nom)) << Nom;
  // The pattern must match the whole name: "x.smpx" goes on after the extension and "smp" has no
  // dot.
  for (const char* Nom : {"x.smpx", "x.txt", "smp"}) EXPECT_FALSE(FiltreAccepte(Fiche.FiltreBases(), Nom)) << Nom;
  EXPECT_TRUE(FiltreAccepte(Fiche.FiltreCFG(), "reglages.cfg"));
  // The dialogs list with their filters' patterns, case ignored.
  EXPECT_FALSE(Fiche.OpenDialogTyx().filter().testFlag(QDir::CaseSensitive));
  TDossierTemporaire Dossier;
  // Two names that differ by case alone need a case-sensitive file system to exist side by side.
  for (const char* Nom : {"X.SMP", "x.smp", "y.txt"}) EcrireFichierEssai(Dossier / Nom, "");
  // QDir::AllDirs lists directories whatever the name filters say, so it is taken out to leave the
  // matching files alone.
  QDir Liste(QString::fromStdString(Dossier.Chemin()), "", QDir::Name, Fiche.OpenDialogTyx().filter() & ~QDir::AllDirs);
  Liste.setNameFilters({"*.Smp"});
  EXPECT_EQ(Liste.entryList(), (QStringList{"X.SMP", "x.smp"}));
}

TEST_F(FicheGlobalesConsoleEssai, LesDialoguesProposentLesNomsDeLaBase) {
  TDossierTemporaire Dossier;
  Globales.FichierTyx.SetRepertoire(Dossier.Chemin());
  Globales.FichierTyx.SetNomFichier("Lycee.smp");
  // The second key is split after \xE9 because a hex escape takes in every hex digit that follows,
  // here the "e" of "er".
  const struct {
    std::string (TFicheGlobalesConsole::*Demander)();
    const char* Titre;
  } Cas[] = {
      {&TFicheGlobalesConsole::DemanderEnregistrerSous, "SupFichiEnregistrerSous"},
      {&TFicheGlobalesConsole::DemanderCopie, "SupConstCr\xE9" "er_une_copie_de_la_base7"},
  };
  for (const auto& C : Cas) {
    QString Titre, Nom, Repertoire;
    // Prepared before the call under test, which returns only once its dialog is closed; the
    // values read are therefore checked afterwards.
    const auto Action = PendantLaBoucle([&] {
      auto* Dialogue = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(Dialogue, nullptr);
      Titre = Dialogue->windowTitle();
      Repertoire = Dialogue->directory().absolutePath();
      const QStringList Choisis = Dialogue->selectedFiles();
      Nom = Choisis.isEmpty() ? QString() : QFileInfo(Choisis.front()).fileName();
      Dialogue->reject();
    });
    EXPECT_EQ((Fiche.*C.Demander)(), "") << C.Titre << ": cancelled";
    EXPECT_EQ(DepuisQString(Titre), TraduireCle(C.Titre));
    EXPECT_EQ(Repertoire.toStdString(), Dossier.Chemin());
    // The extension is rewritten: "Lycee.smp" is proposed as "Lycee.SMP".
    EXPECT_EQ(Nom.toStdString(), "Lycee.SMP");
  }
  // A new base: no name proposed; a name typed comes back whole.
  const auto Action = PendantLaBoucle([&] {
    auto* Dialogue = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(Dialogue, nullptr);
    EXPECT_EQ(DepuisQString(Dialogue->windowTitle()), TraduireCle("SupFichiEnregistrerNouveauSous"));
    // "fileNameEdit" is the object name inside Qt's own file dialog; a native one would not have
    // it.
    auto* Champ = Dialogue->findChild<QLineEdit*>("fileNameEdit");
    if (!Champ) {
      ADD_FAILURE() << "no file name field";
      // Without this the modal call would never return.
      Dialogue->reject();
      return;
    }
    EXPECT_TRUE(Champ->text().isEmpty());
    Dialogue->setDirectory(QString::fromStdString(Dossier.Chemin()));
    Champ->setText("Nouvelle");
    // accept is a protected slot of QFileDialog, so it is reached by name.
    QMetaObject::invokeMethod(Dialogue, "accept");
  });
  EXPECT_EQ(Fiche.DemanderNouvelleBase(), Dossier.Chemin() + "/Nouvelle.Smp");
}

TEST_F(FicheGlobalesConsoleEssai, LesCouleursPersonnaliseesSurviventAUneReouverture) {
  // Qt keeps custom colours for the whole process, so they are saved here and put back at the end
  // for later tests.
  const TypeCouleursPersonnalisees Avant = CouleursPersonnalisees();
  const QColor Choisie(12, 34, 56);
  {
    const auto Action = PendantLaBoucle([&] {
      QColorDialog::setCustomColor(3, Choisie);
      Fiche.ColorDialog().reject();
    });
    // Cancelling returns false, yet the custom colour set meanwhile must be kept.
    EXPECT_FALSE(Fiche.ChoisirCouleur());
  }
  // White overwrites Qt's slot 3, so reading 12, 34, 56 there later proves that reopening restored
  // it.
  QColorDialog::setCustomColor(3, Qt::white);
  QColor Revue;
  {
    const auto Action = PendantLaBoucle([&] {
      Revue = QColorDialog::customColor(3);
      Fiche.ColorDialog().reject();
    });
    Fiche.ChoisirCouleur();
  }
  EXPECT_EQ(Revue.rgb(), Choisie.rgb());
  // Both copies are put back, the program's and the dialog's.
  CouleursPersonnalisees() = Avant;
  CouleursPersonnaliseesVersDialogue(Avant);
}

TEST_F(FicheGlobalesConsoleEssai, HorlogesEtZoomDuCanevas) {
  EXPECT_EQ(Fiche.TyxCanvasDestination.Zoom(), 90);
  for (const QImage& Horloge : Fiche.Horloges) EXPECT_EQ(Horloge.size(), QSize(32, 32));
  EXPECT_NE(Fiche.Horloges[0], Fiche.Horloges[1]);
}

}  // namespace
