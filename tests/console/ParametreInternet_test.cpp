// The e-mail settings window alone, inside the messaging window, and behind the mail's window seam:
// what it opens with, when it refuses to close, what its release writes, and the stored password it
// must never cut. Each test has a settings store and proxy variables of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "base/DialoguesCourrier.h"
#include "base/ParametresInternet.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Boucle.h"
#include "runtime/Protocole.h"
#include "runtime/Registre.h"
#include "server/console/FicheMessagerieElectronique.h"
#include "server/console/FicheParametreInternet.h"
#include "tests/console/EssaiConsole.h"
#include "tests/platform/Environnement.h"
#include "ui/FichesGerees.h"
#include "ui/Panneaux.h"
#include "ui/TexteQt.h"

namespace essai_parametreinternet_test {
namespace {

// Twenty characters, against the 12 that the password field shows.
const std::string MotDePasse20 = "Vingt-Caracteres-20!";

// A password longer than the coding of today keeps, stored as an older version or a hand did.
void StockerMotDePasseLong() {
  // Coded directly, with a length of 20 that matches the text, so the whole password goes in.
  const std::string Code = CoderTexte(MotDePasse20, TMotDePasse().CleParDefaut(), 20, 45000.5);
  std::string Stocke;
  // Each byte becomes two hexadecimal digits, high half first: 0x4B gives "4B". The unsigned type
  // matters, as a negative char would index before the start of the digit string.
  for (const unsigned char C : Code) {
    Stocke += "0123456789ABCDEF"[C >> 4];
    Stocke += "0123456789ABCDEF"[C & 15];
  }
  // This writes one value and leaves the other stored settings as they are.
  TRegistre(CheminReglagesInternet).EcrireChaineUtilisateur("MotDePasseSMTP", Stocke);
}

class ParametreInternet : public testing::Test {
 protected:
  void SetUp() override {
    // Cleared so that a proxy set on the machine running the tests cannot turn up in the fields; a
    // test that wants one defines it before creating the window.
    Environnement.Definir("all_proxy", nullptr);
    Environnement.Definir("http_proxy", nullptr);
    // Tests compare NombreFichesDifferees with exact numbers, so forms left waiting by an earlier
    // test must go first.
    LibererFichesDifferees();
  }
  void TearDown() override {
    // The timer stops first, since its action works on the windows freed below.
    Pilote.reset();
    // The messaging window goes before the settings window: while it holds the borrowed panel,
    // freeing it also frees the settings window and clears that pointer, and the next line then
    // has nothing to do.
    if (FicheMessagerieElectronique) FicheMessagerieElectronique->Detruire();
    if (FicheParametreInternet) FicheParametreInternet->Detruire();
    LibererFichesDifferees();
  }

  // Reads the store afresh, so a check sees what was really written and not what a window still
  // holds in memory.
  static TypeInfosInternet Stockes() {
    TParametresInternet Lus;
    Lus.LireRegistreVelto();
    return Lus.Infos;
  }

  // Runs Action on the settings window each time it shows modal (its result still none); Action
  // answers False when it has nothing more to do, and the window is then cancelled.
  void Piloter(std::function<bool(TFicheParametreInternet&)> Action) {
    // A modal window keeps its caller waiting, so the test cannot act on it after the call. The
    // timer fires inside the window's own event loop and acts from there.
    Pilote = plateforme::BoucleCourante()->CreerMinuterie([this, Action] {
      auto* Fiche = dynamic_cast<TFicheParametreInternet*>(QApplication::activeModalWidget());
      // A result other than none means this showing has been answered and is on its way out;
      // without that check one showing could be counted twice. A refused close leaves the result
      // at none, so the action would run again and count again.
      if (!Fiche || !Fiche->isVisible() || Fiche->ModalResult() != mrNone) return;
      ++Montrees;
      if (!Action(*Fiche)) Fiche->DefinirModalResult(mrCancel);
    });
    // It has to go on firing: a tick that finds no window does nothing, and one test may show the
    // window several times.
    Pilote->Demarrer(1, true);
  }

  TReglagesTemporaires Reglages;
  TEnvironnement Environnement;
  // Answers the message boxes with OK, so a refusal does not block the test, and keeps their texts
  // for checking.
  TBoitesEssaiConsole Boites{ReponseOk};
  std::unique_ptr<plateforme::IMinuterie> Pilote;
  int Montrees = 0;
};

TEST_F(ParametreInternet, SansValeursLeProxyVientDeLEnvironnementEtLaLiberationLEcrit) {
  // Host and port come from the one variable: "h:8080" is split into "h" and "8080". It is set
  // before the window is created, because the fields are filled at creation.
  Environnement.Definir("http_proxy", "h:8080");
  auto* Fiche = TFiche::Creer<TFicheParametreInternet>();
  EXPECT_EQ(Fiche->Titre(), TraduireCle("ParametresInternetTitre"));
  EXPECT_EQ(Fiche->size(), QSize(552, 459));
  // Where the server is chosen, the window says mail goes over TLS and how clear mail is allowed.
  EXPECT_NE(DepuisQString(Fiche->GroupBoxServeur->toolTip()).find("CourrierEnClairLocal"), std::string::npos);
  EXPECT_EQ(Fiche->EditAdresseProxy->text(), "h");
  EXPECT_EQ(Fiche->EditPortProxy->text(), "8080");
  EXPECT_EQ(Fiche->EditPortSmtp->text(), "25");
  EXPECT_EQ(Fiche->EditSmtp->text(), "");
  // The proxy is offered, not switched on.
  EXPECT_FALSE(Fiche->CBProxy->isChecked());
  EXPECT_FALSE(Fiche->PanelProxy->isEnabled());
  EXPECT_FALSE(Fiche->PanelAuthentificationSMTP->isEnabled());
  // No button was pressed: freeing the window is enough to write its fields, so the proxy taken
  // from the environment is now a stored setting.
  Fiche->Detruire();
  const TypeInfosInternet Lus = Stockes();
  EXPECT_EQ(Lus.ServeurProxy, "h");
  EXPECT_EQ(Lus.PortProxy, "8080");
  EXPECT_EQ(Lus.PortSMTP, "25");
  EXPECT_FALSE(Lus.UtiliserProxy);
}

TEST_F(ParametreInternet, LesValeursDuProgrammeLEmportentEtChaqueCaseSuitLaSienne) {
  Environnement.Definir("http_proxy", "h:8080");
  TParametresInternet Programme;
  // The address is stored without a port, to show that the fallback works field by field and not
  // for the proxy as a whole.
  Programme.Infos.ServeurProxy = "mien.example";
  // Stored text uses one byte per character, here E9 for the accented e; the window must turn it
  // into Unicode, as the check on EditName shows.
  Programme.Infos.Nom = "Secr\xE9tariat";
  Programme.Infos.UtiliserProxy = true;
  Programme.Infos.AuthentificationSMTP = true;
  Programme.Infos.CompteSMTP = "compte";
  Programme.EcrireRegistreVelto();
  auto* Fiche = TFiche::Creer<TFicheParametreInternet>();
  EXPECT_EQ(Fiche->EditAdresseProxy->text(), "mien.example");
  // An empty port of the program still takes the fallback's.
  EXPECT_EQ(Fiche->EditPortProxy->text(), "8080");
  EXPECT_EQ(Fiche->EditName->text(), QString::fromUtf8("Secrétariat"));
  EXPECT_TRUE(Fiche->CBProxy->isChecked());
  EXPECT_TRUE(Fiche->PanelProxy->isEnabled());
  EXPECT_TRUE(Fiche->CheckBoxRequiertAuthentification->isChecked());
  EXPECT_TRUE(Fiche->PanelAuthentificationSMTP->isEnabled());
  EXPECT_EQ(Fiche->EditNomCompteSMTP->text(), "compte");
  Fiche->Detruire();
}

TEST_F(ParametreInternet, LaSourisEtLeClavierBasculentChaquePanneau) {
  auto* Fiche = TFiche::Creer<TFicheParametreInternet>();
  Fiche->show();
  QApplication::processEvents();
  const struct {
    QCheckBox* Case;
    QWidget* Panneau;
  } Cases[] = {{Fiche->CheckBoxRequiertAuthentification, Fiche->PanelAuthentificationSMTP},
               {Fiche->CBProxy, Fiche->PanelProxy}};
  for (const auto& C : Cases) {
    // A point on the tick box itself, near the left edge. The default click at the centre of a
    // wide check box could land beyond its label and do nothing.
    const QPoint Indicateur(6, C.Case->height() / 2);
    QTest::mouseClick(C.Case, Qt::LeftButton, {}, Indicateur);
    EXPECT_TRUE(C.Case->isChecked()) << C.Case->text().toStdString();
    EXPECT_TRUE(C.Panneau->isEnabled()) << C.Case->text().toStdString();
    // The order lets both devices work both ways: the mouse ticks, the space bar unticks, the
    // space bar ticks, the mouse unticks. The panel must follow at every step.
    QTest::keyClick(C.Case, Qt::Key_Space);
    EXPECT_FALSE(C.Case->isChecked()) << C.Case->text().toStdString();
    EXPECT_FALSE(C.Panneau->isEnabled()) << C.Case->text().toStdString();
    QTest::keyClick(C.Case, Qt::Key_Space);
    EXPECT_TRUE(C.Panneau->isEnabled()) << C.Case->text().toStdString();
    QTest::mouseClick(C.Case, Qt::LeftButton, {}, Indicateur);
    EXPECT_FALSE(C.Panneau->isEnabled()) << C.Case->text().toStdString();
  }
  Fiche->Detruire();
}

TEST_F(ParametreInternet, LAuthentificationSansCompteRefuseDeFermer) {
  auto* Fiche = TFiche::Creer<TFicheParametreInternet>();
  Fiche->show();
  QApplication::processEvents();
  // The settings store is new, so the account field is empty and this tick alone makes the
  // settings invalid.
  Fiche->CheckBoxRequiertAuthentification->setChecked(true);
  const std::string Message = TraduireCle("FicheParametreInternetCompteSMTPVide");
  // By the title bar, then by the button: refused both times, with the message each time.
  EXPECT_FALSE(Fiche->close());
  EXPECT_TRUE(Fiche->isVisible());
  Fiche->ButtonValider->click();
  EXPECT_TRUE(Fiche->isVisible());
  // The result has to stay at none after a refusal, or a modal showing would end despite it.
  EXPECT_EQ(Fiche->ModalResult(), mrNone);
  EXPECT_EQ(Boites.Textes, (std::vector<std::string>{Message, Message}));
  // Unticked, or with an account, it closes without a word.
  Fiche->CheckBoxRequiertAuthentification->setChecked(false);
  EXPECT_TRUE(Fiche->close());
  Fiche->CheckBoxRequiertAuthentification->setChecked(true);
  Fiche->EditNomCompteSMTP->setText("compte");
  // The window was closed just above; it is shown again so that its being hidden afterwards proves
  // that the button closed it.
  Fiche->show();
  Fiche->ButtonValider->click();
  EXPECT_FALSE(Fiche->isVisible());
  EXPECT_EQ(Fiche->ModalResult(), mrOk);
  // Still the two messages from the refusals: neither successful close added one.
  EXPECT_EQ(Boites.Textes.size(), 2u);
  Fiche->Detruire();
}

TEST_F(ParametreInternet, UnMotDePasseTropLongPourLeChampNEstJamaisCoupe) {
  TParametresInternet Programme;
  Programme.Infos.AuthentificationSMTP = true;
  Programme.Infos.CompteSMTP = "compte";
  // Written before the long password, because writing the full settings afterwards would replace
  // the stored password.
  Programme.EcrireRegistreVelto();
  StockerMotDePasseLong();
  // The settings must read back all 20 characters before the test can show that the window keeps
  // them.
  ASSERT_EQ(Stockes().MotDePasseSMTP, MotDePasse20);
  const struct {
    const char* Tape;  // null: the field is left alone
    std::string Stocke;
  } Cas[] = {{nullptr, MotDePasse20}, {"nouveau", "nouveau"}};
  // The order of the rows matters: the first must leave the long password in the store, and the
  // second starts from it.
  for (const auto& C : Cas) {
    auto* Fiche = TFiche::Creer<TFicheParametreInternet>();
    // The field holds 12 of the 20 characters, so writing its text back would lose 8. An untouched
    // field must leave the stored password alone.
    EXPECT_EQ(Fiche->EditMotDePasseSMTP->text().size(), 12);
    // Shown as stars only.
    EXPECT_EQ(Fiche->EditMotDePasseSMTP->echoMode(), QLineEdit::Password);
    // The mask character comes from the style and not from the echo mode, so it is checked
    // separately, with the field passed in because the answer may depend on it.
    EXPECT_EQ(Fiche->EditMotDePasseSMTP->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                            Fiche->EditMotDePasseSMTP),
              '*');
    EXPECT_TRUE(Fiche->EditMotDePasseSMTP->toolTip().isEmpty());
    if (C.Tape) {
      Fiche->show();
      QApplication::processEvents();
      // Selected first so that the typing replaces the text; otherwise the keys would be added to
      // the 12 characters already there.
      Fiche->EditMotDePasseSMTP->selectAll();
      QTest::keyClicks(Fiche->EditMotDePasseSMTP, C.Tape);
    }
    Fiche->Detruire();
    EXPECT_EQ(Stockes().MotDePasseSMTP, C.Stocke) << (C.Tape ? C.Tape : "untouched");
  }
  // Through the seam too: the values read back keep it whole.
  Piloter([](TFicheParametreInternet& F) {
    F.ButtonValider->click();
    return true;
  });
  // The last row left "nouveau" in the store, so the long password has to be put back.
  StockerMotDePasseLong();
  TypeInfosInternet Infos;
  // As the next test shows, a true second argument forces the window to appear, and a true third
  // one keeps it from appearing at all.
  ObtenirParametresInternet(Infos, true, false);
  EXPECT_EQ(Montrees, 1);
  EXPECT_EQ(Infos.MotDePasseSMTP, MotDePasse20);
  EXPECT_EQ(Stockes().MotDePasseSMTP, MotDePasse20);
}

// ---- Behind the seam ---------------------------------------------------------------------------

TEST_F(ParametreInternet, LaConsoleRepondAuxQuestionsDuCourrier) {
  ASSERT_NE(DialoguesCourrier(), nullptr);
  // Incomplete: shown until server, port and name are all given.
  int Etape = 0;
  // Etape lives outside the action because it has to last over several showings: the first gives
  // the server, later ones the name.
  Piloter([&Etape](TFicheParametreInternet& F) {
    if (Etape == 0) {
      F.EditSmtp->setText("smtp.lycee.example");
    } else {
      // The literal is split because "e" is also a hexadecimal digit and would otherwise be read
      // as part of the escape before it.
      F.EditName->setText("Lyc\xC3\xA9" "e");
    }
    ++Etape;
    F.ButtonValider->click();
    return true;
  });
  TypeInfosInternet Infos;
  // False because the name is still missing, although the window was accepted. What was typed is
  // returned and stored all the same, so the next call needs only the name.
  EXPECT_FALSE(ObtenirParametresInternet(Infos, false, false));
  EXPECT_EQ(Montrees, 1);
  EXPECT_EQ(Infos.ServeurSMTP, "smtp.lycee.example");
  EXPECT_EQ(Stockes().ServeurSMTP, "smtp.lycee.example");
  EXPECT_TRUE(ObtenirParametresInternet(Infos, false, false));
  EXPECT_EQ(Montrees, 2);
  // The name was typed as Unicode and comes back with one byte per character.
  EXPECT_EQ(Infos.Nom, "Lyc\xE9" "e");
  EXPECT_EQ(Infos.PortSMTP, "25");

  // Complete: nothing shows unless forced; never without the dialogue allowed.
  EXPECT_TRUE(ObtenirParametresInternet(Infos, false, false));
  EXPECT_EQ(Montrees, 2);
  EXPECT_TRUE(ObtenirParametresInternet(Infos, true, true));
  EXPECT_EQ(Montrees, 2);
  EXPECT_TRUE(ObtenirParametresInternet(Infos, true, false));
  EXPECT_EQ(Montrees, 3);

  // Writing default settings empties the store, so the next call finds them incomplete. With the
  // window not allowed, it can only answer False, and the count stays at 3.
  TParametresInternet().EcrireRegistreVelto();
  EXPECT_FALSE(ObtenirParametresInternet(Infos, false, true));
  EXPECT_EQ(Montrees, 3);
}

// ---- Inside the messaging window ---------------------------------------------------------------

TEST_F(ParametreInternet, LaMessagerieEmprunteLeCadreDesParametres) {
  CreerFicheGeree(FicheMessagerieElectronique);
  TFicheMessagerieElectronique& Hote = *FicheMessagerieElectronique;
  Hote.show();
  QApplication::processEvents();
  EXPECT_EQ(Hote.Titre(), TraduireCle("EcrParametreInternetMessagerieParametreEmail"));
  EXPECT_EQ(DepuisQString(Hote.Button1->text()), TraduireCle("SupConstFermer"));
  EXPECT_EQ(Hote.size(), QSize(558, 436));
  // The test created only the messaging window; the settings window was made along with it.
  ASSERT_NE(FicheParametreInternet, nullptr);
  TFicheParametreInternet& Parametres = *FicheParametreInternet;
  // Only the panel is lent. The window it belongs to stays hidden, while its fields show inside
  // the host.
  EXPECT_FALSE(Parametres.isVisible());
  EXPECT_TRUE(Hote.PanneauPrete());
  EXPECT_EQ(Parametres.PanelPrincipal->parentWidget(), Hote.PanelInternetMessagerie);
  // The panel keeps a margin of 10 on every side: an area of 500 by 400 would give it 480 by 380,
  // placed at (10, 10).
  EXPECT_EQ(Parametres.PanelPrincipal->geometry(), Hote.PanelInternetMessagerie->rect().adjusted(10, 10, -10, -10));
  EXPECT_EQ(Parametres.PanelEspaceHaut->height(), 8);
  EXPECT_EQ(Parametres.PanelEspaceBas->height(), 8);
  // The last group fits, and nothing lies under the close button.
  EXPECT_LE(Parametres.GroupBoxProxy->geometry().bottom(), Parametres.PanelPrincipal->height());
  EXPECT_TRUE(Parametres.EditPortProxy->isVisibleTo(&Hote));
  EXPECT_TRUE(Hote.Button1->isVisible());
}

TEST_F(ParametreInternet, UnCadreEnAttenteDeLiberationPartAvantLeNouveau) {
  CreerFicheGeree(FicheParametreInternet);
  // A QPointer turns null when its object is destroyed, so it can tell a freed window from one
  // that is merely hidden.
  const QPointer<TFicheParametreInternet> Ancien(FicheParametreInternet);
  Ancien->EditName->setText("Ancien");
  // The old window is now waiting and still exists; creating the messaging window has to free it,
  // and so write it, before making a new one.
  DifferLiberationFiche(FicheParametreInternet);
  auto* Hote = TFiche::Creer<TFicheMessagerieElectronique>();
  EXPECT_TRUE(Ancien.isNull());
  EXPECT_EQ(NombreFichesDifferees(), 0);
  ASSERT_NE(FicheParametreInternet, nullptr);
  // The new one opens on what the old one wrote as it went.
  EXPECT_EQ(FicheParametreInternet->EditName->text(), "Ancien");
  // A frame freed while it holds the panel takes the settings window with it, written.
  FicheParametreInternet->EditName->setText("Avec le cadre");
  // Freed directly, with no close before it, so the settings can only have been written by the
  // release.
  Hote->Detruire();
  EXPECT_EQ(FicheParametreInternet, nullptr);
  EXPECT_EQ(Stockes().Nom, "Avec le cadre");
}

TEST_F(ParametreInternet, FermerLaMessagerieEcritEtLibereLesDeuxFenetres) {
  const struct {
    const char* Comment;
    std::function<void(TFicheMessagerieElectronique&)> Fermer;
  } Cas[] = {{"button", [](TFicheMessagerieElectronique& H) { H.Button1->click(); }},
             {"escape", [](TFicheMessagerieElectronique& H) { QTest::keyClick(&H, Qt::Key_Escape); }},
             {"title bar", [](TFicheMessagerieElectronique& H) { H.close(); }}};
  for (const auto& C : Cas) {
    CreerFicheGeree(FicheMessagerieElectronique);
    const QPointer<TFicheMessagerieElectronique> Hote(FicheMessagerieElectronique);
    const QPointer<TFicheParametreInternet> Parametres(FicheParametreInternet);
    Hote->show();
    QApplication::processEvents();
    // Each way of closing stores its own name as the server, so a row cannot pass on the value
    // left by the one before.
    Parametres->EditSmtp->setText(C.Comment);
    C.Fermer(*Hote);
    // The settings window is gone at once, but the messaging window is only hidden and queued: it
    // is still handling its own click, key or close event, and is destroyed later by
    // LibererFichesDifferees.
    EXPECT_TRUE(Parametres.isNull()) << C.Comment;
    EXPECT_EQ(Stockes().ServeurSMTP, C.Comment);
    ASSERT_FALSE(Hote.isNull()) << C.Comment;
    EXPECT_FALSE(Hote->isVisible()) << C.Comment;
    EXPECT_EQ(NombreFichesDifferees(), 1) << C.Comment;
    LibererFichesDifferees();
    EXPECT_TRUE(Hote.isNull()) << C.Comment;
    EXPECT_EQ(FicheMessagerieElectronique, nullptr) << C.Comment;
  }
}

TEST_F(ParametreInternet, UneFermetureRefuseeGardeLesDeuxFenetres) {
  CreerFicheGeree(FicheMessagerieElectronique);
  TFicheMessagerieElectronique& Hote = *FicheMessagerieElectronique;
  Hote.show();
  QApplication::processEvents();
  FicheParametreInternet->CheckBoxRequiertAuthentification->setChecked(true);
  FicheParametreInternet->EditNomCompteSMTP->clear();
  Hote.Button1->click();
  // A second refusal, by the title bar this time, which makes two messages with the one from the
  // button.
  EXPECT_FALSE(Hote.close());
  EXPECT_TRUE(Hote.isVisible());
  ASSERT_NE(FicheParametreInternet, nullptr);
  EXPECT_TRUE(Hote.PanneauPrete());
  EXPECT_EQ(NombreFichesDifferees(), 0);
  EXPECT_EQ(Boites.Textes.size(), 2u);
  EXPECT_EQ(Boites.Textes.back(), TraduireCle("FicheParametreInternetCompteSMTPVide"));
  // The tick exists only in the window: a refused close must not write the settings.
  EXPECT_FALSE(Stockes().AuthentificationSMTP);
}

TEST_F(ParametreInternet, LaCommandeMessagerieOuvreLaFenetreModale) {
  // Cancelled from outside (all windows closed): its settings are written all the same.
  Pilote = plateforme::BoucleCourante()->CreerMinuterie([this] {
    auto* Hote = dynamic_cast<TFicheMessagerieElectronique*>(QApplication::activeModalWidget());
    // Once a result is set the window is already closing, and FicheParametreInternet may be gone,
    // so later ticks leave it alone.
    if (!Hote || Hote->ModalResult() != mrNone) return;
    ++Montrees;
    FicheParametreInternet->EditEmail->setText("secretariat@lycee.example");
    // The first showing is closed by its button, the second by a result set from outside.
    if (Montrees == 1)
      Hote->Button1->click();
    else
      Hote->DefinirModalResult(mrCancel);
  });
  Pilote->Demarrer(1, true);
  for (int Fois = 1; Fois <= 2; ++Fois) {
    // The store is emptied before each round, so the address found after the second cannot be left
    // over from the first.
    TParametresInternet().EcrireRegistreVelto();
    // Returns once the timer has closed the window, so the checks below see the finished state.
    OuvrirMessagerieElectronique();
    EXPECT_EQ(Montrees, Fois);
    EXPECT_EQ(FicheParametreInternet, nullptr);
    EXPECT_EQ(Stockes().Email, "secretariat@lycee.example");
    // Still one after the second round: the windows waiting to be freed do not pile up from one
    // opening to the next.
    EXPECT_EQ(NombreFichesDifferees(), 1);
  }
}

}  // namespace
}  // namespace essai_parametreinternet_test
