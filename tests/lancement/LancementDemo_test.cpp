// The demonstration as a user runs it: `scripts/run` prepares its folder, a user is added with the
// controller's tool, then the script serves the base until SIGTERM. Temporary folders, free
// loopback ports; every process is stopped by its PID.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/DossierTemporaire.h"
#include "tests/platform/EmplacementsEssai.h"
#include "tests/platform/Environnement.h"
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

// The embedded streams of a base image after its 256-byte name: Int32 size, then the bytes.
std::vector<std::string> FluxImage(const std::string& Image) {
  std::vector<std::string> Flux;
  size_t Position = 256;
  while (Position + 4 <= Image.size()) {
    int32_t Taille = 0;
    std::memcpy(&Taille, Image.data() + Position, 4);  // little-endian, as this machine
    Position += 4;
    if (Taille < 0 || Position + static_cast<size_t>(Taille) > Image.size()) return {};
    Flux.push_back(Image.substr(Position, static_cast<size_t>(Taille)));
    Position += static_cast<size_t>(Taille);
  }
  return Position == Image.size() ? Flux : std::vector<std::string>{};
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
    for (const char* Nom : {"KY_REGLAGES", "KY_TRACES", "KY_ETAT", "KY_BASES", "CREDENTIALS_DIRECTORY", "JOURNAL_STREAM", "WATCHDOG_USEC", "WATCHDOG_PID"})
      Environnement.Definir(Nom, nullptr);
    PortDonnees = PortLibre();
    Environnement.Definir("KY_PORT_CONTROLEUR", PortLibre().c_str());
    Environnement.Definir("KY_PORT_CONTROLEUR_UDP", PortLibre().c_str());
    Environnement.Definir("KY_PORT_DONNEES", PortDonnees.c_str());
  }
  void TearDown() override {
    // A script killed before its end leaves its programs: they go by the PIDs it printed.
    for (const pid_t Pid : Programmes)
      if (kill(Pid, 0) == 0) kill(Pid, SIGKILL);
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
  std::string PortDonnees;
  std::vector<pid_t> Programmes;
};

TEST_F(LancementDemo, UnUtilisateurAjouteAvantLeDemarrageSeServDeLaBaseDemo) {
  {
    TProcessusEssai Preparation(Script, {"--deja-construit", "--preparer"});
    ASSERT_EQ(Preparation.Attendre(Patience), 0) << Preparation.Sortie() << Preparation.Erreur();
  }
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

  TProcessusEssai Demo(Script, {"--deja-construit"});
  for (const std::string Programme : {"kycontroleur: PID ", "kyserveur: PID "}) {
    const auto Pid = Demo.AttendreLigne(Programme, Patience);
    ASSERT_TRUE(Pid) << Demo.Sortie() << Demo.Erreur();
    Programmes.push_back(static_cast<pid_t>(std::stol(*Pid)));
  }
  // Served once the base is loaded and the server active; the client waits for nothing else.
  ASSERT_TRUE(Notifications->Attendre("STATUS=ServeurActif", Patience))
      << Notifications->Vus << Demo.Sortie() << Demo.Erreur();

  const auto Profils = Lancer(Identifiants, {"profils"});
  EXPECT_NE(Profils->Sortie().find("\nprofil 1 " + PortDonnees + " Demo\n"), std::string::npos) << Profils->Sortie();

  // The image received holds the base's header, then each of its table files, byte for byte.
  const std::string Image = Dossier / "image";
  const auto Base = Lancer(Identifiants, {"base", Image});
  const std::vector<std::string> Flux = FluxImage(Lire(Image));
  ASSERT_GT(Flux.size(), 30u) << Base->Sortie();
  EXPECT_TRUE(Flux[0] == Lire(Dossier / "bases/demo.SMP"));
  std::map<std::string, std::string> Fichiers;
  for (const auto& Entree : fs::directory_iterator(Dossier / "bases"))
    if (Entree.path().extension() != ".SMP") Fichiers[Lire(Entree.path())] = Entree.path().filename();
  for (size_t i = 1; i < Flux.size(); ++i)
    EXPECT_TRUE(Fichiers.count(Flux[i])) << "table file " << i << " of the image is no file of the base";

  const auto Requete = Lancer(Identifiants, {"requete", "0x80070100", "0", "409C0000"});
  EXPECT_NE(Requete->Sortie().find("\nstatut 1\n"), std::string::npos) << Requete->Sortie();

  Demo.Signaler(SIGTERM);
  EXPECT_EQ(Demo.Attendre(Patience), 0) << Demo.Sortie() << Demo.Erreur();
  EXPECT_NE(Demo.Sortie().find("kyserveur ended (0), kycontroleur ended (0)"), std::string::npos) << Demo.Sortie();
  for (const pid_t Pid : Programmes) EXPECT_NE(kill(Pid, 0), 0) << Pid << " still runs";
}

}  // namespace
