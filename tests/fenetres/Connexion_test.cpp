/*
 * Tests the login dialog through the functions that show it, and the delay imposed per code after
 * failed passwords. The fixture loads users, groups, one profile and their assignments. A test
 * installs a handler with Piloter or Repondre, then calls DemanderLogin or
 * ConfirmerMotDePasseUtilisateur, whose dialogs go to that handler, so it must be in place before
 * the call. Messages, titles, the last code and the failure counts outlive a call, so the table
 * tests reset those they check before each row.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "fenetres/Connexion.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/ProfilProtocole.h"
#include "tests/fenetres/EssaiFenetres.h"
#include "tests/ui/EssaiUi.h"
#include "ui/Panneaux.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_connexion {

namespace {

// One showing of the login dialog: what is typed, and the button pressed.
struct TypeSaisieLogin {
  std::string Code, MotDePasse;
  // False presses CancelBtn after the fields are filled, so a right password can be typed and
  // still give no login.
  bool Valider = true;
  // Seconds the clock moves before this showing is answered.
  int Avance = 1000;
};

class Connexion : public TFenetresEssai {
 protected:
  void SetUp() override {
    TFenetresEssai::SetUp();
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(1, "SPR", "superviseur", 1, "SPR-PASS")));
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(2, "ADM", "admin", 1, "ADM-PASS")));
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(3, "MOD", "modifieur", 0, "MOD-PASS")));
    // The marker is stored where a password would be and means there is none: an empty field logs
    // VID in, while typing the marker itself is refused.
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(4, "VID", "vide", 0, MarqueurSansMotDePasse)));
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(5, "NOA", "nulpart", 0, "NOA-PASS")));
    ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(1, "Administration", GGU_Administration)));
    ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(2, "Modification", GGU_Modification)));
    ASSERT_TRUE(AjouterProfilServeur(Profil(1, "PLANNING", "4000")));
    // Row, profile, group, user: ADM (2) is in Administration, MOD (3) and VID (4) in
    // Modification. SPR and NOA have no row; the cases expect the first to pass without one and
    // the second to be refused.
    ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(1, 1, 1, 2)));
    ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(2, 1, 2, 3)));
    ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(3, 1, 2, 4)));
  }

  // Answers the showings in order, then cancels; Vus counts the showings answered.
  void Repondre(std::vector<TypeSaisieLogin> Saisies) {
    // The handler runs after this function has returned, so it shares ownership of the remaining
    // answers; erasing the front one moves on to the next showing.
    auto Reste = std::make_shared<std::vector<TypeSaisieLogin>>(std::move(Saisies));
    Piloter<TPasswordDlg>([this, Reste](TPasswordDlg& D) {
      if (Reste->empty()) return false;
      // A copy, because the erase that follows would invalidate a reference to the front element.
      const TypeSaisieLogin S = Reste->front();
      Reste->erase(Reste->begin());
      ++Vus;
      // Moved before the click so an earlier failure's delay can run out: the default 1000 seconds
      // exceeds the longest delay, 300, while 0 leaves it pending.
      Maintenant += std::chrono::seconds(S.Avance);
      Titres.push_back(D.Titre());
      // A locked code field keeps the code it was opened with, and S.Code is then ignored.
      if (D.EditLogin->isEnabled()) D.EditLogin->setText(QString::fromStdString(S.Code));
      D.EditMotDePasse->setText(QString::fromStdString(S.MotDePasse));
      (S.Valider ? D.OKBtn : D.CancelBtn)->click();
      return true;
    });
  }

  int Vus = 0;
  std::vector<std::string> Titres;
};

TEST_F(Connexion, DemanderLoginSuitLesCasDeLaTable) {
  const std::string Incorrect = TraduireCle("NetUserLoginIncorrect");
  const std::string NonAffecte = TraduireCle("NetUserUtilisateurAffecteAAucunProfilsUtilisdation");
  // Numero is the user number expected, 0 when nobody is logged in; Messages counts the messages
  // shown. In the empty-code row, the three answers without a code show nothing, X and Y give two
  // messages, and the sixth answer still logs in as 3. In the three-failures row, the right
  // password in fourth place is never reached.
  const struct {
    const char* Nom;
    int32_t Profil;
    std::vector<TypeSaisieLogin> Saisies;
    int32_t Numero;
    int Messages;
    std::string Message;
  } Cas[] = {
      {"lower case code and password", 0, {{"mod", "mod-pass"}}, 3, 0, ""},
      {"no-password user with an empty field", 0, {{"VID", ""}}, 4, 0, ""},
      {"no-password user with a text", 0, {{"VID", "X"}, {"", "", false}}, 0, 1, Incorrect},
      {"the marker typed is not the empty password", 0, {{"VID", MarqueurSansMotDePasse}, {"", "", false}}, 0, 1, Incorrect},
      {"an empty code does not count", 0, {{"", "A"}, {"", ""}, {"", ""}, {"MOD", "X"}, {"MOD", "Y"}, {"MOD", "MOD-PASS"}}, 3, 2, Incorrect},
      {"three failures answer 0", 0, {{"MOD", "A"}, {"MOD", "B"}, {"MOD", "C"}, {"MOD", "MOD-PASS"}}, 0, 3, Incorrect},
      {"an unknown code", 0, {{"ZZZ", "A"}, {"", "", false}}, 0, 1, Incorrect},
      {"cancel", 0, {{"MOD", "MOD-PASS", false}}, 0, 0, ""},
      {"a profile the user is not assigned to", 1, {{"NOA", "NOA-PASS"}, {"", "", false}}, 0, 1, NonAffecte},
      {"an assigned user on the served profile", 1, {{"MOD", "MOD-PASS"}}, 3, 0, ""},
      {"the supervisor is always assigned", 1, {{"SPR", "SPR-PASS"}}, 1, 0, ""},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Nom);
    LignesMessages().clear();
    // Failures are kept per code, so those of MOD in one row would otherwise count in the next.
    EchecsMotDePasse().Vider();
    CodeUtilisateurCourant.Definir("");
    // Refused rows expect this to stay empty, and an earlier successful row would have left its
    // code here.
    DernierCodeLogin.clear();
    NumeroProfilCourant = C.Profil;
    Vus = 0;
    Repondre(C.Saisies);
    EXPECT_EQ(DemanderLogin("Titre", "", false), C.Numero);
    Pilote.reset();
    EXPECT_EQ(static_cast<int>(LignesMessages().size()), C.Messages);
    if (!C.Message.empty()) {
      EXPECT_TRUE(MessageContient(C.Message));
    }
    if (C.Numero != 0) {
      // Places TableUtilisateurs on the expected user, so the recorded code is compared with the
      // stored one: typing "mod" must record "MOD".
      TrouverUtilisateur(C.Numero);
      EXPECT_EQ(DernierCodeLogin, TableUtilisateurs->Code.Texte());
      EXPECT_EQ(CodeUtilisateurCourant.Texte(), DernierCodeLogin);
    } else {
      EXPECT_EQ(DernierCodeLogin, "");
    }
    // No password reaches a message.
    for (const std::string& L : LignesMessages())
      for (const char* Secret : {"MOD-PASS", "NOA-PASS", "SPR-PASS"}) EXPECT_EQ(L.find(Secret), std::string::npos) << L;
  }
}

TEST_F(Connexion, LeTitreDonneEstMontreSinonLaVersion) {
  Repondre({{"", "", false}});
  DemanderLogin("Mon titre", "", false);
  Repondre({{"", "", false}});
  DemanderLogin("", "", false);
  Pilote.reset();
  // Titres gathers across both calls, so index 1 belongs to the one given an empty title.
  ASSERT_EQ(Titres.size(), 2u);
  EXPECT_EQ(Titres[0], "Mon titre");
  EXPECT_NE(Titres[1], TraduireCle("NetUserTitreFenetre"));
  EXPECT_NE(Titres[1].find("Connexion"), std::string::npos) << Titres[1];
}

TEST_F(Connexion, LeDernierCodeEstOffertEtUnLoginVerrouilleNeChangePas) {
  // Offered when the second argument is empty; a code passed there, as in the second half, is
  // shown instead, and the true flag locks the field.
  DernierCodeLogin = "MOD";
  std::string Offert;
  Piloter<TPasswordDlg>([&](TPasswordDlg& D) {
    Offert = D.EditLogin->text().toStdString();
    return false;
  });
  DemanderLogin("T", "", false);
  EXPECT_EQ(Offert, "MOD");

  // Starts true so that the check below fails if the handler never runs.
  bool Active = true;
  Piloter<TPasswordDlg>([&](TPasswordDlg& D) {
    Offert = D.EditLogin->text().toStdString();
    Active = D.EditLogin->isEnabled();
    D.EditMotDePasse->setText("spr-pass");
    D.OKBtn->click();
    return true;
  });
  EXPECT_EQ(DemanderLogin("T", "SPR", true), 1);
  EXPECT_EQ(Offert, "SPR");
  EXPECT_FALSE(Active);
}

TEST_F(Connexion, EntreeAvanceDuCodeAuMotDePassePuisValide) {
  Piloter<TPasswordDlg>([&](TPasswordDlg& D) {
    // Key events are needed here: setText and click would not exercise the move between fields on
    // Enter.
    D.EditLogin->setFocus();
    QTest::keyClicks(D.EditLogin, "mod");
    QTest::keyClick(D.EditLogin, Qt::Key_Return);
    EXPECT_TRUE(D.EditMotDePasse->hasFocus());
    EXPECT_EQ(D.EditLogin->text(), "MOD");  // upper-cased on leaving
    // The first Enter only moves the focus; the one in the password field answers the dialog.
    EXPECT_EQ(D.ModalResult(), mrNone);
    QTest::keyClicks(D.EditMotDePasse, "mod-pass");
    QTest::keyClick(D.EditMotDePasse, Qt::Key_Return);
    EXPECT_EQ(D.ModalResult(), mrOk);
    return true;
  });
  EXPECT_EQ(DemanderLogin("T", "", false), 3);
  // The supervisor's password asked again: Enter in it validates, the code locked.
  Piloter<TPasswordDlg>([&](TPasswordDlg& D) {
    QTest::keyClicks(D.EditMotDePasse, "spr-pass");
    // Key_Enter is the keypad key, which Qt tells apart from Key_Return.
    QTest::keyClick(D.EditMotDePasse, Qt::Key_Enter);
    EXPECT_EQ(D.ModalResult(), mrOk);
    return true;
  });
  EXPECT_EQ(DemanderLogin("T", "SPR", true), 1);
  // On the focused button, Enter validates too.
  Piloter<TPasswordDlg>([&](TPasswordDlg& D) {
    D.EditMotDePasse->setText("mod-pass");
    D.OKBtn->setFocus();
    QTest::keyClick(D.OKBtn, Qt::Key_Return);
    return true;
  });
  EXPECT_EQ(DemanderLogin("T", "MOD", false), 3);
  Piloter<TPasswordDlg>([&](TPasswordDlg& D) {
    QTest::keyClick(D.EditMotDePasse, Qt::Key_Escape);
    return true;
  });
  EXPECT_EQ(DemanderLogin("T", "", false), 0);
}

TEST_F(Connexion, UnEssaiTropTotEstRefuseSansEtreVerifie) {
  // After a failure, the right password within the second is refused unchecked, then accepted.
  Repondre({{"MOD", "FAUX", true, 0}, {"MOD", "MOD-PASS", true, 0}, {"MOD", "MOD-PASS", true, 1}});
  EXPECT_EQ(DemanderLogin("T", "", false), 3);
  EXPECT_EQ(Vus, 3);
  ASSERT_EQ(LignesMessages().size(), 2u);
  EXPECT_TRUE(MessageContient(TraduireCle("NetUserLoginIncorrect")));
  // One failure gives a delay of 1 second and the clock has not moved, so the message says 1. The
  // refused try is not counted as a failure: a second one would raise the delay to 2, and the
  // third answer, 1 second later, would be refused too.
  EXPECT_NE(LignesMessages()[1].find(" 1 "), std::string::npos) << LignesMessages()[1];
  EXPECT_EQ(EchecsMotDePasse().Echecs("MOD"), 0);
}

TEST(EchecsMotDePasse, LeDelaiDoubleJusquaCinqMinutesParCode) {
  TEchecsMotDePasse E;
  auto T = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  // Captured by reference, so adding to T moves the clock of E without any waiting.
  E.DefinirHorloge([&] { return T; });
  EXPECT_EQ(E.SecondesRestantes("ABC"), 0);
  // The nth failure in a row gives 2^(n-1) seconds, capped at 300: the ninth gives 256, the tenth
  // would give 512 and gives 300. The eleventh checks that the cap holds.
  const int64_t Attendus[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 300, 300};
  for (int64_t Attendu : Attendus) {
    // Recorded in lower case and read in upper case: both spellings share one count.
    E.Echec("abc");
    EXPECT_EQ(E.SecondesRestantes("ABC"), Attendu);
    EXPECT_EQ(E.SecondesRestantes("XYZ"), 0);  // per code
  }
  T += std::chrono::seconds(299);
  EXPECT_EQ(E.SecondesRestantes("ABC"), 1);
  T += std::chrono::seconds(1);
  EXPECT_EQ(E.SecondesRestantes("ABC"), 0);
  // A success clears the count, so the next failure starts again at 1 second instead of 300.
  E.Succes("ABC");
  E.Echec("ABC");
  EXPECT_EQ(E.SecondesRestantes("ABC"), 1);
}

TEST_F(Connexion, ConfirmerMotDePasseSelonLeMode) {
  const std::string SansDroits = TraduireCle("NetUserUtilisateurLUtilisateur") + " NOA " +
                                 TraduireCle("NetUserUtilisateurSansDoitsPourceServeur");
  const std::string PasAdmin = TraduireCle("NetUserUtilisateurLUtilisateur") + " MOD " +
                               TraduireCle("NetUserUtilisateurNEstPasAdministrateur");
  const std::string NonAutorise = TraduireCle("NetUserUtilisateurNonAutorise");
  // Modes 1 and 2 both accept ADM and refuse MOD, each with its own message; NOA, who has no
  // assignment, gets another. Mode 0 leaves the code empty because the field is locked.
  const struct {
    int32_t Mode;
    std::string Code, MotDePasse;
    bool Attendu;
    std::string Message;
  } Cas[] = {
      {0, "", "spr-pass", true, ""},
      {1, "SPR", "SPR-PASS", true, ""},
      {2, "spr", "SPR-PASS", true, ""},
      {1, "ADM", "ADM-PASS", true, ""},
      {1, "MOD", "MOD-PASS", false, NonAutorise},
      {1, "NOA", "NOA-PASS", false, SansDroits},
      {2, "ADM", "ADM-PASS", true, ""},
      {2, "MOD", "MOD-PASS", false, PasAdmin},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(std::to_string(C.Mode) + " " + C.Code);
    LignesMessages().clear();
    Titres.clear();
    Repondre({{C.Code, C.MotDePasse}});
    EXPECT_EQ(ConfirmerMotDePasseUtilisateur(1, C.Mode), C.Attendu);
    Pilote.reset();
    if (C.Message.empty()) {
      EXPECT_TRUE(LignesMessages().empty());
    } else {
      ASSERT_EQ(LignesMessages().size(), 1u);
      EXPECT_NE(LignesMessages()[0].find(C.Message), std::string::npos) << LignesMessages()[0];
    }
    // Repondre records a title only for a showing it answers, so one is expected per row.
    ASSERT_EQ(Titres.size(), 1u);
    EXPECT_EQ(Titres[0], TraduireCle("NetUserConfirmationMotDePasse"));
  }
  // Mode 0 offers only the supervisor, locked: another user's password is refused.
  LignesMessages().clear();
  // The handler cannot write ADM into the locked field, so ADM-PASS is tried against the
  // supervisor's code; the second answer then cancels.
  Repondre({{"ADM", "ADM-PASS"}, {"", "", false}});
  EXPECT_FALSE(ConfirmerMotDePasseUtilisateur(1, 0));
}

TEST_F(Connexion, ImagesDuDialogueEtDeLaFenetreDeConnexion) {
  Piloter<TPasswordDlg>([&](TPasswordDlg& D) {
    D.EditMotDePasse->setText("abc");
    // Neither field keeps the focus, so no text cursor or focus frame can alter the image
    // compared.
    D.EditMotDePasse->clearFocus();
    D.EditLogin->clearFocus();
    EXPECT_TRUE(ComparerAvecReference(D, "login"));
    return false;
  });
  DernierCodeLogin = "MOD";
  DemanderLogin("Connexion", "", false);

  // Afficher returns while this window is still visible, so the test checks, hides and destroys it
  // directly, without a handler.
  auto* Patience = TFiche::Creer<TFichePatienceConnexion>();
  EXPECT_EQ(Patience->Titre(), TraduireCle("EcrConnexionEnCoursPatientez"));
  // \xF4 is the Latin-1 byte for the accented o; the escape ends there because l is not a
  // hexadecimal digit.
  EXPECT_EQ(Patience->PanelMessage->Caption(), "Connexion au Contr\xF4leur CORVALA en cours ...");
  Patience->Afficher("Connexion au contr\xF4leur en cours");
  EXPECT_TRUE(Patience->isVisible());
  EXPECT_EQ(Patience->size(), QSize(353, 38));
  EXPECT_TRUE(ComparerAvecReference(*Patience, "connexion-controleur"));
  Patience->hide();
  Patience->Detruire();
}

}  // namespace

}  // namespace essai_connexion
