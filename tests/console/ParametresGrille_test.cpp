// The time-grid dialog: what confirming gives the grid, the base parameters, the general parameters
// and the sites; what a refused closing, an impossible grid and Cancel leave; a click on a day.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdint>

#include "base/ConsoleBase.h"
#include "model/placement/Sites.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/JoursOuvres.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Flux.h"
#include "server/console/FicheParametresAutorisations.h"
#include "tests/console/EssaiConsole.h"
#include "tests/ui/EssaiUi.h"
#include "ui/ListeNommee.h"

namespace {

// A console with a base whose changes are to be saved, or not.
class TConsoleGrille final : public IConsoleBase {
 public:
  // What BaseAEnregistrer answers. Set to true, it makes closing the base go through the question
  // about unsaved changes.
  bool AEnregistrer = false;
  // Counts the calls to FermerJournalModifications. The tests read it as the sign that the base
  // was really closed: 1 after a confirmed grid, 0 after a refusal.
  int JournauxFermes = 0;
  void RetrouverUtilisateurCourant() override {}
  void EnregistrerBaseDuProfil(const std::string&) override {}
  std::string NomBaseServeur() override { return {}; }
  void DefinirBaseServeur(const std::string&, bool) override {}
  bool ServeurActif() override { return false; }
  bool ModeExclusif() override { return false; }
  void SignalerBaseEnregistree() override {}
  void DefinirFichierTyx(bool, const std::string&, const std::string&) override {}
  bool BaseConsultee() override { return false; }
  bool BaseAEnregistrer() override { return AEnregistrer; }
  void MarquerBaseNonModifiee() override {}
  void MemoriserBaseRecente(const std::string&) override {}
  void RafraichirMenusBasesRecentes() override {}
  void ProgrammerSauvegarde() override {}
  void ProgrammerArchivage() override {}
  void ProgrammerClotureAuto() override {}
  bool CommandeEnregistrer() override { return true; }
  void DefautsPlacementNouvelleBase() override {}
  void FermerJournalModifications() override { ++JournauxFermes; }
  void ProgrammerTimerJournal(uint32_t) override {}
};

// Sites managed with pauses: what the dialog's reset must replace, and nothing else.
TypeParametresSites SitesGeres() {
  // Starts from a block of zeros, so the two bytes set below are the only values that differ from
  // zero once LireParametres has read it.
  uint8_t Octets[TailleParametresSites] = {};
  Octets[DecalageActivationSites] = 2;
  Octets[DecalageMaxChangementsProfesseurs] = 9;
  TFluxMemoire Flux(Octets, sizeof Octets);
  InstanceSites().LireParametres(Flux);
  // Returned by value: the caller's copy keeps these settings even after the dialog has replaced
  // those held by InstanceSites().
  return InstanceSites().ParametresSites();
}

// Finds the dialog from inside its own modal loop. It gives null when no modal window is active or
// when that window is of another type, so callers check it before use.
TFicheParametresAutorisations* Dialogue() {
  return dynamic_cast<TFicheParametresAutorisations*>(QApplication::activeModalWidget());
}

// The grid dimensions, the base parameters, the sites and the console are global, so each test
// would leak into the next. SetUp saves them before setting known values, and TearDown puts them
// back.
class ParametresGrille : public testing::Test {
 protected:
  void SetUp() override {
    // Another test may already have made the base parameters. FCree records that this fixture made
    // them, so that TearDown deletes only its own object.
    if (!ParametresBase) {
      ParametresBase = new TParametresBase;
      FCree = true;
    }
    FJours = ParametresBase->JoursOuvres();
    FConversion = ConversionEnCours;
    FConservation = JoursConservationJournal;
    FGrille[0] = NombreJours;
    FGrille[1] = NombreHeuresParJour;
    FGrille[2] = NombrePasParHeure;
    // Must come before SitesGeres, which overwrites the same global settings; afterwards the
    // earlier ones could no longer be saved.
    InstanceSites().EcrireParametres(FSites);
    // The call hands back the console registered until now, which TearDown registers again before
    // the Console member is destroyed.
    FConsoleAvant = EnregistrerConsoleBase(&Console);
    // Monday to Saturday, one day of 10 hours of 30 minutes, a journal kept 9 days, managed sites.
    ParametresBase->SetJoursOuvres(TJoursOuvres::JoursParDefaut);
    // A day has 10 * 2 = 20 places. The grid has one day although six are worked, so a confirmed
    // dialog visibly moves NombreJours from 1 to 6.
    ASSERT_TRUE(DefinirDimensionsGrille(1, 10, 2));
    JoursConservationJournal = 9;
    ConversionEnCours = false;
    Sites = SitesGeres();
  }
  void TearDown() override {
    EnregistrerConsoleBase(FConsoleAvant);
    ConversionEnCours = FConversion;
    JoursConservationJournal = FConservation;
    // Goes through ParametresBase, so it has to run before the deletion at the end.
    ParametresBase->SetJoursOuvres(FJours);
    DefinirDimensionsGrille(FGrille[0], FGrille[1], FGrille[2]);
    // Writing left the position at the end of the stream; without going back to 0 the read would
    // find none of the saved settings.
    FSites.SetPosition(0);
    InstanceSites().LireParametres(FSites);
    if (FCree) {
      delete ParametresBase;
      ParametresBase = nullptr;
    }
  }
  // Nothing changed since SetUp.
  void RienNAChange() {
    // Compares every value that a confirmed dialog could have altered with the one SetUp gave, the
    // sites against the copy kept in Sites.
    EXPECT_EQ(ParametresBase->JoursOuvres(), TJoursOuvres::JoursParDefaut);
    EXPECT_EQ(NombreJours, 1);
    EXPECT_EQ(NombreHeuresParJour, 10);
    EXPECT_EQ(NombrePasParHeure, 2);
    EXPECT_EQ(NombrePlacesParJour, 20);
    EXPECT_EQ(JoursConservationJournal, 9);
    EXPECT_EQ(InstanceSites().ParametresSites(), Sites);
  }

  TConsoleGrille Console;
  TypeParametresSites Sites{};

 private:
  bool FCree = false;
  uint8_t FJours = 0;
  bool FConversion = false;
  int32_t FConservation = 0;
  // Days, hours per day and steps per hour, in the order DefinirDimensionsGrille takes them.
  int32_t FGrille[3] = {};
  TFluxMemoire FSites;
  IConsoleBase* FConsoleAvant = nullptr;
};

// 8 hours (item 6) of 15 minutes, then Valider.
void HuitHeuresQuartDHeure() {
  // Runs inside the dialog's loop. The list goes from 2 to 24 hours, which makes 23 items, and an
  // item's index is its hours less 2: index 8 is 10 hours, index 6 is 8 hours.
  TFicheParametresAutorisations* D = Dialogue();
  ASSERT_NE(D, nullptr);
  EXPECT_EQ(D->ComboHeures->count(), 23);
  EXPECT_EQ(D->ComboHeures->itemText(0), QStringLiteral("2 heures"));
  EXPECT_EQ(D->ComboHeures->itemText(22), QStringLiteral("24 heures"));
  // The running grid shows: 10 hours, 30 minutes.
  EXPECT_EQ(D->ComboHeures->currentIndex(), 8);
  EXPECT_TRUE(D->RadioPas30->isChecked());
  D->ComboHeures->setCurrentIndex(6);
  D->RadioPas15->setChecked(true);
  // The click is handled before mouseClick returns, so a caller can look at once at whether the
  // dialog accepted or stayed open.
  QTest::mouseClick(D->ButtonValider, Qt::LeftButton);
}

TEST_F(ParametresGrille, ValiderDonneLaGrilleLesJoursEtRemetLesSites) {
  TBoitesEssaiConsole Boites(ReponseOk);
  // Has to be planned before ParametrerGrilleHoraire, which does not return until the dialog has
  // closed.
  const auto Action = PendantLaBoucle(HuitHeuresQuartDHeure);
  ASSERT_TRUE(ParametrerGrilleHoraire());
  EXPECT_TRUE(Boites.Textes.empty());
  EXPECT_EQ(Console.JournauxFermes, 1) << "the open base closed";
  EXPECT_EQ(ParametresBase->JoursOuvres(), TJoursOuvres::JoursParDefaut);
  // The number of days comes from the worked days, Monday to Saturday, and not from the single day
  // the grid had.
  EXPECT_EQ(NombreJours, 6);
  EXPECT_EQ(NombreHeuresParJour, 8);
  EXPECT_EQ(NombrePasParHeure, 4);
  EXPECT_EQ(NombrePasParHeureSaisi, 4);
  // 8 hours of 4 steps give 32 places a day, and 6 days give 192. The last indexes are one less,
  // 31 and 191.
  EXPECT_EQ(NombrePlacesParJour, 32);
  EXPECT_EQ(DernierePlaceDuJour, 31);
  EXPECT_EQ(NombrePlaces, 192);
  EXPECT_EQ(DernierePlace, 191);
  EXPECT_EQ(DernierMotPlaces, 6);
  EXPECT_EQ(NombreMotsPlaces, 7);
  EXPECT_EQ(JoursConservationJournal, 5) << "the general parameters back to their defaults";
  const TypeParametresSites& Remis = InstanceSites().ParametresSites();
  EXPECT_EQ(Remis.ActivationSites, 0);
  // The pauses follow the new day of 32 places: 16 opens its second half and 31 is its last place.
  // The 2 and the 9 that SitesGeres had set are replaced by 0 and 3.
  EXPECT_EQ(Remis.Pauses[1].Position, 16);
  EXPECT_EQ(Remis.Pauses[2].Position, 31);
  EXPECT_EQ(Remis.MaxChangementsProfesseurs, 3);
}

TEST_F(ParametresGrille, PendantUneConversionLesParametresGenerauxRestent) {
  TBoitesEssaiConsole Boites(ReponseOk);
  // With this flag the grid still changes, but the journal keeps its 9 days instead of going back
  // to 5.
  ConversionEnCours = true;
  const auto Action = PendantLaBoucle(HuitHeuresQuartDHeure);
  ASSERT_TRUE(ParametrerGrilleHoraire());
  EXPECT_EQ(NombrePlacesParJour, 32);
  EXPECT_EQ(JoursConservationJournal, 9);
}

TEST_F(ParametresGrille, LaBaseQuiNeSeFermePasGardeLeDialogueEtRienNeChange) {
  // The unsaved changes raise a question, and the Cancel answer below refuses the closing.
  Console.AEnregistrer = true;
  TBoitesEssaiConsole Boites(ReponseAnnuler);
  bool Ouvert = false;
  const auto Action = PendantLaBoucle([&Ouvert] {
    HuitHeuresQuartDHeure();
    TFicheParametresAutorisations* D = Dialogue();
    ASSERT_NE(D, nullptr);
    // Read after Valider was clicked: no modal result and no confirmation means that the dialog is
    // still waiting for the user.
    Ouvert = D->isVisible() && D->ModalResult() == mrNone && !D->Confirme();
    // Ends the modal loop; without it ParametrerGrilleHoraire would not return.
    QTest::mouseClick(D->ButtonAnnuler, Qt::LeftButton);
  });
  EXPECT_FALSE(ParametrerGrilleHoraire());
  EXPECT_TRUE(Ouvert) << "the dialog stays open";
  EXPECT_EQ(Boites.Textes.size(), 1u) << "the question about the unsaved changes";
  EXPECT_EQ(Console.JournauxFermes, 0);
  RienNAChange();
}

TEST_F(ParametresGrille, UneGrilleSansJourEstRefuseeAvantQueLaBaseNeSeFerme) {
  Console.AEnregistrer = true;
  TBoitesEssaiConsole Boites(ReponseOui);
  bool Ouvert = false;
  const auto Action = PendantLaBoucle([&Ouvert] {
    TFicheParametresAutorisations* D = Dialogue();
    ASSERT_NE(D, nullptr);
    // Each call flips one day. Days 1 to 6 are worked at the start and day 7 is not, so six flips
    // leave no worked day.
    for (int Jour = 1; Jour <= 6; ++Jour) D->BasculerJour(Jour);
    EXPECT_EQ(D->JoursOuvres().NombreJoursOuvres(), 0);
    QTest::mouseClick(D->ButtonValider, Qt::LeftButton);
    Ouvert = D->isVisible() && !D->Confirme();
    QTest::mouseClick(D->ButtonAnnuler, Qt::LeftButton);
  });
  EXPECT_FALSE(ParametrerGrilleHoraire());
  EXPECT_TRUE(Ouvert);
  // A single box, about the impossible grid. The question about unsaved changes was not asked
  // although AEnregistrer is true, which shows that the grid is checked before the closing.
  EXPECT_EQ(Boites.Textes, std::vector<std::string>{TraduireCle("EcrParamGrilleImpossible")});
  EXPECT_EQ(Console.JournauxFermes, 0) << "the base stays open";
  RienNAChange();
}

TEST_F(ParametresGrille, AnnulerNeChangeRien) {
  TBoitesEssaiConsole Boites(ReponseOk);
  const auto Action = PendantLaBoucle([] {
    TFicheParametresAutorisations* D = Dialogue();
    ASSERT_NE(D, nullptr);
    D->BasculerJour(7);
    D->ComboHeures->setCurrentIndex(0);
    D->RadioPas10->setChecked(true);
    QTest::mouseClick(D->ButtonAnnuler, Qt::LeftButton);
  });
  EXPECT_FALSE(ParametrerGrilleHoraire());
  EXPECT_TRUE(Boites.Textes.empty());
  RienNAChange();
}

TEST_F(ParametresGrille, SansHeureChoisieLesHeuresRestent) {
  TBoitesEssaiConsole Boites(ReponseOk);
  // 30 hours lie outside the 2 to 24 of the list, so no item is selected, and one step per hour
  // shows as 60 minutes. Confirming then keeps the 30 hours, giving 30 * 1 = 30 places.
  ASSERT_TRUE(DefinirDimensionsGrille(1, 30, 1));
  const auto Action = PendantLaBoucle([] {
    TFicheParametresAutorisations* D = Dialogue();
    ASSERT_NE(D, nullptr);
    EXPECT_EQ(D->ComboHeures->currentIndex(), -1);
    EXPECT_TRUE(D->RadioPas60->isChecked());
    QTest::mouseClick(D->ButtonValider, Qt::LeftButton);
  });
  ASSERT_TRUE(ParametrerGrilleHoraire());
  EXPECT_EQ(NombreHeuresParJour, 30);
  EXPECT_EQ(NombrePlacesParJour, 30);
  EXPECT_EQ(NombreJours, 6);
}

TEST_F(ParametresGrille, UnClicBasculeLeJourEtSonFond) {
  // Shown directly and not through ParametrerGrilleHoraire, so no modal loop runs and the test can
  // click and check in turn.
  auto* D = TFiche::Creer<TFicheParametresAutorisations>();
  D->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(D));
  TTyxStringList& Liste = *D->ListeJoursOuvres;
  EXPECT_EQ(Liste.ColCount(), 7);
  EXPECT_EQ(Liste.GetColWidths(0), 47);
  // Grid column 0 is Monday, column 6 Sunday (not worked).
  const QRect Lundi = Liste.RectangleCellule(0, 0);
  const QRect Dimanche = Liste.RectangleCellule(6, 0);
  // Takes the colour 2 pixels inside the cell's top left corner, which must be background and not
  // text or border. Each call grabs the list again, so it sees the state after the clicks.
  const auto Fond = [&Liste](const QRect& R) {
    return QColor(Liste.viewport()->grab().toImage().pixel(R.left() + 2, R.top() + 2));
  };
  EXPECT_EQ(Fond(Lundi), QColor(255, 255, 255));
  EXPECT_EQ(Fond(Dimanche), QColor(192, 192, 192));
  QTest::mouseClick(Liste.viewport(), Qt::LeftButton, Qt::NoModifier, Lundi.center());
  QTest::mouseClick(Liste.viewport(), Qt::LeftButton, Qt::NoModifier, Dimanche.center());
  // Grid columns count from 0 and days from 1: column 0 flips day 1, column 6 flips day 7.
  EXPECT_FALSE(D->JoursOuvres().EstJourOuvre(1));
  EXPECT_TRUE(D->JoursOuvres().EstJourOuvre(7));
  EXPECT_EQ(Fond(Lundi), QColor(192, 192, 192));
  EXPECT_EQ(Fond(Dimanche), QColor(255, 255, 255));
  // A right click changes nothing; the base parameters' days are the window's copy's start only.
  QTest::mouseClick(Liste.viewport(), Qt::RightButton, Qt::NoModifier, Lundi.center());
  EXPECT_FALSE(D->JoursOuvres().EstJourOuvre(1));
  EXPECT_EQ(ParametresBase->JoursOuvres(), TJoursOuvres::JoursParDefaut);
  D->Detruire();
}

}  // namespace
