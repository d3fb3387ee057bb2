// Every window of the console's gallery opens offscreen at its size and draws something (the pictures
// for people are written by `make captures`, as docs/images/console-<window>.png); the main window is
// there in each of its pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/VersionProgramme.h"
#include "network/EnvoiHost.h"
#include "network/VxServeurDonnees.h"
#include "platform/Boucle.h"
#include "server/FormServeurPrincipal.h"
#include "server/console/FenetreServeurPrincipal.h"
#include "server/console/FicheListeProfilsServeur.h"
#include "server/console/FormListeUtilisateursConnectes.h"
#include "server/console/FormParametresBase.h"
#include "server/console/GalerieConsole.h"
#include "tests/console/EssaiCommandesBase.h"
#include "tests/console/ServeurDonneesEssai.h"
#include "tests/console/LisibiliteFenetres.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/tools/CheminsEssai.h"
#include "tests/users/BaseUtilisateursEssai.h"
#include "tools/client/ClientConnecte.h"
#include "tools/generateur/GenerateurBase.h"
#include "tests/ui/EssaiUi.h"
#include "ui/BoutonRapide.h"
#include "ui/CadreFenetre.h"
#include "ui/Fiche.h"
#include "ui/FichesGerees.h"
#include "ui/ListeNommee.h"
#include "ui/TexteQt.h"
#include "objectdb/localisation/Traduction.h"
#include "users/DroitsUtilisateur.h"

// The program as an operator meets it after his login to the controller as AAA: three plannings in
// the users base, Demo served with a base the generator wrote, opened from its files, in service on a
// loopback port, two clients of the project's TCP client logged in on it. Every global it sets is put
// back.
class GalerieServie : public essai_commandes_base::CommandesBase {
 protected:
  void SetUp() override {
    CommandesBase::SetUp();
    if (HasFatalFailure()) return;
    FProfilAvant = NumeroProfilCourant;
    BaseUtilisateurs::Vider();
    const std::string BaseDemo = Chemin("demo.SMP");
    // The base's rows are not what the windows show: the generator's empty base, its default rows.
    generateur::TypeOptionsGenerateur Options;
    Options.Taille = generateur::TypeTailleBase::TB_Vide;
    std::string Erreur;
    ASSERT_TRUE(generateur::EcrireBaseGeneree(BaseDemo, Options, Erreur)) << Erreur;
    ASSERT_TRUE(LireLaBase(BaseDemo));
    ASSERT_TRUE(BaseChargee);
    TypeUtilisateur Alice = FUtilisateurs.Utilisateur(1, "AAA", "alice", 1);
    Alice.Nom.Definir("Alice Martin");
    TypeUtilisateur Bruno = FUtilisateurs.Utilisateur(2, "BBB", "bruno");
    Bruno.Nom.Definir("Bruno Petit");
    ASSERT_TRUE(AjouterUtilisateur(Alice));
    ASSERT_TRUE(AjouterUtilisateur(Bruno));
    ASSERT_TRUE(AjouterGroupeUtilisateurs(BaseUtilisateurs::Groupe(1, "Administration", 0)));
    ASSERT_TRUE(AjouterGroupeUtilisateurs(BaseUtilisateurs::Groupe(2, "Modification", 1)));
    TypeProfilServeur Demo = BaseUtilisateurs::Profil(1, "Demo", "49500");
    Demo.SetFichierBase(BaseDemo);
    Demo.SetCharge(true);
    Demo.SetPublie(true);
    TypeProfilServeur Lycee = BaseUtilisateurs::Profil(2, "Lyc\xE9" "e 2027", "49501");
    Lycee.SetFichierBase("/srv/plannings/lycee-2027.SMP");
    // Bound to another machine: in italics, in red.
    TypeProfilServeur College = BaseUtilisateurs::Profil(3, "Coll\xE8ge", "49502");
    College.SetNomHote("poste-cdi");
    const uint8_t Adresse[] = {2, 0, 0xC1, 0xDC, 192, 168, 1, 12};
    std::copy(std::begin(Adresse), std::end(Adresse), College.AdresseHote().begin());
    for (const TypeProfilServeur& P : {Demo, Lycee, College}) ASSERT_TRUE(AjouterProfilServeur(P));
    ASSERT_TRUE(AjouterAffectationUtilisateur(BaseUtilisateurs::Affectation(1, 1, 1, 1)));
    ASSERT_TRUE(AjouterAffectationUtilisateur(BaseUtilisateurs::Affectation(2, 2, 1, 1)));
    ASSERT_TRUE(AjouterAffectationUtilisateur(BaseUtilisateurs::Affectation(3, 1, 2, 2)));
    NumeroProfilCourant = 1;
    // The operator, logged in to the controller and, last, to confirm his password.
    Form->Login = "AAA";
    CodeUtilisateurCourant.Definir("AAA");
    // The data server the clients reach, listening on loopback.
    plateforme::IBoucle& Boucle = *plateforme::BoucleCourante();
    Serveur = ServeurDonneesEnBoucle();
    Serveur->SetNomBase(BaseDemo);
    ASSERT_TRUE(Serveur->Activer());
    ServeurDonnees = Serveur.get();
    for (const auto& [Code, Statut] : {std::pair{"AAA", AutoriseModif}, std::pair{"BBB", AutoriseConsult}}) {
      auto& C = *Clients.emplace_back(std::make_unique<TClientConnecte>(
          Boucle, "127.0.0.1", std::to_string(Serveur->TcpServeur()->PortLie()), DemandeModif));
      ASSERT_TRUE(C.Activer(MasqueTcp));
      ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return C.ConnexionPropre() != 0; }, 10000));
      // The record as the controller's answer to the login leaves it.
      ASSERT_TRUE(Serveur->ClientExiste(C.ConnexionPropre()));
      TypeClient& Client = *Serveur->TcpServeur()->EnregistrementCourant();
      Client.CodeUtilisateur = Code;
      Client.StatutConnexion = Statut;
    }
    Serveur->NotifierChangementClients(false);
  }
  void TearDown() override {
    Clients.clear();
    ServeurDonnees = &Form->ServeurDonnees();
    Serveur.reset();
    NumeroProfilCourant = FProfilAvant;
    CommandesBase::TearDown();
    BaseUtilisateurs::Vider();
    CodeUtilisateurCourant.Definir("");
  }

  std::unique_ptr<TVxServeurDonnees> Serveur;
  std::vector<std::unique_ptr<TClientConnecte>> Clients;

 private:
  // The makers of users base rows.
  class BaseUtilisateurs : public BaseUtilisateursEssai {
   public:
    using BaseUtilisateursEssai::Affectation;
    using BaseUtilisateursEssai::Groupe;
    using BaseUtilisateursEssai::Profil;
    using BaseUtilisateursEssai::Utilisateur;
    using BaseUtilisateursEssai::Vider;
    void TestBody() override {}
  };
  BaseUtilisateurs FUtilisateurs;
  int32_t FProfilAvant = 0;
};

TEST_F(GalerieServie, ChaqueFenetreSOuvreASaTailleEtDessine) {
  ASSERT_FALSE(GalerieConsole().empty());
  std::filesystem::create_directories(KY_DOSSIER_OBTENUS);
  for (const TypeFenetreGalerie& Fenetre : GalerieConsole()) {
    TFiche* Fiche = Fenetre.Ouvrir();
    ASSERT_NE(Fiche, nullptr) << Fenetre.Nom;
    Fiche->show();
    QApplication::processEvents();
    const QImage Image = Fiche->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Image.save(QString::fromUtf8(KY_DOSSIER_OBTENUS) + "/" + QString::fromUtf8(Fenetre.Nom) + ".png");
    Capturer(Image, std::string("console-") + Fenetre.Nom);
    EXPECT_EQ(Fiche->size(), Fenetre.Taille) << Fenetre.Nom;
    EXPECT_EQ(Image.size(), Fenetre.Taille) << Fenetre.Nom;
    bool UneCouleur = true;
    const QRgb Premier = Image.pixel(0, 0);
    for (int Y = 0; Y < Image.height() && UneCouleur; ++Y)
      for (int X = 0; X < Image.width() && UneCouleur; ++X) UneCouleur = Image.pixel(X, Y) == Premier;
    EXPECT_FALSE(UneCouleur) << Fenetre.Nom << ": a blank picture";
    Fiche->Detruire();
  }
  LibererFichesDifferees();
}

// The rows show the program's situation, not one of their own: the served planning and its base in
// service in the main window's title area, the plannings of the users base (the creation row below
// the creation row), the clients logged in on the data server.
TEST_F(GalerieServie, LesLignesMontrentLeProgrammeTelQuIlEst) {
  const auto Ouvrir = [](std::string_view Nom) -> TFiche* {
    for (const TypeFenetreGalerie& Ligne : GalerieConsole())
      if (Nom == Ligne.Nom) return Ligne.Ouvrir();
    return nullptr;
  };
  for (const char* Nom : {"TFenetreServeurPrincipal-base", "TFenetreServeurPrincipal-plannings"}) {
    auto* Fenetre = dynamic_cast<TFenetreServeurPrincipal*>(Ouvrir(Nom));
    ASSERT_NE(Fenetre, nullptr) << Nom;
    Fenetre->show();
    QApplication::processEvents();
    EXPECT_EQ(DepuisQString(Fenetre->LabelPlanning->text()),
              "Demo  " + TraduireCle("KyServeurPrincipalNouveauEnService")) << Nom;
    EXPECT_EQ(DepuisQString(Fenetre->LabelBase->text()), "demo.SMP") << Nom;
    EXPECT_EQ(Fenetre->LabelBase->toolTip(), QString::fromStdString(Chemin("demo.SMP"))) << Nom;
    if (Fenetre->PanneauAffiche() == TypePanneauPrincipal::PP_Plannings) {
      ASSERT_NE(FicheListeProfilsServeur(), nullptr);
      const TTyxStringList& Liste = *FicheListeProfilsServeur()->ListeProfils;
      EXPECT_EQ(Liste.RowCount() - Liste.FixedRows(), 3);
    }
    Fenetre->Detruire();
    LibererFichesDifferees();
    // The gallery's window listened on a port of its own: the program's server is the one again.
    EXPECT_EQ(ServeurDonnees, Serveur.get());
  }
  auto* Connectes = dynamic_cast<TFormListeUtilisateursConnectes*>(Ouvrir("TFormListeUtilisateursConnectes"));
  ASSERT_NE(Connectes, nullptr);
  std::vector<std::string> Codes;
  for (const TypeConnexionAffichee& C : Connectes->Connexions()) Codes.push_back(C.Code);
  EXPECT_EQ(Codes, (std::vector<std::string>{"AAA", "BBB"}));
  Connectes->Detruire();
  LibererFichesDifferees();
}

// The main window is in the gallery in each controller picture, with the connection settings, the
// plannings, the base panel, the users page and the security settings; the planning its base row takes as served
// is given back.
TEST(GalerieConsole, LaFenetrePrincipaleDansChaqueImageEtChaquePanneau) {
  const int32_t ProfilAvant = NumeroProfilCourant;
  std::set<std::string> Images;
  std::set<TypePanneauPrincipal> Panneaux;
  for (const TypeFenetreGalerie& Ligne : GalerieConsole()) {
    if (std::string_view(Ligne.Nom).rfind("TFenetreServeurPrincipal", 0) != 0) continue;
    auto* Fenetre = dynamic_cast<TFenetreServeurPrincipal*>(Ligne.Ouvrir());
    ASSERT_NE(Fenetre, nullptr) << Ligne.Nom;
    Fenetre->show();
    QApplication::processEvents();
    const std::string Image = Fenetre->ImageControleur->property("Image").toString().toStdString();
    Images.insert(Image);
    Panneaux.insert(Fenetre->PanneauAffiche());
    // The buttons a link to the controller offers are enabled as a real link enables them: in the
    // connected picture (whose window waits, disabled, for a login), and in every panel but the
    // connection settings, where an operator logged in uses them.
    const bool Connecte = Image == "CONNEXION_CONTROLEUR";
    for (const TTyxSpeedButton* B :
         {Fenetre->BtnGererPlannings, Fenetre->BtnGererUtilisateurs, Fenetre->BtnParametrerSecurite})
      EXPECT_EQ(B->isEnabledTo(Fenetre), Connecte) << Ligne.Nom << " " << B->objectName().toStdString();
    if (Fenetre->PanneauAffiche() != TypePanneauPrincipal::PP_Connexion) {
      EXPECT_TRUE(Connecte) << Ligne.Nom;
      EXPECT_TRUE(Fenetre->isEnabled()) << Ligne.Nom;
      EXPECT_EQ(Fenetre->SituationMenus().Lien, TypeEtatLienMenu::LM_Connecte) << Ligne.Nom;
    }
    if (Fenetre->PanneauAffiche() == TypePanneauPrincipal::PP_Base) {
      EXPECT_TRUE(Fenetre->BtnParametrerBase->isEnabled()) << Ligne.Nom;
      EXPECT_TRUE(Fenetre->BtnParametrerBase->Down()) << Ligne.Nom;
    }
    Fenetre->Detruire();
    EXPECT_EQ(NumeroProfilCourant, ProfilAvant) << Ligne.Nom;
  }
  // Hiding the base panel leaves its form to be freed later: freed here, whatever test comes next.
  LibererFichesDifferees();
  EXPECT_EQ(Images,
            (std::set<std::string>{"RECH_CONTR_SUSPENDUE", "RECHERCHE_CONTROLEUR", "CONNEXION_CONTROLEUR"}));
  EXPECT_EQ(Panneaux, (std::set<TypePanneauPrincipal>{TypePanneauPrincipal::PP_Connexion, TypePanneauPrincipal::PP_Plannings,
                                                      TypePanneauPrincipal::PP_Base,
                                                      TypePanneauPrincipal::PP_Utilisateurs,
                                                      TypePanneauPrincipal::PP_Securite}));
}

// A pass of the photographer over a main window standing for the program's, its base panel shown: a
// picture a row (the offscreen platform grabs what the window drew), and at every turn of the loop
// the program's data server, main window, served planning and panel are its own, the rows that run
// a main object of their own included; a pass asked during one is refused, the next one runs.
TEST(GalerieConsole, LePhotographeEcritChaqueLigneSansPreterLesGlobalesEntreDeuxTours) {
  TFenetreServeurPrincipal* Programme =
      CreerFenetreServeurPrincipalGalerie(TypeEtatServeurPrincipal::Logue, TypePanneauPrincipal::PP_Base);
  ASSERT_NE(FormParametresBase(), nullptr);
  TVxServeurDonnees* const Serveur = ServeurDonnees;
  const int32_t Profil = NumeroProfilCourant;
  ASSERT_EQ(FormServeurPrincipalNouveau(), Programme);
  int Tours = 0, Pretees = 0;
  plateforme::IBoucle& Boucle = *plateforme::BoucleCourante();
  const auto Garde = Boucle.CreerMinuterie([&] {
    ++Tours;
    if (ServeurDonnees != Serveur || FormServeurPrincipalNouveau() != Programme || NumeroProfilCourant != Profil ||
        Programme->PanneauAffiche() != TypePanneauPrincipal::PP_Base || !FormParametresBase())
      ++Pretees;
  });
  Garde->Demarrer(1, true);
  TDossierTemporaire Dossier;
  {
    TPhotographeGalerie Photographe(Boucle, Dossier / "galerie");
    for (int Passe = 0; Passe < 2; ++Passe) {
      std::optional<TPhotographeGalerie::TypeBilan> Bilan;
      ASSERT_TRUE(Photographe.Commencer([&](const TPhotographeGalerie::TypeBilan& B) { Bilan = B; }));
      EXPECT_FALSE(Photographe.Commencer([](const TPhotographeGalerie::TypeBilan&) {}));
      ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Bilan.has_value(); }, 120000));
      EXPECT_FALSE(Photographe.EnCours());
      EXPECT_EQ(Bilan->Lignes, static_cast<int>(GalerieConsole().size()));
      EXPECT_EQ(Bilan->Ecrites, Bilan->Lignes);
      // No data server of the program has clients: the connected-users row shows none.
      EXPECT_TRUE(Bilan->CodesConnectes.empty());
    }
  }
  Garde->Arreter();
  EXPECT_GT(Tours, static_cast<int>(GalerieConsole().size()));
  EXPECT_EQ(Pretees, 0);
  for (const TypeFenetreGalerie& Ligne : GalerieConsole()) {
    const QImage Image(QString::fromStdString(Dossier / ("galerie/" + std::string(Ligne.Nom) + ".png")));
    EXPECT_EQ(Image.size(), Ligne.Taille) << Ligne.Nom;
  }
  EXPECT_EQ(FormServeurPrincipalNouveau(), Programme);
  Programme->Detruire();
  LibererFichesDifferees();
}

// A panel hidden for a gallery's picture comes back as it was, without a login asked again, and the
// console's password routine is its own again after.
TEST(GalerieConsole, UnPanneauMasqueRevientSansLoginDemande) {
  for (const auto& [Etat, Panneau] :
       {std::pair{TypeEtatServeurPrincipal::ConnexionPrete, TypePanneauPrincipal::PP_Connexion},
        std::pair{TypeEtatServeurPrincipal::Logue, TypePanneauPrincipal::PP_Base},
        std::pair{TypeEtatServeurPrincipal::ConnexionPrete, TypePanneauPrincipal::PP_Utilisateurs},
        std::pair{TypeEtatServeurPrincipal::ConnexionPrete, TypePanneauPrincipal::PP_Securite}}) {
    TFenetreServeurPrincipal* Fenetre = CreerFenetreServeurPrincipalGalerie(Etat, Panneau);
    ASSERT_EQ(Fenetre->PanneauAffiche(), Panneau);
    int Demandes = 0;
    Fenetre->Serveur().SurConfirmerMotDePasse = [&Demandes](int32_t, int32_t) {
      ++Demandes;
      return false;
    };
    Fenetre->MasquerPanneaux();
    LibererFichesDifferees();
    EXPECT_EQ(Fenetre->PanneauAffiche(), TypePanneauPrincipal::PP_Aucun);
    Fenetre->RendrePanneau(Panneau);
    EXPECT_EQ(Fenetre->PanneauAffiche(), Panneau) << static_cast<int>(Panneau);
    EXPECT_EQ(Demandes, 0);
    ASSERT_TRUE(Fenetre->Serveur().SurConfirmerMotDePasse);
    EXPECT_FALSE(Fenetre->Serveur().SurConfirmerMotDePasse(0, 0));
    EXPECT_EQ(Demandes, 1);
    Fenetre->Detruire();
    LibererFichesDifferees();
  }
}

namespace {

std::string Lignes(const std::vector<std::string>& Defauts) {
  std::string Texte;
  for (const std::string& D : Defauts) Texte += "\n  " + D;
  return Texte;
}

// Each page of the window's tab widgets in turn (the first of each, then the others one by one).
template <class F>
void ChaquePage(QWidget& Fenetre, F&& Verifier) {
  Verifier(std::string());
  for (QTabWidget* Onglets : Fenetre.findChildren<QTabWidget*>()) {
    if (!Onglets->isVisibleTo(&Fenetre)) continue;
    const int Avant = Onglets->currentIndex();
    for (int Page = 0; Page < Onglets->count(); ++Page) {
      if (Page == Avant || !Onglets->isTabEnabled(Page)) continue;
      Onglets->setCurrentIndex(Page);
      QApplication::processEvents();
      Verifier(" page \"" + Onglets->tabText(Page).toStdString() + "\"");
    }
    Onglets->setCurrentIndex(Avant);
  }
}

}  // namespace

// Every window of the gallery, each page of those with pages, read at its own size and, when it can
// be resized, at the sizes of a school's older screens: no text cut, no control over another or past
// its window's edge, no language key or empty caption, a selected row that can be read. A window of
// fixed size fits the smaller screen. Read in both situations: before any planning is served, and
// serving one with its clients.
namespace {

void VerifierChaqueFenetreATroisTailles() {
  const QSize Ecrans[] = {{1024, 768}, {1366, 768}};
  for (const TypeFenetreGalerie& Ligne : GalerieConsole()) {
    TFiche* Fiche = Ligne.Ouvrir();
    ASSERT_NE(Fiche, nullptr) << Ligne.Nom;
    Fiche->show();
    QApplication::processEvents();
    std::vector<QSize> Tailles{Fiche->size()};
    if (Fiche->minimumSize() != Fiche->maximumSize()) {
      for (const QSize& Ecran : Ecrans)
        Tailles.push_back(Ecran.boundedTo(Fiche->maximumSize()).expandedTo(Fiche->minimumSize()));
    } else {
      EXPECT_TRUE(QRect(QPoint(), Ecrans[0]).contains(QRect(QPoint(), Fiche->size())))
          << Ligne.Nom << " larger than a 1024x768 screen";
    }
    for (const QSize& Taille : Tailles) {
      Fiche->resize(Taille);
      QApplication::processEvents();
      ChaquePage(*Fiche, [&](const std::string& Page) {
        const std::vector<std::string> Defauts = DefautsLisibilite(*Fiche);
        EXPECT_TRUE(Defauts.empty()) << Ligne.Nom << " " << Taille.width() << "x" << Taille.height() << Page
                                     << Lignes(Defauts);
      });
    }
    Fiche->Detruire();
    LibererFichesDifferees();
  }
}

}  // namespace

TEST(GalerieConsole, ChaqueFenetreSeLitATroisTaillesSansPlanningServi) { VerifierChaqueFenetreATroisTailles(); }

TEST_F(GalerieServie, ChaqueFenetreSeLitATroisTailles) { VerifierChaqueFenetreATroisTailles(); }

// The check itself finds each fault it looks for, and names its control.
TEST(GalerieConsole, LaVerificationTrouveChaqueDefautEtNommeSonControle) {
  const struct {
    const char* Cas;
    std::function<void(QWidget&)> Construire;
    const char* Attendu;  // in one fault line; nullptr: no fault
  } Cas[] = {
      {"a label that fits",
       [](QWidget& F) { (new QLabel("Port TCP", &F))->setGeometry(10, 10, 200, 24); }, nullptr},
      {"a label cut at its right",
       [](QWidget& F) {
         auto* L = new QLabel("Connexion web uniquement depuis :", &F);
         L->setObjectName("LabelWeb");
         L->setGeometry(10, 10, 60, 24);
       },
       "QLabel 'LabelWeb' \xC2\xAB" "Connexion web uniquement depuis :\xC2\xBB: texte coup\xC3\xA9"},
      {"a check box cut",
       [](QWidget& F) { (new QCheckBox("Activer la recherche UDP", &F))->setGeometry(10, 10, 70, 24); },
       "QCheckBox \xC2\xAB" "Activer la recherche UDP\xC2\xBB: texte coup\xC3\xA9"},
      {"a button's text cut",
       [](QWidget& F) { (new QPushButton("Enregistrer les param\xC3\xA8tres", &F))->setGeometry(10, 10, 60, 28); },
       ": texte coup\xC3\xA9"},
      {"two siblings overlapping",
       [](QWidget& F) {
         (new QLabel("Adresse", &F))->setGeometry(10, 10, 100, 24);
         (new QLineEdit(&F))->setGeometry(100, 10, 100, 24);
       },
       ": chevauche QLineEdit"},
      {"a control past its window's edge",
       [](QWidget& F) { (new QPushButton("OK", &F))->setGeometry(370, 10, 60, 28); }, "\xC2\xAB" "OK\xC2\xBB: hors de sa fen\xC3\xAAtre"},
      {"a language key", [](QWidget& F) { (new QLabel("EcrParamConnexionAuControleurEnCours", &F))->setGeometry(10, 10, 380, 24); },
       ": cl\xC3\xA9 de langue"},
      {"an internal name", [](QWidget& F) { (new QLabel("CM_ENVOYER_BASE", &F))->setGeometry(10, 10, 200, 24); },
       ": cl\xC3\xA9 de langue"},
      {"an unknown message", [](QWidget& F) { (new QLabel("???", &F))->setGeometry(10, 10, 200, 24); },
       ": cl\xC3\xA9 de langue"},
      {"a button without text", [](QWidget& F) { (new QPushButton(&F))->setGeometry(10, 10, 60, 28); },
       "QPushButton: texte vide"},
      {"a box with its own title bar and frame, titled",
       [](QWidget& F) {
         (new QLabel("Code :", &F))->setGeometry(10, 10, 200, 24);
         EncadrerFenetre(F);
       },
       nullptr},
      {"a box with its own title bar, untitled",
       [](QWidget& F) {
         F.setWindowTitle(QString());
         (new QLabel("Code :", &F))->setGeometry(10, 10, 200, 24);
         EncadrerFenetre(F);
       },
       "texte vide (la fen\xC3\xAAtre n'a pas de titre)"},
      {"a title too long for its bar",
       [](QWidget& F) {
         F.setWindowTitle(QString(80, QChar('M')));
         EncadrerFenetre(F);
       },
       "'BandeTitre' \xC2\xAB" "MMMM"},
      {"a selected row dark on dark blue",
       [](QWidget& F) {
         auto* Liste = new QTreeWidget(&F);
         Liste->setObjectName("ListePlannings");
         Liste->setHeaderLabels({"Nom"});
         new QTreeWidgetItem(Liste, QStringList{"Demo"});
         QPalette Palette = Liste->palette();
         Palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
         Palette.setColor(QPalette::HighlightedText, QColor(0, 0, 0));
         Liste->setPalette(Palette);
         Liste->setGeometry(10, 10, 200, 120);
       },
       "'ListePlannings' \xC2\xAB" "Demo\xC2\xBB: contraste"},
      {"a white caption over a light background",
       [](QWidget& F) {
         auto* L = new QLabel("Serveur", &F);
         QPalette Palette = L->palette();
         Palette.setColor(QPalette::WindowText, Qt::white);
         L->setPalette(Palette);
         L->setGeometry(10, 10, 200, 24);
       },
       "\xC2\xAB" "Serveur\xC2\xBB: contraste"},
      {"a white caption over green",
       [](QWidget& F) {
         auto* L = new QLabel("Serveur", &F);
         QPalette Palette = L->palette();
         Palette.setColor(QPalette::WindowText, Qt::white);
         Palette.setColor(QPalette::Window, QColor(0, 153, 0));
         L->setPalette(Palette);
         L->setAutoFillBackground(true);
         L->setGeometry(10, 10, 200, 24);
       },
       nullptr},
      {"an unselected row marked navy, its text black",
       [](QWidget& F) {
         auto* Liste = new QTreeWidget(&F);
         Liste->setHeaderLabels({"Planning"});
         new QTreeWidgetItem(Liste, QStringList{"Lycee"});
         auto* Servi = new QTreeWidgetItem(Liste, QStringList{"Demo"});
         Servi->setBackground(0, QColor(0, 0, 128));
         Servi->setForeground(0, QColor(0, 0, 0));
         Liste->setGeometry(10, 10, 200, 120);
       },
       "\xC2\xAB" "Demo\xC2\xBB: contraste"},
      {"a selection that reads only while its window is active",
       [](QWidget& F) {
         auto* Liste = new QTreeWidget(&F);
         Liste->setHeaderLabels({"Planning"});
         new QTreeWidgetItem(Liste, QStringList{"Demo"});
         QPalette Palette = Liste->palette();
         Palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0, 0, 128));
         Palette.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(0, 0, 0));
         Liste->setPalette(Palette);
         Liste->setGeometry(10, 10, 200, 120);
       },
       ": contraste 1.31:1 (#000000 sur #000080) de la s\xC3\xA9lection inactive"},
  };
  for (const auto& C : Cas) {
    QWidget Fenetre;
    Fenetre.setWindowTitle("Essai");
    Fenetre.resize(400, 200);
    C.Construire(Fenetre);
    Fenetre.show();
    QApplication::processEvents();
    const std::vector<std::string> Defauts = DefautsLisibilite(Fenetre);
    if (!C.Attendu) {
      EXPECT_TRUE(Defauts.empty()) << C.Cas << Lignes(Defauts);
      continue;
    }
    EXPECT_TRUE(std::any_of(Defauts.begin(), Defauts.end(),
                            [&](const std::string& D) { return D.find(C.Attendu) != std::string::npos; }))
        << C.Cas << ": " << C.Attendu << " not in" << Lignes(Defauts);
  }
  EXPECT_NEAR(ContrasteCouleurs(Qt::white, Qt::black), 21.0, 0.01);
  EXPECT_NEAR(ContrasteCouleurs(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
}
