// The demonstration as a user runs it: `scripts/run` prepares its folder, a user is added with the
// controller's tool, then the script serves the base on loopback until SIGTERM; a port already held
// stops it before anything starts. Temporary folders, a free loopback port for each of the four the
// programs bind (another run or checkout on this machine may hold the defaults); every process is
// stopped by its PID.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/DossierTemporaire.h"
#include "tests/platform/EmplacementsEssai.h"
#include "tests/platform/Environnement.h"
#include "tests/tools/CheminsEssai.h"
#include "tests/tools/ProcessusEssai.h"

namespace {

namespace fs = std::filesystem;

// The program runs on gtest's main: its folders are set before it (tests/platform/EmplacementsEssai.h).
const TEmplacementsProgrammeEssai Emplacements;

const std::string Script = KY_SCRIPT_RUN;
const std::string Controleur = KY_PROGRAMME_CONTROLEUR;
const std::string Client = KY_PROGRAMME_CLIENT;

constexpr int Patience = 120;

std::string Lire(const fs::path& Chemin) {
  std::ifstream Flux(Chemin, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Flux), {});
}

uint32_t Lire32(const std::string& Octets, size_t Position) {
  uint32_t Valeur = 0;
  std::memcpy(&Valeur, Octets.data() + Position, 4);  // little-endian, as this machine
  return Valeur;
}
void Ecrire32(std::string& Octets, size_t Position, uint32_t Valeur) { std::memcpy(Octets.data() + Position, &Valeur, 4); }

// The processes whose command line names Chemin: what a run in that folder left running.
std::vector<std::string> ProgrammesDans(const std::string& Chemin) {
  std::vector<std::string> R;
  for (const auto& Entree : fs::directory_iterator("/proc")) {
    const std::string Nom = Entree.path().filename();
    if (Nom.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string Ligne = Lire(Entree.path() / "cmdline");
    std::replace(Ligne.begin(), Ligne.end(), '\0', ' ');
    if (Ligne.find(Chemin) != std::string::npos) R.push_back(Nom + ": " + Ligne);
  }
  return R;
}

// The demonstration base's files: a weighting ".PON" row is its 4-byte value, at the offset that is
// its identifier; a course ".CRS" row is 102 bytes, its kind at 0 (2: a simple course), its state at
// 1 (2: placed, 3: to be placed) and its weightings' identifiers at 31 and 35. Slot 0 of each file is
// a filler; a free slot is all 0xFF.
constexpr size_t LigneCours = 102, GenreCours = 0, EtatCours = 1, PonderationCours = 31,
                 Ponderation2Cours = 35;
constexpr char GenreSimple = 2, EtatPose = 2, EtatAPoser = 3;
// The identifier of the weighting of that value, 0 when none.
uint32_t IdentPonderation(const std::string& Pon, uint32_t Valeur) {
  for (size_t i = 4; i + 4 <= Pon.size(); i += 4)
    if (Lire32(Pon, i) == Valeur) return static_cast<uint32_t>(i);
  return 0;
}
// The offsets of the first N course rows in use.
std::vector<size_t> CoursEnService(const std::string& Crs, size_t N) {
  std::vector<size_t> R;
  for (size_t i = LigneCours; i + LigneCours <= Crs.size() && R.size() < N; i += LigneCours)
    if (Crs.substr(i, LigneCours) != std::string(LigneCours, '\xFF')) R.push_back(i);
  return R;
}

// The local addresses (dotted) of the sockets on Port of a /proc/net table ("tcp", "udp") in state
// Etat (0A: a TCP socket listening; 07: a UDP socket bound).
std::vector<std::string> AdressesLocales(const std::string& Table, const std::string& Port, const char* Etat) {
  std::ifstream Flux("/proc/net/" + Table);
  std::vector<std::string> R;
  std::string Ligne;
  std::getline(Flux, Ligne);
  while (std::getline(Flux, Ligne)) {
    std::istringstream Champs(Ligne);
    std::string Rang, Locale, Distante, EtatLu;
    Champs >> Rang >> Locale >> Distante >> EtatLu;
    const size_t DeuxPoints = Locale.find(':');
    if (DeuxPoints == std::string::npos || EtatLu != Etat ||
        std::stoul(Locale.substr(DeuxPoints + 1), nullptr, 16) != std::stoul(Port))
      continue;
    in_addr A{};
    A.s_addr = static_cast<in_addr_t>(std::stoul(Locale.substr(0, DeuxPoints), nullptr, 16));
    R.push_back(inet_ntoa(A));
  }
  return R;
}

class LancementDemo : public testing::Test {
 protected:
  void SetUp() override {
    Environnement.Definir("KY_RUN", Dossier.Chemin().c_str());
    Environnement.Definir("KY_CONSTRUCTION", KY_CONSTRUCTION);
    Environnement.Definir("KY_TAILLE_DEMO", "unite");
    // The daemon tells its states to the test, as to a service manager.
    Environnement.Definir("NOTIFY_SOCKET", (Dossier / "notify").c_str());
    Notifications = std::make_unique<TNotifications>(Dossier / "notify");
    for (const char* Nom : {"KY_REGLAGES", "KY_TRACES", "KY_ETAT", "KY_BASES", "CREDENTIALS_DIRECTORY", "JOURNAL_STREAM",
                            "WATCHDOG_USEC", "WATCHDOG_PID", "KY_ADRESSE_ECOUTE"})
      Environnement.Definir(Nom, nullptr);
    PortControleur = PortLibre();
    PortControleurUdp = PortLibre(SOCK_DGRAM);
    PortDonnees = PortLibre();
    PortPresence = PortLibre(SOCK_DGRAM);
    Environnement.Definir("KY_PORT_CONTROLEUR", PortControleur.c_str());
    Environnement.Definir("KY_PORT_CONTROLEUR_UDP", PortControleurUdp.c_str());
    Environnement.Definir("KY_PORT_DONNEES", PortDonnees.c_str());
    Environnement.Definir("KY_PORT_DONNEES_UDP", PortPresence.c_str());
  }
  void TearDown() override {
    // A script killed before its end leaves its programs: they go by the PIDs it printed.
    for (const pid_t Pid : Programmes)
      if (kill(Pid, 0) == 0) kill(Pid, SIGKILL);
    // A test cut short by a failed wait leaves what its script started, holding ports the next
    // test may draw: whatever still names this test's folder goes too.
    for (const std::string& Programme : ProgrammesDans(Dossier.Chemin())) kill(std::stoi(Programme), SIGKILL);
  }

  // kyclient run to its end against the served base with the credentials Identifiants.
  std::unique_ptr<TProcessusEssai> Lancer(const std::string& Identifiants, const std::vector<std::string>& Commande) {
    std::vector<std::string> Arguments{"--serveur", "127.0.0.1:" + PortDonnees, "--identifiants", Identifiants};
    Arguments.insert(Arguments.end(), Commande.begin(), Commande.end());
    auto P = std::make_unique<TProcessusEssai>(Client, Arguments);
    EXPECT_EQ(P->Attendre(Patience), 0) << P->Sortie() << P->Erreur();
    return P;
  }

  TDossierTemporaire Dossier;
  TEnvironnement Environnement;
  std::unique_ptr<TNotifications> Notifications;
  std::string PortControleur, PortControleurUdp, PortDonnees, PortPresence;
  std::vector<pid_t> Programmes;
};

// A user added before the first start uses the demonstration base; the server listens on loopback
// only, and a client finds it by its planning's name alone on its presence port; the base it receives holds
// placed courses, one of which it takes off the grid while another client listens; a weighting that
// courses use, deleted, leaves them on the default weighting, not on the next weighting created in its
// place.
TEST_F(LancementDemo, UnUtilisateurAjouteAvantLeDemarrageSeServDeLaBaseDemo) {
  // A run folder, and one of its program's folders, left open to every account: the script makes the
  // first its account's only and takes the others' write away, or the server would refuse to start.
  fs::permissions(Dossier.Chemin(), fs::perms::all);
  fs::create_directory(Dossier / "traces");
  fs::permissions(Dossier / "traces", fs::perms::all);
  {
    TProcessusEssai Preparation(Script, {"--deja-construit", "--preparer"});
    ASSERT_EQ(Preparation.Attendre(Patience), 0) << Preparation.Sortie() << Preparation.Erreur();
  }
  EXPECT_EQ(fs::status(Dossier.Chemin()).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(Dossier / "traces").permissions() & (fs::perms::group_write | fs::perms::others_write),
            fs::perms::none);
  for (const char* Secret : {"utilisateurs", "identifiants-serveur", "identifiants-demo"}) {
    struct stat Etat {};
    ASSERT_EQ(stat((Dossier / Secret).c_str(), &Etat), 0) << Secret;
    EXPECT_EQ(Etat.st_mode & 0777, 0600u) << Secret;
  }
  {
    TProcessusEssai Ajout(Controleur,
                          {"--utilisateurs", Dossier / "utilisateurs", "--ajouter-utilisateur", "NEU", "nouveau",
                           "--groupe", "1", "2"},
                          "Neu-4pass\n");
    ASSERT_EQ(Ajout.Attendre(Patience), 0) << Ajout.Erreur();
  }
  const std::string Identifiants = Dossier / "identifiants-nouveau";
  {
    std::ofstream(Identifiants) << "NEU\nnouveau\nNeu-4pass\n";
    fs::permissions(Identifiants, fs::perms::owner_read | fs::perms::owner_write);
  }
  // Two courses of the base get the weighting of 18000, one in each weighting field.
  const fs::path Pon = Dossier / "bases/demo.PON", Crs = Dossier / "bases/demo.CRS";
  const uint32_t Ponderation = IdentPonderation(Lire(Pon), 18000), Defaut = IdentPonderation(Lire(Pon), 36000);
  ASSERT_NE(Ponderation, 0u);
  ASSERT_NE(Defaut, 0u);
  std::string Cours = Lire(Crs);
  const std::vector<size_t> Deux = CoursEnService(Cours, 2);
  ASSERT_EQ(Deux.size(), 2u);
  Ecrire32(Cours, Deux[0] + PonderationCours, Ponderation);
  Ecrire32(Cours, Deux[1] + Ponderation2Cours, Ponderation);
  std::ofstream(Crs, std::ios::binary) << Cours;

  TProcessusEssai Demo(Script, {"--deja-construit"});
  for (const std::string Programme : {"kycontroleur: PID ", "kyserveur: PID "}) {
    const auto Pid = Demo.AttendreLigne(Programme, Patience);
    ASSERT_TRUE(Pid) << Demo.Sortie() << Demo.Erreur();
    Programmes.push_back(static_cast<pid_t>(std::stol(*Pid)));
  }
  // Served once the base is loaded and the server active; the client waits for nothing else.
  ASSERT_TRUE(Notifications->Attendre("STATUS=Le serveur de données sert le planning.", Patience))
      << Notifications->Vus << Demo.Sortie() << Demo.Erreur();

  // Both programs listen on loopback only, TCP and presence alike.
  const std::vector<std::string> Boucle{"127.0.0.1"};
  EXPECT_EQ(AdressesLocales("tcp", PortControleur, "0A"), Boucle);
  EXPECT_EQ(AdressesLocales("udp", PortControleurUdp, "07"), Boucle);
  EXPECT_EQ(AdressesLocales("tcp", PortDonnees, "0A"), Boucle);
  EXPECT_EQ(AdressesLocales("udp", PortPresence, "07"), Boucle);

  const auto Profils = Lancer(Identifiants, {"profils"});
  EXPECT_NE(Profils->Sortie().find("\nprofil 1 " + PortDonnees + " Demo\n"), std::string::npos) << Profils->Sortie();
  {
    TProcessusEssai Cherche(Client, {"--chercher", "demo", "--port-udp", PortPresence, "--identifiants", Identifiants,
                                     "profils"});
    EXPECT_EQ(Cherche.Attendre(Patience), 0) << Cherche.Sortie() << Cherche.Erreur();
    EXPECT_EQ(Cherche.Sortie().rfind("serveur 127.0.0.1:" + PortDonnees + "\nlogin 0 ", 0), 0u) << Cherche.Sortie();
  }

  // The base received is the served one's header and table files, byte for byte, under its own name.
  const fs::path Recue = Dossier / "recue";
  fs::create_directory(Recue);
  const auto Base = Lancer(Identifiants, {"base", Recue / "copie"});
  EXPECT_NE(Base->Sortie().find("\nbase "), std::string::npos) << Base->Sortie() << Base->Erreur();
  size_t Fichiers = 0;
  for (const auto& Entree : fs::directory_iterator(Recue)) {
    ++Fichiers;
    EXPECT_EQ(Entree.path().stem(), "copie") << Entree.path();
    EXPECT_TRUE(Lire(Entree.path()) == Lire(Dossier / ("bases/demo" + Entree.path().extension().string())))
        << Entree.path();
  }
  EXPECT_GT(Fichiers, 30u);
  EXPECT_TRUE(fs::exists(Recue / "copie.SMP"));

  // The base received holds courses the generator placed; a client taking one off the grid on every
  // week is heard by another, which sees the course's row change.
  const std::string CoursRecus = Lire(Recue / "copie.CRS");
  std::vector<size_t> Places;
  for (size_t i = LigneCours; i + LigneCours <= CoursRecus.size(); i += LigneCours)
    if (CoursRecus[i + GenreCours] == GenreSimple && CoursRecus[i + EtatCours] == EtatPose)
      Places.push_back(i);
  ASSERT_FALSE(Places.empty());
  {
    TProcessusEssai Auditeur(Client, {"--serveur", "127.0.0.1:" + PortDonnees, "--identifiants",
                                      Dossier / "identifiants-demo", "ecouter", "--pendant", "60"});
    ASSERT_TRUE(Auditeur.AttendreLigne("ecoute", Patience)) << Auditeur.Sortie() << Auditeur.Erreur();
    // No state protected, every week.
    const auto Retrait =
        Lancer(Identifiants, {"requete", "0x80190280", std::to_string(Places[0]), "0000FEFFFFFFFFFF1F"});
    EXPECT_NE(Retrait->Sortie().find("\nstatut 1\n"), std::string::npos) << Retrait->Sortie();
    // "modif OPERATION TABLE IDENT SIZE": the course's row changed, before the request's end.
    EXPECT_TRUE(Auditeur.AttendreLigne("fin ", Patience)) << Auditeur.Sortie();
    Auditeur.Signaler(SIGTERM);
    Auditeur.Attendre(Patience);
    bool Vue = false;
    std::istringstream Lignes(Auditeur.Sortie());
    for (std::string Ligne; std::getline(Lignes, Ligne);) {
      std::istringstream Mots(Ligne);
      std::string Mot, Operation, Table, Ident, Taille;
      Mots >> Mot >> Operation >> Table >> Ident >> Taille;
      Vue = Vue || (Mot == "modif" && Operation == "1" && Ident == std::to_string(Places[0]) &&
                    Taille == std::to_string(LigneCours));
    }
    EXPECT_TRUE(Vue) << Auditeur.Sortie();
  }

  // The weighting deleted, a new one takes its row: the new one's identifier is the one deleted.
  const auto Suppression = Lancer(Identifiants, {"requete", "0x80070300", std::to_string(Ponderation)});
  EXPECT_NE(Suppression->Sortie().find("\nstatut 1\n"), std::string::npos) << Suppression->Sortie();
  const auto Requete = Lancer(Identifiants, {"requete", "0x80070100", "0", "409C0000"});
  char Reponse[16];
  std::snprintf(Reponse, sizeof Reponse, "%02X%02X%02X%02X", Ponderation & 0xFF, (Ponderation >> 8) & 0xFF,
                (Ponderation >> 16) & 0xFF, Ponderation >> 24);
  EXPECT_NE(Requete->Sortie().find("\nstatut 1\nreponse " + std::string(Reponse) + "\n"), std::string::npos)
      << Requete->Sortie();

  Demo.Signaler(SIGTERM);
  EXPECT_EQ(Demo.Attendre(Patience), 0) << Demo.Sortie() << Demo.Erreur();
  EXPECT_NE(Demo.Sortie().find("kyserveur ended (0), kycontroleur ended (0)"), std::string::npos) << Demo.Sortie();
  for (const pid_t Pid : Programmes) EXPECT_NE(kill(Pid, 0), 0) << Pid << " still runs";

  // As the base is opened again: both courses name the default weighting.
  const std::string PonApres = Lire(Pon), CrsApres = Lire(Crs);
  ASSERT_GE(PonApres.size(), Ponderation + 4);
  EXPECT_EQ(Lire32(PonApres, Ponderation), 40000u);
  EXPECT_EQ(Lire32(PonApres, Defaut), 36000u);
  EXPECT_EQ(Lire32(CrsApres, Deux[0] + PonderationCours), Defaut);
  EXPECT_EQ(Lire32(CrsApres, Deux[1] + Ponderation2Cours), Defaut);
  // The course taken off the grid is to be placed.
  ASSERT_GE(CrsApres.size(), Places[0] + LigneCours);
  EXPECT_EQ(CrsApres[Places[0] + EtatCours], EtatAPoser);
}

// A port that another program holds, whichever of the four, stops the script before anything
// starts, with one line naming the port and, where `ss` can tell, the program holding it (here, this
// test itself).
TEST_F(LancementDemo, UnPortDejaPrisArreteLeScriptAvantToutDemarrage) {
  const bool SsPresent = fs::exists("/usr/bin/ss") || fs::exists("/bin/ss") || fs::exists("/usr/sbin/ss");
  const struct {
    const char* Variable;
    int Genre;
    std::string Port;
  } Cas[] = {
      {"KY_PORT_CONTROLEUR", SOCK_STREAM, PortControleur},
      {"KY_PORT_CONTROLEUR_UDP", SOCK_DGRAM, PortControleurUdp},
      {"KY_PORT_DONNEES", SOCK_STREAM, PortDonnees},
      {"KY_PORT_DONNEES_UDP", SOCK_DGRAM, PortPresence},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Variable);
    const int Occupant = socket(AF_INET, C.Genre | SOCK_CLOEXEC, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    A.sin_port = htons(static_cast<uint16_t>(std::stoi(C.Port)));
    ASSERT_EQ(bind(Occupant, reinterpret_cast<sockaddr*>(&A), sizeof A), 0);
    if (C.Genre == SOCK_STREAM) {
      ASSERT_EQ(listen(Occupant, 1), 0);
    }
    TProcessusEssai Demo(Script, {"--deja-construit"});
    EXPECT_EQ(Demo.Attendre(Patience), 1) << Demo.Sortie() << Demo.Erreur();
    close(Occupant);
    EXPECT_EQ(Demo.Sortie(), "");
    const std::string& Ligne = Demo.Erreur();
    EXPECT_EQ(std::count(Ligne.begin(), Ligne.end(), '\n'), 1) << Ligne;
    EXPECT_NE(Ligne.find(std::string(C.Genre == SOCK_STREAM ? "TCP" : "UDP") + " port " + C.Port + " "),
              std::string::npos) << Ligne;
    EXPECT_NE(Ligne.find(C.Variable), std::string::npos) << Ligne;
    if (SsPresent) {
      EXPECT_NE(Ligne.find("lancement_tests (PID " + std::to_string(getpid()) + ")"), std::string::npos) << Ligne;
    }
    EXPECT_FALSE(fs::exists(Dossier / "bases")) << "nothing was made";
  }
}

// The console without a desktop stops at once with one line, before anything is made or started.
TEST_F(LancementDemo, LaConsoleSansBureauSArreteAvantTout) {
  for (const char* Nom : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    Environnement.Definir(Nom, nullptr);
  TProcessusEssai Demo(Script, {"--console", "--deja-construit"});
  EXPECT_EQ(Demo.Attendre(Patience), 78) << Demo.Sortie() << Demo.Erreur();
  EXPECT_EQ(Demo.Sortie(), "");
  const std::string& Ligne = Demo.Erreur();
  EXPECT_EQ(std::count(Ligne.begin(), Ligne.end(), '\n'), 1) << Ligne;
  EXPECT_NE(Ligne.find("DISPLAY"), std::string::npos) << Ligne;
  EXPECT_FALSE(fs::exists(Dossier / "bases")) << "nothing was made";
  EXPECT_FALSE(fs::exists(Dossier / "run.verrou")) << "nothing was made";
}

// Every stop stops everything: Ctrl-C (SIGINT to the whole group, as a terminal sends it) while the
// base is made, once the controller is started and once the server is, and SIGTERM to the script
// alone, each end with their line and leave nothing running, the next run making again what was cut
// short; a second run in the same folder is refused, naming the first; the served port follows
// KY_PORT_DONNEES; a garbage connection from this machine does not bar loopback; SIGHUP while
// serving stops the server, then the controller.
TEST_F(LancementDemo, ChaqueArretArreteToutEtUnSecondLancementEstRefuse) {
  const struct {
    const char* Apres;  // the line of the script awaited, or nothing: 300 ms
    int Signal;
    bool Groupe;
  } Arrets[] = {{nullptr, SIGINT, true},
                {"kycontroleur: PID ", SIGINT, true},
                {"kyserveur: PID ", SIGINT, true},
                {nullptr, SIGTERM, false}};
  for (const auto& Arret : Arrets) {
    SCOPED_TRACE(std::string(Arret.Apres ? Arret.Apres : "300 ms") + " " + strsignal(Arret.Signal));
    // The script leads a group of its own, as a shell's foreground job.
    TProcessusEssai Coupe("/usr/bin/setsid", {Script, "--deja-construit"});
    if (Arret.Apres)
      ASSERT_TRUE(Coupe.AttendreLigne(Arret.Apres, Patience)) << Coupe.Sortie() << Coupe.Erreur();
    else
      usleep(300000);
    kill(Arret.Groupe ? -Coupe.Pid() : Coupe.Pid(), Arret.Signal);
    const int Statut = Coupe.Attendre(Patience);
    // Stopped with its line, or, had the server come to serve first, the server then the controller.
    const std::string Ligne = "run: stopped by SIG" + std::string(Arret.Signal == SIGINT ? "INT" : "TERM");
    EXPECT_TRUE((Statut == 128 + Arret.Signal && Coupe.Erreur().find(Ligne) != std::string::npos) ||
                (Statut == 0 && Coupe.Sortie().find("kyserveur ended (0), kycontroleur ended (0)") != std::string::npos))
        << Statut << Coupe.Sortie() << Coupe.Erreur();
    EXPECT_EQ(ProgrammesDans(Dossier.Chemin()), std::vector<std::string>{});
  }
  {
    TProcessusEssai Preparation(Script, {"--deja-construit", "--preparer"});
    ASSERT_EQ(Preparation.Attendre(Patience), 0) << Preparation.Sortie() << Preparation.Erreur();
  }
  // A new base leaves only its own files: its header and tables, no lock file nor former copies.
  for (const auto& Entree : fs::directory_iterator(Dossier / "bases")) {
    const std::string Nom = Entree.path().filename();
    EXPECT_TRUE(Nom.size() == 8 && Nom.rfind("demo.", 0) == 0) << Nom;
  }
  PortDonnees = PortLibre();
  Environnement.Definir("KY_PORT_DONNEES", PortDonnees.c_str());
  TProcessusEssai Demo(Script, {"--deja-construit"});
  const auto Pret = Demo.AttendreLigne("run: ready: the server serves ", Patience);
  ASSERT_TRUE(Pret) << Demo.Sortie() << Demo.Erreur();
  EXPECT_EQ(Pret->rfind(Dossier / "bases/demo.SMP" + " on 127.0.0.1:" + PortDonnees + ".", 0), 0u) << *Pret;
  EXPECT_NE(Demo.Sortie().find("now listens on port " + PortDonnees), std::string::npos) << Demo.Sortie();
  {
    TProcessusEssai Second(Script, {"--deja-construit"});
    EXPECT_EQ(Second.Attendre(Patience), 1);
    EXPECT_NE(Second.Erreur().find("a run is already going in " + Dossier.Chemin() + " (PID " +
                                   std::to_string(Demo.Pid()) + ")"),
              std::string::npos)
        << Second.Erreur();
  }
  {
    const int Prise = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    A.sin_port = htons(static_cast<uint16_t>(std::stoi(PortDonnees)));
    ASSERT_EQ(connect(Prise, reinterpret_cast<sockaddr*>(&A), sizeof A), 0);
    const std::string Dechet(256, '\x5A');
    EXPECT_EQ(write(Prise, Dechet.data(), Dechet.size()), static_cast<ssize_t>(Dechet.size()));
    usleep(200000);
    close(Prise);
  }
  const auto Profils = Lancer(Dossier / "identifiants-demo", {"profils"});
  EXPECT_NE(Profils->Sortie().find("\nprofil 1 " + PortDonnees + " Demo\n"), std::string::npos) << Profils->Sortie();

  Demo.Signaler(SIGHUP);
  EXPECT_EQ(Demo.Attendre(Patience), 0) << Demo.Sortie() << Demo.Erreur();
  EXPECT_NE(Demo.Sortie().find("kyserveur ended (0), kycontroleur ended (0)"), std::string::npos) << Demo.Sortie();
  EXPECT_EQ(ProgrammesDans(Dossier.Chemin()), std::vector<std::string>{});
}

}  // namespace
