// The automatic export settings window: what a loaded record selects, what "Valider" stores, and the
// main window's command, which stores the window's record whatever the button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "model/tables/ParametresBase.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Formatage.h"
#include "server/console/FicheExportationAutoQuivel.h"
#include "tests/console/EssaiConsole.h"
#include "tests/ui/EssaiUi.h"
#include "ui/Panneaux.h"
#include "ui/Saisies.h"
#include "ui/TexteQt.h"

namespace essai_ExportationAutoQuivel {

// Stands in for the console's global object while a test runs. It counts the requests to schedule
// the automatic export, which is how the last test tells a validated window from a cancelled one.
class TFicheGlobalesExport final : public IFicheGlobales {
 public:
  void MarquerBaseModifiee() override {}
  void ProgrammerExportAutomatique() override { ++Programmations; }
  int Programmations = 0;
};

class ExportationAutoQuivel : public testing::Test {
 protected:
  void SetUp() override {
    FPrecedente = EnregistrerFicheGlobales(&Globales);
    // The global may already exist when the test starts. FCree records that it was made here, so
    // that TearDown deletes only an object this fixture allocated.
    if (!ParametresBase) {
      ParametresBase = new TParametresBase;
      FCree = true;
    }
    // Read only once ParametresBase is sure to exist; TearDown puts this record back before any
    // delete.
    FAvant = ParametresBase->ParametresExportAutoQuivel();
    Fiche = TFiche::Creer<TFicheExportationAutoQuivel>();
  }
  void TearDown() override {
    // Null when a test has already destroyed the window itself, as the last one does.
    if (Fiche) Fiche->Detruire();
    ParametresBase->SetParametresExportAutoQuivel(FAvant);
    if (FCree) {
      delete ParametresBase;
      ParametresBase = nullptr;
    }
    // Globales is a member of the fixture, so it must be unregistered before the fixture goes, or
    // the registration would keep a dangling pointer.
    EnregistrerFicheGlobales(FPrecedente);
  }
  // A record whose folder exists, so that validating passes the folder check. The hour is a
  // fraction of a day: 7.5 / 24 = 0.3125, shown as "07:30".
  TParametresExportAutoQuivel Record(bool Actif, uint8_t Mode, int32_t Heures = 6) const {
    TParametresExportAutoQuivel P;
    P.Dossier = Arbre.Chemin() + "/";
    P.Actif = Actif;
    P.Mode = Mode;
    P.Heure = 7.5 / 24;
    P.NombreHeures = Heures;
    return P;
  }

  TDossierTemporaire Arbre;
  TFicheGlobalesExport Globales;
  TFicheExportationAutoQuivel* Fiche = nullptr;

 private:
  IFicheGlobales* FPrecedente = nullptr;
  TParametresExportAutoQuivel FAvant;
  bool FCree = false;
};

TEST_F(ExportationAutoQuivel, LeModeChargeEtLesCommandesActives) {
  struct Cas {
    const char* Nom;
    bool Actif;
    uint8_t Mode;
    bool HeureFixe, Intervalle;  // the visible buttons checked
  };
  // Modes 0 and 1 belong to hidden buttons. Active, they leave both visible buttons unchecked;
  // inactive, the window falls back on the fixed hour. Mode 3 checks the interval either way.
  const Cas Tous[] = {
      {"fermeture, inactif", false, 0, true, false},  {"enregistrement, inactif", false, 1, true, false},
      {"fermeture, actif", true, 0, false, false},    {"enregistrement, actif", true, 1, false, false},
      {"heure fixe, actif", true, 2, true, false},    {"intervalle, actif", true, 3, false, true},
      {"intervalle, inactif", false, 3, false, true},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    Fiche->ChargerParametres(Record(C.Actif, C.Mode));
    EXPECT_TRUE(Fiche->ParametresCharges());
    EXPECT_EQ(Fiche->RadioHeureFixe->isChecked(), C.HeureFixe);
    EXPECT_EQ(Fiche->RadioIntervalleHeures->isChecked(), C.Intervalle);
    // The window is not shown in this test, so isVisible() would be false for every child;
    // isHidden() tells that the button itself was hidden.
    EXPECT_TRUE(Fiche->RadioFermeture->isHidden());
    EXPECT_TRUE(Fiche->RadioSave->isHidden());
    EXPECT_EQ(Fiche->RadioHeureFixe->isEnabled(), C.Actif);
    // A checked button is not enough: "fermeture, inactif" checks the fixed hour, yet its panel
    // stays disabled because the export is off.
    EXPECT_EQ(Fiche->PanelHeureExport->isEnabled(), C.Actif && C.HeureFixe);
    EXPECT_EQ(Fiche->CBFrequence->isEnabled(), C.Actif && C.Intervalle);
    EXPECT_EQ(Fiche->PanelHeureExport->Caption(), "07:30");
    EXPECT_EQ(DepuisQString(Fiche->EditChemin1Etab->text()), Arbre.Chemin() + "/");
  }
}

TEST_F(ExportationAutoQuivel, LaListeDesIntervalles) {
  ASSERT_EQ(Fiche->CBFrequence->count(), 11);
  EXPECT_EQ(DepuisQString(Fiche->CBFrequence->itemText(0)), "2 " + TraduireCle("SupConstHeures"));
  const struct {
    int32_t Heures;
    int Index;
  } Tous[] = {{2, 0}, {12, 10}, {7, 5}, {1, -1}, {13, -1}};
  // The index is the number of hours minus 2: 2 gives 0, 7 gives 5, 12 gives 10. Periods of 1 and
  // 13 hours are outside the list and select nothing.
  for (const auto& C : Tous) {
    Fiche->ChargerParametres(Record(true, 3, C.Heures));
    EXPECT_EQ(Fiche->CBFrequence->currentIndex(), C.Index) << C.Heures;
  }
}

TEST_F(ExportationAutoQuivel, ValiderGardeUnModeCacheEtPrendLesCommandes) {
  // Mode 1 leaves both visible buttons unchecked, so validating must keep the loaded mode rather
  // than take one from the buttons.
  Fiche->ChargerParametres(Record(true, 1));
  Fiche->BtnValiderClick();
  EXPECT_EQ(Fiche->ModalResult(), mrOk);
  EXPECT_EQ(Fiche->Parametres(), Record(true, 1));

  // Cleared so that the next mrOk can only come from the second validation.
  Fiche->DefinirModalResult(0);
  Fiche->RadioIntervalleHeures->setChecked(true);
  Fiche->CBFrequence->setCurrentIndex(10);
  Fiche->BtnValiderClick();
  EXPECT_EQ(Fiche->ModalResult(), mrOk);
  EXPECT_EQ(Fiche->Parametres().Mode, 3);
  EXPECT_EQ(Fiche->Parametres().NombreHeures, 12);
  EXPECT_TRUE(Fiche->CBFrequence->isEnabled());
}

TEST_F(ExportationAutoQuivel, SansHeureNiIntervalleLesValeursChargeesRestent) {
  TParametresExportAutoQuivel Charge = Record(true, 2, 40);  // a period the list does not hold
  Fiche->ChargerParametres(Charge);
  // With no digits in the caption and no interval selected, the window has no value to read: the
  // loaded 7.5 / 24 and 40 must both come back.
  Fiche->PanelHeureExport->DefinirCaption("  :  ");
  ASSERT_EQ(Fiche->CBFrequence->currentIndex(), -1);
  Fiche->BtnValiderClick();
  EXPECT_EQ(Fiche->Parametres(), Charge);
}

TEST_F(ExportationAutoQuivel, UnDossierManquantOuRelatif) {
  TBoitesEssaiConsole Boites(ReponseOk);
  const struct {
    const char* Nom;
    // "." does exist on disk, so its refusal comes from the path being relative.
    std::string Dossier;
  } Tous[] = {{"manquant", Arbre.Chemin() + "/absent/"}, {"relatif", "."}};
  for (const auto& C : Tous) {
    SCOPED_TRACE(C.Nom);
    TParametresExportAutoQuivel Charge = Record(true, 2);
    Charge.Dossier = C.Dossier;
    Fiche->ChargerParametres(Charge);
    // The first pass ends on mrOk, which would otherwise hide whether the second one kept the
    // window open.
    Fiche->DefinirModalResult(0);
    Boites.Textes.clear();
    // Ticked: told, the window stays open.
    Fiche->BtnValiderClick();
    EXPECT_EQ(Fiche->ModalResult(), 0);
    EXPECT_EQ(Boites.Textes, std::vector<std::string>{FormaterTexte(
                                 TraduireCle("EcrExportationAutoQuivelRepInexistant"), {C.Dossier})});
    // Unticked: the window closes and the export is off, the rest as loaded.
    Fiche->CheckBoxActiver->setChecked(false);
    Fiche->BtnValiderClick();
    EXPECT_EQ(Fiche->ModalResult(), mrOk);
    TParametresExportAutoQuivel Attendu = Charge;
    Attendu.Actif = false;
    EXPECT_EQ(Fiche->Parametres(), Attendu);
  }
}

TEST_F(ExportationAutoQuivel, LHeureSaisie) {
  TBoitesEssaiConsole Boites(ReponseOk);
  Fiche->ChargerParametres(Record(true, 2));
  Fiche->show();
  QApplication::setActiveWindow(Fiche);
  ASSERT_TRUE(QTest::qWaitForWindowActive(Fiche));
  // Queues the typing on the event loop, so it must be called before PanelHeureExportClick, whose
  // input field receives the keys. The text is copied because the lambda runs later, and selectAll
  // makes the keys replace what the field holds.
  const auto Taper = [](const char* Texte) {
    plateforme::BoucleCourante()->Differer([Texte = std::string(Texte)] {
      TChampsSaisie* Champ = ChampsSaisieImage();
      ASSERT_NE(Champ, nullptr);
      Champ->selectAll();
      QTest::keyClicks(Champ, VersQString(Texte));
      QTest::keyClick(Champ, Qt::Key_Return);
    });
  };
  // Hour 25 and minute 75 are both out of range: the message is shown and the caption keeps the
  // loaded hour.
  Taper("2575");
  Fiche->PanelHeureExportClick();
  EXPECT_EQ(Boites.Textes, std::vector<std::string>{TraduireCle("EcrEtatHoraireNonValide")});
  EXPECT_EQ(Fiche->PanelHeureExport->Caption(), "07:30");
  Taper("1945");
  Fiche->PanelHeureExportClick();
  EXPECT_EQ(Fiche->PanelHeureExport->Caption(), "19:45");
  Fiche->BtnValiderClick();
  // 19:45 is 19.75 hours, about 0.8229 of a day; the tolerance absorbs floating-point rounding.
  EXPECT_NEAR(Fiche->Parametres().Heure, 19.75 / 24, 1e-9);
}

TEST_F(ExportationAutoQuivel, LaCommandeRangeLeRecordQuelQueSoitLeBouton) {
  // The command opens its own window, so the fixture's goes first; the null pointer keeps TearDown
  // from destroying it twice.
  Fiche->Detruire();
  Fiche = nullptr;
  ParametresBase->SetParametresExportAutoQuivel(Record(true, 2));
  Globales.Programmations = 0;
  {
    // Cancelled after a change: the loaded record goes back, nothing re-armed.
    const auto Action = PendantLaBoucle([] {
      auto* F = dynamic_cast<TFicheExportationAutoQuivel*>(QApplication::activeModalWidget());
      ASSERT_NE(F, nullptr);
      F->RadioIntervalleHeures->setChecked(true);
      QTest::mouseClick(F->BtnFermer, Qt::LeftButton);
    });
    ParametrerExportAutoQuivel();
  }
  EXPECT_EQ(ParametresBase->ParametresExportAutoQuivel(), Record(true, 2));
  EXPECT_EQ(Globales.Programmations, 0);
  {
    const auto Action = PendantLaBoucle([] {
      auto* F = dynamic_cast<TFicheExportationAutoQuivel*>(QApplication::activeModalWidget());
      ASSERT_NE(F, nullptr);
      F->RadioIntervalleHeures->setChecked(true);
      F->CBFrequence->setCurrentIndex(2);
      QTest::mouseClick(F->BtnValider, Qt::LeftButton);
    });
    ParametrerExportAutoQuivel();
  }
  // Index 2 stands for 4 hours; the folder and the hour stay as loaded.
  TParametresExportAutoQuivel Attendu = Record(true, 3, 4);
  EXPECT_EQ(ParametresBase->ParametresExportAutoQuivel(), Attendu);
  EXPECT_EQ(Globales.Programmations, 1);
}

}  // namespace essai_ExportationAutoQuivel
