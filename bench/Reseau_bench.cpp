// The road of a request, from a client's send to its answer and to the change reaching every listener,
// against a well-known server doing the same work over its own protocol: redis-server, a SET then a
// PUBLISH to as many subscribers, each command awaited. Both sides run on loopback with the same
// counts, concurrency and payload; the clients of each side share one thread. A goal, not a test:
// the program prints both sides and their ratios.
#include <QCoreApplication>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "network/UnitesNetwork.h"
#include "platform/Boucle.h"
#include "platform/qt/BoucleQt.h"
#include "tools/client/ClientConnecte.h"

namespace {

constexpr int Auditeurs = 20;
constexpr int Requetes = 10000;
constexpr uint32_t CreerPonderation = 0x80070100;  // a row-changing request: a weighting created
constexpr uint32_t DelaiMs = 60000;
// The weightings created, one a request, from this one on; a later run starts past the earlier's.
int32_t PremiereValeur = 0x13570000;

using Horloge = std::chrono::steady_clock;
double Microsecondes(Horloge::duration D) { return std::chrono::duration<double, std::micro>(D).count(); }

// A failure ends the run; the processes started are ended on the way out.
struct TypeEchec : std::runtime_error {
  using std::runtime_error::runtime_error;
};
[[noreturn]] void Echec(const std::string& Message) { throw TypeEchec(Message); }

// ---------------------------------------------------------------------------------------------
// Processes and ports.

std::string PortLibre(int Genre = SOCK_STREAM) {
  const int S = socket(AF_INET, Genre, 0);
  sockaddr_in A{};
  A.sin_family = AF_INET;
  A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t L = sizeof A;
  if (bind(S, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0 || getsockname(S, reinterpret_cast<sockaddr*>(&A), &L))
    Echec("no free loopback port");
  close(S);
  return std::to_string(ntohs(A.sin_port));
}

// A program run with Entree on its standard input; its output read line by line; killed by its own
// PID when the object goes.
class TProcessus {
 public:
  // Its errors go to Journal.
  TProcessus(const std::string& Programme, std::vector<std::string> Arguments, const std::string& Journal,
             const std::string& Entree = "") {
    int Sortie[2], Entrees[2];
    if (pipe2(Sortie, O_CLOEXEC) || pipe2(Entrees, O_CLOEXEC)) Echec("pipe");
    Arguments.insert(Arguments.begin(), Programme);
    std::vector<char*> V;
    for (auto& A : Arguments) V.push_back(A.data());
    V.push_back(nullptr);
    FPid = fork();
    if (FPid == 0) {
      // Ended with this program, however it ends.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int Erreurs = open(Journal.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      dup2(Entrees[0], 0);
      dup2(Sortie[1], 1);
      dup2(Erreurs, 2);
      execvp(Programme.c_str(), V.data());
      _exit(127);
    }
    close(Sortie[1]);
    close(Entrees[0]);
    if (!Entree.empty() && write(Entrees[1], Entree.data(), Entree.size()) != static_cast<ssize_t>(Entree.size()))
      Echec("cannot give " + Programme + " its input");
    close(Entrees[1]);
    FSortie = Sortie[0];
  }
  ~TProcessus() {
    if (FPid > 0 && !FFini) {
      kill(FPid, SIGTERM);
      for (int i = 0; i < 100 && waitpid(FPid, nullptr, WNOHANG) == 0; ++i) usleep(50000);
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
    close(FSortie);
  }
  int Attendre() {
    int Statut = 0;
    waitpid(FPid, &Statut, 0);
    FFini = true;
    return WIFEXITED(Statut) ? WEXITSTATUS(Statut) : 128;
  }
  // The rest of the first line starting with Debut, or nothing when the output ends or 30 s pass.
  std::optional<std::string> AttendreLigne(const std::string& Debut) {
    const auto Limite = Horloge::now() + std::chrono::seconds(30);
    for (;;) {
      for (size_t Fin; (Fin = FTexte.find('\n')) != std::string::npos;) {
        const std::string Ligne = FTexte.substr(0, Fin);
        FTexte.erase(0, Fin + 1);
        if (Ligne.rfind(Debut, 0) == 0) return Ligne.substr(Debut.size());
      }
      pollfd P{FSortie, POLLIN, 0};
      if (Horloge::now() > Limite || poll(&P, 1, 100) < 0) return std::nullopt;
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
  std::string FTexte;
};

// ---------------------------------------------------------------------------------------------
// What is measured.

struct TypeMesures {
  double Duree = 0;  // seconds
  std::vector<double> Latences, Diffusions;  // microseconds
};

double Centile(std::vector<double> V, double P) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  return V[std::min(V.size() - 1, static_cast<size_t>(P * static_cast<double>(V.size())))];
}

// The sends and the fan-out of each requester: request K of requester R is sent at Envoi[R][K];
// its change has reached Vus[R][K] listeners.
struct TypeSuivi {
  explicit TypeSuivi(int Demandeurs, int ParDemandeur)
      : Envoi(Demandeurs, std::vector<Horloge::time_point>(ParDemandeur)),
        Vus(Demandeurs, std::vector<int>(ParDemandeur)) {}
  void Vu(int R, int K, TypeMesures& M) {
    if (++Vus[R][K] == Auditeurs) M.Diffusions.push_back(Microsecondes(Horloge::now() - Envoi[R][K]));
  }
  std::vector<std::vector<Horloge::time_point>> Envoi;
  std::vector<std::vector<int>> Vus;
};

// ---------------------------------------------------------------------------------------------
// This system's side: the stand-in controller and the server daemon on a new base, the clients
// in-process on one loop.

class TPlanning {
 public:
  explicit TPlanning(const std::filesystem::path& Dossier) : FDossier(Dossier) {
    for (const char* Nom : {"KY_REGLAGES", "KY_TRACES", "KY_ETAT"}) {
      std::filesystem::create_directory(Dossier / Nom);
      setenv(Nom, (Dossier / Nom).c_str(), 1);
    }
    for (const char* Nom : {"CREDENTIALS_DIRECTORY", "JOURNAL_STREAM", "WATCHDOG_USEC", "WATCHDOG_PID"}) unsetenv(Nom);
    const std::string Utilisateurs = Dossier / "utilisateurs";
    Lancer(KY_PROGRAMME_CONTROLEUR, {"--utilisateurs", Utilisateurs, "--ajouter-utilisateur", "INV", "serveur",
                                     "--administrateur"}, "Srv-5k8w\n");
    Lancer(KY_PROGRAMME_CONTROLEUR, {"--utilisateurs", Utilisateurs, "--ajouter-utilisateur", "MOD", "modifieur"},
           "Mod-3j6p\n");
    Port = PortLibre();
    std::ofstream(Utilisateurs, std::ios::app) << "profil\t1\tPLANNING\t" << Port << "\n"
                                               << "groupe\t1\t0\tAdministration\n"
                                               << "groupe\t2\t1\tModification\n"
                                               << "affectation\t1\t1\t1\t1\n"
                                               << "affectation\t2\t1\t2\t2\n";
    const std::string Identifiants = Dossier / "identifiants-serveur";
    Lancer(KY_PROGRAMME_SERVEUR, {"--ecrire-identifiants", Identifiants}, "serveur\nSrv-5k8w\n");
    Lancer(KY_PROGRAMME_SERVEUR, {"--creer-base", Dossier / "planning.SMP"});
    FControleur = std::make_unique<TProcessus>(
        KY_PROGRAMME_CONTROLEUR, std::vector<std::string>{"--utilisateurs", Utilisateurs, "--port-tcp", "0",
                                                          "--port-udp", "-"},
        Journal());
    const auto PortControleur = FControleur->AttendreLigne("ecoute tcp ");
    if (!PortControleur) Echec("the controller did not start");

    // The daemon says it serves through the service manager's socket.
    const std::string Notification = Dossier / "notify";
    const int Socket = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un A{};
    A.sun_family = AF_UNIX;
    std::strncpy(A.sun_path, Notification.c_str(), sizeof A.sun_path - 1);
    if (bind(Socket, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0) Echec("cannot bind " + Notification);
    setenv("NOTIFY_SOCKET", Notification.c_str(), 1);
    FServeur = std::make_unique<TProcessus>(
        KY_PROGRAMME_SERVEUR,
        std::vector<std::string>{"--daemon", "--profil", "PLANNING", "--base", Dossier / "planning.SMP",
                                 "--controleur", "127.0.0.1:" + *PortControleur, "--recherche-udp", "0",
                                 "--port-udp", PortLibre(SOCK_DGRAM), "--identifiants", Identifiants},
        Journal());
    std::string Vus;
    for (const auto Limite = Horloge::now() + std::chrono::seconds(60);
         Vus.find("STATUS=ServeurActif") == std::string::npos;) {
      pollfd P{Socket, POLLIN, 0};
      if (Horloge::now() > Limite || poll(&P, 1, 200) < 0) Echec("the server did not start: " + Vus);
      char Tampon[4096];
      if (P.revents)
        if (const ssize_t N = recv(Socket, Tampon, sizeof Tampon, 0); N > 0) Vus.append(Tampon, size_t(N)).append("\n");
    }
    close(Socket);
    unsetenv("NOTIFY_SOCKET");
  }
  std::string Port;

 private:
  void Lancer(const std::string& Programme, const std::vector<std::string>& Arguments,
              const std::string& Entree = "") {
    TProcessus P(Programme, Arguments, Journal(), Entree);
    if (P.Attendre() != 0) Echec(Programme + " failed on " + Arguments.front());
  }
  std::string Journal() const { return FDossier / "journal"; }
  std::filesystem::path FDossier;
  std::unique_ptr<TProcessus> FControleur, FServeur;
};

class TDemandeur : public TClientConnecte {
 public:
  using TClientConnecte::TClientConnecte;
  void TraiterReponseRequete(int32_t Ident, std::span<const uint8_t> Donnees) override {
    TClientConnecte::TraiterReponseRequete(Ident, Donnees);
    if (SurReponse) SurReponse();
  }
  std::function<void()> SurReponse;
};

TypeMesures MesurerPlanning(const TPlanning& Planning, int Demandeurs) {
  plateforme::IBoucle& Boucle = *plateforme::BoucleCourante();
  TIdentifiantsClient Identifiants;
  Identifiants.Code = "MOD";
  Identifiants.Login = "modifieur";
  Identifiants.MotDePasse = "Mod-3j6p";
  const auto Connecter = [&](TClientConnecte& C) {
    const TypeLogin L = ConnecterEtIdentifier(C, Identifiants);
    if (L.Issue != TypeIssueLogin::Accepte) Echec("a client could not log in (state " + std::to_string(L.Etat) + ")");
  };
  const int ParDemandeur = Requetes / Demandeurs;
  TypeMesures M;
  TypeSuivi Suivi(Demandeurs, ParDemandeur);
  std::vector<std::unique_ptr<TDemandeur>> D;
  for (int R = 0; R < Demandeurs; ++R) {
    D.push_back(std::make_unique<TDemandeur>(Boucle, "127.0.0.1", Planning.Port, 3));
    Connecter(*D.back());
  }
  std::vector<int> Envoyees(Demandeurs);
  std::vector<std::unique_ptr<TClientConnecte>> A;
  for (int L = 0; L < Auditeurs; ++L) {
    A.push_back(std::make_unique<TClientConnecte>(Boucle, "127.0.0.1", Planning.Port, 3));
    auto& C = *A.back();
    Connecter(C);
    // A change ends with the weighting created, and each request's differs; the search runs from the
    // end, since a value such as 0x13571357 shows another (0x13570000) two bytes earlier.
    C.TraiterOrdreModif = [&](TVxClient&, std::span<const uint8_t> Ordre) {
      for (size_t i = Ordre.size() >= 4 ? Ordre.size() - 4 : SIZE_MAX; i != SIZE_MAX; --i) {
        const int32_t V = int32_t(Ordre[i] | Ordre[i + 1] << 8 | Ordre[i + 2] << 16 | uint32_t(Ordre[i + 3]) << 24);
        if (V < PremiereValeur || V >= PremiereValeur + Requetes) continue;
        const int R = (V - PremiereValeur) / ParDemandeur, K = (V - PremiereValeur) % ParDemandeur;
        if (K >= Envoyees[size_t(R)]) continue;
        Suivi.Vu(R, K, M);
        return;
      }
    };
  }
  int Repondues = 0, Refusees = 0;
  const auto Envoyer = [&](int R) {
    const int K = Envoyees[R]++;
    // Each weighting differs, so that every request changes a row.
    const int32_t Valeur = PremiereValeur + R * ParDemandeur + K;
    const std::vector<uint8_t> Donnees{uint8_t(Valeur), uint8_t(Valeur >> 8), uint8_t(Valeur >> 16),
                                       uint8_t(Valeur >> 24)};
    Suivi.Envoi[R][K] = Horloge::now();
    D[R]->ReponseRecue = false;
    if (!D[R]->TcpClient()->EnvoyerRequete(D[R]->TcpClient()->AdresseParDefaut(), CreerPonderation, Donnees, 0))
      Echec("a request could not be sent");
  };
  for (int R = 0; R < Demandeurs; ++R)
    D[R]->SurReponse = [&, R] {
      const int K = Envoyees[R] - 1;
      M.Latences.push_back(Microsecondes(Horloge::now() - Suivi.Envoi[R][K]));
      ++Repondues;
      if (D[R]->Reponse.empty() || D[R]->Reponse[0] != 1) ++Refusees;
      if (Envoyees[R] < ParDemandeur) Boucle.Differer([&, R] { Envoyer(R); });
    };
  const auto Debut = Horloge::now();
  for (int R = 0; R < Demandeurs; ++R) Envoyer(R);
  const auto Fini = [&] { return Repondues == Demandeurs * ParDemandeur; };
  if (!Boucle.PomperEtAttendre(Fini, DelaiMs * 10)) Echec("the requests were not all answered");
  M.Duree = std::chrono::duration<double>(Horloge::now() - Debut).count();
  const auto Diffuse = [&] { return M.Diffusions.size() == static_cast<size_t>(Demandeurs * ParDemandeur); };
  if (Refusees) Echec(std::to_string(Refusees) + " requests were refused");
  // A change missing at a listener is told, not hidden: the fan-out counts only the complete ones.
  if (!Boucle.PomperEtAttendre(Diffuse, 10000))
    std::printf("  server: %zu of %d changes reached all %d listeners within 10 s of the last answer\n",
                M.Diffusions.size(), Demandeurs * ParDemandeur, Auditeurs);
  for (int R = 0; R < Demandeurs; ++R)
    for (int K = 0; K < ParDemandeur; ++K)
      if (Suivi.Vus[size_t(R)][size_t(K)] != Auditeurs)
        std::printf("  server: the weighting 0x%08X reached %d listeners\n",
                    uint32_t(PremiereValeur + R * ParDemandeur + K), Suivi.Vus[size_t(R)][size_t(K)]);
  PremiereValeur += Requetes;
  for (auto& C : D) C->Desactiver(MDA_Silencieux, MasqueTcp);
  for (auto& C : A) C->Desactiver(MDA_Silencieux, MasqueTcp);
  return M;
}

// ---------------------------------------------------------------------------------------------
// The yardstick's side: raw RESP on sockets, every client polled by one thread.

int ConnecterLocal(const std::string& Port) {
  const int S = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in A{};
  A.sin_family = AF_INET;
  A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  A.sin_port = htons(static_cast<uint16_t>(std::stoi(Port)));
  if (connect(S, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0) {
    close(S);
    return -1;
  }
  const int Un = 1;
  setsockopt(S, IPPROTO_TCP, TCP_NODELAY, &Un, sizeof Un);
  return S;
}

void EcrireTout(int S, const std::string& Texte) {
  for (size_t Fait = 0; Fait < Texte.size();) {
    const ssize_t N = write(S, Texte.data() + Fait, Texte.size() - Fait);
    if (N <= 0) Echec("the yardstick's link broke");
    Fait += static_cast<size_t>(N);
  }
}

std::string Commande(const std::vector<std::string>& Mots) {
  std::string T = "*" + std::to_string(Mots.size()) + "\r\n";
  for (const auto& M : Mots) T += "$" + std::to_string(M.size()) + "\r\n" + M + "\r\n";
  return T;
}

// One RESP value at the head of Tampon: its length, 0 while incomplete; its bulk strings in Textes.
size_t LireValeur(const std::string& Tampon, size_t Position, std::vector<std::string>& Textes) {
  const size_t Fin = Tampon.find("\r\n", Position);
  if (Fin == std::string::npos) return 0;
  const char Genre = Tampon[Position];
  const long N = std::strtol(Tampon.c_str() + Position + 1, nullptr, 10);
  if (Genre == '$') {
    if (N < 0) return Fin + 2 - Position;
    if (Tampon.size() < Fin + 2 + size_t(N) + 2) return 0;
    Textes.push_back(Tampon.substr(Fin + 2, size_t(N)));
    return Fin + 2 + size_t(N) + 2 - Position;
  }
  if (Genre == '*') {
    size_t P = Fin + 2;
    for (long i = 0; i < N; ++i) {
      const size_t L = LireValeur(Tampon, P, Textes);
      if (!L) return 0;
      P += L;
    }
    return P - Position;
  }
  if (Genre == '-') Echec("the yardstick answered " + Tampon.substr(Position, Fin - Position));
  Textes.push_back(Tampon.substr(Position + 1, Fin - Position - 1));
  return Fin + 2 - Position;
}

// The values fully read on S, taken from its buffer.
std::vector<std::vector<std::string>> Lire(int S, std::string& Tampon) {
  char Bloc[65536];
  const ssize_t N = read(S, Bloc, sizeof Bloc);
  if (N <= 0) Echec("the yardstick closed a link");
  Tampon.append(Bloc, static_cast<size_t>(N));
  std::vector<std::vector<std::string>> Valeurs;
  for (;;) {
    std::vector<std::string> Textes;
    const size_t L = Tampon.empty() ? 0 : LireValeur(Tampon, 0, Textes);
    if (!L) break;
    Tampon.erase(0, L);
    Valeurs.push_back(std::move(Textes));
  }
  return Valeurs;
}

TypeMesures MesurerRedis(const std::string& Port, int Demandeurs) {
  const int ParDemandeur = Requetes / Demandeurs;
  TypeMesures M;
  TypeSuivi Suivi(Demandeurs, ParDemandeur);
  std::vector<pollfd> P;
  std::vector<std::string> Tampons(Auditeurs + Demandeurs);
  for (int L = 0; L < Auditeurs; ++L) {
    const int S = ConnecterLocal(Port);
    EcrireTout(S, Commande({"SUBSCRIBE", "changements"}));
    while (Lire(S, Tampons[size_t(L)]).empty()) {
    }
    P.push_back({S, POLLIN, 0});
  }
  for (int R = 0; R < Demandeurs; ++R) P.push_back({ConnecterLocal(Port), POLLIN, 0});
  // A requester's step: 0 awaits SET's answer, 1 PUBLISH's.
  std::vector<int> Envoyees(Demandeurs), Etape(Demandeurs);
  const auto Charge = [&](int R, int K) {
    char T[16];
    std::snprintf(T, sizeof T, "%02d%06d", R, K);
    return std::string(T);
  };
  const auto Envoyer = [&](int R) {
    const int K = Envoyees[R]++;
    Suivi.Envoi[R][K] = Horloge::now();
    Etape[R] = 0;
    EcrireTout(P[size_t(Auditeurs + R)].fd, Commande({"SET", "ponderation:" + Charge(R, K), Charge(R, K)}));
  };
  int Repondues = 0;
  const auto Debut = Horloge::now();
  for (int R = 0; R < Demandeurs; ++R) Envoyer(R);
  while (Repondues < Requetes || M.Diffusions.size() < size_t(Requetes)) {
    if (poll(P.data(), P.size(), 10000) <= 0) Echec("the yardstick stopped answering");
    for (size_t i = 0; i < P.size(); ++i) {
      if (!P[i].revents) continue;
      for (const auto& V : Lire(P[i].fd, Tampons[i])) {
        if (i < size_t(Auditeurs)) {
          if (V.size() == 3 && V[0] == "message")
            Suivi.Vu(std::stoi(V[2].substr(0, 2)), std::stoi(V[2].substr(2)), M);
          continue;
        }
        const int R = int(i) - Auditeurs, K = Envoyees[R] - 1;
        if (Etape[R] == 0) {
          Etape[R] = 1;
          EcrireTout(P[i].fd, Commande({"PUBLISH", "changements", Charge(R, K)}));
          continue;
        }
        M.Latences.push_back(Microsecondes(Horloge::now() - Suivi.Envoi[R][K]));
        if (++Repondues == Requetes) M.Duree = std::chrono::duration<double>(Horloge::now() - Debut).count();
        if (Envoyees[R] < ParDemandeur) Envoyer(R);
      }
    }
  }
  for (const auto& F : P) close(F.fd);
  return M;
}

void Afficher(const char* Cote, int Demandeurs, const TypeMesures& M) {
  std::printf("  %-10s %d requester(s): %9.0f req/s  latency p50 %7.0f us p99 %7.0f us  fan-out p50 %7.0f us "
              "p99 %7.0f us\n",
              Cote, Demandeurs, Requetes / M.Duree, Centile(M.Latences, 0.5), Centile(M.Latences, 0.99),
              Centile(M.Diffusions, 0.5), Centile(M.Diffusions, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  if (std::system("command -v redis-server >/dev/null 2>&1") != 0) {
    std::fprintf(stderr, "Reseau_bench: redis-server is missing: the yardstick is needed (scripts/install-deps "
                         "installs it)\n");
    return 1;
  }
  char Modele[] = "/tmp/reseau-bench-XXXXXX";
  if (!mkdtemp(Modele)) Echec("no temporary folder");
  const std::filesystem::path Dossier = Modele;
  int Code = 0;
  try {
    TPlanning Planning(Dossier);
    const std::string PortRedis = PortLibre();
    TProcessus Redis("redis-server", {"--port", PortRedis, "--bind", "127.0.0.1", "--save", "", "--appendonly", "no",
                                      "--dir", Dossier.string()},
                     Dossier / "journal");
    for (int i = 0; i < 200; ++i) {
      if (const int S = ConnecterLocal(PortRedis); S >= 0) {
        close(S);
        break;
      }
      if (i == 199) Echec("redis-server did not start");
      usleep(50000);
    }

    QCoreApplication Qt(argc, argv);
    plateforme::TBoucleQt Boucle;
    plateforme::DefinirBoucle(&Boucle);
    TSequenceUnites Unites;
    AjouterUnitesReseauSansBase(Unites);
    Unites.Demarrer();
    std::printf("%d row-changing requests, each awaited, %d listeners; the yardstick: redis-server, SET then\n"
                "PUBLISH to %d subscribers, each awaited, over raw RESP. Loopback, one client thread a side.\n",
                Requetes, Auditeurs, Auditeurs);
    for (const int Demandeurs : {1, 4}) {
      const TypeMesures Ky = MesurerPlanning(Planning, Demandeurs);
      const TypeMesures Rd = MesurerRedis(PortRedis, Demandeurs);
      Afficher("server", Demandeurs, Ky);
      Afficher("redis", Demandeurs, Rd);
      std::printf("  ratios: rate %.2fx (goal >= 0.3x)  latency p99 %.2fx (goal <= 3x)  fan-out p99 %.2fx (goal <= 3x)\n",
                  (Requetes / Ky.Duree) / (Requetes / Rd.Duree), Centile(Ky.Latences, 0.99) / Centile(Rd.Latences, 0.99),
                  Centile(Ky.Diffusions, 0.99) / Centile(Rd.Diffusions, 0.99));
    }
    Unites.Arreter();
    plateforme::DefinirBoucle(nullptr);
  } catch (const TypeEchec& E) {
    std::fprintf(stderr, "Reseau_bench: %s (the programs' errors: %s)\n", E.what(), (Dossier / "journal").c_str());
    return 1;
  }
  std::filesystem::remove_all(Dossier);
  return Code;
}
