// kycontroleur as a real process: the users it is given, its listening line, its stop.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/DossierTemporaire.h"
#include "tests/tools/CheminsEssai.h"
#include "tests/tools/ProcessusEssai.h"

namespace {

const std::string Programme = KY_PROGRAMME_CONTROLEUR;

// The tool runs in its own block, so it has ended and its file is complete before the test reads
// it and hands it to a controller.
TEST(Kycontroleur, AddsAUserFromStandardInputThenListensOnAFreePortAndStopsOnSigterm) {
  TDossierTemporaire Dossier;
  const std::string Fichier = Dossier.Chemin() + "/utilisateurs";
  {
    // The password travels on the standard input, ended by a newline, and not among the arguments.
    TProcessusEssai Ajout(Programme, {"--utilisateurs", Fichier, "--ajouter-utilisateur", "SPR", "admin",
                                      "--administrateur"},
                          "Passe-Secret\n");
    ASSERT_EQ(Ajout.Attendre(), 0) << Ajout.Erreur();
  }
  std::stringstream Texte;
  Texte << std::ifstream(Fichier).rdbuf();
  // Fields are separated by tabs, so this matches a whole record and not a code or login that
  // merely contains these letters.
  EXPECT_NE(Texte.str().find("utilisateur\t1\tSPR\tadmin\t1"), std::string::npos) << Texte.str();
  // "Passe" is only the start of the password typed above, so even a part of it kept in the clear
  // fails here.
  EXPECT_EQ(Texte.str().find("Passe"), std::string::npos);

  // Port 0 lets the kernel pick a free port, so tests running side by side do not collide; the
  // number is known only from the line printed.
  TProcessusEssai Controleur(Programme, {"--utilisateurs", Fichier, "--port-tcp", "0", "--port-udp", "0"});
  // AttendreLigne gives what follows the prefix: "ecoute tcp 40123" yields "40123". It gives
  // nothing when the process ends or ten seconds pass without that line.
  const auto Tcp = Controleur.AttendreLigne("ecoute tcp ");
  ASSERT_TRUE(Tcp) << Controleur.Erreur();
  EXPECT_GT(std::stoi(*Tcp), 0);
  ASSERT_TRUE(Controleur.AttendreLigne("ecoute udp ")) << Controleur.Sortie();
  Controleur.Signaler(SIGTERM);
  // Past five seconds Attendre kills the process and answers -1, so a 0 also shows that it ended
  // by itself in time.
  EXPECT_EQ(Controleur.Attendre(5), 0) << Controleur.Erreur();
}

TEST(Kycontroleur, RefusesAUsersFileOthersMayRead) {
  TDossierTemporaire Dossier;
  const std::string Fichier = Dossier.Chemin() + "/utilisateurs";
  std::ofstream(Fichier) << "groupe\t1\t0\tAdministration\n";
  // The mode is set explicitly because the one given at creation depends on the umask of the run.
  chmod(Fichier.c_str(), 0644);
  TProcessusEssai Controleur(Programme, {"--utilisateurs", Fichier, "--port-tcp", "0", "--port-udp", "-"});
  EXPECT_EQ(Controleur.Attendre(), 1);
  // The literal is cut after \xA9 because a hexadecimal escape takes every hex digit that follows,
  // and the "c" of "crit" is one.
  EXPECT_EQ(Controleur.Erreur(), "kycontroleur: le fichier des utilisateurs " + Fichier +
                                    " peut \xC3\xAAtre lu ou \xC3\xA9" "crit par d'autres : il n'est pas lu (son mode doit "
                                    "\xC3\xAAtre 0600 ou 0400)\n");
  // An empty output shows that the refusal comes before any listening line.
  EXPECT_EQ(Controleur.Sortie(), "");
}

}  // namespace

namespace {

// The program run on a pseudo-terminal, as a person at a terminal runs it: what it writes is read,
// what the person types is sent once the prompt has appeared.
class TTerminalEssai {
 public:
  TTerminalEssai(const std::string& Programme, std::vector<std::string> Arguments) {
    // O_NOCTTY keeps this terminal from becoming the test's own, and O_CLOEXEC keeps the master
    // out of the program started.
    FMaitre = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(FMaitre, 0);
    // grantpt and unlockpt must both come before the other end is opened, or the child's open
    // fails.
    EXPECT_EQ(grantpt(FMaitre), 0);
    EXPECT_EQ(unlockpt(FMaitre), 0);
    const std::string Esclave = ptsname(FMaitre);
    Arguments.insert(Arguments.begin(), Programme);
    std::vector<char*> ArgV;
    // ArgV points into the strings of Arguments, which must not change from here to execv.
    for (auto& A : Arguments) ArgV.push_back(A.data());
    ArgV.push_back(nullptr);
    FPid = fork();
    if (FPid == 0) {
      // A new session has no controlling terminal; on Linux the first terminal its leader then
      // opens becomes it. Opening before setsid would not give the program a terminal of its own.
      setsid();
      const int Terminal = open(Esclave.c_str(), O_RDWR);
      dup2(Terminal, 0);
      dup2(Terminal, 1);
      dup2(Terminal, 2);
      execv(Programme.c_str(), ArgV.data());
      // Reached only when execv fails. _exit skips the exit handlers and buffers copied from the
      // test process, and Fin then answers 127.
      _exit(127);
    }
  }
  ~TTerminalEssai() {
    // A PID already reaped by Fin may belong to another process, hence FFini; the test on FPid
    // matters too, since kill with -1 would signal every process it may reach.
    if (FPid > 0 && !FFini) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
    close(FMaitre);
  }
  // Reads until Texte has appeared since the last call (at most 10 s).
  bool Attendre(const std::string& Texte) {
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (FLu.find(Texte, FVu) == std::string::npos) {
      if (std::chrono::steady_clock::now() > Limite) return false;
      pollfd P{FMaitre, POLLIN, 0};
      // The short wait brings the loop back to its deadline even when the program writes nothing.
      if (poll(&P, 1, 50) > 0) {
        char Tampon[512];
        const ssize_t n = read(FMaitre, Tampon, sizeof Tampon);
        // On Linux, reading the master fails once the program has closed its end and all its
        // output has been read.
        if (n <= 0) return false;
        FLu.append(Tampon, static_cast<size_t>(n));
      }
    }
    // The next search starts after this match, so a text already found cannot satisfy a later
    // call.
    FVu = FLu.find(Texte, FVu) + Texte.size();
    return true;
  }
  void Taper(const std::string& Texte) { EXPECT_EQ(write(FMaitre, Texte.data(), Texte.size()), ssize_t(Texte.size())); }
  // Blocks until the program ends and reaps it, so it is called once; -1 means ended by a signal.
  int Fin() {
    int Etat = 0;
    waitpid(FPid, &Etat, 0);
    FFini = true;
    return WIFEXITED(Etat) ? WEXITSTATUS(Etat) : -1;
  }
  // Everything read so far.
  const std::string& Lu() { return FLu; }

 private:
  int FMaitre = -1;
  pid_t FPid = -1;
  bool FFini = false;
  std::string FLu;
  // Position in FLu just after the last text found by Attendre.
  size_t FVu = 0;
};

// At a terminal the password is asked twice and never shown; with nothing on the standard input no
// user is made without one.
TEST(Kycontroleur, AsksThePasswordTwiceWithoutEchoAtATerminal) {
  TDossierTemporaire Dossier;
  const std::string Fichier = Dossier.Chemin() + "/utilisateurs";
  {
    TTerminalEssai Terminal(Programme, {"--utilisateurs", Fichier, "--ajouter-utilisateur", "SPR", "admin"});
    ASSERT_TRUE(Terminal.Attendre("Mot de passe du nouvel utilisateur : ")) << Terminal.Lu();
    Terminal.Taper("Tres-Secret9\n");
    ASSERT_TRUE(Terminal.Attendre("une seconde fois : ")) << Terminal.Lu();
    Terminal.Taper("Tres-Secret9\n");
    EXPECT_EQ(Terminal.Fin(), 0) << Terminal.Lu();
    // An echo of the first password would stand between the two prompts, which have both been read
    // by now.
    EXPECT_EQ(Terminal.Lu().find("Secret"), std::string::npos) << Terminal.Lu();
  }
  {
    TTerminalEssai Terminal(Programme, {"--utilisateurs", Fichier, "--ajouter-utilisateur", "MOD", "modifieur"});
    ASSERT_TRUE(Terminal.Attendre("Mot de passe du nouvel utilisateur : ")) << Terminal.Lu();
    Terminal.Taper("un\n");
    ASSERT_TRUE(Terminal.Attendre("une seconde fois : ")) << Terminal.Lu();
    Terminal.Taper("deux\n");
    EXPECT_EQ(Terminal.Fin(), 64);
    // What the program wrote before ending can still be read from the master, so this search may
    // follow Fin.
    EXPECT_TRUE(Terminal.Attendre("diff\xC3\xA8rent")) << Terminal.Lu();
  }
  // With no input given, the pipe is closed at once and the program reads an end of file, not a
  // terminal.
  TProcessusEssai SansEntree(Programme, {"--utilisateurs", Fichier, "--ajouter-utilisateur", "CON", "consultant"});
  EXPECT_EQ(SansEntree.Attendre(), 64);
  EXPECT_NE(SansEntree.Erreur().find("aucun mot de passe"), std::string::npos) << SansEntree.Erreur();
  std::stringstream Texte;
  Texte << std::ifstream(Fichier).rdbuf();
  EXPECT_NE(Texte.str().find("\tSPR\tadmin\t"), std::string::npos) << Texte.str();
  EXPECT_EQ(Texte.str().find("\tMOD\t"), std::string::npos);
  EXPECT_EQ(Texte.str().find("\tCON\t"), std::string::npos);
}

// The tool and a running controller never both write the users file: the tool is refused, changes
// nothing and says why; once the controller has stopped it adds the user.
TEST(Kycontroleur, TheToolIsRefusedWhileAControllerHoldsTheUsersFile) {
  TDossierTemporaire Dossier;
  const std::string Fichier = Dossier.Chemin() + "/utilisateurs";
  const auto Ajouter = [&](const char* Code, const char* Login) {
    // Held by pointer because TProcessusEssai cannot be copied or moved.
    auto Ajout = std::make_unique<TProcessusEssai>(
        Programme, std::vector<std::string>{"--utilisateurs", Fichier, "--ajouter-utilisateur", Code, Login},
        "Secret-1\n");
    // The end is awaited here; the callers' own Attendre then returns the status already kept,
    // without waiting again.
    Ajout->Attendre();
    return Ajout;
  };
  ASSERT_EQ(Ajouter("SPR", "admin")->Attendre(), 0);
  const auto Contenu = [&] {
    std::stringstream Texte;
    Texte << std::ifstream(Fichier).rdbuf();
    return Texte.str();
  };
  const std::string Avant = Contenu();
  {
    TProcessusEssai Controleur(Programme, {"--utilisateurs", Fichier, "--port-tcp", "0", "--port-udp", "-"});
    // The listening line shows that the controller is up; trying the tool earlier would race with
    // its start.
    ASSERT_TRUE(Controleur.AttendreLigne("ecoute tcp ")) << Controleur.Erreur();
    const auto Refuse = Ajouter("MOD", "modifieur");
    EXPECT_EQ(Refuse->Attendre(), 75);
    EXPECT_NE(Refuse->Erreur().find("tenu par un contr\xC3\xB4leur en marche"), std::string::npos) << Refuse->Erreur();
    EXPECT_EQ(Contenu(), Avant);
    // A second controller on the same file is refused as well.
    TProcessusEssai Second(Programme, {"--utilisateurs", Fichier, "--port-tcp", "0", "--port-udp", "-"});
    EXPECT_EQ(Second.Attendre(), 75);
    Controleur.Signaler(SIGTERM);
    EXPECT_EQ(Controleur.Attendre(5), 0) << Controleur.Erreur();
  }
  // The very request refused above now succeeds, so the hold ends with the controller.
  EXPECT_EQ(Ajouter("MOD", "modifieur")->Attendre(), 0);
  EXPECT_NE(Contenu().find("\tMOD\tmodifieur\t"), std::string::npos) << Contenu();
}

}  // namespace
