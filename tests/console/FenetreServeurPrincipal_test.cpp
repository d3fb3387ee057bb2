// The console's main window over the server's main object, the stand-in controller run as a real
// process: the title area and header buttons following the start-up sequence, the search animation,
// the controller connection settings and the base put in service after the administrator's
// confirmation.
#include "base/OuvertureBase.h"
#include "server/console/FenetreServeurPrincipal.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <array>
#include <deque>
#include <memory>

#include "base/VersionProgramme.h"
#include "fenetres/AdminUtilisateurs.h"
#include "fenetres/PanneauControleSecurite.h"
#include "fenetres/ParametresSecurite.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "network/CommunicationTcpClient.h"
#include "network/CommunicationTcpServeur.h"
#include "network/VxClient.h"
#include "network/VxServeurDonnees.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Registre.h"
#include "server/ApplicationServeur.h"
#include "server/FormServeurPrincipal.h"
#include "server/ParametresServeur.h"
#include "server/console/AboutBox.h"
#include "server/console/FicheListeProfilsServeur.h"
#include "server/console/FormParametresBase.h"
#include "server/console/SaisiePort.h"
#include "tests/console/EssaiConsole.h"
#include "tests/fenetres/LienControleurEssai.h"
#include "tools/client/ClientConnecte.h"
#include "model/tables/PileCommandes.h"
#include "ui/BoutonRapide.h"
#include "ui/Dialogue.h"
#include "ui/Libelle.h"
#include "ui/Panneaux.h"
#include "ui/FichesGerees.h"
#include "ui/Saisies.h"
#include "ui/TexteQt.h"
#include "users/BaseUtilisateurs.h"
#include "users/DroitsUtilisateur.h"
#include "users/ParametreSecuriteClientServeur.h"

namespace essai_FenetreServeurPrincipal {

using E = TypeEtatServeurPrincipal;
using P = TypePanneauPrincipal;
using namespace planning_essai;

class FenetreServeurPrincipal : public TControleurProcessusEssai {
 protected:
  void SetUp() override {
    TControleurProcessusEssai::SetUp();
    if (HasFatalFailure()) return;
    LignesMessages().clear();
    FDialoguesAvant = EnregistrerDialogues(&Dialogues);
    FClientAvant = ClientBaseUtilisateur.Client;
    FServeurAvant = ServeurDonnees;
    FProfilAvant = NumeroProfilCourant;
    FBaseAvant = BaseChargee;
    FVersionAvant = VersionBaseCourante;
    Form = std::make_unique<TFormServeurPrincipalNouveau>(*plateforme::BoucleCourante());
    Form->ServeurDonnees().SetPortUdpServeur("0");
    Form->ServeurDonnees().UtiliserUdp = false;
    Form->RechercheUdp = false;
    Form->ClientControleur().SetAdresseIpServeur("127.0.0.1");
    Form->ClientControleur().SetPortTcpServeur(PortControleur);
    Form->CodeApplication = CompteServeur.Code;
    Form->Login = CompteServeur.Login;
    Form->MotDePasse = CompteServeur.MotDePasse;
    Form->LoginConnu = true;
    Form->EtatDemandeLogin = DemandeInvite;
    Form->SurConfirmerMotDePasse = [this](int32_t Mode, int32_t Profil) {
      Confirmations.emplace_back(Mode, Profil);
      return Accepter;
    };
    Fenetre = TFiche::Creer<TFenetreServeurPrincipal>(*Form);
    Fenetre->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    if (Fenetre) Fenetre->Detruire();
    LibererFichesDifferees();
    if (Form) Form->ServeurDonnees().Desactiver(MDA_Silencieux);
    Form.reset();
    ClientBaseUtilisateur.Client = FClientAvant;
    ServeurDonnees = FServeurAvant;
    NumeroProfilCourant = FProfilAvant;
    // A base the test loaded is closed, not only marked closed: its tables left in memory would be
    // taken up by the next base a test of the process opens.
    if (BaseChargee && !FBaseAvant) FermerBase();
    BaseChargee = FBaseAvant;
    VersionBaseCourante = FVersionAvant;
    SupprimerAffectationsUtilisateurs();
    SupprimerProfilsServeurs();
    SupprimerGroupesUtilisateurs();
    SupprimerUtilisateurs(false);
    EnregistrerDialogues(FDialoguesAvant);
    TControleurProcessusEssai::TearDown();
  }
  // Steps the sequence on the Qt loop until Condition holds.
  bool Jusqua(const std::function<bool()>& Condition) {
    return plateforme::BoucleCourante()->PomperEtAttendre(
        [&] {
          Form->Etape();
          return Condition();
        },
        Patience * 1000);
  }
  bool JusquaEtat(E Etat) {
    return Jusqua([&] { return Form->Etat() == Etat; });
  }
  // The planning served with a base taken as loaded, put in service by the sequence.
  void Servir() {
    Form->ProfilALancer = "PLANNING";
    ASSERT_TRUE(JusquaEtat(E::PlanningSelectionne)) << NomEtat(Form->Etat());
    VersionBaseCourante = VersionProgramme();
    BaseChargee = true;
    Form->ServeurDonnees().SetNomBase("/srv/plannings/lycee.kyb");
    Form->ServeurDonnees().SetBaseChargee(true);
    ASSERT_TRUE(JusquaEtat(E::ServeurActif)) << NomEtat(Form->Etat());
    QApplication::processEvents();
  }
  // Lets the deferred repaint run.
  static void Tour() {
    plateforme::BoucleCourante()->TraiterTour(false);
    QApplication::processEvents();
  }
  static bool Enfonce(const TTyxSpeedButton& B) {
    return B.Down() && B.Police().Gras && B.Police().Couleur == clYellow;
  }
  static bool Releve(const TTyxSpeedButton& B) {
    return !B.Down() && !B.Police().Gras && B.Police().Couleur == clWhite;
  }
  // The controller settings as the next start reads them.
  struct TypeReglagesLus {
    std::string Adresse, PortTcp;
    bool Recherche = false;
  };
  static TypeReglagesLus Relire() {
    TVxServeurDonnees Serveur(*plateforme::BoucleCourante());
    TVxClient Client(*plateforme::BoucleCourante());
    TRegistre Reglages(CleRegistreServeur);
    TypeReglagesLus Lus;
    LireParametresRegistre(Serveur, Client, Lus.Recherche, Reglages);
    Lus.Adresse = Client.AdresseIpServeur();
    Lus.PortTcp = Client.PortTcpServeur();
    return Lus;
  }
  std::string Image() const { return Fenetre->ImageControleur->property("Image").toString().toStdString(); }

  TDialoguesFenetresEssai Dialogues;
  std::unique_ptr<TFormServeurPrincipalNouveau> Form;
  TFenetreServeurPrincipal* Fenetre = nullptr;
  std::vector<std::pair<int32_t, int32_t>> Confirmations;
  bool Accepter = true;

 private:
  IDialogues* FDialoguesAvant = nullptr;
  TVxClient* FClientAvant = nullptr;
  TVxServeurDonnees* FServeurAvant = nullptr;
  int32_t FProfilAvant = 0;
  bool FBaseAvant = false;
  TypeVersion FVersionAvant;
};

TEST_F(FenetreServeurPrincipal, LaFenetreSuitLeDemarrage) {
  EXPECT_EQ(FormServeurPrincipalNouveau(), Fenetre);
  EXPECT_EQ(&Form->Affichage(), Fenetre);
  // Before the link: only the connection settings, shown since the link is down.
  EXPECT_EQ(Image(), "RECH_CONTR_SUSPENDUE");
  EXPECT_FALSE(Fenetre->BtnGererPlannings->isEnabled());
  EXPECT_FALSE(Fenetre->BtnGererUtilisateurs->isEnabled());
  EXPECT_FALSE(Fenetre->BtnParametrerSecurite->isEnabled());
  EXPECT_FALSE(Fenetre->BtnParametrerBase->isEnabled());
  EXPECT_TRUE(Fenetre->BtnParametrerConnexion->isEnabled());
  EXPECT_EQ(Fenetre->PanneauAffiche(), P::PP_Connexion);
  EXPECT_TRUE(Enfonce(*Fenetre->BtnParametrerConnexion));
  EXPECT_TRUE(Releve(*Fenetre->BtnParametrerBase));
  EXPECT_FALSE(Fenetre->BtnChargerPlanning->isVisible());
  EXPECT_TRUE(Fenetre->LabelPlanning->text().isEmpty());
  EXPECT_EQ(Fenetre->Titre(), TraduireCle("NomCourtKYServeur"));
  // The header buttons from the right edge leftwards, 5 px apart.
  const int Droite = Fenetre->PanelEntete->width();
  EXPECT_EQ(Fenetre->BtnParametrerConnexion->geometry().right() + 1, Droite - 5);
  EXPECT_EQ(Fenetre->BtnParametrerSecurite->geometry().right() + 1, Fenetre->BtnParametrerConnexion->x() - 5);
  EXPECT_EQ(Fenetre->BtnGererPlannings->geometry().right() + 1, Fenetre->BtnGererUtilisateurs->x() - 5);

  Form->ProfilALancer = "PLANNING";
  ASSERT_TRUE(JusquaEtat(E::PlanningSelectionne)) << NomEtat(Form->Etat());
  Tour();
  EXPECT_EQ(Image(), "CONNEXION_CONTROLEUR");
  EXPECT_EQ(DepuisQString(Fenetre->ImageControleur->toolTip()),
            TraduireCle("SupConstConnect\xE9_au_contr\xF4leur_corvala8"));
  EXPECT_TRUE(Fenetre->BtnGererPlannings->isEnabled());
  EXPECT_TRUE(Fenetre->BtnGererUtilisateurs->isEnabled());
  EXPECT_TRUE(Fenetre->BtnParametrerBase->isEnabled());
  EXPECT_TRUE(Fenetre->BtnChargerPlanning->isVisible());
  EXPECT_EQ(Fenetre->Titre(), "PLANNING");
  // No base yet: the planning's name alone.
  EXPECT_EQ(DepuisQString(Fenetre->LabelPlanning->text()), "PLANNING");
  EXPECT_FALSE(Fenetre->AnimationEnCours());
  EXPECT_FALSE(Fenetre->CadreAnimation->isVisible());

  // The base panel on its button, down.
  QTest::mouseClick(Fenetre->BtnParametrerBase, Qt::LeftButton);
  EXPECT_EQ(Fenetre->PanneauAffiche(), P::PP_Base);
  ASSERT_NE(FormParametresBase(), nullptr);
  EXPECT_EQ(FormParametresBase()->PanelPrincipal->parentWidget(), Fenetre->PanelPrincipal);
  EXPECT_TRUE(Enfonce(*Fenetre->BtnParametrerBase));
  EXPECT_TRUE(Releve(*Fenetre->BtnParametrerConnexion));

  VersionBaseCourante = VersionProgramme();
  BaseChargee = true;
  Form->ServeurDonnees().SetNomBase("/srv/plannings/lycee.kyb");
  Form->ServeurDonnees().SetBaseChargee(true);
  ASSERT_TRUE(JusquaEtat(E::ServeurActif)) << NomEtat(Form->Etat());
  Tour();
  EXPECT_EQ(DepuisQString(Fenetre->LabelPlanning->text()),
            "PLANNING  " + TraduireCle("KyServeurPrincipalNouveauEnService"));
  EXPECT_EQ(DepuisQString(Fenetre->LabelBase->text()), "lycee.kyb");
  EXPECT_EQ(DepuisQString(Fenetre->LabelBase->toolTip()), "/srv/plannings/lycee.kyb");
  EXPECT_EQ(Fenetre->BtnMettreEnServiceBase->Caption(),
            TraduireCle("SupConstArr\xEAter_la_mise_en_service6"));
  EXPECT_TRUE(Fenetre->BtnMettreEnServiceBase->isEnabled());

  // Stopped by the administrator: inactive, then the link stopped takes the planning buttons away,
  // and the plannings panel gives way to the connection settings.
  Form->DesactivationSilencieuse = true;
  Form->ServeurDonnees().Desactiver(MDA_DeconnexionParAdministrateur);
  Form->DesactivationSilencieuse = false;
  Tour();
  EXPECT_EQ(DepuisQString(Fenetre->LabelPlanning->text()),
            "PLANNING  " + TraduireCle("KyServeurPrincipalNouveauArrete"));
  Fenetre->BasculerSurLOngletPlannings();
  EXPECT_EQ(Fenetre->PanneauAffiche(), P::PP_Plannings);
  EXPECT_TRUE(Enfonce(*Fenetre->BtnGererPlannings));
  QTest::mouseClick(Fenetre->BtnLienControleur, Qt::LeftButton);
  ASSERT_TRUE(Jusqua([&] { return Form->Etat() == E::RechercheSuspendue; }));
  Tour();
  EXPECT_EQ(Image(), "RECH_CONTR_SUSPENDUE");
  EXPECT_FALSE(Fenetre->BtnGererPlannings->isEnabled());
  EXPECT_EQ(Fenetre->PanneauAffiche(), P::PP_Connexion);
  EXPECT_EQ(FicheListeProfilsServeur(), nullptr);
  EXPECT_TRUE(Enfonce(*Fenetre->BtnParametrerConnexion));
  EXPECT_TRUE(Releve(*Fenetre->BtnGererPlannings));
}

TEST_F(FenetreServeurPrincipal, LImageDuControleurEtLAnimationParEtat) {
  const struct {
    E Etat;
    const char* Image;
    bool Animation;
  } Cas[] = {
      {E::DeconnecteDuControleur, "RECH_CONTR_SUSPENDUE", false},
      {E::EnRechercheDuControleur, "RECHERCHE_CONTROLEUR", true},
      {E::EnCoursDeConnexion, "RECHERCHE_CONTROLEUR", true},
      {E::ConnecteAuControleur, "RECHERCHE_CONTROLEUR", true},
      {E::ConnexionPrete, "CONNEXION_CONTROLEUR", false},
      {E::Logue, "CONNEXION_CONTROLEUR", false},
      {E::DeconnecteDuControleur, "RECH_CONTR_SUSPENDUE", false},
  };
  for (const auto& C : Cas) {
    Form->ChangerEtat(C.Etat);
    Tour();
    EXPECT_EQ(Image(), C.Image) << NomEtat(C.Etat);
    EXPECT_EQ(Fenetre->AnimationEnCours(), C.Animation) << NomEtat(C.Etat);
    EXPECT_EQ(Fenetre->TimerK2000().Active(), C.Animation) << NomEtat(C.Etat);
    EXPECT_EQ(Fenetre->CadreAnimation->isVisible(), C.Animation) << NomEtat(C.Etat);
    EXPECT_EQ(Fenetre->ImageControleur->toolTip().isEmpty(),
              C.Etat != E::ConnexionPrete && C.Etat != E::Logue);
  }
}

TEST_F(FenetreServeurPrincipal, LaBandeDeLAnimationFaitLeTour) {
  const struct {
    int32_t Position;
    int Cadre, Bande, Gauche;
  } Cas[] = {
      {0, 140, 30, -30},    // hidden on the left
      {100, 140, 30, 55},   // half way: 100 * 170 / 200 - 30
      {199, 140, 30, 139},  // nearly out on the right: 199 * 170 / 200 - 30
      {1, 0, 0, 0},
  };
  for (const auto& C : Cas)
    EXPECT_EQ(BordGaucheBandeAnimation(C.Position, C.Cadre, C.Bande), C.Gauche) << C.Position;

  Fenetre->PositionAnimation = 0;
  const int Cadre = Fenetre->CadreAnimation->width(), Bande = Fenetre->BandeAnimation->width();
  for (int32_t Attendu = 1; Attendu <= 200; ++Attendu) {
    Fenetre->TimerK2000Timer();
    ASSERT_EQ(Fenetre->PositionAnimation, Attendu % 200);
    ASSERT_EQ(Fenetre->BandeAnimation->x(), BordGaucheBandeAnimation(Attendu % 200, Cadre, Bande)) << Attendu;
  }
}

TEST_F(FenetreServeurPrincipal, LesAdressesDuControleur) {
  const struct {
    const char* Adresse;
    bool Valide;
  } Cas[] = {
      {"127.0.0.1", true},  {"192.168.10.254", true},
      {"controleur", true}, {"ctl-1.lycee.example", true},
      {"a b", false},       {"", false},
      {"256.1.1.1", false}, {"1.2.3", false},
      {"1.2.3.4.5", false}, {"ctl\t1", false},
      {"-ctl", false},      {"ctl..lycee", false},
      {"1..2.3", false},    {"h\xE9te", false},
  };
  for (const auto& C : Cas) EXPECT_EQ(AdresseControleurValide(C.Adresse), C.Valide) << C.Adresse;
}

TEST_F(FenetreServeurPrincipal, LesParametresDeConnexion) {
  TVxClient& Lien = Form->ClientControleur();
  // The link running: nothing can be changed.
  Form->ProfilALancer = "PLANNING";
  ASSERT_TRUE(JusquaEtat(E::PlanningSelectionne));
  Fenetre->AfficherParametresConnexion();
  EXPECT_FALSE(Fenetre->EditAdresse->isEnabled());
  EXPECT_FALSE(Fenetre->BtnPortTcp->isEnabled());
  Fenetre->EditAdresse->setText("10.0.0.9");
  Fenetre->EditAdresseValide();
  EXPECT_EQ(Lien.AdresseIpServeur(), "127.0.0.1");
  EXPECT_EQ(DepuisQString(Fenetre->BtnLienControleur->text()),
            TraduireCle("KYserveurPrincipalNouveauArreterConnection"));

  // Stopped (after the confirmation): editable.
  QTest::mouseClick(Fenetre->BtnLienControleur, Qt::LeftButton);
  ASSERT_EQ(Confirmations.size(), 1u);
  ASSERT_TRUE(Jusqua([&] { return Form->Etat() == E::RechercheSuspendue; }));
  Tour();
  EXPECT_TRUE(Fenetre->EditAdresse->isEnabled());
  EXPECT_TRUE(Form->SuspenduParOperateur()) << "stopped until he restarts it";
  EXPECT_EQ(DepuisQString(Fenetre->BtnLienControleur->text()),
            TraduireCle("KYserveurPrincipalNouveauRelancerConnection"));

  // A blank in the address: refused, the one in force shown again.
  Fenetre->EditAdresse->setText("a b");
  Fenetre->EditAdresseValide();
  EXPECT_EQ(Lien.AdresseIpServeur(), "127.0.0.1");
  EXPECT_EQ(DepuisQString(Fenetre->EditAdresse->text()), "127.0.0.1");
  // A good one: applied and written at once.
  Fenetre->EditAdresse->setText("localhost");
  Fenetre->EditAdresseValide();
  EXPECT_EQ(Lien.AdresseIpServeur(), "localhost");
  EXPECT_EQ(Relire().Adresse, "localhost");

  // "http" as TCP port: the reserved port told, kept, and it is 80.
  plateforme::BoucleCourante()->Differer([] {
    TChampsSaisie* Champ = ChampsSaisieSimple();
    ASSERT_NE(Champ, nullptr);
    Champ->clear();
    QTest::keyClicks(Champ, "http");
    QTest::keyClick(Champ, Qt::Key_Return);
  });
  LignesMessages().clear();
  Fenetre->SaisirPort(true);
  EXPECT_EQ(LignesMessages().size(), 1u);
  int64_t Port = 0;
  EXPECT_EQ(ClasserPort(Lien.PortTcpServeur(), "tcp", 6, Port), ClassePortReserve) << Lien.PortTcpServeur();
  EXPECT_EQ(Port, 80);
  EXPECT_EQ(Relire().PortTcp, Lien.PortTcpServeur());

  // The search: on and off, written.
  for (bool Recherche : {true, false}) {
    if (Fenetre->CheckRechercheUdp->isChecked() != Recherche) Fenetre->CheckRechercheUdp->click();
    EXPECT_EQ(Form->RechercheUdp, Recherche);
    EXPECT_EQ(Relire().Recherche, Recherche);
  }
}

TEST_F(FenetreServeurPrincipal, MettreLaBaseEnService) {
  Servir();
  if (HasFatalFailure()) return;
  // The sequence served it without asking anybody.
  EXPECT_TRUE(Confirmations.empty());
  Form->DesactivationSilencieuse = true;
  Form->ServeurDonnees().Desactiver(MDA_Silencieux);
  Form->DesactivationSilencieuse = false;
  ASSERT_TRUE(JusquaEtat(E::ServeurInactif));
  Tour();
  EXPECT_EQ(Fenetre->BtnMettreEnServiceBase->Caption(),
            TraduireCle("KyServeurPrincipalNouveauMettreEnServicePlanning"));
  ASSERT_TRUE(Fenetre->BtnMettreEnServiceBase->isEnabled());

  // Refused: it stays inactive, and is not tried again after the pause.
  Accepter = false;
  QTest::mouseClick(Fenetre->BtnMettreEnServiceBase, Qt::LeftButton);
  ASSERT_TRUE(Jusqua([&] { return Form->Etat() == E::ServeurInactif && !Confirmations.empty(); }));
  EXPECT_EQ(Confirmations, (std::vector<std::pair<int32_t, int32_t>>{{1, ProfilPlanning}}));
  for (int I = 0; I < 20; ++I) Form->Etape();
  EXPECT_FALSE(Form->ServeurDonnees().Actif());
  EXPECT_EQ(Form->Etat(), E::ServeurInactif);
  EXPECT_FALSE(Form->DemanderLoginAdministrateur);

  // Accepted: in service; pressed again, out of service, each time asked once, a second press while
  // the confirmation is open starting nothing.
  Accepter = true;
  Form->SurConfirmerMotDePasse = [this](int32_t Mode, int32_t Profil) {
    Confirmations.emplace_back(Mode, Profil);
    Fenetre->BtnMettreEnServiceBaseClick();
    return Accepter;
  };
  QTest::mouseClick(Fenetre->BtnMettreEnServiceBase, Qt::LeftButton);
  ASSERT_TRUE(JusquaEtat(E::ServeurActif));
  EXPECT_EQ(Confirmations.size(), 2u);
  Tour();
  QTest::mouseClick(Fenetre->BtnMettreEnServiceBase, Qt::LeftButton);
  ASSERT_TRUE(Jusqua([&] { return !Form->ServeurDonnees().Actif(); }));
  EXPECT_EQ(Confirmations.size(), 3u);
  for (int I = 0; I < 20; ++I) Form->Etape();
  EXPECT_FALSE(Form->ServeurDonnees().Actif());
  EXPECT_EQ(Confirmations.size(), 3u);

  // Headless: refused when asked.
  Fenetre->Detruire();
  Fenetre = nullptr;
  EXPECT_EQ(FormServeurPrincipalNouveau(), nullptr);
  Form->SurConfirmerMotDePasse = nullptr;
  Form->DemanderLoginAdministrateur = true;
  EXPECT_FALSE(Form->VerifierLoginAdministrateur(false, ProfilPlanning));
}

// The window binds the login window as the confirmation, unless the object had its own, and takes
// it back when it goes.
TEST_F(FenetreServeurPrincipal, LaConfirmationDeLaConsole) {
  const IAffichageServeur* Ancienne = Fenetre;
  Fenetre->Detruire();
  Fenetre = nullptr;
  // Headless again.
  EXPECT_NE(&Form->Affichage(), Ancienne);
  Form->SurConfirmerMotDePasse = nullptr;
  Fenetre = TFiche::Creer<TFenetreServeurPrincipal>(*Form);
  EXPECT_TRUE(static_cast<bool>(Form->SurConfirmerMotDePasse));
  Fenetre->Detruire();
  Fenetre = nullptr;
  EXPECT_FALSE(static_cast<bool>(Form->SurConfirmerMotDePasse));
  EXPECT_EQ(FormServeurPrincipalNouveau(), nullptr);
  // One of the object's own stays.
  Form->SurConfirmerMotDePasse = [](int32_t, int32_t) { return true; };
  Fenetre = TFiche::Creer<TFenetreServeurPrincipal>(*Form);
  Fenetre->Detruire();
  Fenetre = nullptr;
  EXPECT_TRUE(static_cast<bool>(Form->SurConfirmerMotDePasse));
}

TEST_F(FenetreServeurPrincipal, SansLienLaBaseNePeutEtrePubliee) {
  // Shown by hand while the link is down (the button is hidden then): the message, nothing else.
  BaseChargee = true;
  Fenetre->BtnMettreEnServiceBaseClick();
  ASSERT_EQ(LignesMessages().size(), 1u);
  EXPECT_EQ(LignesMessages()[0], TraduireCle("KYServeurPrincipalServeurNePeutPublierBase"));
  EXPECT_FALSE(Form->ServeurDonnees().Actif());
  EXPECT_EQ(Form->Etat(), E::DeconnecteDuControleur);
}

TEST_F(FenetreServeurPrincipal, UneRafaleDeDemandesNeRedessineQuUneFois) {
  Tour();
  const int64_t Avant = Fenetre->NombreRafraichissements();
  for (int I = 0; I < 1000; ++I) {
    Form->Etape();
    Form->ServeurSurChangementBaseUtilisateurs();
  }
  EXPECT_TRUE(Fenetre->Perime());
  EXPECT_EQ(Fenetre->NombreRafraichissements(), Avant);
  Tour();
  EXPECT_FALSE(Fenetre->Perime());
  EXPECT_LE(Fenetre->NombreRafraichissements() - Avant, 2);
}

// The requests of the burst below: each answered at once, each a change that tells the main object
// its base changed, as a row written does.
TFormServeurPrincipalNouveau* GServeurRafale = nullptr;
int64_t GRequetesRafale = 0;
bool ExecuteurRafale(uint32_t, uint32_t, uint32_t, const void*) {
  ++GRequetesRafale;
  GServeurRafale->ServeurNomBaseChange();
  return true;
}

// The three panels behind the administrator's word, each with the word given, refused, and nobody to
// give it: the panel shown or the connection settings kept, the buttons following, the
// confirmation asked in the right mode; a panel already shown asks nothing more.
TEST_F(FenetreServeurPrincipal, LesPanneauxDeLAdministrateur) {
  Form->ProfilALancer = "PLANNING";
  ASSERT_TRUE(JusquaEtat(E::PlanningSelectionne)) << NomEtat(Form->Etat());
  Tour();
  ASSERT_EQ(NumeroProfilCourant, ProfilPlanning);
  const auto Routine = [this](int32_t Mode, int32_t Profil) {
    Confirmations.emplace_back(Mode, Profil);
    return Accepter;
  };
  enum class Issue { Acceptee, Refusee, Personne };
  const struct {
    const char* Nom;
    TTyxSpeedButton* Bouton;
    P Panneau;
    std::pair<int32_t, int32_t> Confirmation;
    bool DemandeApres;  // DemanderLoginAdministrateur left set
  } Boutons[] = {
      {"plannings", Fenetre->BtnGererPlannings, P::PP_Plannings, {2, 0}, false},
      {"users", Fenetre->BtnGererUtilisateurs, P::PP_Utilisateurs, {1, ProfilPlanning}, false},
      {"security", Fenetre->BtnParametrerSecurite, P::PP_Securite, {1, ProfilPlanning}, true},
  };
  for (const auto& B : Boutons)
    for (const Issue I : {Issue::Acceptee, Issue::Refusee, Issue::Personne}) {
      SCOPED_TRACE(std::string(B.Nom) + " " + std::to_string(static_cast<int>(I)));
      Fenetre->AfficherParametresConnexion();
      LibererFichesDifferees();
      Confirmations.clear();
      Form->DemanderLoginAdministrateur = false;
      Accepter = I == Issue::Acceptee;
      if (I == Issue::Personne)
        Form->SurConfirmerMotDePasse = nullptr;
      else
        Form->SurConfirmerMotDePasse = Routine;
      QTest::mouseClick(B.Bouton, Qt::LeftButton);
      if (I == Issue::Personne)
        EXPECT_TRUE(Confirmations.empty());
      else
        EXPECT_EQ(Confirmations, (std::vector<std::pair<int32_t, int32_t>>{B.Confirmation}));
      const bool Montre = I == Issue::Acceptee;
      EXPECT_EQ(Fenetre->PanneauAffiche(), Montre ? B.Panneau : P::PP_Connexion);
      EXPECT_EQ(Enfonce(*B.Bouton), Montre);
      EXPECT_EQ(Releve(*B.Bouton), !Montre);
      EXPECT_EQ(Enfonce(*Fenetre->BtnParametrerConnexion), !Montre);
      EXPECT_EQ(FicheListeProfilsServeur() != nullptr, Montre && B.Panneau == P::PP_Plannings);
      EXPECT_EQ(FicheAdminUtilisateurs() != nullptr, Montre && B.Panneau == P::PP_Utilisateurs);
      EXPECT_EQ(FicheParametreSecuriteClientServeur != nullptr, Montre && B.Panneau == P::PP_Securite);
      EXPECT_EQ(FichePanneauControleSecuriteClientServeur != nullptr, Montre && B.Panneau == P::PP_Securite);
      EXPECT_EQ(Form->DemanderLoginAdministrateur, B.DemandeApres);
      if (!Montre) continue;
      // Pressed again: nothing asked, still down.
      Form->SurConfirmerMotDePasse = Routine;
      Confirmations.clear();
      QTest::mouseClick(B.Bouton, Qt::LeftButton);
      EXPECT_TRUE(Confirmations.empty());
      EXPECT_EQ(Fenetre->PanneauAffiche(), B.Panneau);
      EXPECT_TRUE(Enfonce(*B.Bouton));
    }
  Form->SurConfirmerMotDePasse = Routine;
  Accepter = true;

  // The users page in green, for the user of the login; the security settings hold the control
  // panel and the text in force.
  Fenetre->BtnGererUtilisateursClick();
  ASSERT_NE(FicheAdminUtilisateurs(), nullptr);
  EXPECT_EQ(FicheAdminUtilisateurs()->CouleurTitres, CouleurRvb(0, 153, 0));
  EXPECT_EQ(FicheAdminUtilisateurs()->PanelPrincipal->parentWidget(), Fenetre->PanelPrincipal);
  Fenetre->BtnParametrerSecuriteClick();
  // The users page went with MasquerPanneaux.
  EXPECT_EQ(FicheAdminUtilisateurs(), nullptr);
  ASSERT_NE(FicheParametreSecuriteClientServeur, nullptr);
  TFicheParametreSecuriteClientServeur& Parametres = *FicheParametreSecuriteClientServeur;
  EXPECT_EQ(Parametres.TyxPanelPrincipal->parentWidget(), Fenetre->PanelPrincipal);
  ASSERT_NE(FichePanneauControleSecuriteClientServeur, nullptr);
  EXPECT_EQ(FichePanneauControleSecuriteClientServeur->EdTPanelPrincipal->parentWidget(),
            Parametres.PanelVoirLesConnexions);
  EXPECT_EQ(Parametres.Niveau(), ParametreSecuriteClientServeur->NiveauSecurite);
  // Both go with the next panel.
  Fenetre->BtnParametrerConnexionClick();
  LibererFichesDifferees();
  EXPECT_EQ(FicheParametreSecuriteClientServeur, nullptr);
  EXPECT_EQ(FichePanneauControleSecuriteClientServeur, nullptr);

  // An entry that will not end: only the buttons, nothing asked.
  const TypeRoutineEntreeEnCours EntreeAvant = RoutineEntreeEnCours;
  RoutineEntreeEnCours = [] { return true; };
  Confirmations.clear();
  for (const auto& B : Boutons) {
    SCOPED_TRACE(B.Nom);
    QTest::mouseClick(B.Bouton, Qt::LeftButton);
    EXPECT_EQ(Fenetre->PanneauAffiche(), P::PP_Connexion);
    EXPECT_TRUE(Releve(*B.Bouton));
  }
  RoutineEntreeEnCours = EntreeAvant;
  EXPECT_TRUE(Confirmations.empty());
}

// The security settings: their entries locked while the planning is in service and unlocked once it
// stops; a change goes through the main object (the journal's timer follows the level), a refused
// one is told and the text in force shown again; the control panel shows the two clients connected.
TEST_F(FenetreServeurPrincipal, LesParametresDeSecuriteDeLaConsole) {
  Servir();
  if (HasFatalFailure()) return;
  TClassParametreSecuriteClientServeur& P0 = *ParametreSecuriteClientServeur;
  const std::string TexteAvant = P0.Texte;
  plateforme::IBoucle& Boucle = *plateforme::BoucleCourante();
  TIdentifiantsClient Compte;
  Compte.Code = Modification.Code;
  Compte.Login = Modification.Login;
  Compte.MotDePasse = Modification.MotDePasse;
  std::vector<std::unique_ptr<TClientConnecte>> Clients;
  for (int I = 0; I < 2; ++I) {
    Clients.push_back(std::make_unique<TClientConnecte>(Boucle, "127.0.0.1", PortPlanning, DemandeModif));
    ASSERT_EQ(ConnecterEtIdentifier(*Clients.back(), Compte).Issue, TypeIssueLogin::Accepte);
  }
  Fenetre->BtnParametrerSecuriteClick();
  ASSERT_NE(FicheParametreSecuriteClientServeur, nullptr);
  TFicheParametreSecuriteClientServeur& F = *FicheParametreSecuriteClientServeur;
  const auto Verrouille = [&] { return !F.TrackBarNiveauSecurite->isEnabled(); };
  EXPECT_TRUE(Verrouille());

  // The connections page fills the control panel, at the parameters' level.
  ASSERT_NE(FichePanneauControleSecuriteClientServeur, nullptr);
  TFichePanneauControleSecuriteClientServeur& Panneau = *FichePanneauControleSecuriteClientServeur;
  Panneau.NiveauSecurite = 1;
  F.ChangerPage(1);
  EXPECT_EQ(Panneau.NiveauSecurite, P0.NiveauSecurite);
  ASSERT_FALSE(Panneau.AdressesConnectees().empty());
  EXPECT_EQ(Panneau.AdressesConnectees()[0].Octets, (std::array<int32_t, 4>{127, 0, 0, 1}));
  {
    auto* Attendu = TFiche::Creer<TFichePanneauControleSecuriteClientServeur>();
    Attendu->Remplir(TexteControleSecurite(P0));
    EXPECT_EQ(Panneau.AdressesConnectees().size(), Attendu->AdressesConnectees().size());
    EXPECT_EQ(Panneau.PostesIdentifies().size(), Attendu->PostesIdentifies().size());
    Attendu->Detruire();
  }
  // Its own refresh button fills it again without touching its level.
  Panneau.NiveauSecurite = 1;
  Clients.pop_back();
  Panneau.EdTSpeedButtonRafraichirClick();
  EXPECT_EQ(Panneau.NiveauSecurite, 1);
  Clients.clear();

  Form->DesactivationSilencieuse = true;
  Form->ServeurDonnees().Desactiver(MDA_Silencieux);
  Form->DesactivationSilencieuse = false;
  ASSERT_TRUE(JusquaEtat(E::ServeurInactif));
  Fenetre->RafraichirFenetre();
  EXPECT_FALSE(Verrouille());

  // A level chosen: in force, with the journal's period.
  F.ChangerPage(0);
  F.TrackBarNiveauSecurite->setValue(NS_Eleve);
  QApplication::processEvents();
  EXPECT_EQ(P0.NiveauSecurite, NS_Eleve);
  plateforme::IMinuterie& Journal = Form->TimerEnregistrementconnexionclientserveur();
  EXPECT_TRUE(Journal.Active());
  EXPECT_EQ(Journal.Intervalle(), 600000u);
  F.TrackBarNiveauSecurite->setValue(NS_Desactive);
  QApplication::processEvents();
  EXPECT_EQ(P0.NiveauSecurite, NS_Desactive);
  EXPECT_FALSE(Journal.Active());

  Fenetre->BtnParametrerConnexionClick();
  LibererFichesDifferees();
  Form->AppliquerParametresSecurite(TexteAvant);
}

// Closing: with the planning in service and nobody on it, the quit question, then the
// administrator's word; with a user on it, only the word; out of service, only the word (asked
// every time, the flag unset before); an entry that will not end refuses at once.
TEST_F(FenetreServeurPrincipal, LaQuestionDeFermeture) {
  Servir();
  if (HasFatalFailure()) return;
  const auto Routine = [this](int32_t Mode, int32_t Profil) {
    Confirmations.emplace_back(Mode, Profil);
    return Accepter;
  };
  Form->SurConfirmerMotDePasse = Routine;
  const std::string Question = TraduireCle("KYServeurPrincipalConfirmerQuitter");
  const std::vector<std::pair<int32_t, int32_t>> UneConfirmation{{1, ProfilPlanning}};
  struct TypeCas {
    const char* Nom;
    std::deque<int32_t> Reponses;  // of the quit question
    bool Accepter;
    bool Questionne;
    bool Confirme;
    bool Ferme;
  };
  const auto Essayer = [&](const TypeCas& C) {
    SCOPED_TRACE(C.Nom);
    LignesMessages().clear();
    Confirmations.clear();
    Dialogues.Reponses = C.Reponses;
    Accepter = C.Accepter;
    EXPECT_EQ(Fenetre->FormCloseQuery(), C.Ferme);
    EXPECT_EQ(std::count(LignesMessages().begin(), LignesMessages().end(), Question), C.Questionne ? 1 : 0);
    const std::vector<std::pair<int32_t, int32_t>> Attendues =
        C.Confirme ? UneConfirmation : std::vector<std::pair<int32_t, int32_t>>{};
    EXPECT_EQ(Confirmations, Attendues);
    Dialogues.Reponses.clear();
  };
  // In service, nobody connected.
  for (const TypeCas& C : std::initializer_list<TypeCas>{
           {"no: kept", {ReponseNon}, true, true, false, false},
           {"yes, word refused", {ReponseOui}, false, true, true, false},
           {"yes, word given", {ReponseOui}, true, true, true, true},
       })
    Essayer(C);

  // In service with a user: only the word.
  plateforme::IBoucle& Boucle = *plateforme::BoucleCourante();
  auto Client = std::make_unique<TClientConnecte>(Boucle, "127.0.0.1", PortPlanning, DemandeModif);
  TIdentifiantsClient Compte;
  Compte.Code = Modification.Code;
  Compte.Login = Modification.Login;
  Compte.MotDePasse = Modification.MotDePasse;
  ASSERT_EQ(ConnecterEtIdentifier(*Client, Compte).Issue, TypeIssueLogin::Accepte);
  for (const TypeCas& C : std::initializer_list<TypeCas>{
           {"user on it, refused", {}, false, false, true, false},
           {"user on it, given", {}, true, false, true, true},
       })
    Essayer(C);
  Client.reset();

  // Out of service: only the word.
  Form->DesactivationSilencieuse = true;
  Form->ServeurDonnees().Desactiver(MDA_Silencieux);
  Form->DesactivationSilencieuse = false;
  ASSERT_TRUE(JusquaEtat(E::ServeurInactif));
  Essayer({"inactive, refused", {}, false, false, true, false});
  Essayer({"inactive, given", {}, true, false, true, true});

  const TypeRoutineEntreeEnCours EntreeAvant = RoutineEntreeEnCours;
  RoutineEntreeEnCours = [] { return true; };
  Essayer({"entry running", {}, true, false, false, false});
  RoutineEntreeEnCours = EntreeAvant;
}

// A client of the planning counting the answers it receives.
class TClientRafale : public TClientConnecte {
 public:
  using TClientConnecte::TClientConnecte;
  void TraiterReponseRequete(int32_t Ident, std::span<const uint8_t> Donnees) override {
    TClientConnecte::TraiterReponseRequete(Ident, Donnees);
    ++Reponses;
    if (!Donnees.empty() && Donnees[0] == 1) ++Reussies;
  }
  int Reponses = 0, Reussies = 0;
};

TEST_F(FenetreServeurPrincipal, MilleRequetesDUnClientNeRedessinentQuAuxToursDeLaBoucle) {
  Servir();
  if (HasFatalFailure()) return;
  plateforme::IBoucle& Boucle = *plateforme::BoucleCourante();
  TClientRafale Client(Boucle, "127.0.0.1", PortPlanning, DemandeModif);
  TIdentifiantsClient Compte;
  Compte.Code = Modification.Code;
  Compte.Login = Modification.Login;
  Compte.MotDePasse = Modification.MotDePasse;
  ASSERT_EQ(ConnecterEtIdentifier(Client, Compte).Issue, TypeIssueLogin::Accepte);

  GServeurRafale = Form.get();
  GRequetesRafale = 0;
  const TypeExecuteurRequete ExecuteurAvant = DefinirExecuteurRequete(ExecuteurRafale);
  struct TRetour {
    TypeExecuteurRequete Avant;
    ~TRetour() {
      DefinirExecuteurRequete(Avant);
      GServeurRafale = nullptr;
    }
  } Retour{ExecuteurAvant};
  Tour();
  const int64_t Avant = Fenetre->NombreRafraichissements();

  constexpr int Nombre = 1000;
  for (int32_t I = 0; I < Nombre; ++I)
    ASSERT_TRUE(
        Client.TcpClient()->EnvoyerRequete(Client.TcpClient()->AdresseParDefaut(), 0x80070100, {}, I));
  // The program's loop as the application runs it: the events ready, else the idle pass (a step of
  // the main object, which asks for a refresh each time), then a sleep until the next event; a
  // periodic timer keeps a stalled exchange from sleeping for ever.
  auto Reveil = Boucle.CreerMinuterie([] {});
  Reveil->Demarrer(50, true);
  int64_t Tours = 0, PassesInactives = 0;
  const uint64_t Limite = Boucle.Millisecondes() + uint64_t(Patience) * 1000;
  while (Client.Reponses < Nombre && Boucle.Millisecondes() < Limite) {
    ++Tours;
    if (Boucle.TraiterTour(false)) continue;
    ++PassesInactives;
    Form->Etape();
    ++Tours;
    Boucle.TraiterTour(true);
  }
  Reveil.reset();
  ASSERT_EQ(Client.Reponses, Nombre);
  EXPECT_EQ(Client.Reussies, Nombre);
  EXPECT_EQ(GRequetesRafale, Nombre);
  // The refresh asked last is served at a later turn.
  for (int I = 0; I < 10 && Fenetre->Perime(); ++I) {
    ++Tours;
    Tour();
  }
  EXPECT_FALSE(Fenetre->Perime());
  const int64_t Rafraichissements = Fenetre->NombreRafraichissements() - Avant;
  // At most one repaint per turn of the loop, whatever the requests and the idle passes asked: far
  // fewer than the requests.
  EXPECT_GE(Rafraichissements, 1);
  EXPECT_LE(Rafraichissements, Tours);
  EXPECT_LT(Rafraichissements, Nombre / 10) << Tours << " turns, " << PassesInactives << " idle passes";
}

// A request that asks a question, as a command of the base would: raised on the command stack while
// it runs, so that nobody may be asked.
int32_t GReponseDansLaRequete = -1;
bool GRequeteVueEnCours = false;
bool GBoiteDansLaRequete = false;
TTyxMessageForm* BoiteMessageOuverte();
bool ExecuteurQuestion(uint32_t, uint32_t, uint32_t, const void*) {
  EmpilerCommande(1);
  GRequeteVueEnCours = RequeteEnExecution();
  TypeDemandeMessage Demande;
  Demande.Texte = "Remplacer la salle ?";
  Demande.Genre = TypeGenreMessage::GM_Confirmation;
  Demande.Boutons = BoutonOui | BoutonNon;
  Demande.ReponseParDefaut = ReponseNon;
  GReponseDansLaRequete = AfficherMessage(Demande);
  GBoiteDansLaRequete = BoiteMessageOuverte() != nullptr;
  DepilerCommande();
  return true;
}

// The console's own message box, registered with the command stack's predicate as the program sets
// them; all put back at the end.
class TBoitesConsoleEssai {
 public:
  TBoitesConsoleEssai()
      : FDialoguesAvant(EnregistrerDialogues(&FConsole)),
        FPredicatAvant(DefinirPredicatRequeteEnCours([] { return ProfondeurCommandes() > 0; })),
        FDemonAvant(ModeDemon()) {
    DefinirModeDemon(false);
  }
  ~TBoitesConsoleEssai() {
    DefinirModeDemon(FDemonAvant);
    DefinirPredicatRequeteEnCours(FPredicatAvant);
    EnregistrerDialogues(FDialoguesAvant);
  }
  TBoitesConsoleEssai(const TBoitesConsoleEssai&) = delete;
  TBoitesConsoleEssai& operator=(const TBoitesConsoleEssai&) = delete;

 private:
  TDialoguesConsole FConsole;
  IDialogues* FDialoguesAvant;
  TypePredicatRequeteEnCours FPredicatAvant;
  bool FDemonAvant;
};

TTyxMessageForm* BoiteMessageOuverte() {
  for (QWidget* Fenetre : QApplication::topLevelWidgets())
    if (auto* Boite = dynamic_cast<TTyxMessageForm*>(Fenetre); Boite && Boite->isVisible()) return Boite;
  return nullptr;
}

// A client's request asks a question: the request gets the call site's answer at once, no box waits
// in it, and the box follows as a notice, answered here by the test.
TEST_F(FenetreServeurPrincipal, UneQuestionDansUneRequeteARepondAussitotEtLAvisSuit) {
  Servir();
  if (HasFatalFailure()) return;
  plateforme::IBoucle& Boucle = *plateforme::BoucleCourante();
  TClientRafale Client(Boucle, "127.0.0.1", PortPlanning, DemandeModif);
  TIdentifiantsClient Compte;
  Compte.Code = Modification.Code;
  Compte.Login = Modification.Login;
  Compte.MotDePasse = Modification.MotDePasse;
  ASSERT_EQ(ConnecterEtIdentifier(Client, Compte).Issue, TypeIssueLogin::Accepte);

  const TBoitesConsoleEssai Boites;
  GReponseDansLaRequete = -1;
  GRequeteVueEnCours = false;
  GBoiteDansLaRequete = true;
  const TypeExecuteurRequete ExecuteurAvant = DefinirExecuteurRequete(ExecuteurQuestion);
  struct TRetour {
    TypeExecuteurRequete Avant;
    ~TRetour() { DefinirExecuteurRequete(Avant); }
  } Retour{ExecuteurAvant};

  // Every box that opens is noted and answered OK: none may be left waiting on the test.
  std::vector<std::string> Avis;
  auto Repondeur = Boucle.CreerMinuterie([&] {
    TTyxMessageForm* Boite = BoiteMessageOuverte();
    if (!Boite) return;
    Avis.push_back(FicheMessageJPEG()->LabelTexte->Texte());
    Boite->DefinirModalResult(ReponseOk);
  });
  Repondeur->Demarrer(10, true);

  ASSERT_TRUE(Client.TcpClient()->EnvoyerRequete(Client.TcpClient()->AdresseParDefaut(), 0x80070100, {}, 1));
  ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Client.Reponses == 1; }, Patience * 1000));
  EXPECT_EQ(Client.Reussies, 1);
  EXPECT_TRUE(GRequeteVueEnCours);
  EXPECT_EQ(GReponseDansLaRequete, ReponseNon) << "the call site's answer";
  EXPECT_FALSE(GBoiteDansLaRequete) << "no box waits inside the request";

  ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return !Avis.empty() && !BoiteMessageOuverte(); }, Patience * 1000));
  Repondeur.reset();
  ASSERT_EQ(Avis.size(), 1u);
  EXPECT_EQ(Avis[0].rfind("Remplacer la salle ?", 0), 0u) << Avis[0];
  EXPECT_EQ(NombreMessagesEnFile(), 0);
}

// The about box waits for the operator on the program's loop: meanwhile a client's request is
// answered.
TEST_F(FenetreServeurPrincipal, AvecLaBoiteAProposOuverteUneRequeteEstRepondue) {
  Servir();
  if (HasFatalFailure()) return;
  plateforme::IBoucle& Boucle = *plateforme::BoucleCourante();
  TClientRafale Client(Boucle, "127.0.0.1", PortPlanning, DemandeModif);
  TIdentifiantsClient Compte;
  Compte.Code = Modification.Code;
  Compte.Login = Modification.Login;
  Compte.MotDePasse = Modification.MotDePasse;
  ASSERT_EQ(ConnecterEtIdentifier(Client, Compte).Issue, TypeIssueLogin::Accepte);
  GRequetesRafale = 0;
  GServeurRafale = Form.get();
  const TypeExecuteurRequete ExecuteurAvant = DefinirExecuteurRequete(ExecuteurRafale);
  struct TRetour {
    TypeExecuteurRequete Avant;
    ~TRetour() {
      DefinirExecuteurRequete(Avant);
      GServeurRafale = nullptr;
    }
  } Retour{ExecuteurAvant};

  // Once the box shows, the request is sent; the box is closed when the answer came, or after the
  // patience allowed, so that nothing waits on it.
  bool Ouverte = false, RepondueBoiteOuverte = false;
  uint64_t Limite = 0;
  auto Surveillance = Boucle.CreerMinuterie([&] {
    auto* Boite = dynamic_cast<TAboutBox*>(QApplication::activeModalWidget());
    if (!Boite || !Boite->isVisible()) return;
    if (!Ouverte) {
      Ouverte = true;
      Limite = Boucle.Millisecondes() + uint64_t(Patience) * 1000;
      EXPECT_TRUE(Client.TcpClient()->EnvoyerRequete(Client.TcpClient()->AdresseParDefaut(), 0x80070100, {}, 7));
      return;
    }
    RepondueBoiteOuverte = Client.Reponses == 1;
    if (RepondueBoiteOuverte || Boucle.Millisecondes() > Limite) QTest::mouseClick(Boite->OkButton, Qt::LeftButton);
  });
  Surveillance->Demarrer(10, true);
  AfficherAPropos();
  Surveillance.reset();
  EXPECT_TRUE(Ouverte);
  EXPECT_TRUE(RepondueBoiteOuverte);
  EXPECT_EQ(Client.Reussies, 1);
  EXPECT_EQ(GRequetesRafale, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// While a login is asked the window is disabled: its title area and header keep their green, so
// that the white titles over them still read.
TEST_F(FenetreServeurPrincipal, DesactiveeSaZoneDeTitreGardeSonVert) {
  Fenetre->setEnabled(false);
  QApplication::processEvents();
  const QImage Image = Fenetre->grab().toImage();
  for (TTyxPanel* Panneau : {Fenetre->PanelTitre, Fenetre->PanelEntete}) {
    const QPoint Point = Panneau->mapTo(Fenetre, QPoint(2, Panneau->height() - 3));
    EXPECT_EQ(QColor(Image.pixel(Point)), QColor(0, 153, 0)) << Panneau->objectName().toStdString();
  }
  Fenetre->setEnabled(true);
}

}  // namespace essai_FenetreServeurPrincipal
