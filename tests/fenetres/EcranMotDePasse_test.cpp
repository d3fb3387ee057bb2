/*
 * Drives the password window with key presses over a local users base, with no controller to
 * accept a change. Each test hands Montrer an action, which a timer runs on the window while
 * MontrerModal blocks, and most checks are made inside that action. The delays between attempts
 * follow the clock Maintenant, which moves only when a test advances it. Message boxes are read
 * back from LignesMessages().
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "fenetres/EcranMotDePasse.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Formatage.h"
#include "runtime/ProfilProtocole.h"
#include "tests/fenetres/EssaiFenetres.h"
#include "tests/ui/EssaiUi.h"
#include "ui/FichesGerees.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_ecran_mot_de_passe {

namespace {

// Adds three users for the three ways a code can be treated: MOD has an ordinary password, VID the
// no-password marker, and VER a password that may not be changed.
class EcranMotDePasse : public TFenetresEssai {
 protected:
  void SetUp() override {
    TFenetresEssai::SetUp();
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(3, "MOD", "modifieur", 0, "MOD-PASS")));
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(4, "VID", "vide", 0, MarqueurSansMotDePasse)));
    TypeUtilisateur Verrouille = Utilisateur(6, "VER", "verrouille", 0, "VER-PASS");
    Verrouille.MotDePasseModifiable = 0;
    ASSERT_TRUE(AjouterUtilisateur(Verrouille));
  }
  void TearDown() override {
    if (Ecran) Ecran->Detruire();
    TFenetresEssai::TearDown();
  }

  // Shows the window and runs Action at its showing; the window's answer.
  int32_t Montrer(std::function<void(TEcranMotDePasse&)> Action) {
    // Created once per test, so a second Montrer shows the same window again and can check what a
    // new showing resets.
    if (!Ecran) Ecran = TFiche::Creer<TEcranMotDePasse>();
    // Answering false makes Piloter cancel the window, so an action that leaves it open still lets
    // MontrerModal return.
    Piloter<TEcranMotDePasse>([Action](TEcranMotDePasse& E) {
      Action(E);
      return E.ModalResult() == mrNone ? false : true;
    });
    const int32_t Resultat = Ecran->MontrerModal();
    // The timer would otherwise go on looking for a window of this type after the showing it was
    // made for.
    Pilote.reset();
    return Resultat;
  }
  // Adds to the field's text without emptying it. With Entree false the text stays unconfirmed,
  // which lets a test separate typing from validating.
  static void Taper(QLineEdit* Champ, const char* Texte, bool Entree = true) {
    Champ->setFocus();
    QTest::keyClicks(Champ, Texte);
    if (Entree) QTest::keyClick(Champ, Qt::Key_Return);
  }

  TEcranMotDePasse* Ecran = nullptr;
};

// Follows the level up and back down: 0 with no code accepted, 1 once the code is, 2 once the
// current password is but the new fields differ, 3 when they are equal. Level 3 with both fields
// filled enables BValider.
TEST_F(EcranMotDePasse, LesNiveauxSuiventLaSaisie) {
  Montrer([](TEcranMotDePasse& E) {
    EXPECT_EQ(E.Titre(), TraduireCle("EcrMotDePasseTitreFenetre"));
    EXPECT_EQ(E.Niveau(), 0);
    EXPECT_FALSE(E.POldPassword->isEnabled());
    EXPECT_FALSE(E.BValider->isEnabled());
    Taper(E.PUserName, "mod");
    EXPECT_EQ(E.PUserName->text(), "MOD");
    EXPECT_EQ(E.Niveau(), 1);
    EXPECT_TRUE(E.POldPassword->isEnabled());
    // The right password typed without Enter unlocks nothing.
    Taper(E.POldPassword, "mod-pass", false);
    EXPECT_EQ(E.POldPassword->text(), "MOD-PASS");
    EXPECT_EQ(E.Niveau(), 1);
    EXPECT_FALSE(E.PNewPassword->isEnabled());
    QTest::keyClick(E.POldPassword, Qt::Key_Return);
    EXPECT_EQ(E.Niveau(), 3);  // both new fields empty are equal
    EXPECT_TRUE(E.PNewPassword->isEnabled());
    Taper(E.PNewPassword, "neuf");
    // "NEUF" against a confirmation still empty: the fields no longer match, so the level drops
    // from 3 to 2.
    EXPECT_EQ(E.Niveau(), 2);
    EXPECT_FALSE(E.BValider->isEnabled());
    Taper(E.PConfirmation, "neu");
    EXPECT_FALSE(E.BValider->isEnabled());
    EXPECT_TRUE(MessageContient(TraduireCle("EcrMotDePasseConfirmationIncorrecte")));
    QTest::keyClicks(E.PConfirmation, "f");
    // The "f" completes "NEU" into "NEUF" and no Enter follows: the comparison is made as the text
    // changes.
    EXPECT_EQ(E.Niveau(), 3);
    EXPECT_TRUE(E.BValider->isEnabled());
    // Editing the current password again asks for it again; the new fields are emptied.
    QTest::keyClicks(E.POldPassword, "x");
    // Back to 1 and not 0, as the user code is still accepted.
    EXPECT_EQ(E.Niveau(), 1);
    EXPECT_TRUE(E.PNewPassword->text().isEmpty());
    EXPECT_FALSE(E.BValider->isEnabled());
    E.BAnnuler->click();
  });
  // The password fields are emptied on closing.
  EXPECT_TRUE(Ecran->POldPassword->text().isEmpty());
}

TEST_F(EcranMotDePasse, TroisEntreesFaussesFermentLaFenetre) {
  EXPECT_EQ(Montrer([this](TEcranMotDePasse& E) {
              Taper(E.PUserName, "MOD");
              for (int i = 0; i < 3; ++i) {
                // Moves the clock well past the delay left by the previous failure, so that each
                // entry is checked and counted instead of being refused as too early.
                Maintenant += std::chrono::seconds(1000);
                // Taper adds to the field, so an entry left there would become part of the next
                // one.
                E.POldPassword->clear();
                Taper(E.POldPassword, "FAUX");
              }
            }),
            mrCancel);
  EXPECT_EQ(LignesMessages().size(), 3u);
  // This count belongs to the code and outlives the showing, while EssaisRestants below starts
  // again at 3.
  EXPECT_EQ(EchecsMotDePasse().Echecs("MOD"), 3);
  // A new showing has 3 attempts again, but the delay of the code stays.
  Montrer([](TEcranMotDePasse& E) {
    EXPECT_EQ(E.EssaisRestants(), 3);
    E.BAnnuler->click();
  });
}

TEST_F(EcranMotDePasse, UnCodeVerrouilleFermeLaFenetre) {
  // The code alone is enough for the refusal: no password is typed.
  EXPECT_EQ(Montrer([](TEcranMotDePasse& E) { Taper(E.PUserName, "VER"); }), mrCancel);
  ASSERT_EQ(LignesMessages().size(), 1u);
  EXPECT_TRUE(MessageContient(TraduireCle("EcrMotDePasseNonModifiable")));
}

TEST_F(EcranMotDePasse, SansMotDePasseLeChampVidePasse) {
  Montrer([](TEcranMotDePasse& E) {
    Taper(E.PUserName, "VID");
    QTest::keyClick(E.POldPassword, Qt::Key_Return);
    // The empty entry is accepted for the marker, and the two new fields, both empty, are equal:
    // the level goes straight to 3.
    EXPECT_EQ(E.Niveau(), 3);
    E.BAnnuler->click();
  });
  EXPECT_TRUE(LignesMessages().empty());
}

TEST_F(EcranMotDePasse, UneEntreeTropTotEstRefuseeSansVerification) {
  Montrer([this](TEcranMotDePasse& E) {
    Taper(E.PUserName, "MOD");
    Taper(E.POldPassword, "FAUX");  // failure 1: the next check waits 1 s
    EXPECT_EQ(E.EssaisRestants(), 2);
    E.POldPassword->clear();
    Taper(E.POldPassword, "MOD-PASS");
    EXPECT_EQ(E.Niveau(), 1);  // refused unchecked
    // A refusal for coming too early costs no attempt: still 2, as after the one real failure.
    EXPECT_EQ(E.EssaisRestants(), 2);
    EXPECT_TRUE(MessageContient(FormaterTexte(TraduireCle("EcrMotDePasseEssaiTropTot"), {int64_t{1}})));
    // Another user's count is his own.
    EXPECT_EQ(EchecsMotDePasse().SecondesRestantes("VID"), 0);
    // Exactly the 1 s announced, which is enough for the check to be made. The field still holds
    // MOD-PASS, so Enter alone submits it.
    Maintenant += std::chrono::seconds(1);
    QTest::keyClick(E.POldPassword, Qt::Key_Return);
    EXPECT_EQ(E.Niveau(), 3);
    // A right password wipes the failures of its code.
    EXPECT_EQ(EchecsMotDePasse().Echecs("MOD"), 0);
    E.BAnnuler->click();
  });
}

TEST_F(EcranMotDePasse, SansControleurLaFenetreResteOuverteEtRienNeChange) {
  Montrer([](TEcranMotDePasse& E) {
    Taper(E.PUserName, "MOD");
    Taper(E.POldPassword, "MOD-PASS");
    Taper(E.PNewPassword, "NEUF");
    Taper(E.PConfirmation, "NEUF");
    EXPECT_EQ(E.ModalResult(), mrNone);
    EXPECT_TRUE(MessageContient(TraduireCle("NetUserEnvoiControleurImpossible")));
    // The button takes the same path as Enter in the confirmation field, and must leave the window
    // open too.
    E.BValider->click();
    EXPECT_EQ(E.ModalResult(), mrNone);
    E.BAnnuler->click();
  });
  // The new password must not show up in the text of a message, even when sending it fails.
  for (const std::string& L : LignesMessages()) EXPECT_EQ(L.find("NEUF"), std::string::npos) << L;
  ASSERT_TRUE(TrouverUtilisateurParCode("MOD"));
  EXPECT_EQ(TableUtilisateurs->MotDePasse->GetTexte(), "MOD-PASS");
}

TEST_F(EcranMotDePasse, ImageDeLaFenetre) {
  Montrer([](TEcranMotDePasse& E) {
    Taper(E.PUserName, "MOD");
    E.BAnnuler->setFocus();  // no caret, whose blinking would change the picture
    EXPECT_TRUE(ComparerAvecReference(E, "mot-de-passe"));
    E.BAnnuler->click();
  });
}

TEST_F(EcranMotDePasse, MontreeParLeRegistreDesFiches) {
  TEcranMotDePasse* Geree = nullptr;
  CreerFicheGeree(Geree);
  ASSERT_NE(Geree, nullptr);
  // Piloter is called directly because Montrer would create and show its own Ecran. Answering true
  // leaves the closing to Escape, so the mrCancel below comes from the key and not from the
  // driver.
  Piloter<TEcranMotDePasse>([](TEcranMotDePasse& E) {
    QTest::keyClick(E.PUserName, Qt::Key_Escape);
    return true;
  });
  EXPECT_EQ(Geree->MontrerModal(), mrCancel);
  Pilote.reset();
  EXPECT_TRUE(LibererFicheGeree(Geree));
  // Carries out the releases put off by the registry; Geree is checked for null only after it.
  LibererFichesDifferees();
  EXPECT_EQ(Geree, nullptr);
}

}  // namespace

}  // namespace essai_ecran_mot_de_passe
