/*
 * Checks the wait windows: what they look like, how they size themselves, and how they block the
 * program's other windows while a routine runs. The fixture installs a console dialogue box, a
 * request predicate and a second window, then puts the global settings back. Two entry points take
 * a text and a routine and run the routine while their window is up, so the checks on the visible
 * window sit inside the routine. Ending a progress window and showing a report both wait in the
 * event loop; those tests queue the button press before making the call that waits.
 */
#include "ui/Patience.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/qt/BoucleQt.h"
#include "runtime/Dialogues.h"
#include "tests/ui/EssaiUi.h"
#include "ui/BoutonRapide.h"
#include "ui/Dialogue.h"
#include "ui/Libelle.h"
#include "ui/Panneaux.h"
#include "ui/TexteQt.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_patience {

namespace {

bool GRequetePatience = false;
// The predicate takes no argument, so a test chooses its answer through the global flag. The
// fixture clears the flag both before and after each test.
bool RequetePatience() {
  return GRequetePatience;
}

// The visible top-level window called Nom, or null.
QWidget* FenetreVisible(const char* Nom) {
  // Hidden windows are skipped, so a window that still exists but was closed counts as gone.
  for (QWidget* Fenetre : QApplication::topLevelWidgets())
    if (Fenetre->objectName() == Nom && Fenetre->isVisible()) return Fenetre;
  return nullptr;
}

// The console's box registered, no request running, and another window of the program shown.
class Patience : public ::testing::Test {
 protected:
  // The setters for the box and the predicate hand back the previous value, which is kept for
  // TearDown. Daemon mode is read first and then turned off.
  void SetUp() override {
    FDialogues = EnregistrerDialogues(&FConsole);
    FPredicat = DefinirPredicatRequeteEnCours(RequetePatience);
    FDemon = ModeDemon();
    DefinirModeDemon(false);
    GRequetePatience = false;
    Autre = std::make_unique<TFiche>();
    Autre->resize(100, 60);
    Autre->show();
  }
  // The registered box is a member of this fixture, so the former one has to be put back before
  // the fixture dies, or the program would keep a pointer to a destroyed object.
  void TearDown() override {
    Autre.reset();
    EnregistrerDialogues(FDialogues);
    DefinirPredicatRequeteEnCours(FPredicat);
    DefinirModeDemon(FDemon);
    GRequetePatience = false;
  }
  std::unique_ptr<TFiche> Autre;

 private:
  TDialoguesConsole FConsole;
  IDialogues* FDialogues = nullptr;
  TypePredicatRequeteEnCours FPredicat = nullptr;
  bool FDemon = false;
};

// Where each wait window is reached from, and what it is called.
struct TypeEntreePatience {
  const char* Fenetre;
  // A plain function pointer accepts the two functions as they are, and a lambda only if it
  // captures nothing.
  void (*Executer)(std::string_view Texte, const std::function<void()>& Routine);
};
const TypeEntreePatience EntreesPatience[] = {
    {"Patienter", ExecuterAvecPatience},
    {"Patience2", CrochetPatienceConsole},
    {"FichePatience",
     [](std::string_view Texte, const std::function<void()>& Routine) {
       TFichePatience* Fiche = CreerFichePatience("Essai", Texte, true, true, true, false);
       // The destructor hides and destroys the window on both ways out. Without it, a routine that
       // throws would leave the window up and break the checks made after the exception.
       struct TLiberer {
         TFichePatience* F;
         ~TLiberer() {
           F->hide();
           F->Detruire();
         }
       } Liberer{Fiche};
       Fiche->show();
       Routine();
     }},
};

// Each entry point is run twice, once with a routine that returns and once with one that throws.
// The exception has to reach the caller, and the other window has to be enabled again in both
// cases.
TEST_F(Patience, OtherWindowsDisabledWhileTheRoutineRunsAndEnabledAfterEvenWhenItThrows) {
  for (const TypeEntreePatience& Entree : EntreesPatience) {
    SCOPED_TRACE(Entree.Fenetre);
    bool Vue = false, Desactivee = false;
    Entree.Executer("Lecture de la base", [&] {
      // The state is recorded here because it exists only while the routine runs; it is judged
      // after the call returns.
      Vue = FenetreVisible(Entree.Fenetre) != nullptr;
      Desactivee = !Autre->isEnabled();
    });
    EXPECT_TRUE(Vue);
    EXPECT_TRUE(Desactivee);
    EXPECT_TRUE(Autre->isEnabled());
    EXPECT_EQ(FenetreVisible(Entree.Fenetre), nullptr);

    EXPECT_THROW(Entree.Executer("Sauvegarde", [] { throw std::runtime_error("disque plein"); }),
                 std::runtime_error);
    EXPECT_TRUE(Autre->isEnabled());
    EXPECT_EQ(FenetreVisible(Entree.Fenetre), nullptr);
  }
}

TEST_F(Patience, NoWaitWindowDuringARequest) {
  GRequetePatience = true;
  for (auto* Executer : {ExecuterAvecPatience, AppelerCrochetPatience, CrochetPatienceConsole}) {
    // Both flags start at the failing value, so a routine that is not run at all fails the test
    // too.
    bool Executee = false, Vue = true;
    Executer("Requete", [&] {
      Executee = true;
      Vue = FenetreVisible("Patienter") || FenetreVisible("Patience2") || !Autre->isEnabled();
    });
    EXPECT_TRUE(Executee);
    EXPECT_FALSE(Vue);
  }
  // The report window is refused as well during a request, and the false result tells the caller
  // so.
  EXPECT_FALSE(AfficherRapportFenetre("Rapport", "rien"));
}

TEST_F(Patience, PatienterWidensToALongText) {
  const std::string Long = "Lecture de la base des emplois du temps en cours";
  const int Largeur =
      QFontMetrics(PoliceKy{"Arial", 13, true}.VersQFont()).horizontalAdvance(VersQString(Long));
  // Makes sure that the long text really exceeds the narrow layout with the fonts of this machine;
  // otherwise the second case would not exercise the widening.
  ASSERT_GT(Largeur + 4, 168);
  struct Cas {
    std::string Texte;
    int Largeur;
  };
  // The short text leaves the window at 172. The long one gives its measured width plus 16, so a
  // text of 300 pixels would make a window of 316.
  for (const Cas& C : {Cas{"Copie", 172}, Cas{Long, Largeur + 16}}) {
    SCOPED_TRACE(C.Texte);
    TPatienter* Fenetre = TFiche::Creer<TPatienter>(C.Texte);
    EXPECT_EQ(Fenetre->width(), C.Largeur);
    EXPECT_EQ(Fenetre->height(), 203);
    EXPECT_EQ(Fenetre->Texte->Caption(), C.Texte);
    Fenetre->Detruire();
  }
}

TEST_F(Patience, Patience2CentresItsTextAndGoesWithoutAMissingPicture) {
  TPatience2* Fenetre = TFiche::Creer<TPatience2>("Fusion");
  const int Hauteur = Fenetre->Texte->height();
  // The text is centred in a banner 49 pixels high, with integer division: a height of 16 gives
  // (49 - 16) / 2 = 16.
  EXPECT_EQ(Fenetre->Texte->y(), (49 - Hauteur) / 2);
  EXPECT_EQ(Fenetre->Texte->width(), 160);
  EXPECT_FALSE(Fenetre->Image1->pixmap().isNull());
  Fenetre->Detruire();
  // A text taller than the banner starts at its top.
  Fenetre = TFiche::Creer<TPatience2>(
      "Verification des tables, des index, des liens, des droits et des horaires de toute la base en cours");
  EXPECT_EQ(Fenetre->Texte->y(), 0);
  Fenetre->Detruire();
  // The picture could not be made: the banner shows none.
  FinaliserUnitePatienc3();
  Fenetre = TFiche::Creer<TPatience2>("Fusion");
  EXPECT_TRUE(Fenetre->Image1->pixmap().isNull());
  Fenetre->Detruire();
  // The picture is shared by the windows of this process, so it is made again for the tests that
  // run later.
  InitialiserUnitePatienc3();
  EXPECT_FALSE(ImagePatience2().isNull());
}

TEST_F(Patience, ProgressWindowSizesItselfToWhatItShows) {
  struct Cas {
    const char* Nom;
    bool Jauge, Interruptible, Trace;
    int Hauteur, Largeur;
    bool Bouton, BoutonActif;
    const char* Legende;
  };
  // The heights add up from a bare 51: the trace adds 300, the gauge with an enabled button adds
  // 89, and everything together gives 51 + 300 + 89 = 440. A trace also sets the width at 590
  // instead of 250.
  const Cas Table[] = {
      // Not interruptible with a trace: the disabled "Fermer" takes no height of its own.
      {"trace only", false, false, true, 351, 590, true, false, "Fermer"},
      {"everything", true, true, true, 440, 590, true, true, "  Interrompre"},
      {"gauge, interruptible", true, true, false, 140, 250, true, true, "  Interrompre"},
      {"nothing", false, false, false, 51, 250, false, false, "Fermer"},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(C.Nom);
    TFichePatience* Fiche = CreerFichePatience("Titre", "Copie", C.Jauge, C.Interruptible, C.Trace, false);
    // A window that cannot be interrupted counts as finished from its creation.
    EXPECT_EQ(Fiche->Termine, !C.Interruptible);
    // The window must be shown before the checks, because Qt reports a child as not visible while
    // its window is hidden.
    Fiche->show();
    EXPECT_EQ(Fiche->height(), C.Hauteur);
    EXPECT_EQ(Fiche->width(), C.Largeur);
    EXPECT_EQ(Fiche->PanelBouton->isVisible(), C.Bouton);
    EXPECT_EQ(Fiche->BtnInterrompre->isEnabled(), C.BoutonActif);
    EXPECT_EQ(Fiche->BtnInterrompre->Caption(), C.Legende);
    Fiche->hide();
    Fiche->Detruire();
  }
  // A text wider than the window widens it.
  const std::string Long(60, 'W');
  TFichePatience* Fiche = CreerFichePatience("Titre", Long, false, true, false, false);
  Fiche->show();
  EXPECT_EQ(Fiche->width(),
            QFontMetrics(PoliceKy{"Arial", 16, true}.VersQFont()).horizontalAdvance(VersQString(Long)) + 30);
  Fiche->hide();
  Fiche->Detruire();
}

TEST_F(Patience, TraceAtTheStartShowsTheNewestFirst) {
  for (const bool AuDebut : {true, false}) {
    TFichePatience* Fiche = CreerFichePatience("Titre", "Copie", false, true, true, AuDebut);
    Fiche->AjouterTrace("un\r\n");
    Fiche->AjouterTrace("deux\r\n");
    // Each new line goes to the front or to the back according to AuDebut. The memo's plain text
    // separates lines with \n alone, whatever ending was added.
    EXPECT_EQ(DepuisQString(Fiche->Memo1->toPlainText()), AuDebut ? "deux\nun\n" : "un\ndeux\n");
    Fiche->Detruire();
  }
}

TEST_F(Patience, EndingWaitsForTheButtonThenForAStop) {
  TFichePatience* Fiche = CreerFichePatience("Titre", "Copie", true, true, true, false);
  Fiche->show();
  int Tours = 0;
  bool Fermer = false;
  // Two turns of the loop go by with the window waiting; the third presses its button.
  std::function<void()> Tour = [&] {
    ++Tours;
    if (Tours < 3) {
      plateforme::BoucleCourante()->Differer(Tour);
      return;
    }
    // Sampled just before the press, while the window is still waiting: the work is marked
    // finished and the button has become an enabled "Fermer".
    Fermer =
        Fiche->Termine && Fiche->BtnInterrompre->isEnabled() && Fiche->BtnInterrompre->Caption() == "Fermer";
    Fiche->BtnInterrompre->Click();
  };
  // Queued before the call below, which does not return until the button is pressed.
  plateforme::BoucleCourante()->Differer(Tour);
  Fiche->TerminerTraitement();
  EXPECT_EQ(Tours, 3);
  EXPECT_TRUE(Fermer);
  EXPECT_TRUE(Fiche->Interrompu);
  EXPECT_TRUE(DepuisQString(Fiche->Memo1->toPlainText()).ends_with("Fin de traitement\n"));

  // A stop is never taken back: on a loop of its own, the shared one put back after.
  plateforme::TBoucleQt Boucle(false);
  plateforme::IBoucle* Avant = plateforme::DefinirBoucle(&Boucle);
  // The stop is queued so that it arrives while TerminerTraitement is waiting.
  Boucle.Differer([&Boucle] { Boucle.DemanderArret(); });
  Fiche->TerminerTraitement();
  // The press above had set this to true, so the second wait must clear it, and leaving because of
  // a stop does not count as a press.
  EXPECT_FALSE(Fiche->Interrompu);
  // The shared loop goes back before Boucle leaves its scope, since the program holds its address.
  plateforme::DefinirBoucle(Avant);
  Fiche->hide();
  Fiche->Detruire();
}

TEST_F(Patience, ReportWindowHoldsTheTextUntilClosed) {
  Autre.reset();
  std::string Trace, Titre;
  bool Rendu = false;
  // The report call waits until its window is closed, so the window is examined and closed from a
  // queued function.
  plateforme::BoucleCourante()->Differer([&] {
    auto* Fiche = dynamic_cast<TFichePatience*>(FenetreVisible("FichePatience"));
    // A failed assertion leaves only this lambda, not the test. Rendu tells the test whether the
    // lambda got past it.
    ASSERT_NE(Fiche, nullptr);
    Trace = DepuisQString(Fiche->Memo1->toPlainText());
    Titre = Fiche->PanelTexte->Caption();
    EXPECT_TRUE(ComparerAvecReference(*Fiche, "FichePatienceRapport"));
    Rendu = true;
    Fiche->BtnInterrompre->Click();
  });
  EXPECT_TRUE(AfficherRapportFenetre("Verification de la base", "3 erreurs\r\n"));
  EXPECT_EQ(Titre, "Verification de la base");
  // The closing line is added after the caller's text, as at the end of any treatment in this
  // window.
  EXPECT_EQ(Trace, "3 erreurs\nFin de traitement\n");
  EXPECT_TRUE(Rendu);
  EXPECT_EQ(FenetreVisible("FichePatience"), nullptr);
}

TEST_F(Patience, WaitWindowsLookAsTheirReferences) {
  Autre.reset();
  ExecuterAvecPatience("Lecture de la base", [] {
    QWidget* Fenetre = FenetreVisible("Patienter");
    ASSERT_NE(Fenetre, nullptr);
    EXPECT_TRUE(ComparerAvecReference(*Fenetre, "Patienter"));
  });
  CrochetPatienceConsole("Sauvegarde de la base en cours", [] {
    QWidget* Fenetre = FenetreVisible("Patience2");
    ASSERT_NE(Fenetre, nullptr);
    EXPECT_TRUE(ComparerAvecReference(*Fenetre, "Patience2"));
  });
  // A gauge and a trace shown, then ended with "Fermer".
  TFichePatience* Fiche = CreerFichePatience("Fusion", "Fusion de la base...", true, true, true, false);
  // The gauge and its label are set by hand, so the picture does not depend on the progress of
  // real work.
  Fiche->ProgressBar->setValue(40);
  Fiche->PanelPourcent->DefinirCaption("40%");
  Fiche->show();
  Fiche->AjouterTrace("Tables lues : 12\r\nLiens verifies : 340\r\n");
  EXPECT_TRUE(ComparerAvecReference(*Fiche, "FichePatience"));
  // The second reference shows the finished state, which exists only while TerminerTraitement
  // waits. The first one was taken before that call.
  plateforme::BoucleCourante()->Differer([Fiche] {
    EXPECT_TRUE(ComparerAvecReference(*Fiche, "FichePatienceTerminee"));
    Fiche->BtnInterrompre->Click();
  });
  Fiche->TerminerTraitement();
  Fiche->hide();
  Fiche->Detruire();
}

}  // namespace

}  // namespace essai_patience
