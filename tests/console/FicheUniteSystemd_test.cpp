// The systemd unit window of the served planning: its text is what kyserveur prints for the profile,
// it never shows the controller's password, "Copier" fills the clipboard, and "Enregistrer..." writes
// the unit and, when asked, the credentials file (0600) into a folder only its owner can write,
// refusing any other without writing anything.
#include "server/console/FicheUniteSystemd.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "network/VxClient.h"
#include "network/VxServeurDonnees.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Formatage.h"
#include "server/ApplicationServeur.h"
#include "server/FormServeurPrincipal.h"
#include "server/IdentifiantsServeur.h"
#include "server/console/CommandesServiceConsole.h"
#include "server/console/FenetreServeurPrincipal.h"
#include "server/console/MenusServeurPrincipal.h"
#include "tests/console/EssaiConsole.h"
#include "tests/tools/CheminsEssai.h"
#include "tests/tools/ProcessusEssai.h"
#include "tests/ui/EssaiUi.h"
#include "ui/FichesGerees.h"
#include "ui/TexteQt.h"
#include "users/BaseUtilisateurs.h"
#include "users/DroitsUtilisateur.h"

namespace essai_FicheUniteSystemd {

// Quotes, a blank and a percent sign: the unit's escapes matter.
const std::string Profil = "Lycee \"Nord\" 100%";
const std::string MotDePasse = "mot-de-passe-secret";

std::string Lire(const std::string& Chemin) {
  std::stringstream Contenu;
  Contenu << std::ifstream(Chemin, std::ios::binary).rdbuf();
  return Contenu.str();
}

// What kyserveur prints for the profile, with --identifiants when given.
std::string UniteImprimee(const std::string& Identifiants = "") {
  std::vector<std::string> Arguments = {"--unite-systemd", "--profil", Profil};
  if (!Identifiants.empty()) Arguments.insert(Arguments.end(), {"--identifiants", Identifiants});
  TProcessusEssai Programme(KY_PROGRAMME_SERVEUR, Arguments);
  EXPECT_EQ(Programme.Attendre(), 0) << Programme.Erreur();
  return Programme.Sortie();
}

// Every text the window shows.
std::string TextesMontres(TFicheUniteSystemd& F) {
  std::string Tout = F.Titre() + "\n";
  for (const QLabel* L : F.findChildren<QLabel*>()) Tout += DepuisQString(L->text()) + "\n";
  for (const QAbstractButton* B : F.findChildren<QAbstractButton*>()) Tout += DepuisQString(B->text()) + "\n";
  return Tout + DepuisQString(F.MemoUnite->toPlainText());
}

class FicheUniteSystemd : public testing::Test {
 protected:
  void SetUp() override {
    FProfilAvant = NumeroProfilCourant;
    SupprimerProfilsServeurs();
    TypeProfilServeur P;
    InitialiserProfilServeur(P);
    P.SetNumero(7);
    P.SetNom(Profil);
    P.SetPort("49507");
    ASSERT_TRUE(AjouterProfilServeur(P));
    NumeroProfilCourant = 7;
    Fiche = TFiche::Creer<TFicheUniteSystemd>();
    ASSERT_TRUE(Fiche->Charger(NomProfilServi(), "127.0.0.1:49300", {"admin", MotDePasse}));
    ::chmod(Arbre.Chemin().c_str(), 0700);
  }
  void TearDown() override {
    if (Fiche) Fiche->Detruire();
    LibererFichesDifferees();
    SupprimerProfilsServeurs();
    NumeroProfilCourant = FProfilAvant;
  }

  TFicheUniteSystemd* Fiche = nullptr;
  TDossierTemporaire Arbre;

 private:
  int32_t FProfilAvant = 0;
};

TEST_F(FicheUniteSystemd, LeTexteEstCeQueLeProgrammeImprime) {
  const std::string Attendu = UniteImprimee();
  ASSERT_FALSE(Attendu.empty());
  EXPECT_EQ(Fiche->TexteUnite(), Attendu);
  EXPECT_EQ(DepuisQString(Fiche->MemoUnite->toPlainText()), Attendu);
  EXPECT_TRUE(Fiche->MemoUnite->isReadOnly());
  // The file name the text itself begins with.
  EXPECT_EQ("# " + Fiche->NomFichier() + "\n", Attendu.substr(0, Attendu.find('\n') + 1));
  EXPECT_NE(DepuisQString(Fiche->LabelFichier->text()).find(Fiche->NomFichier()), std::string::npos);
  EXPECT_EQ(TextesMontres(*Fiche).find(MotDePasse), std::string::npos);

  Fiche->BtnCopier->click();
  EXPECT_EQ(DepuisQString(QApplication::clipboard()->text()), Attendu);
}

// The menu item opens the window for the planning served, with the program's own path.
TEST_F(FicheUniteSystemd, LItemDuMenuLOuvrePourLePlanningServi) {
  auto* Fenetre = CreerFenetreServeurPrincipalGalerie(TypeEtatServeurPrincipal::DeconnecteDuControleur,
                                                     TypePanneauPrincipal::PP_Connexion);
  Fenetre->Serveur().ServeurDonnees().SetNomBase(Arbre.Chemin() + "/planning.SMP");
  Fenetre->Serveur().Login = "admin";
  Fenetre->Serveur().MotDePasse = MotDePasse;
  Fenetre->Menus().DefinirCharge(true);
  Fenetre->MettreAJourMenus();
  std::string Texte, Montre;
  const auto Action = PendantLaBoucle([&] {
    TFicheUniteSystemd* F = ::FicheUniteSystemd();
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), F);
    Texte = F->TexteUnite();
    Montre = TextesMontres(*F);
    F->BtnFermer->click();
  });
  QAction* Item = Fenetre->Menus().Item("CmdUniteSystemd");
  ASSERT_TRUE(Item->isVisible() && Item->isEnabled());
  Item->trigger();
  std::string Erreur;
  // The controller the console reaches.
  const TVxClient& Lien = Fenetre->Serveur().ClientControleur();
  EXPECT_EQ(Texte, UniteSystemdPlanning(Profil, Lien.AdresseIpServeur() + ":" + Lien.PortTcpServeur(), "", Erreur)
                       .value_or("?"));
  EXPECT_EQ(Montre.find(MotDePasse), std::string::npos);
  EXPECT_EQ(::FicheUniteSystemd(), nullptr);
  Fenetre->Detruire();
}

// Saved with the credentials: the file is the owner's only and holds the login in use, and the unit
// saved (the text shown then) loads it from there, as kyserveur writes it with --identifiants.
TEST_F(FicheUniteSystemd, EnregistrerEcritLUniteEtLesIdentifiants0600) {
  TBoitesEssaiConsole Boites(ReponseOk);
  std::vector<std::string> Demandes;
  Fiche->SurChoisirDossier = [&](std::string& Dossier) {
    Demandes.push_back("?");
    Dossier = Arbre.Chemin();
    return true;
  };
  Fiche->BtnEnregistrer->click();
  EXPECT_EQ(Demandes.size(), 1u);
  const std::string Unite = Arbre / Fiche->NomFichier();
  const std::string Identifiants = Arbre / NomFichierIdentifiantsUnite;
  EXPECT_EQ(Lire(Unite), UniteImprimee());
  EXPECT_FALSE(std::filesystem::exists(Identifiants));

  Fiche->CheckIdentifiants->setChecked(true);
  ASSERT_TRUE(Fiche->Enregistrer(Arbre.Chemin() + "/"));
  EXPECT_EQ(Lire(Unite), UniteImprimee(Identifiants));
  EXPECT_EQ(Fiche->TexteUnite(), Lire(Unite));
  struct stat Etat {};
  ASSERT_EQ(::stat(Identifiants.c_str(), &Etat), 0);
  EXPECT_EQ(Etat.st_mode & 07777, 0600u);
  std::string Erreur;
  const auto Lus = LireFichierIdentifiants(Identifiants, Erreur);
  ASSERT_TRUE(Lus.has_value()) << Erreur;
  EXPECT_EQ(Lus->Login, "admin");
  EXPECT_EQ(Lus->MotDePasse, MotDePasse);
  EXPECT_EQ(Lire(Identifiants).find(MotDePasse), std::string::npos);
  EXPECT_EQ(TextesMontres(*Fiche).find(MotDePasse), std::string::npos);
  ASSERT_EQ(Boites.Textes.size(), 2u);
  EXPECT_NE(Boites.Textes[1].find(Identifiants), std::string::npos) << Boites.Textes[1];
}

// A folder another account can write, or another's, could hold a file or a link of theirs under the
// credentials' name: refused, said, nothing written; the owner's own folders are accepted.
TEST_F(FicheUniteSystemd, UnDossierOuvertAuxAutresEstRefuseSansRienEcrire) {
  Fiche->CheckIdentifiants->setChecked(true);
  const struct {
    mode_t Mode;
    bool Accepte;
  } Cas[] = {{0777, false}, {01777, false}, {0770, false}, {0720, false}, {0700, true}, {0755, true}};
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Mode);
    TDossierTemporaire Dossier;
    ASSERT_EQ(::chmod(Dossier.Chemin().c_str(), C.Mode), 0);
    TBoitesEssaiConsole Boites(ReponseOk);
    EXPECT_EQ(Fiche->Enregistrer(Dossier.Chemin()), C.Accepte);
    ASSERT_EQ(Boites.Textes.size(), 1u);
    const std::string Refus = FormaterTexte(TraduireCle("FicheUniteSystemdDossierOuvert"), {Dossier.Chemin()});
    EXPECT_EQ(Boites.Textes[0] == Refus, !C.Accepte) << Boites.Textes[0];
    EXPECT_EQ(std::filesystem::is_empty(Dossier.Chemin()), !C.Accepte);
  }
  // Not a folder at all.
  TBoitesEssaiConsole Boites(ReponseOk);
  EXPECT_FALSE(Fiche->Enregistrer(Arbre / "absent"));
  EXPECT_TRUE(DossierOuvertAuxAutres(Arbre / "absent"));
  EXPECT_FALSE(DossierOuvertAuxAutres("/"));
}

}  // namespace essai_FicheUniteSystemd
