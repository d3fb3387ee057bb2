// The password window against the stand-in controller run as a real process, the link connected
// in-process as the server's main object connects it.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "fenetres/EcranMotDePasse.h"
#include "base/VersionProgramme.h"
#include "network/VxClient.h"
#include "runtime/ProfilProtocole.h"
#include "objectdb/localisation/Traduction.h"
#include "tests/fenetres/EssaiFenetres.h"
#include "tests/tools/ControleurEssai.h"
#include "users/EntreesBaseUtilisateurs.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_controleur_fenetres {

namespace {

using namespace planning_essai;

// Logs a link in as CompteServeur and hands it to ClientBaseUtilisateur, so that the window under
// test sends its change over a real connection. The trace and the client that SetUp replaces are
// kept and put back by TearDown.
class FenetresAvecControleur : public TControleurProcessusEssai {
 protected:
  void SetUp() override {
    TControleurProcessusEssai::SetUp();
    // An ASSERT that fails in the base SetUp returns from that method only, so the failure is
    // tested here before going on without a controller.
    if (HasFatalFailure()) return;
    LignesMessages().clear();
    FTraceAvant = DefinirTraceDialogues([](std::string_view Ligne) { LignesMessages().emplace_back(Ligne); });
    EchecsMotDePasse().Vider();
    FClientAvant = ClientBaseUtilisateur.Client;
    plateforme::IBoucle& Boucle = *plateforme::BoucleCourante();
    Lien = std::make_unique<TVxClient>(Boucle);
    Lien->SetNomApplication(NomApplicationControleur);
    Lien->VersionProgramme = VersionProgramme;
    Lien->SetPortTcpServeur(PortControleur);
    Lien->SetAdresseIpServeur("127.0.0.1");
    ASSERT_TRUE(Lien->Activer(MasqueTcp));
    ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Lien->ConnexionPropre() != 0; }, Patience * 1000));
    ASSERT_TRUE(Lien->TcpActif());
    CreerTableProfilsServeurs();
    Lien->DemanderProfilsServeurs();
    bool Repondu = false;
    // Starts away from 0, the value accepted below, so that only an answer can bring it there.
    uint8_t Etat = 255;
    Lien->SurReponseLogin = [&](TVxClient&, int32_t, int32_t, uint8_t E, uint8_t) {
      Repondu = true;
      Etat = E;
    };
    ASSERT_TRUE(Lien->TcpActif()) << ProcessusControleur->Erreur();
    ASSERT_TRUE(Lien->Identifier(Lien->ConnexionPropre(), CompteServeur.Code, "", CompteServeur.Login, CompteServeur.MotDePasse))
        << ProcessusControleur->Erreur();
    ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Repondu; }, Patience * 1000));
    // The handler writes to Repondu and Etat, locals of this method, so it is taken off before
    // they go out of scope.
    Lien->SurReponseLogin = nullptr;
    ASSERT_EQ(Etat, 0);
    ClientBaseUtilisateur.Client = Lien.get();
  }
  void TearDown() override {
    if (Ecran) Ecran->Detruire();
    Pilote.reset();
    // Put back before Lien is destroyed: until then the global client is a bare pointer to it.
    ClientBaseUtilisateur.Client = FClientAvant;
    Lien.reset();
    SupprimerAffectationsUtilisateurs();
    SupprimerProfilsServeurs();
    SupprimerGroupesUtilisateurs();
    SupprimerUtilisateurs(false);
    EchecsMotDePasse().Vider();
    DefinirTraceDialogues(FTraceAvant);
    TControleurProcessusEssai::TearDown();
  }

  // The window shown, Action run at its showing; the window's answer.
  int32_t Montrer(std::function<void(TEcranMotDePasse&)> Action) {
    // Kept from one call to the next: a second showing in the same test works on the same window
    // object.
    if (!Ecran) Ecran = TFiche::Creer<TEcranMotDePasse>();
    // MontrerModal returns only once the window closes, so the keys have to come from a timer
    // firing inside its loop. A tick does nothing until the window is the active modal one,
    // visible and still without a result.
    Pilote = plateforme::BoucleCourante()->CreerMinuterie([this, Action] {
      auto* E = dynamic_cast<TEcranMotDePasse*>(QApplication::activeModalWidget());
      if (!E || !E->isVisible() || E->ModalResult() != mrNone) return;
      // Stopped before Action, so that a loop turning during the key presses cannot start Action a
      // second time.
      Pilote->Arreter();
      QApplication::setActiveWindow(E);
      Action(*E);
      // A window left open by Action would keep MontrerModal from returning. A result already
      // obtained, such as mrOk, is left alone.
      if (E->ModalResult() == mrNone) E->DefinirModalResult(mrCancel);
    });
    Pilote->Demarrer(1, true);
    const int32_t Resultat = Ecran->MontrerModal();
    Pilote.reset();
    return Resultat;
  }
  // Types into the field without emptying it first, so the text adds to what is already there.
  static void Taper(QLineEdit* Champ, const char* Texte) {
    Champ->setFocus();
    QTest::keyClicks(Champ, Texte);
    QTest::keyClick(Champ, Qt::Key_Return);
  }
  // Cuts from the tab before the code to the end of the line: for "3\tMOD\tx\n" and MOD, Debut is
  // 1, the newline is at 7, and the 6 characters "\tMOD\tx" come back. Without a final newline,
  // substr stops at the end of the text; a code not found gives an empty string.
  static std::string LigneUtilisateur(const std::string& Texte, const std::string& Code) {
    const size_t Debut = Texte.find("\t" + Code + "\t");
    if (Debut == std::string::npos) return {};
    return Texte.substr(Debut, Texte.find('\n', Debut) - Debut);
  }

  std::unique_ptr<TVxClient> Lien;
  std::unique_ptr<plateforme::IMinuterie> Pilote;
  TEcranMotDePasse* Ecran = nullptr;

 private:
  TypeTraceDialogues FTraceAvant = nullptr;
  TVxClient* FClientAvant = nullptr;
};

TEST_F(FenetresAvecControleur, LeMotDePasseChangeChezLeControleurPuisEnLocal) {
  ASSERT_TRUE(TrouverUtilisateurParCode("MOD"));
  const std::string Avant = LigneUtilisateur(TexteUtilisateurs(), "MOD");
  ASSERT_FALSE(Avant.empty());
  bool LocalAvantRetour = true;
  EXPECT_EQ(Montrer([&](TEcranMotDePasse& E) {
              Taper(E.PUserName, "mod");
              Taper(E.POldPassword, Modification.MotDePasse.c_str());
              Taper(E.PNewPassword, "neuf");
              E.PConfirmation->setFocus();
              // Typed without Enter, since Enter is what sends the change: the local row can still
              // be read before it.
              QTest::keyClicks(E.PConfirmation, "neuf");
              // Until the controller's order comes back the row keeps its password.
              ASSERT_TRUE(TrouverUtilisateurParCode("MOD"));
              LocalAvantRetour = TableUtilisateurs->MotDePasse->GetTexte() == Modification.MotDePasse;
              QTest::keyClick(E.PConfirmation, Qt::Key_Return);
            }),
            mrOk);
  EXPECT_TRUE(LocalAvantRetour);
  EXPECT_TRUE(LignesMessages().empty());
  // The controller's order may follow its answer: the row changes when it arrives.
  plateforme::BoucleCourante()->PomperEtAttendre(
      [] { return TrouverUtilisateurParCode("MOD") && TableUtilisateurs->MotDePasse->GetTexte() == "NEUF"; },
      Patience * 1000);
  // The search also places TableUtilisateurs on the row found, so it is repeated before the
  // password is read.
  ASSERT_TRUE(TrouverUtilisateurParCode("MOD"));
  EXPECT_EQ(TableUtilisateurs->MotDePasse->GetTexte(), "NEUF");
  EXPECT_NE(LigneUtilisateur(TexteUtilisateurs(), "MOD"), Avant);

  // The controller gone, nothing is sent: the window says so and stays open.
  ArreterControleur();
  // The link learns of the stop while the loop runs, so the second showing waits until it is seen
  // as down.
  plateforme::BoucleCourante()->PomperEtAttendre([&] { return !Lien->TcpActif(); }, Patience * 1000);
  bool Ouverte = false;
  // The answer is of no use here, as Montrer cancels a window left open; whether it stayed open is
  // noted inside Action.
  Montrer([&](TEcranMotDePasse& E) {
    Taper(E.PUserName, "MOD");
    Taper(E.POldPassword, "NEUF");
    Taper(E.PNewPassword, "AUTRE");
    Taper(E.PConfirmation, "AUTRE");
    Ouverte = E.ModalResult() == mrNone && E.isVisible();
  });
  EXPECT_TRUE(Ouverte);
  EXPECT_TRUE(MessageContient(TraduireCle("NetUserEnvoiControleurImpossible")));
  ASSERT_TRUE(TrouverUtilisateurParCode("MOD"));
  EXPECT_EQ(TableUtilisateurs->MotDePasse->GetTexte(), "NEUF");
}

}  // namespace

}  // namespace essai_controleur_fenetres
