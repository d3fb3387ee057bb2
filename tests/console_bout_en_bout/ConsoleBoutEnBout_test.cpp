// The console as a person runs it, on a virtual display the test starts (Xvfb, its display number
// read from the descriptor it is given): the folder `scripts/run --preparer` makes, the stand-in
// controller, `kyserveur --console` logged in as the supervisor, two clients, the gallery pictured
// on SIGUSR1, the stop on SIGTERM, then the daemon on the same folders. Free loopback ports; every
// process is stopped by its PID. Skipped only where Xvfb is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/tables/FichiersBase.h"
#include "server/console/GalerieConsole.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/platform/Environnement.h"
#include "tests/tools/CheminsEssai.h"
#include "tests/tools/ProcessusEssai.h"

namespace {

namespace fs = std::filesystem;

const std::string Script = KY_SCRIPT_RUN;
const std::string Controleur = KY_PROGRAMME_CONTROLEUR;
const std::string Client = KY_PROGRAMME_CLIENT;
const std::string Serveur = KY_PROGRAMME_SERVEUR;
// The pictures stay in the build folder as the run's artefact.
const std::string DossierGalerie = std::string(KY_CONSTRUCTION) + "/galerie-console";

#ifdef KY_SOUS_SANITIZERS
constexpr int DelaiPret = 120, DelaiArret = 20;
#else
constexpr int DelaiPret = 30, DelaiArret = 5;
#endif
constexpr int Patience = 120;

// Xvfb from the PATH, empty when it is not installed.
std::string CheminXvfb() {
  const char* Path = std::getenv("PATH");
  std::string Dossiers = Path ? Path : "/usr/bin:/bin";
  size_t Debut = 0;
  while (Debut <= Dossiers.size()) {
    const size_t Fin = std::min(Dossiers.find(':', Debut), Dossiers.size());
    const std::string Chemin = Dossiers.substr(Debut, Fin - Debut) + "/Xvfb";
    if (Fin > Debut && access(Chemin.c_str(), X_OK) == 0) return Chemin;
    Debut = Fin + 1;
  }
  return {};
}

// A virtual display of its own: Xvfb picks a free display and writes its number on the descriptor.
class TAffichageVirtuel {
 public:
  explicit TAffichageVirtuel(const std::string& Xvfb) {
    int Tube[2];
    if (pipe2(Tube, 0) != 0) return;
    fcntl(Tube[0], F_SETFD, FD_CLOEXEC);
    // The write end is the one descriptor the child inherits beside its standard ones.
    FProcessus = std::make_unique<TProcessusEssai>(
        Xvfb, std::vector<std::string>{"-displayfd", std::to_string(Tube[1]), "-screen", "0", "1280x1024x24",
                                       "-nolisten", "tcp"});
    close(Tube[1]);
    std::string Lu;
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(Patience);
    while (Lu.find('\n') == std::string::npos && std::chrono::steady_clock::now() < Limite) {
      pollfd P{Tube[0], POLLIN, 0};
      if (poll(&P, 1, 200) <= 0) continue;
      char Tampon[32];
      const ssize_t n = read(Tube[0], Tampon, sizeof Tampon);
      if (n <= 0) break;
      Lu.append(Tampon, static_cast<size_t>(n));
    }
    close(Tube[0]);
    if (Lu.find('\n') != std::string::npos) FAffichage = ":" + Lu.substr(0, Lu.find('\n'));
  }
  ~TAffichageVirtuel() {
    if (!FProcessus) return;
    FProcessus->Signaler(SIGTERM);
    FProcessus->Attendre(10);
  }
  // ":N", empty when Xvfb did not start.
  const std::string& Affichage() const { return FAffichage; }
  std::string Erreur() {
    return FProcessus ? (FProcessus->Recueillir(), FProcessus->Erreur()) : std::string();
  }

 private:
  std::unique_ptr<TProcessusEssai> FProcessus;
  std::string FAffichage;
};

// The lines of a file.
std::vector<std::string> Lignes(const std::string& Chemin) {
  std::vector<std::string> R;
  std::ifstream Flux(Chemin);
  for (std::string Ligne; std::getline(Flux, Ligne);) R.push_back(Ligne);
  return R;
}

// Every file of Dossier, each after its name.
std::string Contenus(const fs::path& Dossier) {
  std::string Texte;
  std::error_code Code;
  for (const auto& Entree : fs::directory_iterator(Dossier, Code))
    if (Entree.is_regular_file())
      Texte += "--- " + Entree.path().filename().string() + "\n" + LireFichierEssai(Entree.path());
  return Texte;
}

// The weightings' ".PON" file: a row is its 4-byte value (little-endian), slot 0 a filler.
bool PonderationPresente(const std::string& Pon, uint32_t Valeur) {
  for (size_t i = 4; i + 4 <= Pon.size(); i += 4) {
    uint32_t Lue = 0;
    std::memcpy(&Lue, Pon.data() + i, 4);
    if (Lue == Valeur) return true;
  }
  return false;
}

// The request creating a weighting of Valeur (below 65536), by its command code.
std::vector<std::string> CreerPonderation(uint32_t Valeur) {
  char Octets[9];
  std::snprintf(Octets, sizeof Octets, "%02X%02X0000", Valeur & 0xFF, (Valeur >> 8) & 0xFF);
  return {"requete", "0x80070100", "0", Octets};
}

class ConsoleBoutEnBout : public testing::Test {
 protected:
  void SetUp() override {
    const std::string Xvfb = CheminXvfb();
    if (Xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it)";
    Affichage = std::make_unique<TAffichageVirtuel>(Xvfb);
    ASSERT_FALSE(Affichage->Affichage().empty()) << Affichage->Erreur();

    Environnement.Definir("KY_RUN", Dossier.Chemin().c_str());
    Environnement.Definir("KY_CONSTRUCTION", KY_CONSTRUCTION);
    Environnement.Definir("KY_TAILLE_DEMO", "unite");
    for (const char* Nom : {"CREDENTIALS_DIRECTORY", "JOURNAL_STREAM", "WATCHDOG_USEC", "WATCHDOG_PID",
                            "KY_ADRESSE_ECOUTE", "KY_BASES", "WAYLAND_DISPLAY"})
      Environnement.Definir(Nom, nullptr);
    // The folders scripts/run gives its programs, for the programs the test starts itself.
    for (const auto& [Nom, Sous] : {std::pair{"KY_REGLAGES", "reglages"}, std::pair{"KY_TRACES", "traces"},
                                    std::pair{"KY_ETAT", "etat"}})
      Environnement.Definir(Nom, (Dossier / Sous).c_str());
    PortControleur = PortLibre();
    PortDonnees = PortLibre();
    PortPresence = PortLibre(SOCK_DGRAM);
    Environnement.Definir("KY_PORT_CONTROLEUR", PortControleur.c_str());
    Environnement.Definir("KY_PORT_CONTROLEUR_UDP", PortLibre(SOCK_DGRAM).c_str());
    Environnement.Definir("KY_PORT_DONNEES", PortDonnees.c_str());
    Environnement.Definir("KY_PORT_DONNEES_UDP", PortPresence.c_str());
    // A desktop program keeps its toolkit's state in its user's home (Qt's file dialogs): here, the test's.
    fs::create_directory(Dossier / "maison");
    Environnement.Definir("HOME", (Dossier / "maison").c_str());
    Environnement.Definir("XDG_CONFIG_HOME", nullptr);
    Environnement.Definir("DISPLAY", Affichage->Affichage().c_str());
    Environnement.Definir("QT_QPA_PLATFORM", "xcb");
    // Under the sanitizers, what the desktop's libraries (D-Bus, fonts) keep for the process's life is
    // theirs, not ours: suppressed by library for the programs started here, never by a routine of ours.
    const fs::path Suppressions = Dossier / "fuites-bibliotheques.supp";
    std::ofstream(Suppressions) << "leak:libdbus-1.so\nleak:libfontconfig.so\nleak:libfreetype.so\n";
    Environnement.Definir("LSAN_OPTIONS", ("suppressions=" + Suppressions.string()).c_str());
  }
  void TearDown() override {
    // Whatever still runs goes by its PID, the display last.
    Auditeur.reset();
    ProcessusServeur.reset();
    ProcessusControleur.reset();
    Affichage.reset();
  }

  void Notifier(const std::string& Nom) {
    Notifications.reset();
    Environnement.Definir("NOTIFY_SOCKET", (Dossier / Nom).c_str());
    Notifications = std::make_unique<TNotifications>(Dossier / Nom);
  }

  // kyclient as the demonstration user against the served base.
  std::unique_ptr<TProcessusEssai> Lancer(const std::vector<std::string>& Commande) {
    std::vector<std::string> Arguments{"--serveur", "127.0.0.1:" + PortDonnees, "--identifiants",
                                       Dossier / "identifiants-demo"};
    Arguments.insert(Arguments.end(), Commande.begin(), Commande.end());
    return std::make_unique<TProcessusEssai>(Client, Arguments);
  }

  std::string Diagnostic() {
    std::string Texte;
    for (TProcessusEssai* P : {ProcessusServeur.get(), ProcessusControleur.get()})
      if (P) {
        P->Recueillir();
        Texte += P->Sortie() + P->Erreur();
      }
    return Texte + (Notifications ? Notifications->Vus : "") + Contenus(Dossier / "traces");
  }

  TDossierTemporaire Dossier;
  TEnvironnement Environnement;
  std::unique_ptr<TAffichageVirtuel> Affichage;
  std::unique_ptr<TNotifications> Notifications;
  std::unique_ptr<TProcessusEssai> ProcessusControleur, ProcessusServeur, Auditeur;
  std::string PortControleur, PortDonnees, PortPresence;
};

// One program, one state: the console serves the demonstration base to the clients, pictures every
// window of its gallery while it serves, stops cleanly on SIGTERM leaving its settings, and the daemon
// started on the same folders reaches the controller from those settings and serves the same base.
TEST_F(ConsoleBoutEnBout, LaConsoleServantPuisLeDemonSurLesMemesDossiers) {
  {
    TProcessusEssai Preparation(Script, {"--deja-construit", "--preparer"});
    ASSERT_EQ(Preparation.Attendre(Patience), 0) << Preparation.Sortie() << Preparation.Erreur();
  }
  // The supervisor's login and password, which the console logs in with, written by the program.
  const std::vector<std::string> Superviseur = Lignes(Dossier / "identifiants-superviseur");
  ASSERT_EQ(Superviseur.size(), 3u);
  const std::string Identifiants = Dossier / "identifiants-console";
  {
    TProcessusEssai Ecriture(Serveur, {"--ecrire-identifiants", Identifiants},
                             Superviseur[1] + "\n" + Superviseur[2] + "\n");
    ASSERT_EQ(Ecriture.Attendre(Patience), 0) << Ecriture.Erreur();
  }
  std::vector<std::string> MotsDePasse{Superviseur[2]};
  for (const char* Fichier : {"identifiants-demo"}) MotsDePasse.push_back(Lignes(Dossier / Fichier).at(2));

  ProcessusControleur = std::make_unique<TProcessusEssai>(
      Controleur,
      std::vector<std::string>{"--utilisateurs", Dossier / "utilisateurs", "--port-tcp", PortControleur,
                               "--port-udp", "-", "--adresse-ecoute", "127.0.0.1"});
  ASSERT_TRUE(ProcessusControleur->AttendreLigne("ecoute tcp ", Patience)) << ProcessusControleur->Erreur();

  // 1. The console, READY=1 once its window shows the served base.
  std::error_code Code;
  fs::remove_all(DossierGalerie, Code);
  Notifier("notify-console");
  ProcessusServeur = std::make_unique<TProcessusEssai>(
      Serveur, std::vector<std::string>{"--console", "--profil", "Demo", "--identifiants", Identifiants,
                                        "--controleur", "127.0.0.1:" + PortControleur, "--recherche-udp", "0",
                                        "--port-udp", PortPresence, "--adresse-ecoute", "127.0.0.1",
                                        "--galerie", DossierGalerie});
  ASSERT_TRUE(Notifications->Attendre("READY=1", DelaiPret)) << Diagnostic();

  // 2. A listener, then a change by another client: answered, and the listener told.
  Auditeur = Lancer({"ecouter", "--pendant", "300"});
  ASSERT_TRUE(Auditeur->AttendreLigne("ecoute", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();
  {
    auto Auteur = Lancer(CreerPonderation(40000));
    EXPECT_EQ(Auteur->Attendre(Patience), 0) << Auteur->Erreur();
    EXPECT_NE(Auteur->Sortie().find("\nstatut 1\n"), std::string::npos) << Auteur->Sortie();
  }
  EXPECT_TRUE(Auditeur->AttendreLigne("modif", Patience)) << Auditeur->Sortie() << Auditeur->Erreur();

  // 3. The gallery, the listener still connected: a picture a row, at its size, not blank.
  ProcessusServeur->Signaler(SIGUSR1);
  const auto Galerie = ProcessusServeur->AttendreLigne("galerie ", DelaiPret);
  ASSERT_TRUE(Galerie) << Diagnostic();
  EXPECT_EQ(*Galerie, std::to_string(GalerieConsole().size()) + " " + DossierGalerie);
  for (const TypeFenetreGalerie& Ligne : GalerieConsole()) {
    QImage Image(QString::fromStdString(DossierGalerie + "/" + Ligne.Nom + ".png"));
    ASSERT_FALSE(Image.isNull()) << Ligne.Nom;
    EXPECT_EQ(Image.size(), Ligne.Taille) << Ligne.Nom;
    Image = Image.convertToFormat(QImage::Format_RGB32);
    bool UneCouleur = true;
    for (int Y = 0; Y < Image.height() && UneCouleur; ++Y)
      for (int X = 0; X < Image.width() && UneCouleur; ++X)
        UneCouleur = Image.pixel(X, Y) == Image.pixel(0, 0);
    EXPECT_FALSE(UneCouleur) << Ligne.Nom << ": a blank picture";
  }
  // The connected-users row showed the server's clients, the listener among them.
  EXPECT_NE(Contenus(Dossier / "traces").find("Galerie : " + std::to_string(GalerieConsole().size())),
            std::string::npos);
  EXPECT_NE(Contenus(Dossier / "traces").find("connect\xE9s : DEM"), std::string::npos)
      << Contenus(Dossier / "traces");
  // The main windows pictured ran main objects of their own: the service manager heard nothing of them.
  Notifications->Attendre("-", 1);
  EXPECT_EQ(Notifications->Vus.find("STATUS=", Notifications->Vus.find("READY=1")), std::string::npos)
      << Notifications->Vus;
  Auditeur->Recueillir();
  EXPECT_EQ(Auditeur->Sortie().find("deconnecte"), std::string::npos) << Auditeur->Sortie();

  // 4. SIGTERM: a clean end in time, the listener told, the base whole and the settings written.
  ProcessusServeur->Signaler(SIGTERM);
  EXPECT_EQ(ProcessusServeur->Attendre(DelaiArret), 0) << Diagnostic();
  EXPECT_NE(Auditeur->Attendre(Patience), 0);
  EXPECT_NE(Auditeur->Sortie().find("\ndeconnecte "), std::string::npos) << Auditeur->Sortie();
  for (const auto& Entree : fs::directory_iterator(Dossier / "bases")) {
    const std::string Nom = Entree.path().filename();
    EXPECT_NE(Nom.rfind("demo.SMP.", 0), 0u) << Nom << ": a temporary header left";
  }
  EXPECT_FALSE(VerrouBaseTenuAilleurs(Dossier / "bases/demo.SMP"));
  EXPECT_TRUE(PonderationPresente(LireFichierEssai(Dossier / "bases/demo.PON"), 40000));
  const std::string Reglages = Contenus(Dossier / "reglages");
  EXPECT_TRUE(Reglages.find("Derni\xE8re base") != std::string::npos ||
              Reglages.find("Derni\xC3\xA8re base") != std::string::npos)
      << Reglages;
  EXPECT_NE(Reglages.find("Base 1"), std::string::npos) << Reglages;
  const std::string Traces = Contenus(Dossier / "traces");
  for (const std::string& MotDePasse : MotsDePasse) EXPECT_EQ(Traces.find(MotDePasse), std::string::npos);

  // 5. The daemon on the same folders: the controller's address from the console's settings, the
  // same base served.
  Notifier("notify-demon");
  ProcessusServeur = std::make_unique<TProcessusEssai>(
      Serveur, std::vector<std::string>{"--daemon", "--profil", "Demo", "--identifiants",
                                        Dossier / "identifiants-serveur", "--port-udp", PortPresence,
                                        "--adresse-ecoute", "127.0.0.1"});
  ASSERT_TRUE(Notifications->Attendre("READY=1", DelaiPret)) << Diagnostic();
  {
    auto Auteur = Lancer(CreerPonderation(40001));
    EXPECT_EQ(Auteur->Attendre(Patience), 0) << Auteur->Erreur();
    EXPECT_NE(Auteur->Sortie().find("\nstatut 1\n"), std::string::npos) << Auteur->Sortie();
  }
  ProcessusServeur->Signaler(SIGTERM);
  EXPECT_EQ(ProcessusServeur->Attendre(DelaiArret), 0) << Diagnostic();
  const std::string Pon = LireFichierEssai(Dossier / "bases/demo.PON");
  EXPECT_TRUE(PonderationPresente(Pon, 40000));
  EXPECT_TRUE(PonderationPresente(Pon, 40001));
  ProcessusControleur->Signaler(SIGTERM);
  EXPECT_EQ(ProcessusControleur->Attendre(Patience), 0) << ProcessusControleur->Erreur();
}

}  // namespace
