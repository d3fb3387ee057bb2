// The main window's two menus: their items in order with captions by key and shortcuts, the state
// the server's state gives them (a table), the switch between them on the base file's events, and
// the recent-bases sub-menus with the window that sets their number.
#include "server/console/MenusServeurPrincipal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/BasesRecentes.h"
#include "fenetres/EcranMotDePasse.h"
#include "fenetres/FicheProtocole.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/Voisinage.h"
#include "network/TraceProtocole.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Registre.h"
#include "server/FormServeurPrincipal.h"
#include "server/console/AboutBox.h"
#include "server/console/FenetreServeurPrincipal.h"
#include "server/console/FicheExportationAutoQuivel.h"
#include "server/console/FicheMessagerieElectronique.h"
#include "server/console/FicheNombreBases.h"
#include "server/console/FicheRechercherBase.h"
#include "tests/console/EssaiConsole.h"
#include "tests/ui/EssaiUi.h"
#include "ui/FichesGerees.h"
#include "ui/TexteQt.h"
#include "users/BaseUtilisateurs.h"
#include "users/DroitsUtilisateur.h"
#include "users/EntreesBaseUtilisateurs.h"

namespace essai_MenusServeurPrincipal {

using L = TypeEtatLienMenu;

// ---- the state of the menus, a table of situations ---------------------------------------------------

struct TypeAttenduItem {
  // The item's name exactly as it keys Etat.Items, upper and lower case included.
  const char* Nom;
  bool Visible;
  bool Enabled;
};

// One row of the table. Attendus names only the items that matter to the situation; an item left
// out is not checked for that row.
struct TypeCasMenus {
  const char* Nom;
  // Filled by position. The rows show the order: planning served, server active, exclusive mode,
  // service mode, the link's state, then a group of its own for the service manager. A field
  // inserted in the middle would shift the meaning of the rows.
  TypeSituationMenus Situation;
  std::vector<TypeAttenduItem> Attendus;
  // The translation key of the link item's caption, which follows the link's state: start again
  // when stopped, stop when connected, stop the search while searching.
  const char* CleLien;
};

TEST(EtatMenus, ChaqueSituationDonneSesItems) {
  // The situations build on each other. Serving a planning brings the base commands into sight, an
  // active server greys them except the copy, and exclusive mode then hides them, the copy
  // included, although the server is active too. The link's state acts apart from these, on the
  // assistance and password items and on the link's caption.
  const TypeCasMenus Cas[] = {
      {"no planning served, link stopped",
       {false, false, false, false, L::LM_Arrete, {}},
       {{"NouvelleBaseDebut", false, false},
        {"ChargerBaseDebut", false, false},
        {"RechargerBaseDebut", false, false},
        {"RechercherBase2", false, false},
        {"ConvertirUneBaseDebut", false, false},
        {"CmdRecupererBaseDebut", false, false},
        {"CmdArchiverCompacterDebut", false, false},
        {"MenuAssistanceDebut", false, false},
        {"MenuWebDebut", true, true},
        {"CmdMessagerieElectroniqueDebut", true, true},
        {"CmdModifierMotDePasseDebut", true, false}},
       "KYserveurPrincipalNouveauRelancerConnection"},
      {"a planning with its base, the server inactive",
       {true, false, false, false, L::LM_Connecte, {}},
       {{"NouvelleBaseDebut", true, true},
        {"CmdRecupererBaseDebut", true, true},
        {"CmdArchiverCompacterDebut", true, true},
        {"CmdNouvelleBase", true, true},
        {"CmdRecupererBase", true, true},
        {"CmdArchiverCompacter", true, true},
        {"CmdChargerBase", true, true},
        {"RechargerBase", true, true},
        {"RechercherBase", true, true},
        {"CmdConvertirunebase", true, true},
        {"CmdEnregistrer", true, true},
        {"CmdEnregistrerSous", true, true},
        {"CmdCreerCopieBase", true, true},
        {"SeparateurServices", true, true},
        {"CmdCreerRaccourci", true, true},
        {"MenuAssistance", true, true},
        {"MenuAssistanceDebut", true, true},
        {"CmdModifierMotDePasse", true, true}},
       "KYserveurPrincipalNouveauArreterConnection"},
      // Clients served: the base commands stay in sight, greyed; a copy is still possible.
      {"the server active",
       {true, true, false, false, L::LM_Connecte, {}},
       {{"CmdNouvelleBase", true, false},
        {"CmdChargerBase", true, false},
        {"RechargerBase", true, false},
        {"RechercherBase", true, false},
        {"CmdConvertirunebase", true, false},
        {"CmdEnregistrer", true, false},
        {"CmdEnregistrerSous", true, false},
        {"CmdRecupererBase", true, false},
        {"CmdArchiverCompacter", true, false},
        {"CmdCreerCopieBase", true, true},
        {"SeparateurServices", true, true}},
       "KYserveurPrincipalNouveauArreterConnection"},
      // A client holds the base alone: nothing of the base is offered, nor the separator before
      // the password and link items.
      {"exclusive mode",
       {true, true, true, false, L::LM_Connecte, {}},
       {{"CmdNouvelleBase", false, false},
        {"CmdEnregistrer", false, false},
        {"CmdEnregistrerSous", false, false},
        {"CmdRecupererBase", false, false},
        {"CmdArchiverCompacter", false, false},
        {"CmdCreerCopieBase", false, false},
        {"SeparateurServices", false, true}},
       "KYserveurPrincipalNouveauArreterConnection"},
      {"the controller searched",
       {true, false, false, false, L::LM_Recherche, {}},
       {{"MenuAssistance", true, false},
        {"MenuAssistanceDebut", true, false},
        {"CmdModifierMotDePasse", true, false},
        {"CmdModifierMotDePasseDebut", true, false},
        {"MenuWeb", true, true}},
       "KYserveurPrincipalNouveauArreterRechercheControleur"},
      {"service mode",
       {true, false, false, true, L::LM_Connecte, {}},
       {{"CmdCreerRaccourci", true, false}},
       "KYserveurPrincipalNouveauArreterConnection"},
      // No service manager: the service items hidden, the systemd unit in their place.
      {"no service manager",
       {true, false, false, false, L::LM_Connecte, {false, 0, false}},
       {{"CmdEnregistrerLeService", false, false},
        {"CmdDesEnregistrerLeService", false, false},
        {"CmdDesEnregistrerLesServices", false, false},
        {"CmdUniteSystemd", true, true}},
       "KYserveurPrincipalNouveauArreterConnection"},
      {"a manager, the service not installed, none of the product",
       {true, false, false, false, L::LM_Connecte, {true, 0, false}},
       {{"CmdEnregistrerLeService", true, true},
        {"CmdDesEnregistrerLeService", true, false},
        {"CmdDesEnregistrerLesServices", true, false},
        {"CmdUniteSystemd", false, false}},
       "KYserveurPrincipalNouveauArreterConnection"},
      {"a manager, the service running, others of the product",
       {true, false, false, false, L::LM_Connecte, {true, 4, true}},
       {{"CmdEnregistrerLeService", true, false},
        {"CmdDesEnregistrerLeService", true, true},
        {"CmdDesEnregistrerLesServices", true, true},
        {"CmdUniteSystemd", false, false}},
       "KYserveurPrincipalNouveauArreterConnection"},
  };
  for (const TypeCasMenus& C : Cas) {
    // The state is computed from the situation alone, without a window or a server, so a new case
    // needs only a new row.
    const TypeEtatMenus Etat = EtatMenus(C.Situation);
    for (const TypeAttenduItem& A : C.Attendus) {
      const auto Trouve = Etat.Items.find(A.Nom);
      // Stops before end() is read. It leaves the whole test, so the rows after a name not found
      // are not run.
      ASSERT_NE(Trouve, Etat.Items.end()) << C.Nom << ": " << A.Nom;
      // The parentheses are needed: the macro would otherwise take the comma inside the braces for
      // one between its own arguments.
      EXPECT_EQ(Trouve->second, (TypeEtatItemMenu{A.Visible, A.Enabled})) << C.Nom << ": " << A.Nom;
    }
    EXPECT_EQ(Etat.CleLien, C.CleLien) << C.Nom;
    // The commands this console does not offer: hidden whatever the state; verify and the sending
    // to support (its menu following the planning): offered whatever the state.
    const auto Attendu = [&](const char* Nom, TypeEtatItemMenu Etat_) {
      const auto Trouve = Etat.Items.find(Nom);
      // Inside the lambda this returns from the lambda only, so the names that follow are still
      // checked.
      ASSERT_NE(Trouve, Etat.Items.end()) << C.Nom << ": " << Nom;
      EXPECT_EQ(Trouve->second, Etat_) << C.Nom << ": " << Nom;
    };
    // Checked in each of the nine situations, the exclusive mode among them, so a rule added for
    // one situation cannot bring these into sight unnoticed.
    for (const char* Nom : {"CmdFusionnerAvec", "CmdChargerUneBaseEdT", "ExportAutoQuivel"})
      Attendu(Nom, {false, false});
    for (const char* Nom : {"CmdVerifierBase", "CmdEnvoiBaseAssistance", "CmdEnvoiBaseAssistanceDebut"})
      Attendu(Nom, {true, true});
  }
}

// ---- the menus in the window ---------------------------------------------------------------------------

// The names of a menu's lines in order, "-" for a separator without a name.
std::vector<std::string> Noms(const QMenu& Menu) {
  std::vector<std::string> Liste;
  // Object names and not captions, so the lists do not depend on the language. actions() returns
  // hidden lines as well, so an item keeps its place in the list whatever its state.
  for (const QAction* A : Menu.actions()) Liste.push_back(A->objectName().toStdString());
  return Liste;
}

// Each test gets a window on show with no link to the controller, opened on the connection panel.
// Tests drive it through the server's display interface or by triggering items, then read the
// items back by name.
class MenusFenetre : public testing::Test {
 protected:
  void SetUp() override {
    // The number is global and several tests change it to stand for a planning served, so it is
    // kept before anything else happens.
    FProfilAvant = NumeroProfilCourant;
    Fenetre = CreerFenetreServeurPrincipalGalerie(TypeEtatServeurPrincipal::DeconnecteDuControleur,
                                                  TypePanneauPrincipal::PP_Connexion);
    // The window has to be really shown: a menu bar counts as visible only when the window holding
    // it is.
    Fenetre->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    NumeroProfilCourant = FProfilAvant;
    // The pointer is tested because TearDown runs even when SetUp failed. Releasing the queued
    // windows afterwards leaves none on screen for the next test.
    if (Fenetre) Fenetre->Detruire();
    LibererFichesDifferees();
  }
  TMenusServeurPrincipal& M() { return Fenetre->Menus(); }
  // One lookup serves both menus, since the items of the start menu and of the loaded menu have
  // different names.
  QAction* Item(const char* Nom) { return M().Item(Nom); }

  TFenetreServeurPrincipal* Fenetre = nullptr;

 private:
  int32_t FProfilAvant = 0;
};

TEST_F(MenusFenetre, ChaqueItemASaPlaceSaLegendeEtSonRaccourci) {
  // The sub-menu hangs on the item of the bar. It would be null for a plain command, hence the two
  // checks before it is read.
  const QMenu* FichierDebut = Item("FichierDebut")->menu();
  const QMenu* FileMenu = Item("FileMenu")->menu();
  ASSERT_NE(FichierDebut, nullptr);
  ASSERT_NE(FileMenu, nullptr);
  // The recent-bases sub-menus come after their items; the lists stop before them.
  EXPECT_EQ(Noms(*FichierDebut),
            (std::vector<std::string>{"NouvelleBaseDebut", "ChargerBaseDebut", "RechargerBaseDebut",
                                      "RechercherBase2", "ConvertirUneBaseDebut", "CmdRecupererBaseDebut",
                                      "CmdArchiverCompacterDebut", "SeparateurServicesDebut",
                                      "CmdModifierMotDePasseDebut", "CmdActiverRechercheControleur2",
                                      "QuitterDebut"}));
  // Items hidden in every state, such as CmdFusionnerAvec and ExportAutoQuivel, still hold their
  // place among these names. An item added or moved in the menu has to be added or moved here.
  EXPECT_EQ(Noms(*FileMenu),
            (std::vector<std::string>{
                "CmdNouvelleBase", "CmdChargerBase", "RechargerBase", "RechercherBase", "CmdConvertirunebase",
                "CmdFusionnerAvec", "CmdVerifierBase", "CmdCreerRaccourci", "CmdChargerUneBaseEdT",
                "ExportAutoQuivel", "CmdEnregistrer", "CmdEnregistrerSous", "CmdCreerCopieBase",
                "CmdRecupererBase", "CmdArchiverCompacter", "SeparateurServices", "CmdEnregistrerLeService",
                "CmdDesEnregistrerLeService", "CmdDesEnregistrerLesServices", "CmdUniteSystemd", "CmdModifierMotDePasse",
                "CmdActiverRechercheControleur", "CmdQuitter"}));
  std::vector<std::string> BarreDebut, BarreCharge;
  // The two bars match item for item, in the same order, but under different names.
  for (const QAction* A : M().MenuDebut->actions()) BarreDebut.push_back(A->objectName().toStdString());
  for (const QAction* A : M().MenuCharge->actions()) BarreCharge.push_back(A->objectName().toStdString());
  EXPECT_EQ(BarreDebut, (std::vector<std::string>{"FichierDebut", "MenuWebDebut", "MenuAssistanceDebut",
                                                  "AproposDebut", "CmdAfficherSuiviConnectionsDebut"}));
  EXPECT_EQ(BarreCharge, (std::vector<std::string>{"FileMenu", "MenuWeb", "MenuAssistance", "Apropos1",
                                                   "CmdAfficherSuiviConnections"}));
  EXPECT_EQ(Noms(*Item("MenuWebDebut")->menu()), std::vector<std::string>{"CmdMessagerieElectroniqueDebut"});
  EXPECT_EQ(Noms(*Item("MenuAssistance")->menu()), std::vector<std::string>{"CmdEnvoiBaseAssistance"});

  // In the keys \xE9 is one byte. The key of CmdCreerCopieBase is cut in two after it because the
  // next letter, e, is a hexadecimal digit and would join the escape; the o of the key for
  // RechargerBaseDebut ends it by itself.
  const struct {
    const char* Nom;
    const char* Cle;
  } Legendes[] = {
      {"FichierDebut", "SupConstFichier1"},
      {"FileMenu", "SupConstFichier1"},
      {"NouvelleBaseDebut", "SupConstNouvelle_base2"},
      {"CmdChargerBase", "KyServeurPrincipalNouveauOuvrirBase"},
      {"RechargerBaseDebut", "SupConstR\xE9ouvrir_une_base4"},
      {"RechercherBase", "KyServeurPrincipalNouveauRechercherBase"},
      {"CmdConvertirunebase", "KyServeurPrincipalNouveauConvertirBase"},
      {"CmdFusionnerAvec", "KyServeurPrincipalNouveauFusionnerBase"},
      {"CmdVerifierBase", "SupConstV\xE9rifier_la_base4"},
      {"CmdCreerRaccourci", "EcrMenusCreerRaccourci"},
      {"CmdChargerUneBaseEdT", "KyServeurPrincipalNouveauImporterBaseTYX"},
      {"ExportAutoQuivel", "EcrMenusExporterAutoVersQuivel"},
      {"CmdEnregistrer", "SupConstEnregistrer1"},
      {"CmdEnregistrerSous", "KyServeurPrincipalNouveauEnregistrerSous"},
      {"CmdCreerCopieBase",
       "SupConstCr\xE9"
       "er_une_copie_de_la_base7"},
      {"CmdRecupererBase", "EcrMenusRecupererBaseCompactee"},
      {"CmdArchiverCompacterDebut", "EcrMenusArchiverCompacterBase"},
      {"CmdModifierMotDePasse", "SupConstModifier_le_mot_de_passe5"},
      {"QuitterDebut", "SupConstQuitter"},
      {"MenuWeb", "EcrMenusWeb"},
      {"CmdMessagerieElectronique", "EcrMenusMessagerieElectronique"},
      {"MenuAssistanceDebut", "EcrMenusAssistance"},
      {"CmdEnvoiBaseAssistanceDebut", "EcrMenusEnvoyerBaseAssistance"},
      {"Apropos1", "SupConstA_propos_...6"},
      {"CmdAfficherSuiviConnections", "KyServeurPrincipalNouveauSuiviConnexions"},
  };
  // Within this loop L is a row of the table and hides the alias L used for the link's states.
  for (const auto& L : Legendes) {
    ASSERT_NE(Item(L.Nom), nullptr) << L.Nom;
    // Both sides go through the translation, so the check is that the item uses the right key,
    // whatever text the key gives.
    EXPECT_EQ(DepuisQString(Item(L.Nom)->text()), TraduireCle(L.Cle)) << L.Nom;
  }
  // Both menus carry the same keys for opening and quitting. The empty sequence states that
  // CmdEnregistrerSous has no shortcut at all.
  const struct {
    const char* Nom;
    QKeySequence Touches;
  } Raccourcis[] = {
      {"ChargerBaseDebut", QKeySequence(Qt::CTRL | Qt::Key_O)},
      {"CmdChargerBase", QKeySequence(Qt::CTRL | Qt::Key_O)},
      {"CmdEnregistrer", QKeySequence(Qt::CTRL | Qt::Key_E)},
      {"QuitterDebut", QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {"CmdQuitter", QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {"CmdEnregistrerSous", QKeySequence()},
  };
  for (const auto& R : Raccourcis) EXPECT_EQ(Item(R.Nom)->shortcut(), R.Touches) << R.Nom;
  EXPECT_EQ(Item("CmdRecupererBase")->property("Tag").toInt(), 1);
  EXPECT_EQ(Item("CmdRecupererBaseDebut")->property("Tag").toInt(), 1);
  // A property that was never set also reads as 0 here, so this says only that the item is not
  // marked 1 like the two above.
  EXPECT_EQ(Item("CmdArchiverCompacter")->property("Tag").toInt(), 0);
  // The protocol trace is offered by nobody yet.
  EXPECT_FALSE(Item("CmdAfficherSuiviConnections")->isVisible());
  // Checked on both menus, for each has an item of its own for the trace.
  EXPECT_FALSE(Item("CmdAfficherSuiviConnectionsDebut")->isVisible());
}

TEST_F(MenusFenetre, LeFichierDeLaBaseChoisitLeMenu) {
  // Shown with no base: the start menu.
  EXPECT_TRUE(M().MenuDebut->isVisible());
  EXPECT_FALSE(M().MenuCharge->isVisible());
  IAffichageServeur& Affichage = Fenetre->Serveur().Affichage();
  // The start menu is on show at first, so the three values cover the switch in both directions
  // and then once more to the loaded menu.
  for (const bool Charge : {true, false, true}) {
    // The event alone moves the menus: no base is loaded here. Exactly one of the two bars must be
    // visible after it, and Charge() must agree.
    Affichage.FichierBaseChange(Charge);
    EXPECT_EQ(M().MenuCharge->isVisible(), Charge);
    EXPECT_EQ(M().MenuDebut->isVisible(), !Charge);
    EXPECT_EQ(M().Charge(), Charge);
  }
}

// Each pass sets states and captions on the same items: the menus are never made again.
TEST_F(MenusFenetre, UnPassageNeChangeQueLaVisibiliteLActivationEtLesLegendes) {
  // The pointers are kept and compared at the end. Equal lists mean the same item objects in the
  // same order, which code holding a pointer to an item relies on.
  const QList<QAction*> Avant = Item("FileMenu")->menu()->actions();
  const QList<QAction*> AvantDebut = Item("FichierDebut")->menu()->actions();
  IAffichageServeur& Affichage = Fenetre->Serveur().Affichage();
  // The link stopped, no planning.
  Fenetre->Serveur().ChangerEtat(TypeEtatServeurPrincipal::RechercheSuspendue);
  // Counts on NumeroProfilCourant still being the value found at the start, one that means no
  // planning is served.
  Affichage.MettreAJourMenus();
  EXPECT_FALSE(Item("NouvelleBaseDebut")->isVisible());
  EXPECT_FALSE(Item("MenuAssistanceDebut")->isVisible());
  EXPECT_EQ(DepuisQString(Item("CmdActiverRechercheControleur2")->text()),
            TraduireCle("KYserveurPrincipalNouveauRelancerConnection"));
  // The controller searched for, a planning served.
  Fenetre->Serveur().ChangerEtat(TypeEtatServeurPrincipal::EnRechercheDuControleur);
  // No profile numbered 5 is made in this test: for the state of these items the number alone is
  // enough.
  NumeroProfilCourant = 5;
  Affichage.MettreAJourMenus();
  EXPECT_TRUE(Item("NouvelleBaseDebut")->isVisible());
  EXPECT_TRUE(Item("MenuAssistanceDebut")->isVisible());
  // In sight because a planning is served, greyed because the controller is still being searched
  // for.
  EXPECT_FALSE(Item("MenuAssistanceDebut")->isEnabled());
  for (const char* Nom : {"CmdActiverRechercheControleur2", "CmdActiverRechercheControleur"})
    EXPECT_EQ(DepuisQString(Item(Nom)->text()),
              TraduireCle("KYserveurPrincipalNouveauArreterRechercheControleur"))
        << Nom;
  // The connection settings' button says the same.
  EXPECT_EQ(DepuisQString(Fenetre->BtnLienControleur->text()),
            TraduireCle("KYserveurPrincipalNouveauArreterRechercheControleur"));
  Affichage.FichierBaseChange(true);
  // Refreshes through the window this time, after the base file's event; the items must survive
  // this path as well.
  Fenetre->RafraichirFenetre();
  EXPECT_TRUE(Item("CmdEnregistrer")->isVisible());
  // Enabled because no server is active here; with clients served the same item would be in sight
  // but greyed.
  EXPECT_TRUE(Item("CmdEnregistrer")->isEnabled());
  EXPECT_TRUE(Item("CmdVerifierBase")->isVisible());
  // Compares addresses, not captions: the captions did change on the way.
  EXPECT_EQ(Item("FileMenu")->menu()->actions(), Avant);
  EXPECT_EQ(Item("FichierDebut")->menu()->actions(), AvantDebut);
}

// The windows the menus open, each modal, closed here by its Cancel.
TEST_F(MenusFenetre, ChaqueFenetreDesMenusSOuvreModale) {
  // Answers message boxes that may come up, so that none of them waits for a user.
  TBoitesEssaiConsole Boites(ReponseAnnuler);
  // Makes a type test for each window class. The null pointer passed in the table serves only to
  // name the type and is never read. The inner lambda captures nothing, so it converts to the
  // plain function pointer held in the table.
  const auto Est = []<class T>(T*) { return [](QWidget* W) { return dynamic_cast<T*>(W) != nullptr; }; };
  const struct {
    const char* Item;
    bool (*Attendue)(QWidget*);
    bool Grise;  // in this state: no planning, the link down
  } Cas[] = {
      {"AproposDebut", Est(static_cast<TAboutBox*>(nullptr)), false},
      {"Apropos1", Est(static_cast<TAboutBox*>(nullptr)), false},
      {"CmdModifierMotDePasseDebut", Est(static_cast<TEcranMotDePasse*>(nullptr)), true},
      {"CmdModifierMotDePasse", Est(static_cast<TEcranMotDePasse*>(nullptr)), true},
      {"CmdMessagerieElectroniqueDebut", Est(static_cast<TFicheMessagerieElectronique*>(nullptr)), false},
      // Twice: the first window, queued for release, does not keep the second from opening.
      {"RechercherBase2", Est(static_cast<TFicheRechercherBase*>(nullptr)), true},
      {"RechercherBase2", Est(static_cast<TFicheRechercherBase*>(nullptr)), true},
  };
  for (const auto& C : Cas) {
    // Set only from inside the modal loop, so a window that never opened, or one of another class,
    // is caught after the trigger.
    bool Vue = false;
    // Prepared before the trigger, because trigger() does not come back until the modal window is
    // closed. Action is held until the end of the turn, past that moment.
    const auto Action = PendantLaBoucle([&Vue, &C] {
      auto* Fiche = dynamic_cast<TFiche*>(QApplication::activeModalWidget());
      ASSERT_NE(Fiche, nullptr);
      Vue = C.Attendue(Fiche);

      // Gives the window its result from within, which ends its modal loop and lets trigger()
      // return.
      Fiche->DefinirModalResult(mrCancel);
    });
    if (C.Grise) {
      // As in the state that enables it, from here.
      EXPECT_FALSE(Item(C.Item)->isEnabled()) << C.Item;
      // Qt ignores trigger() on an action explicitly disabled, so without this the window would
      // not open.
      Item(C.Item)->setEnabled(true);
    }
    Item(C.Item)->trigger();
    EXPECT_TRUE(Vue) << C.Item;
    // Nothing modal may remain, or the next turn would find this window in place of its own.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << C.Item;
  }
}

// A shortcut reaches the item of the menu on show only: both menus carry Ctrl+O.
TEST_F(MenusFenetre, UnRaccourciVaAuMenuAffiche) {
  // Two active actions with the same key would be ambiguous for Qt, which then triggers neither.
  // The test thus depends on the hidden menu's item giving up its shortcut.
  NumeroProfilCourant = 5;
  Fenetre->Serveur().Affichage().FichierBaseChange(true);
  // Window shortcuts reach the active window only; the call below sets it directly, without
  // waiting for a window manager.
  Fenetre->activateWindow();
  QApplication::setActiveWindow(Fenetre);
  QApplication::processEvents();
  int Charge = 0, Debut = 0;
  // Connected after the window's own handlers are replaced: nothing opens.
  M().Brancher("CmdChargerBase", [&Charge] { ++Charge; });
  M().Brancher("ChargerBaseDebut", [&Debut] { ++Debut; });
  // The same key is sent twice, once for each menu on show. Both counters are read each time, so a
  // key reaching both items, or the wrong one, is seen.
  QTest::keyClick(Fenetre, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(Charge, 1);
  EXPECT_EQ(Debut, 0);
  Fenetre->Serveur().Affichage().FichierBaseChange(false);
  // Lets the change of menu take effect before the key is sent again.
  QApplication::processEvents();
  QTest::keyClick(Fenetre, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(Charge, 1);
  EXPECT_EQ(Debut, 1);
}

TEST_F(MenusFenetre, QuitterFermeLaFenetre) {
  ASSERT_TRUE(Fenetre->isVisible());
  Item("QuitterDebut")->trigger();
  // The window is closed but its object still exists: it is read here and destroyed by TearDown.
  EXPECT_FALSE(Fenetre->isVisible());
}

// The protocol trace is shown only once the administrator confirmed, asked in the forced mode.
TEST_F(MenusFenetre, LaTraceDuProtocoleApresLaConfirmation) {
  std::vector<std::pair<int32_t, int32_t>> Demandes;
  bool Accepter = false;
  // The callback refers to locals of this test while the window lives on until TearDown, which is
  // why it is removed on the last line.
  Fenetre->Serveur().SurConfirmerMotDePasse = [&](int32_t Mode, int32_t Profil) {
    Demandes.emplace_back(Mode, Profil);
    return Accepter;
  };
  // The command hands back no window, so the trace is looked for by its class among the top-level
  // windows.
  const auto TraceVisible = [] {
    for (QWidget* W : QApplication::topLevelWidgets())
      if (dynamic_cast<TFicheProtocole*>(W) && W->isVisible()) return true;
    return false;
  };
  // Refusal comes first: once the trace is open it would stay in sight, and a refusal after it
  // would prove nothing.
  for (const bool Accepte : {false, true}) {
    Accepter = Accepte;
    // Set again at each turn, so that the second request starts from the same flag as the first
    // whatever the first did to it.
    Fenetre->Serveur().DemanderLoginAdministrateur = true;
    Item("CmdAfficherSuiviConnectionsDebut")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(TraceVisible(), Accepte);
  }
  // One request for each turn, both with the same mode and profile: a refusal does not stop the
  // question from being put again.
  EXPECT_EQ(Demandes, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 0}}));
  FermerTraceProtocole();
  Fenetre->Serveur().SurConfirmerMotDePasse = nullptr;
}

// The automatic export settings item, hidden and disabled in every state, reaches the export window's
// routine: the window comes up modal on the loaded base's record, and what "Valider" keeps is the
// base's record after, the export re-armed once. With no base loaded there is no record to show:
// the routine then opens nothing, which is why the test gives the base's settings first.
TEST_F(MenusFenetre, LExportAutomatiqueOuvreSaFenetreSurLeRecordDeLaBase) {
  class TGlobales final : public IFicheGlobales {
   public:
    void MarquerBaseModifiee() override {}
    // Counts the calls, which is how the test sees that validating re-arms the export.
    void ProgrammerExportAutomatique() override { ++Programmations; }
    int Programmations = 0;
  } Globales;
  IFicheGlobales* const GlobalesAvant = EnregistrerFicheGlobales(&Globales);
  // Remembers whether the test made the object itself. Only then is it deleted at the end;
  // otherwise it belongs to someone else and just gets its old settings back.
  const bool Cree = ParametresBase == nullptr;
  if (Cree) ParametresBase = new TParametresBase;
  const TParametresExportAutoQuivel Avant = ParametresBase->ParametresExportAutoQuivel();
  TDossierTemporaire Arbre;
  TParametresExportAutoQuivel Record;
  Record.Dossier = Arbre.Chemin() + "/";
  // Together with the folder, a value the window is not asked to change: the comparison at the end
  // shows that validating keeps it.
  Record.Mode = 2;
  ParametresBase->SetParametresExportAutoQuivel(Record);
  // Drops whatever storing the record may have counted, so that the 1 expected later comes from
  // the validation.
  Globales.Programmations = 0;

  EXPECT_FALSE(Item("ExportAutoQuivel")->isVisible());
  EXPECT_FALSE(Item("ExportAutoQuivel")->isEnabled());
  // Both start with values the window must not show, an empty path and a ticked box, so a routine
  // that never ran fails the two checks below.
  std::string Montre;
  bool Coche = true;
  const auto Action = PendantLaBoucle([&] {
    auto* F = dynamic_cast<TFicheExportationAutoQuivel*>(QApplication::activeModalWidget());
    ASSERT_NE(F, nullptr);
    // The path and the box are read before the box is ticked; the click then validates and closes
    // the window.
    Montre = DepuisQString(F->EditChemin1Etab->text());
    Coche = F->CheckBoxActiver->isChecked();
    F->CheckBoxActiver->setChecked(true);
    QTest::mouseClick(F->BtnValider, Qt::LeftButton);
  });
  // As in a state that would enable it, from here.
  Item("ExportAutoQuivel")->setEnabled(true);
  Item("ExportAutoQuivel")->trigger();
  EXPECT_EQ(Montre, Record.Dossier);
  EXPECT_FALSE(Coche);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // The record as stored with Actif alone changed, compared as a whole, so a field lost on the way
  // through the window would show.
  TParametresExportAutoQuivel Attendu = Record;
  Attendu.Actif = true;
  EXPECT_EQ(ParametresBase->ParametresExportAutoQuivel(), Attendu);
  EXPECT_EQ(Globales.Programmations, 1);
  // The refresh after the command leaves it as every state has it.
  EXPECT_FALSE(Item("ExportAutoQuivel")->isVisible());

  ParametresBase->SetParametresExportAutoQuivel(Avant);
  if (Cree) {
    delete ParametresBase;
    ParametresBase = nullptr;
  }
  EnregistrerFicheGlobales(GlobalesAvant);
}

// The shortcut item writes the launcher of the planning served into the desktop folder (a temporary
// one here), says so, and says it exists on a second go; with no planning served nothing is written
// nor said. In service mode there is no desktop to put it on: the item is greyed.
TEST_F(MenusFenetre, LeRaccourciDuPlanningServiVaSurLeBureau) {
  TDossierTemporaire Arbre;
  // Points the shortcuts at a temporary folder, so the test neither reads nor writes the real
  // desktop. The launchers are then found in its Bureau folder.
  DefinirDossierRaccourcis(Arbre.Chemin());
  SupprimerProfilsServeurs();
  TypeProfilServeur Profil;
  InitialiserProfilServeur(Profil);
  // The number that NumeroProfilCourant takes below to designate this planning. Unlike the state
  // of the menus, the launcher needs the profile itself, for its name.
  Profil.SetNumero(7);
  Profil.SetNom("Coll\xE8ge");
  Profil.SetPort("49507");
  ASSERT_TRUE(AjouterProfilServeur(Profil));
  TBoitesEssaiConsole Boites(ReponseOk);
  // Reads the folder afresh at each call. A folder not yet made counts as holding no launcher,
  // since iterating over it would throw.
  const auto Lanceurs = [&Arbre] {
    std::vector<std::filesystem::path> Fichiers;
    if (std::filesystem::exists(Arbre / "Bureau"))
      for (const auto& Entree : std::filesystem::directory_iterator(Arbre / "Bureau"))
        Fichiers.push_back(Entree.path());
    return Fichiers;
  };
  // The rows run in order and share the folder: the third finds the launcher written by the
  // second, so the count stays at 1 and only the message differs.
  const struct {
    const char* Nom;
    int32_t Profil;
    size_t Lanceurs;
    const char* Dit;  // the key of the message, none when empty
  } Cas[] = {
      {"no planning served", 0, 0, ""},
      {"the planning served", 7, 1, "ProfilServeurListeSimpleProfilsServeurRaccourciOK"},
      {"made already", 7, 1, "ProfilServeurListeSimpleProfilsServeurErreurDoublonRaccourci"},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Nom);
    NumeroProfilCourant = C.Profil;
    Fenetre->Serveur().Affichage().MettreAJourMenus();
    ASSERT_TRUE(Item("CmdCreerRaccourci")->isVisible());
    // Enabled in the first row as well, where no planning is served: it is the command that then
    // does nothing, not the menu that prevents it.
    ASSERT_TRUE(Item("CmdCreerRaccourci")->isEnabled());
    // Emptied at each turn, so a row sees only the messages of its own trigger.
    Boites.Textes.clear();
    Item("CmdCreerRaccourci")->trigger();
    EXPECT_EQ(Lanceurs().size(), C.Lanceurs);
    // The test on the first character tells a row without a message, for which no box at all may
    // have opened.
    EXPECT_EQ(Boites.Textes,
              *C.Dit ? std::vector<std::string>{TraduireCle(C.Dit)} : std::vector<std::string>{});
  }
  const std::vector<std::filesystem::path> Fichiers = Lanceurs();
  ASSERT_EQ(Fichiers.size(), 1u);
  EXPECT_EQ(Fichiers[0].extension(), ".desktop");
  std::stringstream Contenu;
  // The temporary stream lives until the end of the full expression, long enough for the whole
  // file to be copied.
  Contenu << std::ifstream(Fichiers[0]).rdbuf();
  EXPECT_NE(Contenu.str().find("--console"), std::string::npos) << Contenu.str();
  // The profile's name holds è as the single byte E8, while the launcher must hold it in UTF-8, as
  // the two bytes C3 A8.
  EXPECT_NE(Contenu.str().find("Coll\xC3\xA8ge"), std::string::npos) << Contenu.str();

  // The planning is still served, so the service mode alone accounts for the greyed item.
  Fenetre->Serveur().ModeService = true;
  Fenetre->Serveur().Affichage().MettreAJourMenus();
  EXPECT_TRUE(Item("CmdCreerRaccourci")->isVisible());
  EXPECT_FALSE(Item("CmdCreerRaccourci")->isEnabled());
  Fenetre->Serveur().ModeService = false;

  // Profiles and folder are global and the fixture restores neither, so the test undoes them
  // itself.
  SupprimerProfilsServeurs();
  DefinirDossierRaccourcis("");
}

// ---- recent bases -----------------------------------------------------------------------------------------

class MenusBasesRecentes : public TEssaiAvecReglages {
 protected:
  // The window is made but not shown: these tests read the visibility of actions, which does not
  // depend on a window being on screen.
  void SetUp() override {
    // Comes before the window is made, and TearDown closes the registry only after the window is
    // released, since refreshing the recent-bases menus reads and writes the settings.
    InitialiserRegistre([](TypeVersion& Version) { Version = {"Corvala", 5, 0, 6, 1}; });
    FNombreAvant = NombreBasesRecentes;
    Fenetre = CreerFenetreServeurPrincipalGalerie(TypeEtatServeurPrincipal::DeconnecteDuControleur,
                                                  TypePanneauPrincipal::PP_Connexion);
  }
  void TearDown() override {
    if (Fenetre) Fenetre->Detruire();
    LibererFichesDifferees();
    NombreBasesRecentes = FNombreAvant;
    LibererRegistre();
    RacineRegistre.clear();
  }
  // Writes the number and then the paths in slots counted from 1, so Bases[0] goes to "Base 1".
  // Slots beyond the list are left as they are, and the menus do not change until the caller
  // refreshes them.
  void Poser(const std::vector<std::string>& Bases, int32_t Nombre) {
    NombreBasesRecentes = Nombre;
    EcrireNombreBasesMemorisees();
    for (size_t i = 0; i < Bases.size(); ++i) EcrireValeurSession("Base " + std::to_string(i + 1), Bases[i]);
  }
  // Makes a real file, because the refresh drops a base whose file no longer exists.
  std::string Fichier(const std::string& Nom) {
    const std::string Chemin = Dossier / Nom;
    EcrireFichierEssai(Chemin, "x");
    return Chemin;
  }
  // The visible lines of a sub-menu: captions, "-" for the separator.
  static std::vector<std::string> Visibles(const QMenu& Menu) {
    std::vector<std::string> Liste;
    for (const QAction* A : Menu.actions())
      if (A->isVisible()) Liste.push_back(A->isSeparator() ? "-" : DepuisQString(A->text()));
    return Liste;
  }
  // Counts the entries made, hidden ones included. Only base entries have a Tag; the separator and
  // the settings line have none and are left out.
  static int Entrees(const std::vector<QAction*>& Items) {
    int N = 0;
    for (const QAction* A : Items) N += A->property("Tag").isValid();
    return N;
  }

  TFenetreServeurPrincipal* Fenetre = nullptr;

 private:
  int32_t FNombreAvant = 0;
};

TEST_F(MenusBasesRecentes, UneBaseDisparueQuitteLesDeuxMenusEtLaListe) {
  const std::string A = Fichier("A.SMP"), C = Fichier("C.SMP");
  // B.SMP is never created, so the second of the three slots names a base that is gone.
  Poser({A, Dossier / "B.SMP", C}, 3);
  Fenetre->RafraichirMenusBasesRecentes();
  const std::string Parametrage = TraduireCle("ReouvertureBasesParametrage") + "...";
  // C moves up from slot 3 to slot 2 and is numbered by its new place. The separator stands
  // because entries remain above it.
  const std::vector<std::string> Attendu{"1:  " + A, "2:  " + C, "-", Parametrage};
  EXPECT_EQ(Visibles(*Fenetre->Menus().RechargerBase), Attendu);
  EXPECT_EQ(Visibles(*Fenetre->Menus().RechargerBaseDebut), Attendu);
  EXPECT_EQ(LireBaseMemorisee(1), A);
  EXPECT_EQ(LireBaseMemorisee(2), C);
  // The slot freed at the end is overwritten with a single space rather than removed.
  EXPECT_EQ(LireBaseMemorisee(3), " ");
  // Three entries made, tagged 1 to 3, the last hidden.
  const std::vector<QAction*>& Items = Fenetre->Menus().BasesRecentes;
  ASSERT_EQ(Entrees(Items), 3);
  for (int Tag = 1; Tag <= 3; ++Tag) EXPECT_EQ(Items[Tag - 1]->property("Tag").toInt(), Tag);
  // Entries are made for the number set, 3 here, and not for the bases found, so the one too many
  // is hidden.
  EXPECT_FALSE(Items[2]->isVisible());
}

// An empty slot between two entries (settings edited by hand) is not rewritten: each entry opens
// the path its caption shows, not the slot of its number.
TEST_F(MenusBasesRecentes, ChaqueEntreeOuvreLeCheminQuElleMontre) {
  const std::string A = Fichier("A.SMP"), C = Fichier("C.SMP");
  Poser({A, "", C}, 3);
  std::vector<std::pair<int32_t, std::string>> Ouvertes;
  // Calls the menus directly with a routine of the test in place of the window's, so a trigger
  // records its number and path and opens nothing.
  Fenetre->Menus().RafraichirMenusBasesRecentes(
      [&Ouvertes](int32_t Tag, const std::string& Chemin) { Ouvertes.emplace_back(Tag, Chemin); });
  const std::vector<QAction*>& Items = Fenetre->Menus().BasesRecentesDebut;
  ASSERT_GE(Items.size(), 2u);
  // The second entry shows the path of slot 3, so its number and its slot differ; this is the case
  // the test is after.
  EXPECT_EQ(DepuisQString(Items[1]->text()), "2:  " + C);
  // Triggered in reverse, so that the recorded order shows which entry gave which path.
  Items[1]->trigger();
  Items[0]->trigger();
  EXPECT_EQ(Ouvertes, (std::vector<std::pair<int32_t, std::string>>{{2, C}, {1, A}}));
  // An empty slot stays as it was, whereas a base whose file is gone has the list rewritten.
  EXPECT_EQ(LireBaseMemorisee(2), "");
}

TEST_F(MenusBasesRecentes, DouzeEntreesAlignentLeursNumeros) {
  std::vector<std::string> Bases;
  for (int i = 1; i <= 12; ++i) Bases.push_back(Fichier("B" + std::to_string(i) + ".SMP"));
  Poser(Bases, 12);
  Fenetre->RafraichirMenusBasesRecentes();
  const std::vector<std::string> Lignes = Visibles(*Fenetre->Menus().RechargerBaseDebut);
  // Twelve entries, the separator and the settings line.
  ASSERT_EQ(Lignes.size(), 14u);
  // With a two-digit number in the list, numbers below 10 get a leading space; with three bases
  // there was none.
  EXPECT_EQ(Lignes[0], " 1:  " + Bases[0]);
  EXPECT_EQ(Lignes[8], " 9:  " + Bases[8]);
  EXPECT_EQ(Lignes[9], "10:  " + Bases[9]);
  EXPECT_EQ(Lignes[11], "12:  " + Bases[11]);
  EXPECT_EQ(Lignes[12], "-");
}

TEST_F(MenusBasesRecentes, SansEntreeNiSeparateurResteLeParametrage) {
  // Set in memory only: the refresh takes the number from the variable.
  NombreBasesRecentes = 0;
  Fenetre->RafraichirMenusBasesRecentes();
  EXPECT_EQ(Visibles(*Fenetre->Menus().RechargerBase),
            std::vector<std::string>{TraduireCle("ReouvertureBasesParametrage") + "..."});
  // Counts hidden lines too, so with no base the separator is not made at all, rather than made
  // and hidden.
  EXPECT_EQ(Fenetre->Menus().RechargerBase->actions().size(), 1);
}

TEST_F(MenusBasesRecentes, UnNombreEditeALaMainCompteJusquaVingt) {
  EcrireValeurSession("NombreBasesMemorisees", "99");
  // Reading brings 99 down to 20 and writes the corrected number back, as the two checks show.
  LireNombreBasesMemorisees();
  EXPECT_EQ(NombreBasesRecentes, 20);
  EXPECT_EQ(LireValeurSession("NombreBasesMemorisees"), "20");
  Fenetre->RafraichirMenusBasesRecentes();
  // No base was recorded, yet twenty entries exist, since the number alone decides how many are
  // made.
  EXPECT_EQ(Entrees(Fenetre->Menus().BasesRecentes), 20);
  auto* Fiche = TFiche::Creer<TFicheNombreBases>();
  // Shown without a modal loop, so the test can read it straight on and destroy it itself.
  Fiche->show();
  QApplication::processEvents();
  EXPECT_EQ(Fiche->ComboNombreBases->currentText(), QStringLiteral("20"));
  Fiche->Detruire();
}

TEST_F(MenusBasesRecentes, LeDialogueChangeLeNombreEtLesMenusSontRefaits) {
  // One base for five places: the count below is 5 because it follows the number and not the
  // files.
  Poser({Fichier("A.SMP")}, 5);
  Fenetre->RafraichirMenusBasesRecentes();
  EXPECT_EQ(Entrees(Fenetre->Menus().BasesRecentes), 5);
  // The settings line closes the list, after the entries and the separator. The pointer serves for
  // one trigger only, as the menus are remade by it.
  QAction* Parametrage = Fenetre->Menus().BasesRecentes.back();
  ASSERT_EQ(Parametrage->objectName(), QStringLiteral("ParametrageBasesRecentes"));
  bool Vu = false;
  // Runs inside the modal loop opened by the trigger below, so it has to be prepared first and
  // must close the window itself.
  const auto Action = PendantLaBoucle([&Vu] {
    auto* Fiche = dynamic_cast<TFicheNombreBases*>(QApplication::activeModalWidget());
    ASSERT_NE(Fiche, nullptr);
    Vu = true;
    EXPECT_EQ(Fiche->Titre(), TraduireCle("ReouvertureBasesParametrage"));
    EXPECT_EQ(DepuisQString(Fiche->LabelNombreBases->text()),
              TraduireCle("ReouvertureBasesNBPrecedentesBases"));
    EXPECT_EQ(DepuisQString(Fiche->LabelAfficherMenuRouvrir->text()),
              TraduireCle("ReouvertureBasesAfficherMenuRouvrir"));
    EXPECT_EQ(DepuisQString(Fiche->BtnValider->text()), TraduireCle("ReouvertureBasesValider"));
    // The choices run from 1 to 20, so an index is the number less one: index 7 means 8 and index
    // 4 means 5.
    ASSERT_EQ(Fiche->ComboNombreBases->count(), 20);
    EXPECT_EQ(Fiche->ComboNombreBases->itemText(0), QStringLiteral("1"));
    EXPECT_EQ(Fiche->ComboNombreBases->itemText(19), QStringLiteral("20"));
    // The current number: nothing to validate.
    EXPECT_EQ(Fiche->ComboNombreBases->currentText(), QStringLiteral("5"));
    EXPECT_FALSE(Fiche->BtnValider->isEnabled());
    // The focus follows what can be done: on the cancel button while the number is unchanged, on
    // the validation button once it differs.
    EXPECT_EQ(Fiche->focusWidget(), Fiche->BtnAnnuler);
    Fiche->ComboNombreBases->setCurrentIndex(7);
    EXPECT_TRUE(Fiche->BtnValider->isEnabled());
    EXPECT_EQ(Fiche->focusWidget(), Fiche->BtnValider);
    // Back to the current one, then another again.
    Fiche->ComboNombreBases->setCurrentIndex(4);
    EXPECT_FALSE(Fiche->BtnValider->isEnabled());
    Fiche->ComboNombreBases->setCurrentIndex(7);
    QTest::mouseClick(Fiche->BtnValider, Qt::LeftButton);
  });
  Parametrage->trigger();
  EXPECT_TRUE(Vu);
  // The new number must reach the variable, the stored setting and the entries of both menus.
  EXPECT_EQ(NombreBasesRecentes, 8);
  EXPECT_EQ(LireValeurSession("NombreBasesMemorisees"), "8");
  EXPECT_EQ(Entrees(Fenetre->Menus().BasesRecentes), 8);
  EXPECT_EQ(Entrees(Fenetre->Menus().BasesRecentesDebut), 8);
}

TEST_F(MenusBasesRecentes, AnnulerNeChangeRien) {
  // No base recorded, only the number, so the entries counted at the end come from it alone.
  Poser({}, 5);
  Fenetre->RafraichirMenusBasesRecentes();
  const auto Action = PendantLaBoucle([] {
    auto* Fiche = dynamic_cast<TFicheNombreBases*>(QApplication::activeModalWidget());
    ASSERT_NE(Fiche, nullptr);
    // Index 1 means 2, a real change that validating would have kept; without it the test would
    // prove nothing about the cancel.
    Fiche->ComboNombreBases->setCurrentIndex(1);
    QTest::mouseClick(Fiche->BtnAnnuler, Qt::LeftButton);
  });
  // Goes through the start menu's line, where the previous test used the one in the loaded menu,
  // so both are seen to open the window.
  Fenetre->Menus().BasesRecentesDebut.back()->trigger();
  EXPECT_EQ(NombreBasesRecentes, 5);
  EXPECT_EQ(LireValeurSession("NombreBasesMemorisees"), "5");
  EXPECT_EQ(Entrees(Fenetre->Menus().BasesRecentes), 5);
}

}  // namespace essai_MenusServeurPrincipal
