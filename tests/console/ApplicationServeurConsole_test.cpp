// The server's application with its console, over the stand-in controller run as a real process:
// the windows the start-up sequence shows per step, the controller login typed at the console (a
// wrong one told and asked again, Annuler suspending the search), a planning without a base leading
// to the open dialog, and every seam put back by the finalisation.
#include "server/console/ApplicationServeurConsole.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "fenetres/Connexion.h"
#include "model/tables/FichiersBase.h"
#include "network/VxServeurDonnees.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"
#include "runtime/Registre.h"
#include "server/ApplicationServeur.h"
#include "server/ParametresServeur.h"
#include "network/MessagesTcp.h"
#include "network/VxClient.h"
#include "server/FicheGlobales.h"
#include "server/FormServeurPrincipal.h"
#include "server/IdentifiantsServeur.h"
#include "server/console/FenetreServeurPrincipal.h"
#include "server/console/FicheGlobalesConsole.h"
#include "server/console/FicheLoginControleur.h"
#include "server/console/MenusServeurPrincipal.h"
#include "tests/fenetres/LienControleurEssai.h"
#include "tests/ui/EssaiUi.h"
#include "ui/Dialogue.h"
#include "ui/Fiche.h"
#include "ui/TexteQt.h"
#include "users/BaseUtilisateurs.h"
#include "users/DroitsUtilisateur.h"

namespace essai_ApplicationServeurConsole {

using E = TypeEtatServeurPrincipal;
using namespace planning_essai;

class ApplicationServeurConsole : public TControleurProcessusEssai {
 protected:
  void SetUp() override {
    TControleurProcessusEssai::SetUp();
    if (HasFatalFailure()) return;
    LignesMessages().clear();
    FArgumentsAvant = ArgumentsProgramme();
    FOptionsAvant = OptionsServeur();
    FClientAvant = ClientBaseUtilisateur.Client;
    FServeurAvant = ServeurDonnees;
    FProfilAvant = NumeroProfilCourant;
    FEcritureAvant = CrochetEcritureEntete;
    FLectureAvant = CrochetLectureEntete;
    FDialoguesAvant = DialoguesEnregistres();
    FGlobalesAvant = FicheGlobalesConsole();
    FQuitterAvant = QApplication::quitOnLastWindowClosed();
  }
  void TearDown() override {
    Terminer();
    DefinirOptionsServeur(FOptionsAvant);
    DefinirArgumentsProgramme(FArgumentsAvant);
    DefinirRoutineProfilServi(nullptr);
    ClientBaseUtilisateur.Client = FClientAvant;
    ServeurDonnees = FServeurAvant;
    NumeroProfilCourant = FProfilAvant;
    CrochetEcritureEntete = FEcritureAvant;
    CrochetLectureEntete = FLectureAvant;
    ::CodeUtilisateurCourant.Definir("");
    SupprimerAffectationsUtilisateurs();
    SupprimerProfilsServeurs();
    SupprimerGroupesUtilisateurs();
    SupprimerUtilisateurs(false);
    TControleurProcessusEssai::TearDown();
  }

  // The application initialised as `kyserveur --console` with Arguments and the controller's
  // address; its boxes answered by the test from then on.
  void Lancer(std::vector<std::string> Arguments) {
    Arguments.insert(Arguments.end(),
                     {"--console", "--controleur", "127.0.0.1:" + PortControleur, "--recherche-udp", "0"});
    std::string Erreur;
    const auto Options = AnalyserOptionsServeur(Arguments, Erreur);
    ASSERT_TRUE(Options.has_value()) << Erreur;
    DefinirOptionsServeur(*Options);
    Arguments.insert(Arguments.begin(), "/usr/bin/kyserveur");
    DefinirArgumentsProgramme(Arguments);
    Application = std::make_unique<TApplicationServeurConsole>();
    Application->Create();
    Application->Initialiser();
    ASSERT_NE(Application->Fenetre(), nullptr);
    Serveur = Application->FormServeurPrincipal();
    Serveur->ServeurDonnees().UtiliserUdp = false;
    DialoguesConsole = EnregistrerDialogues(&Dialogues);
  }
  // The finalisation, the console's boxes given back first.
  void Terminer() {
    if (!Application) return;
    EnregistrerDialogues(DialoguesConsole);
    Application->Finaliser();
    Application.reset();
    Serveur = nullptr;
  }
  // Steps the sequence on the Qt loop until Condition holds; Observer runs at each turn.
  bool Jusqua(const std::function<bool()>& Condition, const std::function<void()>& Observer = {}) {
    return plateforme::BoucleCourante()->PomperEtAttendre(
        [&] {
          Serveur->Etape();
          QApplication::processEvents();
          if (Observer) Observer();
          return Condition();
        },
        Patience * 1000);
  }
  bool JusquaEtat(E Etat) {
    return Jusqua([&] { return Serveur->Etat() == Etat; });
  }
  bool LoginVisible() const { return Application->FicheLogin()->isVisible(); }
  bool PatienceVisible() const { return Application->FichePatience()->isVisible(); }
  bool MessageVu(std::string_view Cle) const {
    const std::string Texte = TraduireCle(Cle);
    for (const std::string& Ligne : LignesMessages())
      if (Ligne.find(Texte) != std::string::npos) return true;
    return false;
  }
  // Types the login into the window and presses Valider.
  void Saisir(const std::string& Code, const std::string& Login, const std::string& MotDePasse) {
    TFicheLoginControleur& F = *Application->FicheLogin();
    F.EditCode->clear();
    QTest::keyClicks(F.EditCode, VersQString(Code));
    F.EditLogin->setText(VersQString(Login));
    QTest::keyClicks(F.EditMotDePasse, VersQString(MotDePasse));
    QTest::mouseClick(F.BtnValider, Qt::LeftButton);
  }

  std::unique_ptr<TApplicationServeurConsole> Application;
  TFormServeurPrincipalNouveau* Serveur = nullptr;
  TDialoguesFenetresEssai Dialogues;
  IDialogues* DialoguesConsole = nullptr;

 private:
  std::vector<std::string> FArgumentsAvant;
  TypeOptionsServeur FOptionsAvant;
  TVxClient* FClientAvant = nullptr;
  TVxServeurDonnees* FServeurAvant = nullptr;
  int32_t FProfilAvant = 0;
  decltype(CrochetEcritureEntete) FEcritureAvant = nullptr;
  decltype(CrochetLectureEntete) FLectureAvant = nullptr;

 protected:
  IDialogues* FDialoguesAvant = nullptr;
  TFicheGlobalesConsole* FGlobalesAvant = nullptr;
  bool FQuitterAvant = true;
};

TEST_F(ApplicationServeurConsole, LeLoginSaisiALaConsoleUnRefusEstDitEtRedemande) {
  Lancer({});
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_NE(dynamic_cast<TDialoguesConsole*>(DialoguesConsole), nullptr) << "the system's message box";
  EXPECT_TRUE(Application->Fenetre()->isVisible());
  EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
  // Its menus are its window's own: no desktop menu bar is looked for.
  EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar));
  for (QMenuBar* Barre : Application->Fenetre()->findChildren<QMenuBar*>()) EXPECT_FALSE(Barre->isNativeMenuBar());
  EXPECT_EQ(Application->Fenetre()->Titre(), TraduireCle("NomCourtKYServeur"));
  EXPECT_FALSE(QApplication::windowIcon().isNull());
  EXPECT_NE(FicheGlobalesConsole(), nullptr);

  // While the controller answers: the wait window over a disabled main window.
  bool PatienceVue = false;
  ASSERT_TRUE(Jusqua([&] { return Serveur->Etat() == E::EnCoursDeSaisieDuLogin; },
                     [&] { PatienceVue |= PatienceVisible() && !Application->Fenetre()->isEnabled(); }))
      << NomEtat(Serveur->Etat());
  EXPECT_TRUE(PatienceVue);
  EXPECT_TRUE(LoginVisible());
  EXPECT_FALSE(PatienceVisible());
  EXPECT_FALSE(Application->Fenetre()->isEnabled());

  // A login the controller does not know: told, the window asked again, its password field empty,
  // the program still running.
  Saisir("inv", "inconnu", "faux");
  EXPECT_EQ(Application->FicheLogin()->EditCode->text(), "INV") << "the code upper-cased";
  EXPECT_TRUE(Application->FicheLogin()->EditMotDePasse->text().isEmpty());
  EXPECT_FALSE(LoginVisible());
  ASSERT_TRUE(Jusqua([&] { return MessageVu("KyServeurPrincipalNouveauLoginIncorrect") && LoginVisible(); }))
      << NomEtat(Serveur->Etat()) << testing::PrintToString(LignesMessages());
  EXPECT_TRUE(Application->FicheLogin()->EditMotDePasse->text().isEmpty());
  EXPECT_TRUE(Serveur->MotDePasse.empty()) << "the refused password is kept nowhere";
  EXPECT_FALSE(Serveur->LoginConnu);
  EXPECT_EQ(Application->CodeSortie(), 0);

  // The right one: the plannings panel in an enabled window, both small windows hidden.
  Saisir("INV", CompteServeur.Login, CompteServeur.MotDePasse);
  ASSERT_TRUE(JusquaEtat(E::EnCoursDeSelectionDePlanning)) << NomEtat(Serveur->Etat());
  QApplication::processEvents();
  EXPECT_TRUE(Application->Fenetre()->isEnabled());
  EXPECT_FALSE(LoginVisible());
  EXPECT_FALSE(PatienceVisible());
  EXPECT_EQ(Application->Fenetre()->PanneauAffiche(), TypePanneauPrincipal::PP_Plannings);
  EXPECT_TRUE(Serveur->LoginConnu);
  EXPECT_EQ(Serveur->CodeApplication, "INV");

  // Closing the main window asks the administrator's word: refused, the window stays and the
  // server runs on; given, the program is asked to stop (the window stays until the end frees it).
  int Arrets = 0;
  Application->SurArretAccepte = [&Arrets] { ++Arrets; };
  std::vector<std::pair<int32_t, int32_t>> Confirmations;
  bool Accepter = false;
  Serveur->SurConfirmerMotDePasse = [&](int32_t Mode, int32_t Profil) {
    Confirmations.emplace_back(Mode, Profil);
    return Accepter;
  };
  Application->Fenetre()->close();
  QApplication::processEvents();
  EXPECT_TRUE(Application->Fenetre()->isVisible());
  EXPECT_EQ(Arrets, 0);
  EXPECT_EQ(Confirmations.size(), 1u);
  Accepter = true;
  Application->Fenetre()->close();
  QApplication::processEvents();
  EXPECT_TRUE(Application->Fenetre()->isVisible());
  EXPECT_EQ(Arrets, 1);
  EXPECT_EQ(Confirmations.size(), 2u);

  // The desktop session's end: with interaction, the same query; without, nobody is asked, the
  // settings are written at once and the program stops.
  Accepter = false;
  EXPECT_FALSE(Application->FinSessionBureau(true));
  EXPECT_EQ(Arrets, 1);
  EXPECT_EQ(Confirmations.size(), 3u);
  const std::string AdresseAvant = Serveur->ClientControleur().AdresseIpServeur();
  Serveur->ClientControleur().SetAdresseIpServeur("10.9.8.7");
  EXPECT_TRUE(Application->FinSessionBureau(false));
  EXPECT_EQ(Arrets, 2);
  EXPECT_EQ(Confirmations.size(), 3u);
  {
    TVxServeurDonnees ServeurLu(*plateforme::BoucleCourante());
    TVxClient ClientLu(*plateforme::BoucleCourante());
    TRegistre Reglages(CleRegistreServeur);
    bool Recherche = true;
    LireParametresRegistre(ServeurLu, ClientLu, Recherche, Reglages);
    EXPECT_EQ(ClientLu.AdresseIpServeur(), "10.9.8.7");
  }
  Serveur->ClientControleur().SetAdresseIpServeur(AdresseAvant);

  // Every seam put back.
  Terminer();
  EXPECT_EQ(DialoguesEnregistres(), FDialoguesAvant);
  EXPECT_EQ(FicheGlobalesConsole(), FGlobalesAvant);
  EXPECT_EQ(FichePrincipale(), nullptr);
  EXPECT_EQ(QApplication::quitOnLastWindowClosed(), FQuitterAvant);
  EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar));
}

// One, three and ten wrong passwords typed at the console, then the right one once the controller
// checks again: each refusal says it was a wrong password and when the next one is checked, or one
// typed too early, never that the address is barred; the link stays up, nothing is sent again by
// itself, and the right one logs in.
TEST_F(ApplicationServeurConsole, DesMauvaisMotsDePasseNArretentQueLUtilisateurLeTempsDit) {
  const std::string AdresseRefusee = TraduireCle("KyServeurPrincipalNouveauAdresseRefusee");
  for (const int Faux : {1, 3, 10}) {
    SCOPED_TRACE(Faux);
    Lancer({});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(JusquaEtat(E::EnCoursDeSaisieDuLogin)) << NomEtat(Serveur->Etat());
    bool LienPerdu = false;
    const auto Observer = [&] { LienPerdu |= !Serveur->ClientControleur().TcpActif(); };
    int32_t Attente = 0;
    for (int n = 1; n <= Faux; ++n) {
      const size_t Avant = LignesMessages().size();
      Saisir("INV", CompteServeur.Login, "faux");
      // Told, and the login window waits for the next one.
      ASSERT_TRUE(Jusqua(
          [&] {
            return LignesMessages().size() > Avant && Serveur->Etat() == E::EnCoursDeSaisieDuLogin && LoginVisible();
          },
          Observer))
          << NomEtat(Serveur->Etat());
      const TVxClient::TypeRefusMotDePasse Refus = Serveur->ClientControleur().RefusMotDePasse();
      ASSERT_GT(Refus.Attente, 0) << n;
      EXPECT_TRUE(n > 1 || !Refus.NonVerifie) << "the first one is checked";
      EXPECT_EQ(LignesMessages().back(),
                FormaterTexte(TraduireCle(Refus.NonVerifie ? "KyServeurPrincipalNouveauMotDePasseNonVerifie"
                                                           : "KyServeurPrincipalNouveauMotDePasseIncorrectAttente"),
                              {static_cast<int64_t>(Refus.Attente)}));
      Attente = Refus.Attente;
    }
    // The delay last told, counted from now: the controller checks again by then.
    plateforme::BoucleCourante()->PomperEtAttendre([] { return false; }, static_cast<uint32_t>(Attente) * 1000);
    Saisir("INV", CompteServeur.Login, CompteServeur.MotDePasse);
    ASSERT_TRUE(Jusqua([&] { return Serveur->Etat() == E::EnCoursDeSelectionDePlanning; }, Observer))
        << NomEtat(Serveur->Etat()) << testing::PrintToString(LignesMessages());
    EXPECT_FALSE(LienPerdu);
    for (const std::string& Ligne : LignesMessages())
      EXPECT_EQ(Ligne.find(AdresseRefusee.substr(0, 30)), std::string::npos) << Ligne;
    Terminer();
    LignesMessages().clear();
  }
}

// A controller that does not trust this server's address scores its console's wrong password
// against it and bars it (the stand-in controller, for 59 s): the console tells the wrong password,
// then, as its link's next message meets the ban, that the address is refused and for how long, once.
TEST_F(ApplicationServeurConsole, UneAdresseEcarteeParLeControleurEstDiteAvecSaDuree) {
  ArreterControleur();
  ArgumentsControleur = {"--serveurs", "192.0.2.1"};
  DemarrerControleur();
  Lancer({});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(JusquaEtat(E::EnCoursDeSaisieDuLogin)) << NomEtat(Serveur->Etat());
  Saisir("INV", CompteServeur.Login, "faux");
  const std::string Refus = FormaterTexte(TraduireCle("KyServeurPrincipalNouveauAdresseRefusee"),
                                          {TexteRefusAdresse(MDA_AdresseIpBlacklistee, 59.0 / 86400.0)});
  ASSERT_TRUE(Jusqua([&] { return !LignesMessages().empty() && LignesMessages().back() == Refus; }))
      << NomEtat(Serveur->Etat()) << testing::PrintToString(LignesMessages());
  EXPECT_EQ(LignesMessages().front(),
            FormaterTexte(TraduireCle("KyServeurPrincipalNouveauMotDePasseIncorrectAttente"), {int64_t{1}}));
  // The attempts to reconnect meanwhile are refused too, and not told again.
  ASSERT_TRUE(JusquaEtat(E::RechercheSuspendue));
  bool Reparti = false;
  ASSERT_TRUE(Jusqua([&] { return Reparti && Serveur->Etat() == E::RechercheSuspendue; },
                     [&] { Reparti |= Serveur->Etat() != E::RechercheSuspendue; }));
  EXPECT_EQ(std::count(LignesMessages().begin(), LignesMessages().end(), Refus), 1);
}

TEST_F(ApplicationServeurConsole, AnnulerSuspendLaRecherche) {
  Lancer({});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(JusquaEtat(E::EnCoursDeSaisieDuLogin)) << NomEtat(Serveur->Etat());
  QTest::keyClicks(Application->FicheLogin()->EditMotDePasse, "secret");
  QTest::mouseClick(Application->FicheLogin()->BtnAnnuler, Qt::LeftButton);
  ASSERT_TRUE(JusquaEtat(E::RechercheSuspendue)) << NomEtat(Serveur->Etat());
  EXPECT_FALSE(LoginVisible());
  EXPECT_TRUE(Application->FicheLogin()->EditMotDePasse->text().isEmpty());
  EXPECT_TRUE(Application->Fenetre()->isEnabled());
  EXPECT_EQ(Application->Fenetre()->PanneauAffiche(), TypePanneauPrincipal::PP_Connexion);
  EXPECT_FALSE(Serveur->LoginConnu);
  // The operator's stop: no pause brings the window back.
  EXPECT_TRUE(Serveur->SuspenduParOperateur());
}

// The base file's loaded flag chooses the main window's menu; each idle pass sets the menus' state.
TEST_F(ApplicationServeurConsole, LeFichierDeLaBaseChoisitLeMenuEtChaquePassageLEtat) {
  Lancer({});
  ASSERT_FALSE(HasFatalFailure());
  TMenusServeurPrincipal& Menus = Application->Fenetre()->Menus();
  EXPECT_FALSE(Menus.Charge());
  TFichier& Fichier = Application->FicheGlobales()->FichierTyx;
  Fichier.SetCharge(true);
  EXPECT_TRUE(Menus.Charge());
  EXPECT_TRUE(Menus.MenuCharge->isVisible());
  Fichier.SetCharge(false);
  EXPECT_FALSE(Menus.Charge());
  EXPECT_TRUE(Menus.MenuDebut->isVisible());
  QAction* Lien = Menus.Item("CmdActiverRechercheControleur2");
  Lien->setText("?");
  Menus.Item("NouvelleBaseDebut")->setVisible(true);
  bool Termine = true;
  Serveur->Idle(*Application, Termine);
  EXPECT_NE(Lien->text(), QStringLiteral("?"));
  // No planning served.
  EXPECT_FALSE(Menus.Item("NouvelleBaseDebut")->isVisible());
}

// The login known from a credentials file, the planning named: no login window, and the planning,
// which names no base, opens the base dialog.
TEST_F(ApplicationServeurConsole, UnPlanningSansBaseMeneAuDialogueDOuverture) {
  const std::string Fichier = Dossier / "identifiants-superviseur";
  std::string Erreur;
  ASSERT_TRUE(EcrireFichierIdentifiants(Fichier, {CompteServeur.Login, CompteServeur.MotDePasse}, Erreur))
      << Erreur;
  Lancer({"PLANNING", "--identifiants", Fichier});
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Serveur->CodeApplication, "SPR");
  // The code of the account the stand-in controller lets a server log in with.
  Serveur->CodeApplication = CompteServeur.Code;
  EXPECT_TRUE(Serveur->LoginConnu);
  QString Titre;
  const auto Action = PendantLaBoucle([&] {
    auto* Dialogue = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(Dialogue, nullptr);
    Titre = Dialogue->windowTitle();
    Dialogue->reject();
  });
  bool LoginVu = false;
  ASSERT_TRUE(Jusqua([&] { return !Titre.isEmpty(); }, [&] { LoginVu |= LoginVisible(); }))
      << NomEtat(Serveur->Etat()) << testing::PrintToString(LignesMessages());
  EXPECT_FALSE(LoginVu);
  EXPECT_EQ(DepuisQString(Titre), TraduireCle("KyServeurPrincipalNouveauOuvrirBaseExistante"));
  EXPECT_EQ(NumeroProfilCourant, ProfilPlanning);
}

}  // namespace essai_ApplicationServeurConsole
