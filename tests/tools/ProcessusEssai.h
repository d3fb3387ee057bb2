// A program of the project run as a real process: its standard input given at start, its standard
// output and error gathered, a line awaited, a signal sent, its end awaited. A process still running
// when the object goes is killed by its own PID. Beside it, what tests of real processes share: a
// free loopback port, and the service manager's end of a daemon's notifications.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class TProcessusEssai {
 public:
  TProcessusEssai(const std::string& Programme, const std::vector<std::string>& Arguments,
                  const std::string& Entree = "") {
    int Sortie[2], Erreur[2], Entrees[2];
    EXPECT_EQ(pipe2(Sortie, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(Erreur, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(Entrees, O_CLOEXEC), 0);
    std::vector<std::string> Args{Programme};
    Args.insert(Args.end(), Arguments.begin(), Arguments.end());
    std::vector<char*> ArgV;
    for (auto& A : Args) ArgV.push_back(A.data());
    ArgV.push_back(nullptr);
    FPid = fork();
    if (FPid == 0) {
      dup2(Entrees[0], 0);
      dup2(Sortie[1], 1);
      dup2(Erreur[1], 2);
      execv(Programme.c_str(), ArgV.data());
      _exit(127);
    }
    close(Sortie[1]);
    close(Erreur[1]);
    close(Entrees[0]);
    if (!Entree.empty()) {
      EXPECT_EQ(write(Entrees[1], Entree.data(), Entree.size()), static_cast<ssize_t>(Entree.size()));
    }
    close(Entrees[1]);
    FSortie = Sortie[0];
    FErreur = Erreur[0];
  }
  ~TProcessusEssai() {
    if (FPid > 0 && !FTermine) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
    close(FSortie);
    close(FErreur);
  }
  TProcessusEssai(const TProcessusEssai&) = delete;
  TProcessusEssai& operator=(const TProcessusEssai&) = delete;

  pid_t Pid() const { return FPid; }
  void Signaler(int Signal) { kill(FPid, Signal); }

  // The rest of the first output line that starts with Debut, awaited at most Secondes.
  std::optional<std::string> AttendreLigne(const std::string& Debut, int Secondes = 10) {
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(Secondes);
    for (;;) {
      Lire(50);
      size_t Position = 0;
      while (Position < FTexteSortie.size()) {
        const size_t Fin = FTexteSortie.find('\n', Position);
        if (Fin == std::string::npos) break;
        const std::string Ligne = FTexteSortie.substr(Position, Fin - Position);
        if (Ligne.rfind(Debut, 0) == 0) return Ligne.substr(Debut.size());
        Position = Fin + 1;
      }
      if (std::chrono::steady_clock::now() > Limite || FTermine) return std::nullopt;
      int Etat = 0;
      if (waitpid(FPid, &Etat, WNOHANG) == FPid) {
        FTermine = true;
        FEtat = Etat;
        Lire(0);
      }
    }
  }

  // Waits for the end (at most Secondes, then killed); the exit status, -1 when ended by a signal.
  int Attendre(int Secondes = 60) {
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(Secondes);
    while (!FTermine) {
      Lire(10);
      const pid_t Fini = waitpid(FPid, &FEtat, WNOHANG);
      if (Fini == FPid) break;
      if (std::chrono::steady_clock::now() > Limite) {
        kill(FPid, SIGKILL);
        waitpid(FPid, &FEtat, 0);
        FEtat = -1;
        break;
      }
    }
    FTermine = true;
    Lire(0);
    return FEtat >= 0 && WIFEXITED(FEtat) ? WEXITSTATUS(FEtat) : -1;
  }
  // True once the process has ended, without waiting; what it wrote is gathered meanwhile.
  bool Fini() {
    Lire(0);
    if (!FTermine && waitpid(FPid, &FEtat, WNOHANG) == FPid) {
      FTermine = true;
      Lire(0);
    }
    return FTermine;
  }
  // Gathers what the process wrote so far without waiting, so that a talkative process never
  // blocks on a full pipe while the test is busy elsewhere.
  void Recueillir() { Lire(0); }
  const std::string& Sortie() const { return FTexteSortie; }
  const std::string& Erreur() const { return FTexteErreur; }

 private:
  void Lire(int DelaiMs) {
    pollfd P[2] = {{FSortie, POLLIN, 0}, {FErreur, POLLIN, 0}};
    if (poll(P, 2, DelaiMs) <= 0) return;
    for (auto [Fd, Texte] : {std::pair{FSortie, &FTexteSortie}, std::pair{FErreur, &FTexteErreur}}) {
      char Tampon[4096];
      pollfd Q{Fd, POLLIN, 0};
      while (poll(&Q, 1, 0) > 0 && (Q.revents & POLLIN)) {
        const ssize_t n = read(Fd, Tampon, sizeof Tampon);
        if (n <= 0) break;
        Texte->append(Tampon, static_cast<size_t>(n));
      }
    }
  }
  pid_t FPid = -1;
  int FSortie = -1, FErreur = -1;
  int FEtat = 0;
  bool FTermine = false;
  std::string FTexteSortie, FTexteErreur;
};


// The stand-in controller's users file Chemin for a served planning, made by the controller's own
// tool Controleur: the supervisor "SPR", the daemon's own account "INV" (login "serveur", secret
// "Srv-5k8w"), both administrators, and a modification user "MOD" ("modifieur", "Mod-3j6p"); then
// the profile "PLANNING" on Port (naming the base Base when given) and the groups that give MOD the
// modification right. Answers what
// failed, empty when all went well.
inline std::string EcrireUtilisateursPlanning(const std::string& Controleur, const std::string& Chemin,
                                              const std::string& Port, int Patience, const std::string& Base = "") {
  struct TypeCompte {
    const char *Code, *Login, *Secret;
    bool Administrateur;
  };
  for (const TypeCompte& C : {TypeCompte{"SPR", "superviseur", "Spr-7d2q", true},
                              TypeCompte{"INV", "serveur", "Srv-5k8w", true},
                              TypeCompte{"MOD", "modifieur", "Mod-3j6p", false}}) {
    std::vector<std::string> Arguments{"--utilisateurs", Chemin, "--ajouter-utilisateur", C.Code, C.Login};
    if (C.Administrateur) Arguments.push_back("--administrateur");
    TProcessusEssai Ajout(Controleur, Arguments, std::string(C.Secret) + "\n");
    if (Ajout.Attendre(Patience) != 0) return std::string(C.Code) + ": " + Ajout.Erreur();
  }
  std::ofstream(Chemin, std::ios::app) << "profil\t1\tPLANNING\t" << Port << (Base.empty() ? "" : "\t" + Base) << "\n"
                                       << "groupe\t1\t0\tAdministration\n"
                                       << "groupe\t2\t1\tModification\n"
                                       << "affectation\t1\t1\t1\t2\n"
                                       << "affectation\t2\t1\t2\t3\n";
  return "";
}

// A TCP (or UDP) port nobody uses at the time of the call, drawn below the range the kernel hands
// out to outgoing connections (32768 and up by default): a port from that range can be taken as the
// local port of any test's client socket before the server listens on it, which left a daemon
// unable to listen while the flood suite ran beside it.
inline std::string PortLibre(int Genre = SOCK_STREAM) {
  static std::mt19937 Hasard(std::random_device{}());
  std::uniform_int_distribution<int> Tirage(20000, 32000);
  for (int Essai = 0; Essai < 1000; ++Essai) {
    const int Port = Tirage(Hasard);
    const int S = socket(AF_INET, Genre | SOCK_CLOEXEC, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_ANY);
    A.sin_port = htons(static_cast<uint16_t>(Port));
    const bool Libre = bind(S, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0;
    close(S);
    if (Libre) return std::to_string(Port);
  }
  ADD_FAILURE() << "no free port between 20000 and 32000";
  return "0";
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
  // True once Attendu came, waiting at most Secondes (or Delai); the messages seen are kept.
  bool Attendre(const std::string& Attendu, int Secondes = 60) {
    return Attendre(Attendu, std::chrono::milliseconds(1000LL * Secondes));
  }
  bool Attendre(const std::string& Attendu, std::chrono::milliseconds Delai) {
    const auto Limite = std::chrono::steady_clock::now() + Delai;
    while (std::chrono::steady_clock::now() < Limite) {
      pollfd P{FSocket, POLLIN, 0};
      if (poll(&P, 1, static_cast<int>(std::min<long long>(200, Delai.count()))) <= 0) continue;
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
