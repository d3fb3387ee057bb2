// The road as users meet it: the stand-in controller, the server daemon serving a planning and
// clients, each a real process, all on loopback. Every wait is for a printed line or a state the
// daemon announces, with bounds far above what any machine needs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/DossierTemporaire.h"
#include "tests/platform/Environnement.h"
#include "tests/tools/ProcessusEssai.h"

namespace {

const std::string Controleur = KY_PROGRAMME_CONTROLEUR;
const std::string Client = KY_PROGRAMME_CLIENT;
const std::string Serveur = KY_PROGRAMME_SERVEUR;

constexpr int Patience = 60;

struct TypeCompte {
  std::string Code, Login, MotDePasse;
  bool Administrateur;
  std::string Etat = "3";  // the session asked: what the group grants
};

// Administration (the supervisor, and the daemon's own account), modification, consultation.
const TypeCompte Superviseur{"SPR", "superviseur", "Spr-7d2q", true};
const TypeCompte CompteServeur{"INV", "serveur", "Srv-5k8w", true};
const TypeCompte Modification{"MOD", "modifieur", "Mod-3j6p", false};
const TypeCompte Consultation{"CON", "lecteur", "Con-9x4t", false, "5"};

std::string Identifiants(const TypeCompte& C) { return C.Code + "\n" + C.Login + "\n" + C.MotDePasse + "\n"; }

class BoutEnBout : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* Nom : {"KY_REGLAGES", "KY_TRACES", "KY_ETAT"}) {
      const std::string Sous = Dossier / Nom;
      std::filesystem::create_directory(Sous);
      Environnement.Definir(Nom, Sous.c_str());
    }
    for (const char* Nom : {"CREDENTIALS_DIRECTORY", "JOURNAL_STREAM", "WATCHDOG_USEC", "WATCHDOG_PID"})
      Environnement.Definir(Nom, nullptr);
    Environnement.Definir("NOTIFY_SOCKET", (Dossier / "notify").c_str());
    Notifications = std::make_unique<TNotifications>(Dossier / "notify");

    Utilisateurs = Dossier / "utilisateurs";
    for (const TypeCompte* C : {&Superviseur, &CompteServeur, &Modification, &Consultation}) {
      std::vector<std::string> Arguments{"--utilisateurs", Utilisateurs, "--ajouter-utilisateur", C->Code, C->Login};
      if (C->Administrateur) Arguments.push_back("--administrateur");
      TProcessusEssai Ajout(Controleur, Arguments, C->MotDePasse + "\n");
      ASSERT_EQ(Ajout.Attendre(Patience), 0) << Ajout.Erreur();
    }
    // Users 1 to 4 in the order above; the supervisor's group comes from the group's name.
    PortPlanning = PortLibre();
    std::ofstream(Utilisateurs, std::ios::app) << "profil\t1\tPLANNING\t" << PortPlanning << "\n"
                                               << "groupe\t1\t0\tAdministration\n"
                                               << "groupe\t2\t1\tModification\n"
                                               << "groupe\t3\t3\tConsultation\n"
                                               << "affectation\t1\t1\t1\t2\n"
                                               << "affectation\t2\t1\t2\t3\n"
                                               << "affectation\t3\t1\t3\t4\n";

    const std::string FichierServeur = Dossier / "identifiants-serveur";
    TProcessusEssai Ecriture(Serveur, {"--ecrire-identifiants", FichierServeur},
                             CompteServeur.Login + "\n" + CompteServeur.MotDePasse + "\n");
    ASSERT_EQ(Ecriture.Attendre(Patience), 0) << Ecriture.Erreur();

    TProcessusEssai Base(Serveur, {"--creer-base", Dossier / "planning.SMP"});
    ASSERT_EQ(Base.Attendre(Patience), 0) << Base.Erreur();

    ProcessusControleur = std::make_unique<TProcessusEssai>(
        Controleur, std::vector<std::string>{"--utilisateurs", Utilisateurs, "--port-tcp", "0", "--port-udp", "-"});
    const auto Port = ProcessusControleur->AttendreLigne("ecoute tcp ", Patience);
    ASSERT_TRUE(Port) << ProcessusControleur->Erreur();
    ProcessusServeur = std::make_unique<TProcessusEssai>(
        Serveur, std::vector<std::string>{"--daemon", "--profil", "PLANNING", "--base", Dossier / "planning.SMP",
                                          "--controleur", "127.0.0.1:" + *Port, "--recherche-udp", "0",
                                          "--identifiants", FichierServeur});
    ASSERT_TRUE(Notifications->Attendre("STATUS=ServeurActif"))
        << Notifications->Vus << ProcessusServeur->Erreur() << ProcessusControleur->Erreur();
  }
  void TearDown() override {
    for (auto* P : {&ProcessusServeur, &ProcessusControleur})
      if (*P) {
        (*P)->Signaler(SIGTERM);
        EXPECT_EQ((*P)->Attendre(5), 0) << (*P)->Erreur();
      }
  }

  // kyclient run to its end against the served planning.
  std::unique_ptr<TProcessusEssai> Lancer(const TypeCompte& C, std::vector<std::string> Commande,
                                          const std::string& Adresse = "127.0.0.1") {
    std::vector<std::string> Arguments{"--serveur", Adresse + ":" + PortPlanning, "--identifiants", "-", "--etat",
                                       C.Etat};
    Arguments.insert(Arguments.end(), Commande.begin(), Commande.end());
    return std::make_unique<TProcessusEssai>(Client, Arguments, Identifiants(C));
  }

  TDossierTemporaire Dossier;
  TEnvironnement Environnement;
  std::unique_ptr<TNotifications> Notifications;
  std::string Utilisateurs, PortPlanning;
  std::unique_ptr<TProcessusEssai> ProcessusControleur, ProcessusServeur;
};

// A weighting of 40000 (0x9C40), created by its command code.
const std::string CreerPonderation = "0x80070100";
const std::string Valeur40000 = "409C0000";

TEST_F(BoutEnBout, UnClientEcouteLesChangementsDUnAutreEtLesDroitsDuGroupeDecident) {
  auto Auditeur = Lancer(Modification, {"ecouter", "--pendant", "120", "--nombre", "3"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();

  auto Auteur = Lancer(Modification, {"requete", CreerPonderation, "0", Valeur40000});
  EXPECT_EQ(Auteur->Attendre(Patience), 0) << Auteur->Erreur();
  EXPECT_NE(Auteur->Sortie().find("\nstatut 1\n"), std::string::npos) << Auteur->Sortie();

  EXPECT_EQ(Auditeur->Attendre(Patience), 0) << Auditeur->Erreur();
  std::istringstream Lignes(Auditeur->Sortie());
  std::vector<std::string> Vues;
  for (std::string Ligne; std::getline(Lignes, Ligne);) Vues.push_back(Ligne.substr(0, Ligne.find(' ')));
  EXPECT_EQ(Vues, (std::vector<std::string>{"login", "ecoute", "debut", "modif", "fin"})) << Auditeur->Sortie();

  auto Lecteur = Lancer(Consultation, {"requete", CreerPonderation, "0", Valeur40000});
  EXPECT_EQ(Lecteur->Attendre(Patience), 0) << Lecteur->Erreur();
  EXPECT_NE(Lecteur->Sortie().find("\nstatut 0\n"), std::string::npos) << Lecteur->Sortie();
}

TEST_F(BoutEnBout, UnNonAdministrateurNeVoitQueSonMotDePasse) {
  auto Liste = Lancer(Modification, {"utilisateurs"});
  EXPECT_EQ(Liste->Attendre(Patience), 0) << Liste->Erreur();
  const std::string& Texte = Liste->Sortie();
  EXPECT_NE(Texte.find(" MOD modifieur - mot-de-passe\n"), std::string::npos) << Texte;
  for (const std::string Autre : {" SPR superviseur administrateur sans-mot-de-passe\n",
                                  " CON lecteur - sans-mot-de-passe\n"})
    EXPECT_NE(Texte.find(Autre), std::string::npos) << Texte;
}

TEST_F(BoutEnBout, UnUtilisateurCreeParLeServeurEstVuDeTousEtGardeParLeControleur) {
  std::vector<std::unique_ptr<TProcessusEssai>> Auditeurs;
  for (const TypeCompte* C : {&Modification, &Consultation}) {
    Auditeurs.push_back(Lancer(*C, {"ecouter", "--pendant", "120", "--nombre", "1"}));
    ASSERT_TRUE(Auditeurs.back()->AttendreLigne("ecoute", Patience)) << Auditeurs.back()->Erreur();
  }
  auto Creation = Lancer(Superviseur, {"creer-utilisateur", "NEU"});
  EXPECT_EQ(Creation->Attendre(Patience), 0) << Creation->Erreur();
  const auto Numero = Creation->AttendreLigne("utilisateur-cree ", 0);
  ASSERT_TRUE(Numero) << Creation->Sortie();
  for (auto& A : Auditeurs) {
    EXPECT_EQ(A->Attendre(Patience), 0) << A->Erreur();
    EXPECT_NE(A->Sortie().find("\nmodif-utilisateurs "), std::string::npos) << A->Sortie();
  }
  std::stringstream Fichier;
  Fichier << std::ifstream(Utilisateurs).rdbuf();
  EXPECT_NE(Fichier.str().find("utilisateur\t" + *Numero + "\tNEU\t"), std::string::npos) << Fichier.str();
}

TEST_F(BoutEnBout, UnClientRecoitLImageDeLaBase) {
  const std::string Image = Dossier / "image";
  auto Reception = Lancer(Consultation, {"base", Image});
  EXPECT_EQ(Reception->Attendre(Patience), 0) << Reception->Erreur();
  const auto Taille = Reception->AttendreLigne("base ", 0);
  ASSERT_TRUE(Taille) << Reception->Sortie();
  EXPECT_GT(std::stoul(*Taille), 0u);
  EXPECT_EQ(std::filesystem::file_size(Image), std::stoul(*Taille));
}

// The wrong password comes from an address of its own: the failure puts its address aside a while.
TEST_F(BoutEnBout, UnMauvaisMotDePasseEstRefuse) {
  TypeCompte Faux = Modification;
  Faux.MotDePasse = "faux";
  auto Refuse = Lancer(Faux, {"utilisateurs"}, "127.0.0.2");
  EXPECT_EQ(Refuse->Attendre(Patience), 2) << Refuse->Erreur();
  EXPECT_EQ(Refuse->Sortie(), "login 6 3\n");
}

TEST_F(BoutEnBout, SansControleurPlusPersonneNEntre) {
  ProcessusControleur->Signaler(SIGTERM);
  EXPECT_EQ(ProcessusControleur->Attendre(5), 0) << ProcessusControleur->Erreur();
  ProcessusControleur.reset();
  auto Seul = Lancer(Modification, {"utilisateurs"});
  EXPECT_EQ(Seul->Attendre(Patience), 3) << Seul->Erreur();
  EXPECT_EQ(Seul->Sortie(), "deconnecte 3\n");
}

}  // namespace
