// The processes of the benchmarks that run programs: a failure that ends the run, a free loopback
// port, a program run with its input given, its output read by line, ended by its own PID, and a
// server started as the service manager starts it, up to its "READY=1".
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace banc {

// A failure ends the run; the processes started are ended on the way out.
struct TypeEchec : std::runtime_error {
  using std::runtime_error::runtime_error;
};
[[noreturn]] inline void Echec(const std::string& Message) {
  throw TypeEchec(Message);
}

inline std::string PortLibre(int Genre = SOCK_STREAM) {
  const int S = socket(AF_INET, Genre, 0);
  sockaddr_in A{};
  A.sin_family = AF_INET;
  A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t L = sizeof A;
  if (bind(S, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0 ||
      getsockname(S, reinterpret_cast<sockaddr*>(&A), &L))
    Echec("no free loopback port");
  close(S);
  return std::to_string(ntohs(A.sin_port));
}

// A program with Entree on its standard input, its output read by line, its errors to Journal; ended
// by its own PID (SIGTERM, then SIGKILL) when the object goes.
class TProcessus {
 public:
  TProcessus(const std::string& Programme, std::vector<std::string> Arguments, const std::string& Journal,
             const std::string& Entree = "", int DescripteurHerite = -1) {
    int Sortie[2], Entrees[2];
    if (pipe2(Sortie, O_CLOEXEC) || pipe2(Entrees, O_CLOEXEC)) Echec("pipe");
    Arguments.insert(Arguments.begin(), Programme);
    std::vector<char*> V;
    for (auto& A : Arguments) V.push_back(A.data());
    V.push_back(nullptr);
    FPid = fork();
    if (FPid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int Erreurs = open(Journal.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      dup2(Entrees[0], 0);
      dup2(Sortie[1], 1);
      dup2(Erreurs, 2);
      if (DescripteurHerite >= 0) fcntl(DescripteurHerite, F_SETFD, 0);
      execvp(Programme.c_str(), V.data());
      _exit(127);
    }
    close(Sortie[1]);
    close(Entrees[0]);
    if (!Entree.empty() &&
        write(Entrees[1], Entree.data(), Entree.size()) != static_cast<ssize_t>(Entree.size()))
      Echec("cannot give " + Programme + " its input");
    close(Entrees[1]);
    FSortie = Sortie[0];
  }
  ~TProcessus() { Arreter(); }
  // SIGTERM, then its end (SIGKILL after 30 s); its exit status.
  int Arreter() {
    if (FPid <= 0 || FFini) return FStatut;
    kill(FPid, SIGTERM);
    int Statut = 0;
    for (int i = 0; i < 600 && waitpid(FPid, &Statut, WNOHANG) == 0; ++i) usleep(50000);
    if (waitpid(FPid, &Statut, WNOHANG) == 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, &Statut, 0);
    }
    FFini = true;
    FStatut = WIFEXITED(Statut) ? WEXITSTATUS(Statut) : 128;
    close(FSortie);
    return FStatut;
  }
  int Attendre() {
    int Statut = 0;
    waitpid(FPid, &Statut, 0);
    FFini = true;
    close(FSortie);
    return WIFEXITED(Statut) ? WEXITSTATUS(Statut) : 128;
  }
  std::optional<std::string> AttendreLigne(const std::string& Debut) {
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      for (size_t Fin; (Fin = FTexte.find('\n')) != std::string::npos;) {
        const std::string Ligne = FTexte.substr(0, Fin);
        FTexte.erase(0, Fin + 1);
        if (Ligne.rfind(Debut, 0) == 0) return Ligne.substr(Debut.size());
      }
      pollfd P{FSortie, POLLIN, 0};
      if (std::chrono::steady_clock::now() > Limite || poll(&P, 1, 100) < 0) return std::nullopt;
      if (!P.revents) continue;
      char Tampon[4096];
      const ssize_t N = read(FSortie, Tampon, sizeof Tampon);
      if (N <= 0) return std::nullopt;
      FTexte.append(Tampon, static_cast<size_t>(N));
    }
  }

 private:
  pid_t FPid = -1;
  int FSortie = -1;
  bool FFini = false;
  int FStatut = 0;
  std::string FTexte;
};

// Programme started with NOTIFY_SOCKET at Notification (a socket of ours, made afresh), returned once
// it has sent "READY=1" (five minutes at most); the variable is unset again.
inline std::unique_ptr<TProcessus> LancerJusquaPret(const std::string& Notification, const std::string& Programme,
                                                    std::vector<std::string> Arguments, const std::string& Journal) {
  unlink(Notification.c_str());
  const int Socket = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un A{};
  A.sun_family = AF_UNIX;
  std::strncpy(A.sun_path, Notification.c_str(), sizeof A.sun_path - 1);
  if (bind(Socket, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0) Echec("cannot bind " + Notification);
  setenv("NOTIFY_SOCKET", Notification.c_str(), 1);
  auto Processus = std::make_unique<TProcessus>(Programme, std::move(Arguments), Journal);
  std::string Vus;
  for (const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(300);
       Vus.find("READY=1") == std::string::npos;) {
    pollfd P{Socket, POLLIN, 0};
    if (std::chrono::steady_clock::now() > Limite || poll(&P, 1, 200) < 0) {
      close(Socket);
      unsetenv("NOTIFY_SOCKET");
      Echec("the server did not start: " + Vus);
    }
    char Tampon[4096];
    if (P.revents)
      if (const ssize_t N = recv(Socket, Tampon, sizeof Tampon, 0); N > 0) Vus.append(Tampon, size_t(N)).append("\n");
  }
  close(Socket);
  unsetenv("NOTIFY_SOCKET");
  return Processus;
}

}  // namespace banc
