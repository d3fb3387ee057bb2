// The backup and archive settings panel lent to a host: what it shows with and without a base and in
// exclusive mode, and each change applied at once (timers re-armed, archives purged).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "base/ConsoleBase.h"
#include "base/OuvertureBase.h"
#include "base/ReglesSauvegarde.h"
#include "base/Sauvegardes.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "objectdb/localisation/Traduction.h"
#include "server/console/ChoixRepertoireDialog.h"
#include "server/console/FicheArchivageEtSauvegarde.h"
#include "tests/console/EssaiConsole.h"
#include "tests/ui/EssaiUi.h"
#include "ui/FichesGerees.h"
#include "ui/Panneaux.h"
#include "ui/Saisies.h"
#include "ui/TexteQt.h"

namespace essai_ArchivageEtSauvegarde {

namespace fs = std::filesystem;

// Stands in for the console while the panel is tested. The two scheduling calls only count
// themselves, so a test can tell whether a change re-armed the timers and how many times. NomBase
// and Exclusif are set by the test and read back through the interface. The other queries give
// fixed answers, with the server reported as active, and the remaining commands do nothing.
class TConsoleSauvegarde final : public IConsoleBase {
 public:
  void RetrouverUtilisateurCourant() override {}
  void EnregistrerBaseDuProfil(const std::string&) override {}
  std::string NomBaseServeur() override { return NomBase; }
  void DefinirBaseServeur(const std::string&, bool) override {}
  bool ServeurActif() override { return true; }
  bool ModeExclusif() override { return Exclusif; }
  void SignalerBaseEnregistree() override {}
  void DefinirFichierTyx(bool, const std::string&, const std::string&) override {}
  bool BaseConsultee() override { return false; }
  bool BaseAEnregistrer() override { return false; }
  void MarquerBaseNonModifiee() override {}
  void MemoriserBaseRecente(const std::string&) override {}
  void RafraichirMenusBasesRecentes() override {}
  // The count is the only trace of a re-arming: no timer is started, so no backup runs during a
  // test.
  void ProgrammerSauvegarde() override { ++Sauvegardes; }
  void ProgrammerArchivage() override { ++Archivages; }
  void ProgrammerClotureAuto() override {}
  bool CommandeEnregistrer() override { return false; }
  void DefautsPlacementNouvelleBase() override {}
  void FermerJournalModifications() override {}
  void ProgrammerTimerJournal(uint32_t) override {}

  std::string NomBase;
  bool Exclusif = false;
  int Sauvegardes = 0, Archivages = 0;
};

// A fixed 10 GiB (10 x 2^30 = 10737418240 bytes) whatever the folder, so that the space report
// does not depend on the disk of the machine running the tests.
uint64_t DixGio(const std::string&) {
  return 10ull << 30;
}

// Puts the panel in a visible host window, over a temporary base file and the counting console.
// The settings are process-wide globals, so each one a test may change is saved at construction
// and put back by TearDown.
class ArchivageEtSauvegarde : public testing::Test {
 protected:
  void SetUp() override {
    FPrecedente = EnregistrerConsoleBase(&Console);
    FSonde = DefinirSondeEspaceLibre(DixGio);
    NomBaseCourante = Arbre / "Plan.SMP";
    Console.NomBase = NomBaseCourante;
    // 500 x 1024 = 512000 bytes, the size the space report is checked against. The stream is a
    // temporary, so the file is closed and complete on disk at the end of the statement.
    std::ofstream(NomBaseCourante) << std::string(500 * 1024, 'x');
    BaseChargee = true;
    DossiersSauvegardeParDefaut();
    Hote.resize(700, 380);
    // The host has to be shown: isVisible() is false for a child of a hidden window, and the tests
    // read the panels' visibility.
    Hote.show();
    QApplication::setActiveWindow(&Hote);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Hote));
  }
  void TearDown() override {
    // Comes first because taking the panel back applies the settings once more, which calls the
    // registered console. The globals and the previous console are put back only after that.
    MasquerParametresSauvegarde();
    LibererFichesDifferees();
    BaseChargee = FBaseChargee;
    NomBaseCourante = FNomBase;
    ParametresSauvegarde = FSauvegarde;
    ParametresArchivage = FArchivage;
    DefinirSondeEspaceLibre(FSonde);
    EnregistrerConsoleBase(FPrecedente);
  }
  // Set the globals before calling this, as the tests read the controls straight after. The
  // reference holds only while the panel is lent: after MasquerParametresSauvegarde,
  // FicheArchivageEtSauvegarde() returns null.
  TFicheArchivageEtSauvegarde& Ouvrir() {
    AfficherParametresSauvegarde(Hote);
    EXPECT_TRUE(ParametresSauvegardeAffiches());
    QApplication::processEvents();
    return *FicheArchivageEtSauvegarde();
  }
  // Queues Action for the next turns of the event loop, so it must be called before the click that
  // opens the input field. The click handler does not return until the field is closed, and Action
  // runs meanwhile. The simple field is taken if there is one, otherwise the masked one. Action is
  // moved into the closure because Pendant returns before it runs.
  static void Pendant(std::function<void(TChampsSaisie&)> Action) {
    plateforme::BoucleCourante()->Differer([Action = std::move(Action)] {
      TChampsSaisie* Champ = ChampsSaisieSimple() ? static_cast<TChampsSaisie*>(ChampsSaisieSimple())
                                                  : static_cast<TChampsSaisie*>(ChampsSaisieImage());
      ASSERT_NE(Champ, nullptr);
      Action(*Champ);
    });
  }
  // Copies Texte into a string, since the typing happens after this function has returned.
  // Selecting everything first makes the typed text replace the value shown, and Return validates
  // it.
  static void Taper(const char* Texte) {
    Pendant([Texte = std::string(Texte)](TChampsSaisie& Champ) {
      Champ.selectAll();
      QTest::keyClicks(&Champ, VersQString(Texte));
      QTest::keyClick(&Champ, Qt::Key_Return);
    });
  }

  TDossierTemporaire Arbre;
  TConsoleSauvegarde Console;
  TTyxPanel Hote;

 private:
  IConsoleBase* FPrecedente = nullptr;
  TypeSondeEspaceLibre FSonde = nullptr;
  // These initialisers run when the fixture is constructed, before SetUp changes the globals, so
  // they hold the values TearDown must give back. Moving a global's change into a constructor body
  // would still be fine, but a new global changed by a test needs its own copy here.
  bool FBaseChargee = BaseChargee;
  std::string FNomBase = NomBaseCourante;
  TypeParametresSauvegarde FSauvegarde = ParametresSauvegarde;
  TypeParametresArchivage FArchivage = ParametresArchivage;
};

TEST_F(ArchivageEtSauvegarde, UnSeulPanneauPreteEtRenduALaFermeture) {
  TFicheArchivageEtSauvegarde& F = Ouvrir();
  EXPECT_EQ(F.PanelSauvegardeEtArchivage->parentWidget(), &Hote);
  // Asking for the panel a second time keeps the same sheet instead of building another.
  AfficherParametresSauvegarde(Hote);
  EXPECT_EQ(FicheArchivageEtSauvegarde(), &F);
  EXPECT_EQ(F.PanelTitreListe->Caption(),
            " " + TraduireCle("EcrArchivageEtSauvegardeParametresSauvegardeBase") + " " + NomBaseCourante);
  ASSERT_EQ(F.ComboBoxFrequenceSauvegardes->count(), NombreChoixFrequenceSauvegarde);
  EXPECT_TRUE(F.LabelProchaineSauvegarde->isHidden());

  MasquerParametresSauvegarde();
  EXPECT_FALSE(ParametresSauvegardeAffiches());
  EXPECT_EQ(FicheArchivageEtSauvegarde(), nullptr);
  // Taken back, the settings are applied once more.
  EXPECT_EQ(Console.Sauvegardes, 1);
  EXPECT_EQ(Console.Archivages, 1);
  ActualiserParametresSauvegarde();  // nothing lent: nothing to do
}

TEST_F(ArchivageEtSauvegarde, CeQuiSeModifieSelonLeModeEtLaBase) {
  // One row per situation: Base and Exclusif are the context, Sauvegarde and Archivage the two
  // activation flags.
  struct Cas {
    const char* Nom;
    bool Base, Exclusif, Sauvegarde, Archivage;
  };
  // In the exclusive row both flags are on, so controls found disabled there can only be so
  // because of the mode. In the row without a base they are on too, yet the message alone must
  // show.
  const Cas Tous[] = {
      {"tout actif", true, false, true, true},      {"sauvegarde seule", true, false, true, false},
      {"archivage seul", true, false, false, true}, {"mode exclusif", true, true, true, true},
      {"sans base", false, false, true, true},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    BaseChargee = C.Base;
    Console.Exclusif = C.Exclusif;
    ParametresSauvegarde.Active = C.Sauvegarde;
    ParametresArchivage.Active = C.Archivage;
    TFicheArchivageEtSauvegarde& F = Ouvrir();
    EXPECT_EQ(F.LabelModificationImpossible->isVisible(), C.Exclusif);
    EXPECT_EQ(F.PanelMessage->isVisible(), !C.Base);
    EXPECT_EQ(F.PanelSauvegarde->isVisible(), C.Base);
    EXPECT_EQ(F.PanelArchivage->isVisible(), C.Base);
    EXPECT_EQ(F.BtnDefaut->isVisible(), C.Base);
    if (!C.Base) {
      EXPECT_EQ(DepuisQString(F.LabelMessage->text()),
                TraduireCle("EcrParametreServeurPasModifParametresSauvegardePossible") + "\n" +
                    TraduireCle("EcrParametreServeurParametresEnregistresDansBase"));
    } else {
      // A control needs both conditions: the mode must leave it free and its own box must be
      // checked. With "sauvegarde seule", the frequency list is enabled and the archive time is
      // not. The check boxes themselves depend on the mode alone, otherwise an unchecked one could
      // never be checked again.
      const bool Libre = !C.Exclusif;
      EXPECT_EQ(F.CheckBoxActiverSauvegarde->isEnabled(), Libre);
      EXPECT_EQ(F.CheckBoxActiverArchivage->isEnabled(), Libre);
      EXPECT_EQ(F.CheckBoxActiverSauvegarde->isChecked(), C.Sauvegarde);
      EXPECT_EQ(F.CheckBoxActiverArchivage->isChecked(), C.Archivage);
      EXPECT_EQ(F.ComboBoxFrequenceSauvegardes->isEnabled(), Libre && C.Sauvegarde);
      EXPECT_EQ(F.BtnParcourir->isEnabled(), Libre && C.Sauvegarde);
      EXPECT_EQ(F.PanelHoraireArchivage->isEnabled(), Libre && C.Archivage);
      EXPECT_EQ(F.PanelNbArchivesConservees->isEnabled(), Libre && C.Archivage);
      EXPECT_EQ(F.BtnParcourirBis->isEnabled(), Libre && C.Archivage);
      EXPECT_EQ(F.BtnDefaut->isEnabled(), Libre);
      EXPECT_EQ(F.PanelHoraireArchivage->Caption(), "08:00");
      EXPECT_EQ(F.PanelNbArchivesConservees->Caption(), "15");
      EXPECT_EQ(F.ComboBoxFrequenceSauvegardes->currentIndex(), 2);  // 4 hours
    }
    // The sheet is taken back and released within the turn, so the next case opens a new one on
    // its own settings instead of finding this one again.
    MasquerParametresSauvegarde();
    LibererFichesDifferees();
  }
}

TEST_F(ArchivageEtSauvegarde, UneCaseCocheeChangeLeReglageEtLesCommandes) {
  TFicheArchivageEtSauvegarde& F = Ouvrir();
  // Clicks near the left edge, on the box itself. The default position is the widget's centre,
  // which may lie beyond the label, where a check box ignores the click.
  QTest::mouseClick(F.CheckBoxActiverSauvegarde, Qt::LeftButton, {}, QPoint(8, 10));
  EXPECT_FALSE(ParametresSauvegarde.Active);
  EXPECT_FALSE(F.ComboBoxFrequenceSauvegardes->isEnabled());
  QTest::mouseClick(F.CheckBoxActiverArchivage, Qt::LeftButton, {}, QPoint(8, 10));
  EXPECT_FALSE(ParametresArchivage.Active);
  EXPECT_FALSE(F.PanelNbArchivesConservees->isEnabled());
  // Applied only when the panel is taken back.
  EXPECT_EQ(Console.Sauvegardes, 0);
}

// Dates count in days, so 2.0 / 24 is two hours. The next backup is due in 20 hours; choosing a
// two-hour period brings it to two hours from now. Going back to 24 hours would put it later, so
// the date already planned is kept, but the timers are re-armed all the same.
TEST_F(ArchivageEtSauvegarde, LaPeriodeRapprocheLaSauvegardeEtReprogramme) {
  ParametresSauvegarde.FrequenceHeures = 24;
  ParametresSauvegarde.ProchaineSauvegarde = MaintenantBoucle() + 20.0 / 24;
  TFicheArchivageEtSauvegarde& F = Ouvrir();
  EXPECT_EQ(F.ComboBoxFrequenceSauvegardes->currentIndex(), 5);
  F.ComboBoxFrequenceSauvegardes->setCurrentIndex(1);
  const TypeDateHeure Avant = MaintenantBoucle();
  // Setting the index from code does not run the handler, so it is called by hand; the count of
  // one below confirms it ran once. The clock is read on both sides because the handler takes its
  // own "now" between the two.
  F.ComboBoxFrequenceSauvegardesChange();
  const TypeDateHeure Apres = MaintenantBoucle();
  EXPECT_EQ(ParametresSauvegarde.FrequenceHeures, 2);
  EXPECT_GE(ParametresSauvegarde.ProchaineSauvegarde, Avant + 2.0 / 24 - 1e-9);
  EXPECT_LE(ParametresSauvegarde.ProchaineSauvegarde, Apres + 2.0 / 24 + 1e-9);
  EXPECT_EQ(Console.Sauvegardes, 1);
  EXPECT_EQ(Console.Archivages, 1);

  const TypeDateHeure Prevue = ParametresSauvegarde.ProchaineSauvegarde;
  F.ComboBoxFrequenceSauvegardes->setCurrentIndex(5);
  F.ComboBoxFrequenceSauvegardesChange();
  EXPECT_EQ(ParametresSauvegarde.FrequenceHeures, 24);
  EXPECT_EQ(ParametresSauvegarde.ProchaineSauvegarde, Prevue);
  EXPECT_EQ(Console.Sauvegardes, 2);
}

TEST_F(ArchivageEtSauvegarde, LHeureDArchivageSaisie) {
  TBoitesEssaiConsole Boites(ReponseOk);
  TFicheArchivageEtSauvegarde& F = Ouvrir();
  // The whole part of the date is its day. Entering a time must change only the fraction: 21:30
  // gives 21.5 / 24, about 0.896, on the same day.
  const TypeDateHeure Jour = std::trunc(ParametresArchivage.ProchainArchivage);
  Taper("2130");
  F.PanelHoraireArchivageClick();
  EXPECT_TRUE(Boites.Textes.empty());
  EXPECT_EQ(F.PanelHoraireArchivage->Caption(), "21:30");
  EXPECT_NEAR(ParametresArchivage.Heure, 21.5 / 24, 1e-9);
  EXPECT_NEAR(ParametresArchivage.ProchainArchivage, Jour + 21.5 / 24, 1e-9);
  EXPECT_EQ(Console.Archivages, 1);

  // Hour 25 and minute 75 do not exist: the entry is told as invalid, and both the caption and the
  // stored time stay at 21:30.
  Taper("2575");
  F.PanelHoraireArchivageClick();
  EXPECT_EQ(Boites.Textes, std::vector<std::string>{TraduireCle("EcrEtatHoraireNonValide")});
  EXPECT_EQ(F.PanelHoraireArchivage->Caption(), "21:30");
  EXPECT_NEAR(ParametresArchivage.Heure, 21.5 / 24, 1e-9);
}

TEST_F(ArchivageEtSauvegarde, LeNombreDArchivesBorneEtLeBilanDEspace) {
  TBoitesEssaiConsole Boites(ReponseOk);
  // Three dated archives: keeping two purges the oldest.
  const std::string Archives = ParametresArchivage.Repertoire;
  for (const char* Jour : {"1-5-2026", "1-6-2026", "1-7-2026"}) fs::create_directories(Archives + "/" + Jour);
  TFicheArchivageEtSauvegarde& F = Ouvrir();
  // Both values are refused with the same message: the count stays at 15 and nothing is re-armed.
  // The messages are cleared at each turn so that the comparison sees only the latest one.
  for (const char* Hors : {"0", "201"}) {
    Taper(Hors);
    F.PanelNbArchivesConserveesClick();
    EXPECT_EQ(Boites.Textes, std::vector<std::string>{TexteNombreArchivesInvalide()}) << Hors;
    EXPECT_EQ(ParametresArchivage.NombreArchives, 15);
    EXPECT_EQ(F.PanelNbArchivesConservees->Caption(), "15");
    Boites.Textes.clear();
  }
  EXPECT_EQ(Console.Archivages, 0);

  // The spaces around the number are accepted and dropped, as the caption shows.
  Taper(" 2 ");
  F.PanelNbArchivesConserveesClick();
  EXPECT_EQ(ParametresArchivage.NombreArchives, 2);
  EXPECT_EQ(F.PanelNbArchivesConservees->Caption(), "2");
  EXPECT_EQ(Console.Archivages, 1);
  EXPECT_FALSE(fs::exists(Archives + "/1-5-2026"));
  EXPECT_TRUE(fs::exists(Archives + "/1-7-2026"));
  // The report: a 500 KiB base in bytes, 10 GiB free.
  ASSERT_EQ(Boites.Textes.size(), 1u);
  EXPECT_EQ(Boites.Textes[0],
            TexteBilanEspaceArchives(BilanEspaceArchives(512000, 2, 10ull << 30), 2, Archives));
  EXPECT_NE(Boites.Textes[0].find(" 512000 "), std::string::npos);

  // Abandoned: the report all the same, nothing applied.
  Boites.Textes.clear();
  // Escape closes the field without a value, so the count of two and the single re-arming above
  // must stay as they are.
  Pendant([](TChampsSaisie& Champ) { QTest::keyClick(&Champ, Qt::Key_Escape); });
  F.PanelNbArchivesConserveesClick();
  EXPECT_EQ(Boites.Textes.size(), 1u);
  EXPECT_EQ(Console.Archivages, 1);
}

// The path is 174 characters long, so the label keeps its first and last folders and the tooltip
// carries the whole of it. The short archive path is shown as it is and needs no tooltip.
TEST_F(ArchivageEtSauvegarde, UnDossierTropLongEstAbregeAvecSonCheminEnBulle) {
  const std::string Long = "/home/" + std::string(150, 'a') + "/bases/Sauvegardes";
  ParametresSauvegarde.Repertoire = Long;
  ParametresArchivage.Repertoire = "/srv/archives";
  TFicheArchivageEtSauvegarde& F = Ouvrir();
  EXPECT_EQ(DepuisQString(F.LabelCheminRepertoireSauv->text()), "/home/.../Sauvegardes");
  EXPECT_NE(F.LabelCheminRepertoireSauv->toolTip().indexOf(VersQString(Long)), -1);
  EXPECT_EQ(DepuisQString(F.LabelCheminRepertoireArch->text()), "/srv/archives");
  EXPECT_TRUE(F.LabelCheminRepertoireArch->toolTip().isEmpty());
}

TEST_F(ArchivageEtSauvegarde, LesValeursParDefautRestaurees) {
  TFicheArchivageEtSauvegarde& F = Ouvrir();
  // Copied before the changes below, while the globals still hold the defaults set by SetUp: this
  // is what the button must bring back.
  const TypeParametresSauvegarde Sauvegarde = ParametresSauvegarde;
  const TypeParametresArchivage Archivage = ParametresArchivage;
  ParametresSauvegarde.Active = false;
  ParametresSauvegarde.Repertoire = "/ailleurs";
  ParametresArchivage.NombreArchives = 3;
  // Shows the altered values first. Without it the controls would still display the defaults, and
  // the last two checks would pass even if the button refreshed nothing.
  F.Actualiser();
  QTest::mouseClick(F.BtnDefaut, Qt::LeftButton);
  EXPECT_EQ(ParametresSauvegarde.Repertoire, Sauvegarde.Repertoire);
  EXPECT_TRUE(ParametresSauvegarde.Active);
  EXPECT_EQ(ParametresArchivage.NombreArchives, Archivage.NombreArchives);
  EXPECT_TRUE(F.CheckBoxActiverSauvegarde->isChecked());
  EXPECT_EQ(F.PanelNbArchivesConservees->Caption(), "15");
}

TEST_F(ArchivageEtSauvegarde, ParcourirPartDuDossierParDefautQuandLeSienManque) {
  // A folder that cannot be made (under a file): the default one is made and offered.
  std::ofstream(Arbre / "fichier") << "x";
  ParametresArchivage.Repertoire = Arbre / "fichier/archives";
  // The default folder sits beside the base and ends with its name without the extension: Plan.SMP
  // gives "Plan".
  const std::string Defaut =
      Arbre.Chemin() + "/" + TraduireCle("EcrArchivageEtSauvegardeRepArchive") + "Plan";
  TFicheArchivageEtSauvegarde& F = Ouvrir();
  // Queued before the click, which blocks in the modal dialog until it is answered. The dialog is
  // validated without choosing anything, so the folder obtained is the one it opened on.
  const auto Action = PendantLaBoucle([] {
    auto* Dialogue = dynamic_cast<TChoixRepertoireDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(Dialogue, nullptr);
    EXPECT_EQ(Dialogue->Titre(), TraduireCle("SupArchivageEtSauvegardeTitreSelectionRepertoire"));
    EXPECT_EQ(DepuisQString(Dialogue->ButtonAction->text()), TraduireCle("SupConstValider"));
    QTest::mouseClick(Dialogue->ButtonAction, Qt::LeftButton);
  });
  F.BtnParcourirClick(2);
  EXPECT_TRUE(fs::is_directory(Defaut));
  // The folder is stored with a trailing slash, unlike the path it was made from.
  EXPECT_EQ(ParametresArchivage.Repertoire, Defaut + "/");
  EXPECT_EQ(Console.Archivages, 1);
}

TEST_F(ArchivageEtSauvegarde, LEcritureImmediateRemiseApresApplication) {
  const bool Avant = EcritureImmediate;
  // Starting from false makes the check meaningful: a flag left on by the application of the
  // settings would be seen.
  EcritureImmediate = false;
  AppliquerParametresSauvegarde();
  EXPECT_FALSE(EcritureImmediate);
  EXPECT_EQ(Console.Sauvegardes, 1);
  BaseChargee = false;
  AppliquerParametresSauvegarde();  // without a base nothing is re-armed
  EXPECT_EQ(Console.Sauvegardes, 1);
  // The fixture does not save this global, so the test puts it back itself; BaseChargee is left to
  // TearDown.
  EcritureImmediate = Avant;
}

}  // namespace essai_ArchivageEtSauvegarde
