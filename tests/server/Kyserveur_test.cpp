// The server program as the service manager and its operator meet it: a real process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "server/IdentifiantsServeur.h"
#include "server/Installation.h"
#include "server/OptionsServeur.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/platform/Environnement.h"
#include "tests/tools/CheminsEssai.h"

extern char** environ;

namespace {

const std::string Programme = KY_PROGRAMME_SERVEUR;

// A run of kyserveur: its standard output and error gathered, its environment the test's with the
// given variables and the settings and traces kept in a folder of the test.
class TProcessus {
 public:
  // Starts the program at once. A variable given with an empty value is taken out of the child's
  // environment. Entree is written whole before any output is read, so it is meant for a few
  // lines, not for more than a pipe holds.
  TProcessus(const std::vector<std::string>& Arguments, const std::vector<std::pair<std::string, std::string>>& Variables,
             const std::string& Entree = "") {
    int Sortie[2], Erreur[2], Entrees[2];
    // Close-on-exec removes the pipe ends from the child at execve, while the copies made by dup2
    // stay open as 0, 1 and 2. Otherwise the child would hold the writing end of its own input and
    // never see it finish.
    EXPECT_EQ(pipe2(Sortie, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(Erreur, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(Entrees, O_CLOEXEC), 0);
    std::vector<std::string> Env;
    for (char** e = environ; *e; ++e) {
      const std::string Ligne(*e);
      bool Remplacee = false;
      // The "=" belongs to the comparison: giving KY_REGLAGES must not also drop an inherited
      // KY_REGLAGES_UTILISATEUR.
      for (const auto& [Nom, Valeur] : Variables) Remplacee |= Ligne.rfind(Nom + "=", 0) == 0;
      if (!Remplacee) Env.push_back(Ligne);
    }
    for (const auto& [Nom, Valeur] : Variables)
      if (!Valeur.empty()) Env.push_back(Nom + "=" + Valeur);
    std::vector<std::string> Args{Programme};
    Args.insert(Args.end(), Arguments.begin(), Arguments.end());
    // These arrays point into the strings of Args and Env, which must not change until execve.
    // They are filled before the fork, so that the child has nothing to allocate.
    std::vector<char*> ArgV, EnvV;
    for (auto& A : Args) ArgV.push_back(A.data());
    ArgV.push_back(nullptr);
    for (auto& E : Env) EnvV.push_back(E.data());
    EnvV.push_back(nullptr);
    FPid = fork();
    if (FPid == 0) {
      dup2(Entrees[0], 0);
      dup2(Sortie[1], 1);
      dup2(Erreur[1], 2);
      execve(Programme.c_str(), ArgV.data(), EnvV.data());
      // Reached when execve failed. _exit leaves without running the exit handlers of the test
      // copied by fork, and Attendre then returns 127.
      _exit(127);
    }
    // The parent lets go of the child's ends: as long as it held a writing end, the output pipes
    // would never report their end.
    close(Sortie[1]);
    close(Erreur[1]);
    close(Entrees[0]);
    if (!Entree.empty()) {
      EXPECT_EQ(write(Entrees[1], Entree.data(), Entree.size()), static_cast<ssize_t>(Entree.size()));
    }
    // Closing the input even when Entree is empty gives the child an end of file instead of a read
    // that waits for ever.
    close(Entrees[1]);
    FSortie = Sortie[0];
    FErreur = Erreur[0];
  }
  // A test that leaves early leaves neither a running server nor a zombie. After Attendre the
  // process has been reaped and its number may belong to another one, hence the check of FTermine
  // before the kill.
  ~TProcessus() {
    if (FPid > 0 && !FTermine) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
    close(FSortie);
    close(FErreur);
  }
  pid_t Pid() const { return FPid; }
  // Waits for the end (at most 60 s, then killed); the exit status, -1 when killed by a signal.
  int Attendre() {
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int Etat = 0;
    for (;;) {
      // Read on each turn, not just at the end: a child that fills a pipe blocks in its write and
      // would never exit.
      Lire();
      const pid_t Fini = waitpid(FPid, &Etat, WNOHANG);
      if (Fini == FPid) break;
      if (std::chrono::steady_clock::now() > Limite) {
        kill(FPid, SIGKILL);
        waitpid(FPid, &Etat, 0);
        break;
      }
      usleep(10000);
    }
    FTermine = true;
    // Takes what the child wrote between the last turn's read and its end; a pipe keeps its data
    // after the writer is gone.
    Lire();
    return WIFEXITED(Etat) ? WEXITSTATUS(Etat) : -1;
  }
  const std::string& Sortie() const { return FTexteSortie; }
  const std::string& Erreur() const { return FTexteErreur; }

 private:
  // Takes what is waiting in both pipes without blocking, as poll has a timeout of 0. Once the
  // child has closed its end, poll keeps reporting POLLHUP; read then gives 0, and the break is
  // what ends the loop.
  void Lire() {
    for (auto [Fd, Texte] : {std::pair{FSortie, &FTexteSortie}, std::pair{FErreur, &FTexteErreur}}) {
      char Tampon[4096];
      pollfd P{Fd, POLLIN, 0};
      while (poll(&P, 1, 0) > 0 && (P.revents & (POLLIN | POLLHUP))) {
        const ssize_t n = read(Fd, Tampon, sizeof Tampon);
        if (n <= 0) break;
        Texte->append(Tampon, static_cast<size_t>(n));
      }
    }
  }
  pid_t FPid = -1;
  int FSortie = -1, FErreur = -1;
  bool FTermine = false;
  std::string FTexteSortie, FTexteErreur;
};

// The service manager's end of NOTIFY_SOCKET.
class TGestionnaireNotifications {
 public:
  // Binds at once, so create it before the server that is to write to it: messages then queue
  // until Suivant takes them. The path must fit in sun_path, since strncpy cuts a longer one; the
  // last byte stays zero from the initialisation.
  explicit TGestionnaireNotifications(const std::string& Chemin) : FChemin(Chemin) {
    FSocket = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un A{};
    A.sun_family = AF_UNIX;
    std::strncpy(A.sun_path, Chemin.c_str(), sizeof A.sun_path - 1);
    EXPECT_EQ(bind(FSocket, reinterpret_cast<sockaddr*>(&A), sizeof A), 0);
  }
  ~TGestionnaireNotifications() { close(FSocket); }
  // The next message, waiting at most 30 s; "" when none came.
  std::string Suivant() {
    pollfd P{FSocket, POLLIN, 0};
    if (poll(&P, 1, 30000) <= 0) return {};
    char Tampon[1024];
    // A datagram socket hands over one whole message per recv, so two states sent in a row are
    // never joined.
    const ssize_t n = recv(FSocket, Tampon, sizeof Tampon, 0);
    return n > 0 ? std::string(Tampon, static_cast<size_t>(n)) : std::string();
  }
  const std::string& Chemin() const { return FChemin; }

 private:
  std::string FChemin;
  int FSocket = -1;
};

// Reads to the end without asking for a size, which suits the files of /proc, as they report a
// size of 0. A file that cannot be opened gives "".
std::string LireFichier(const std::string& Chemin) {
  std::ifstream F(Chemin, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(F)), {});
}

class Kyserveur : public testing::Test {
 protected:
  void SetUp() override {
    // The credentials file is written here with the scrambling key of these settings.
    Environnement.Definir("KY_REGLAGES", Dossier.Chemin().c_str());
    Environnement.Definir("KY_TRACES", Dossier.Chemin().c_str());
  }
  std::vector<std::pair<std::string, std::string>> Variables(std::vector<std::pair<std::string, std::string>> Autres = {}) {
    // The caller's variables come first and these are added behind them. A NOTIFY_SOCKET given by
    // a test still holds, because the empty one here is skipped when TProcessus builds the
    // environment. A name with a value here, such as KY_ETAT, would appear twice if a test gave it
    // too.
    Autres.insert(Autres.end(), {{"KY_REGLAGES", Dossier.Chemin()},
                                 {"KY_TRACES", Dossier.Chemin()},
                                 {"KY_ETAT", Dossier.Chemin()},
                                 {"NOTIFY_SOCKET", ""},
                                 {"CREDENTIALS_DIRECTORY", ""},
                                 {"JOURNAL_STREAM", ""},
                                 {"WATCHDOG_USEC", ""}});
    return Autres;
  }
  std::string EcrireIdentifiants(const std::string& Chemin) {
    std::string Erreur;
    EXPECT_TRUE(EcrireFichierIdentifiants(Chemin, {"admin", MotDePasse}, Erreur)) << Erreur;
    return Chemin;
  }

  const std::string MotDePasse = "Secret-9f3k";
  // Declared before Environnement, so destroyed after it: the folder outlives the object that
  // names it in the variables.
  TDossierTemporaire Dossier;
  TEnvironnement Environnement;
};

// Started as a service, told to stop by a signal: its states, then the stop, then status 0.
TEST_F(Kyserveur, ServiceArreteParSignal) {
  for (const int Signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(Signal);
    TDossierTemporaire Credentiels;
    // This name is the one FichierIdentifiantsService adds to CREDENTIALS_DIRECTORY; with another
    // one the server would not find the file there.
    EcrireIdentifiants(Credentiels / "kyserveur-identifiants");
    // The destructor closes the socket but leaves its name in the folder, and bind fails on a name
    // in use. The signal's number keeps the two turns apart: "notify15", then "notify2".
    TGestionnaireNotifications Gestionnaire(Dossier / ("notify" + std::to_string(Signal)));
    TProcessus Serveur({"--daemon", "--profil", "PLANNING"},
                       Variables({{"NOTIFY_SOCKET", Gestionnaire.Chemin()},
                                  {"CREDENTIALS_DIRECTORY", Credentiels.Chemin()}}));
    // Waiting for this message also shows that the program has been loaded. Right after the fork,
    // /proc would still give the command line of the test itself.
    const std::string Premier = Gestionnaire.Suivant();
    EXPECT_EQ(Premier, "STATUS=Déconnecté du contrôleur.");

    const std::string Ligne = LireFichier("/proc/" + std::to_string(Serveur.Pid()) + "/cmdline");
    EXPECT_NE(Ligne.find("PLANNING"), std::string::npos);
    EXPECT_EQ(Ligne.find(MotDePasse), std::string::npos);

    kill(Serveur.Pid(), Signal);
    std::string Message;
    // Further states may come before the stop and are passed over. The loop also ends on "", after
    // 30 s of silence, and the comparison below then fails.
    do Message = Gestionnaire.Suivant();
    while (!Message.empty() && Message.rfind("STATUS=", 0) == 0);
    EXPECT_EQ(Message, "STOPPING=1");
    EXPECT_EQ(Serveur.Attendre(), SortieNormale) << Serveur.Erreur();
    EXPECT_EQ(Serveur.Erreur().find(MotDePasse), std::string::npos);
    // Looked at once the process has ended, when its settings, traces and state are all in this
    // folder. The notification sockets lie here too and cannot be opened as files, so they are
    // left out.
    for (const auto& Entree : std::filesystem::directory_iterator(Dossier.Chemin()))
      if (Entree.is_regular_file()) {
        EXPECT_EQ(LireFichier(Entree.path()).find(MotDePasse), std::string::npos) << Entree.path();
      }
  }
}

// A controller given on the command line is used even when the settings cannot keep it (a service
// account whose user level cannot be written): the failed write is said once, and the controller
// the daemon waited for is that one, until its start-up bound ends it with status 69.
TEST_F(Kyserveur, LeControleurDeLaLigneDeCommandeServeurMemeSansReglagesEcrivables) {
  TDossierTemporaire Credentiels;
  EcrireIdentifiants(Credentiels / "kyserveur-identifiants");
  { std::ofstream(Dossier / "fichier") << "x"; }
  // The parent of this path is a plain file, so nothing can be created under it, even by root,
  // whom folder permissions would not stop.
  const std::string Reglages = Dossier / "fichier/Utilisateur.reglages";
  TProcessus Serveur({"--daemon", "--profil", "P", "--controleur", "127.0.0.1:1", "--recherche-udp", "0",
                      "--attente-controleur", "1"},
                     Variables({{"KY_REGLAGES_UTILISATEUR", Reglages},
                                {"CREDENTIALS_DIRECTORY", Credentiels.Chemin()}}));
  EXPECT_EQ(Serveur.Attendre(), SortieControleurInjoignable) << Serveur.Erreur();
  const std::string& Erreur = Serveur.Erreur();
  const size_t Dit = Erreur.find("cannot be remembered in " + Reglages);
  EXPECT_NE(Dit, std::string::npos) << Erreur;
  // The second search starts one character after the first match, so it finds a repeated message
  // and not the same one again.
  EXPECT_EQ(Erreur.find("cannot be remembered", Dit + 1), std::string::npos) << Erreur;
  EXPECT_NE(Erreur.find("aucun contr\xC3\xB4" "leur n'a r\xC3\xA9" "pondu \xC3\xA0 127.0.0.1:1 en 1 s"), std::string::npos) << Erreur;
}

// The console needs a display: without one it says so and ends (78) before Qt would abort it. The
// daemon and a headless run make no window, so they start all the same; each stops on SIGTERM.
TEST_F(Kyserveur, LaConsoleSansAffichageEstRefuseeLesAutresDemarrent) {
  // Empty values remove these variables. QT_QPA_PLATFORM is among them because a test run with
  // "offscreen" would otherwise pass that on to the console, which would then start.
  const std::vector<std::pair<std::string, std::string>> SansAffichage = {
      {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
  {
    TProcessus Console({"--console", "--profil", "PLANNING"}, Variables(SansAffichage));
    EXPECT_EQ(Console.Attendre(), SortieConfiguration) << Console.Erreur();
    EXPECT_NE(Console.Erreur().find("--console demande un affichage"), std::string::npos) << Console.Erreur();
  }
  // Offscreen, the console starts (its windows made) and stops on SIGTERM as the daemon does.
  for (const char* Mode : {"--daemon", "--profil", "--console"}) {
    SCOPED_TRACE(Mode);
    const bool Demon = std::string_view(Mode) == "--daemon";
    const bool Console = std::string_view(Mode) == "--console";
    TDossierTemporaire Credentiels;
    EcrireIdentifiants(Credentiels / "kyserveur-identifiants");
    TGestionnaireNotifications Gestionnaire(Dossier / ("notify" + std::string(Mode)));
    std::vector<std::string> Arguments = {"--profil", "PLANNING", "--controleur", "127.0.0.1:1", "--recherche-udp", "0"};
    if (Demon || Console) Arguments.insert(Arguments.begin(), Mode);
    auto Autres = SansAffichage;
    // Replaces the whole list: DISPLAY and WAYLAND_DISPLAY are then inherited if the test has
    // them, and the platform named here decides.
    if (Console) Autres = {{"QT_QPA_PLATFORM", "offscreen"}};
    Autres.insert(Autres.end(), {{"NOTIFY_SOCKET", Gestionnaire.Chemin()}, {"CREDENTIALS_DIRECTORY", Credentiels.Chemin()}});
    TProcessus Serveur(Arguments, Variables(Autres));
    EXPECT_EQ(Gestionnaire.Suivant(), "STATUS=Déconnecté du contrôleur.") << Serveur.Erreur();
    kill(Serveur.Pid(), SIGTERM);
    EXPECT_EQ(Serveur.Attendre(), SortieNormale) << Serveur.Erreur();
  }
}

TEST_F(Kyserveur, IdentifiantsLisiblesParDAutresRefuses) {
  const std::string Fichier = EcrireIdentifiants(Dossier / "identifiants");
  // Widened after the writing, which leaves the file at 0600; the mode is then what makes the
  // server refuse it.
  chmod(Fichier.c_str(), 0644);
  TProcessus Serveur({"--daemon", "--profil", "P", "--identifiants", Fichier}, Variables());
  EXPECT_EQ(Serveur.Attendre(), SortieConfiguration);
  // The literal is cut after \xA9 because the "c" of "crit" is a hexadecimal digit and would be
  // read as part of the escape.
  EXPECT_NE(Serveur.Erreur().find("peut \xC3\xAAtre lu ou \xC3\xA9" "crit par d'autres"), std::string::npos)
      << Serveur.Erreur();
}

TEST_F(Kyserveur, LigneDeCommande) {
  // What would start something useless, or fail for a reason it would not tell, is refused at once.
  const struct {
    std::vector<std::string> Arguments;
    int Statut;
    // A fragment looked for in the standard error, not the whole line.
    const char* Ligne;
  } Refus[] = {
      {{}, SortieUsage, "usage : kyserveur"},
      {{"--unite-systemd", "--daemon"}, SortieUsage, "un service ne peut pas installer un service"},
      {{"--console", "--daemon"}, SortieUsage, "personne ne les voit d'un service"},
      {{"--creer-base", Dossier / "absent/base.SMP"}, SortieConfiguration, "absent n'existe pas : créez-le d'abord"},
  };
  for (const auto& R : Refus) {
    TProcessus Serveur(R.Arguments, Variables());
    EXPECT_EQ(Serveur.Attendre(), R.Statut) << Serveur.Erreur();
    EXPECT_NE(Serveur.Erreur().find(R.Ligne), std::string::npos) << Serveur.Erreur();
  }
  {
    // A new base is its account's only, whatever umask the program was given.
    std::filesystem::create_directory(Dossier / "bases");
    // The child inherits the umask at the fork, so it is set just before and put back just after.
    // Under 022 a file created with 0666 would get 0644: the 0600 expected below has to come from
    // the program.
    const mode_t Avant = umask(022);
    TProcessus Creation({"--creer-base", Dossier / "bases/nouvelle.SMP"}, Variables());
    umask(Avant);
    EXPECT_EQ(Creation.Attendre(), SortieNormale) << Creation.Erreur();
    int Fichiers = 0;
    for (const auto& Entree : std::filesystem::directory_iterator(Dossier / "bases")) {
      struct stat Etat {};
      ASSERT_EQ(stat(Entree.path().c_str(), &Etat), 0);
      EXPECT_EQ(Etat.st_mode & 0777, 0600u) << Entree.path();
      ++Fichiers;
    }
    // Several files are expected for one base, each checked above. Without this count an empty
    // folder would pass.
    EXPECT_GT(Fichiers, 1);
  }
  {
    TProcessus Serveur({"PLANNING", "5 adminsecret"}, Variables());
    EXPECT_EQ(Serveur.Attendre(), SortieUsage);
    EXPECT_NE(Serveur.Erreur().find("second argument est refus\xC3\xA9"), std::string::npos) << Serveur.Erreur();
  }
  {
    TProcessus Serveur({"--version"}, Variables());
    EXPECT_EQ(Serveur.Attendre(), SortieNormale);
    EXPECT_NE(Serveur.Sortie().find("CORVALA"), std::string::npos) << Serveur.Sortie();
    EXPECT_NE(Serveur.Sortie().find("2007 - 0.6.1"), std::string::npos);
  }
  {
    // Written from standard input, readable by the running server only.
    const std::string Fichier = Dossier / "ecrits";
    // The login on a first line, the password on a second. The comparison below also shows that
    // the newline is not kept in the password.
    TProcessus Ecriture({"--ecrire-identifiants", Fichier}, Variables(), "admin\n" + MotDePasse + "\n");
    EXPECT_EQ(Ecriture.Attendre(), SortieNormale) << Ecriture.Erreur();
    struct stat Etat {};
    ASSERT_EQ(stat(Fichier.c_str(), &Etat), 0);
    EXPECT_EQ(Etat.st_mode & 0777, 0600u);
    std::string Erreur;
    const auto Lus = LireFichierIdentifiants(Fichier, Erreur);
    ASSERT_TRUE(Lus.has_value()) << Erreur;
    EXPECT_EQ(Lus->MotDePasse, MotDePasse);
  }
}

// The arguments of a unit's ExecStart line, as systemd reads them back.
std::vector<std::string> ArgumentsExecStart(std::string_view Ligne) {
  std::vector<std::string> Arguments;
  size_t i = 0;
  while (i < Ligne.size()) {
    while (i < Ligne.size() && Ligne[i] == ' ') ++i;
    if (i >= Ligne.size()) break;
    std::string Argument;
    bool Guillemets = false;
    for (; i < Ligne.size() && (Guillemets || Ligne[i] != ' '); ++i) {
      const char c = Ligne[i];
      if (c == '"') {
        Guillemets = !Guillemets;
      } else if (c == '\\' && i + 1 < Ligne.size()) {
        // The character after a backslash is taken as it is and stepped over, so an escaped quote
        // neither opens nor closes a quoted part.
        Argument += Ligne[++i];
      } else if ((c == '%' || c == '$') && i + 1 < Ligne.size() && Ligne[i + 1] == c) {
        // A doubled sign counts for one; a single "%" or "$" goes through the last branch
        // unchanged.
        Argument += c;
        ++i;
      } else {
        Argument += c;
      }
    }
    Arguments.push_back(Argument);
  }
  return Arguments;
}

TEST_F(Kyserveur, UniteSystemdPourUnProfilDifficile) {
  // Each sign means something in a unit: the quote delimits, "$c" would name a variable and "%d" a
  // specifier. The profile comes back equal only if all three were escaped.
  const std::string Profil = "a\"b$c%d";
  TProcessus Unite({"--unite-systemd", "--profil", Profil, "--identifiants", "/etc/kyserveur/identifiants"},
                   Variables());
  ASSERT_EQ(Unite.Attendre(), SortieNormale) << Unite.Erreur();
  const std::string& Texte = Unite.Sortie();
  ASSERT_EQ(Texte.rfind("# ", 0), 0u);
  // The first line is "# " and the file name. For "# x.service" the newline is at 11, and 11 - 2
  // gives the 9 characters of the name.
  const std::string NomFichier = Texte.substr(2, Texte.find('\n') - 2);
  EXPECT_EQ(NomFichier.substr(NomFichier.size() - 8), ".service");
  // Status 69, for a controller that did not answer, is not among those that prevent a restart, so
  // systemd starts the service again after it; 78 is listed, and a refused configuration is not
  // retried.
  for (const char* Ligne : {"Type=notify\n", "Restart=on-failure\n", "RestartPreventExitStatus=64 77 78\n",
                            "LoadCredential=kyserveur-identifiants:/etc/kyserveur/identifiants\n",
                            "StateDirectory=kyserveur\n", "LogsDirectory=kyserveur\n", "WantedBy=multi-user.target\n"})
    EXPECT_NE(Texte.find(Ligne), std::string::npos) << Ligne;

  // The newline in the pattern ties it to the start of a line, so the same word inside a comment
  // does not match.
  const size_t Debut = Texte.find("\nExecStart=");
  ASSERT_NE(Debut, std::string::npos);
  const size_t Valeur = Debut + std::strlen("\nExecStart=");
  const auto Arguments = ArgumentsExecStart(std::string_view(Texte).substr(Valeur, Texte.find('\n', Valeur) - Valeur));
  // The installed program, wherever this one runs from, and the controller named.
  EXPECT_EQ(Arguments, (std::vector<std::string>{CheminProgrammeInstalle("kyserveur"), "--daemon", "--profil", Profil,
                                                 "--controleur", "127.0.0.1:49300", "--recherche-udp", "0"}));

  // The checks above need no systemd and have already run; those below are skipped where the tool
  // is absent.
  if (access("/usr/bin/systemd-analyze", X_OK) != 0) GTEST_SKIP() << "no systemd-analyze here";
  // Verified as it will run: systemd checks that the program is there, and this one stands for the
  // program installed.
  std::string Verifie = Texte;
  const std::string Installe = CheminProgrammeInstalle("kyserveur");
  Verifie.replace(Verifie.find(Installe), Installe.size(), std::filesystem::canonical(Programme).string());
  // Kept under the name the unit gives itself, as systemd tells the type of a unit from its
  // suffix.
  const std::string Chemin = Dossier / NomFichier;
  { std::ofstream(Chemin) << Verifie; }
  // popen reads the standard output alone, so the error output is sent there too and the
  // complaints can be shown on failure.
  const std::string Commande = "/usr/bin/systemd-analyze verify '" + Chemin + "' 2>&1";
  FILE* Sortie = popen(Commande.c_str(), "r");
  ASSERT_NE(Sortie, nullptr);
  std::string Messages;
  char Tampon[512];
  while (fgets(Tampon, sizeof Tampon, Sortie)) Messages += Tampon;
  EXPECT_EQ(pclose(Sortie), 0) << Messages;

  // The hardening a network daemon can have: rated at most "MEDIUM" (from SAFE, OK, MEDIUM,
  // EXPOSED, UNSAFE).
  const std::string Securite = "/usr/bin/systemd-analyze security --offline=true '" + Chemin + "' 2>&1";
  Sortie = popen(Securite.c_str(), "r");
  ASSERT_NE(Sortie, nullptr);
  Messages.clear();
  while (fgets(Tampon, sizeof Tampon, Sortie)) Messages += Tampon;
  pclose(Sortie);
  // The exit status is not looked at this time: the rating is read from the text. A
  // systemd-analyze that prints no such line leads to a skip, not a failure.
  const size_t Niveau = Messages.find("Overall exposure level for ");
  if (Niveau == std::string::npos) GTEST_SKIP() << "no offline rating here: " << Messages;
  const std::string Ligne = Messages.substr(Niveau, Messages.find('\n', Niveau) - Niveau);
  std::cout << Ligne << "\n";
  // The space before each word matters: "UNSAFE" contains "SAFE" and would pass without it.
  EXPECT_TRUE(Ligne.find(" SAFE") != std::string::npos || Ligne.find(" OK") != std::string::npos ||
              Ligne.find(" MEDIUM") != std::string::npos)
      << Ligne;
}

}  // namespace
