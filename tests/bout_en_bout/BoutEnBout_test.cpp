// The road as users meet it: the stand-in controller, the server daemon serving a planning and
// clients, each a real process, all on loopback. Every wait is for a printed line or a state the
// daemon announces, with bounds far above what any machine needs.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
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

// A TCP (or UDP) port of loopback nobody uses at the time of the call.
std::string PortLibre(int Genre = SOCK_STREAM) {
  const int S = socket(AF_INET, Genre | SOCK_CLOEXEC, 0);
  sockaddr_in A{};
  A.sin_family = AF_INET;
  A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(bind(S, reinterpret_cast<sockaddr*>(&A), sizeof A), 0);
  socklen_t Taille = sizeof A;
  getsockname(S, reinterpret_cast<sockaddr*>(&A), &Taille);
  close(S);
  return std::to_string(ntohs(A.sin_port));
}

// The service manager's end of NOTIFY_SOCKET: the states the daemon announces.
class TNotifications {
 public:
  explicit TNotifications(const std::string& Chemin) {
    FSocket = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un A{};
    A.sun_family = AF_UNIX;
    std::strncpy(A.sun_path, Chemin.c_str(), sizeof A.sun_path - 1);
    EXPECT_EQ(bind(FSocket, reinterpret_cast<sockaddr*>(&A), sizeof A), 0);
  }
  ~TNotifications() { close(FSocket); }
  // True once Attendu came, waiting at most Secondes; the messages seen are kept.
  bool Attendre(const std::string& Attendu, int Secondes = Patience) {
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(Secondes);
    while (std::chrono::steady_clock::now() < Limite) {
      pollfd P{FSocket, POLLIN, 0};
      if (poll(&P, 1, 200) <= 0) continue;
      char Tampon[1024];
      const ssize_t n = recv(FSocket, Tampon, sizeof Tampon, 0);
      if (n <= 0) continue;
      const std::string Message(Tampon, static_cast<size_t>(n));
      Vus += Message + "\n";
      if (Message == Attendu) return true;
    }
    return false;
  }
  std::string Vus;

 private:
  int FSocket = -1;
};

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
    PortPresence = PortLibre(SOCK_DGRAM);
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
                                          "--port-udp", PortPresence,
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

  // kyclient run to its end against the served planning, given by its address unless Serveur says
  // how to find it.
  std::unique_ptr<TProcessusEssai> Lancer(const TypeCompte& C, std::vector<std::string> Commande,
                                          std::vector<std::string> Serveur = {}) {
    if (Serveur.empty()) Serveur = {"--serveur", "127.0.0.1:" + PortPlanning};
    std::vector<std::string> Arguments = Serveur;
    Arguments.insert(Arguments.end(), {"--identifiants", "-", "--etat", C.Etat});
    Arguments.insert(Arguments.end(), Commande.begin(), Commande.end());
    return std::make_unique<TProcessusEssai>(Client, Arguments, Identifiants(C));
  }

  TDossierTemporaire Dossier;
  TEnvironnement Environnement;
  std::unique_ptr<TNotifications> Notifications;
  std::string Utilisateurs, PortPlanning, PortPresence;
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

// Each wrong password scores against the client's address (every client here comes from
// 127.0.0.1): one alone does not bar it, the third one does, for a while.
TEST_F(BoutEnBout, UnMauvaisMotDePasseEstRefuseEtLeTroisiemeEcarteLAdresse) {
  TypeCompte Faux = Modification;
  Faux.MotDePasse = "faux";
  struct TypeEtape {
    const TypeCompte* Compte;
    int Sortie;
    std::string Debut;  // of the output
  };
  const TypeEtape Etapes[] = {
      {&Faux, 2, "login 6 3\n"},          {&Modification, 0, "login "}, {&Faux, 2, "login 6 3\n"},
      {&Faux, 2, "login 6 3\n"},          {&Modification, 3, "deconnecte 5\n"},
  };
  for (size_t i = 0; i < std::size(Etapes); ++i) {
    SCOPED_TRACE("client " + std::to_string(i + 1));
    auto Client = Lancer(*Etapes[i].Compte, {"utilisateurs"});
    EXPECT_EQ(Client->Attendre(Patience), Etapes[i].Sortie) << Client->Sortie() << Client->Erreur();
    EXPECT_EQ(Client->Sortie().substr(0, Etapes[i].Debut.size()), Etapes[i].Debut) << Client->Sortie();
  }
}

// The planning is found by its name through the UDP presence search on loopback: the server that
// announces it is named, then served as by its address. A name nobody announces is not found.
TEST_F(BoutEnBout, UnClientTrouveLePlanningParSonNom) {
  const struct {
    std::string Nom;
    int Sortie;
    std::string Debut;  // of the output
  } Cas[] = {
      {"planning", 0, "serveur 127.0.0.1:" + PortPlanning + "\nlogin 0 "},
      {"planning.SMP", 0, "serveur 127.0.0.1:" + PortPlanning + "\nlogin 0 "},
      {"autre", 3, "introuvable autre\n"},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Nom);
    auto Client = Lancer(Modification, {"utilisateurs"}, {"--chercher", C.Nom, "--port-udp", PortPresence});
    EXPECT_EQ(Client->Attendre(Patience), C.Sortie) << Client->Sortie() << Client->Erreur();
    EXPECT_EQ(Client->Sortie().substr(0, C.Debut.size()), C.Debut) << Client->Sortie();
  }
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
