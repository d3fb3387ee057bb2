// The road of a request, from a client's send to its answer and to the change reaching every listener,
// against a well-known server doing the same work over its own protocol: redis-server, a SET then a
// PUBLISH to as many subscribers, each command awaited. Both sides run on loopback with the same
// counts, concurrency and payload; the clients of each side share one thread. Each side runs the
// two ways users compare: every change made durable before its answer (this server's sync policy 1,
// redis's appendfsync always) and the flush left to the system (policy 0, redis without
// persistence). Then the whole-base stream a client receives when it opens the served base (the
// realistic base, then ten times larger), against the bound of the protocol's stop-and-wait blocks
// (blocks of the same frames echoed over loopback with no processing, at least 4096 of them, in the
// same run) and against reading the base's files;
// and the frames' compression at levels 1 and 9. A goal, not a test: the program prints both sides
// and their ratios.
//
// Usage: Reseau_bench [requests | flux | trames]   (10000 requests a run without syncs, a fifth of it with;
// flux: the whole-base stream alone; trames: the frames' costs alone; in a Release build: make bench-reseau).
#include <QCoreApplication>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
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
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "bench/ProcessusBanc.h"
#include "model/tables/EcritureLignes.h"
#include "network/CommunicationIp.h"
#include "network/CryptageClientServeur.h"
#include "network/UnitesNetwork.h"
#include "platform/Boucle.h"
#include "platform/Reglages.h"
#include "platform/qt/BoucleQt.h"
#include "tests/tools/CheminsEssai.h"
#include "tools/client/ClientConnecte.h"

namespace {

constexpr int Auditeurs = 20;
// Requests of a run without syncs; a run with them makes a fifth as many.
int RequetesSansSynchronisation = 10000;
int Requetes = 10000;
constexpr uint32_t CreerPonderation = 0x80070100;  // a row-changing request: a weighting created
constexpr uint32_t DelaiMs = 60000;
// The weightings created, one a request, from this one on; a later run starts past the earlier's.
int32_t PremiereValeur = 0x13570000;

using Horloge = std::chrono::steady_clock;
double Microsecondes(Horloge::duration D) { return std::chrono::duration<double, std::micro>(D).count(); }

using banc::Echec;
using banc::LancerJusquaPret;
using banc::PortLibre;
using banc::TProcessus;
using banc::TypeEchec;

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
    FIdentifiants = Dossier / "identifiants-serveur";
    Lancer(KY_PROGRAMME_SERVEUR, {"--ecrire-identifiants", FIdentifiants}, "serveur\nSrv-5k8w\n");
    Lancer(KY_PROGRAMME_SERVEUR, {"--creer-base", Dossier / "planning.SMP"});
    FControleur = std::make_unique<TProcessus>(
        KY_PROGRAMME_CONTROLEUR, std::vector<std::string>{"--utilisateurs", Utilisateurs, "--port-tcp", "0",
                                                          "--port-udp", "-"},
        Journal());
    const auto PortControleur = FControleur->AttendreLigne("ecoute tcp ");
    if (!PortControleur) Echec("the controller did not start");
    FPortControleur = *PortControleur;
  }
  std::string Port;
  std::string BaseVide() const { return FDossier / "planning.SMP"; }

  // A base made by kybasedemo: the realistic one at the scale given.
  std::string BaseRealiste(int Echelle) {
    const std::string Base = FDossier / ("realiste-" + std::to_string(Echelle)) / "planning.SMP";
    std::filesystem::create_directories(std::filesystem::path(Base).parent_path());
    Lancer(KY_PROGRAMME_BASEDEMO, {"--sortie", Base, "--taille", "realiste", "--echelle", std::to_string(Echelle)});
    return Base;
  }

  // The daemon serving Base under the write-through's sync policy Synchronisation (the one before
  // ended first), once it says it serves.
  void Servir(const std::string& Base, int Synchronisation) {
    FServeur.reset();
    if (plateforme::EcrireValeurReglage(plateforme::TypeNiveauReglages::Machine, CheminReglagesServeur,
                                        NomReglageSynchronisationEcritures,
                                        plateforme::TypeValeurReglage::Entier(Synchronisation)) !=
        plateforme::TypeResultatReglage::Reussi)
      Echec("the sync policy could not be set");
    // The daemon says it serves through the service manager's socket.
    const std::string Notification = FDossier / "notify";
    FServeur = LancerJusquaPret(Notification, KY_PROGRAMME_SERVEUR,
                                {"--daemon", "--profil", "PLANNING", "--base", Base, "--controleur",
                                 "127.0.0.1:" + FPortControleur, "--recherche-udp", "0", "--port-udp",
                                 PortLibre(SOCK_DGRAM), "--identifiants", FIdentifiants},
                                Journal());
  }

 private:
  void Lancer(const std::string& Programme, const std::vector<std::string>& Arguments,
              const std::string& Entree = "") {
    TProcessus P(Programme, Arguments, Journal(), Entree);
    if (P.Attendre() != 0) Echec(Programme + " failed on " + Arguments.front());
  }
  std::string Journal() const { return FDossier / "journal"; }
  std::filesystem::path FDossier;
  std::string FIdentifiants, FPortControleur;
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

// A redis-server on its own port and folder, configured by Options.
struct TRedis {
  TRedis(const std::filesystem::path& Dossier, std::vector<std::string> Options) : Port(PortLibre()) {
    std::filesystem::create_directories(Dossier);
    Options.insert(Options.begin(), {"--port", Port, "--bind", "127.0.0.1", "--save", "", "--dir", Dossier.string()});
    Processus = std::make_unique<TProcessus>("redis-server", Options, Dossier / "journal");
    for (int i = 0; i < 200; ++i) {
      if (const int S = ConnecterLocal(Port); S >= 0) {
        close(S);
        return;
      }
      usleep(50000);
    }
    Echec("redis-server did not start");
  }
  std::string Port;
  std::unique_ptr<TProcessus> Processus;
};

// ---------------------------------------------------------------------------------------------
// The whole-base stream.

// The time one client takes from asking the served base's image to holding it inflated, and the
// sizes.
struct TypeMesureFlux {
  double Secondes = 0;
  // From the request to the announce (the image made or taken as kept), through the blocks, and
  // from the last block to the image in hand.
  double Preparation = 0, Transfert = 0, Fin = 0;
  size_t Compresse = 0, Inflate = 0;
};

TypeMesureFlux MesurerFlux(const TPlanning& Planning) {
  plateforme::IBoucle& Boucle = *plateforme::BoucleCourante();
  TIdentifiantsClient Identifiants;
  Identifiants.Code = "MOD";
  Identifiants.Login = "modifieur";
  Identifiants.MotDePasse = "Mod-3j6p";
  TClientConnecte C(Boucle, "127.0.0.1", Planning.Port, 3);
  if (ConnecterEtIdentifier(C, Identifiants).Issue != TypeIssueLogin::Accepte) Echec("the stream's client could not log in");
  TypeMesureFlux M;
  std::optional<std::vector<uint8_t>> Image;
  Horloge::time_point Annonce, Dernier, Precedent;
  std::vector<double> Blocs;
  C.SurProgressionStream = [&](TVxClientServeur&, uint8_t, uint32_t Recus, uint32_t Total) {
    M.Compresse = Total;
    const auto Maintenant = Horloge::now();
    if (Recus == 0) Annonce = Maintenant;
    else Blocs.push_back(Microsecondes(Maintenant - Precedent));
    Precedent = Maintenant;
    if (Recus == Total) Dernier = Maintenant;
  };
  C.SurLireStream = [&](TVxClientServeur&, std::vector<uint8_t>* Stream, uint8_t Genre, std::string_view) {
    if (Stream && Genre == StreamBase) Image = std::move(*Stream);
    return true;
  };
  const auto Debut = Horloge::now();
  if (!C.DemanderStream(C.TcpClient()->AdresseParDefaut(), StreamBase)) Echec("the base could not be asked");
  if (!Boucle.PomperEtAttendre([&] { return Image || !C.TcpActif(); }, 600000) || !Image)
    Echec("the base did not come");
  const auto Maintenant = Horloge::now();
  M.Secondes = std::chrono::duration<double>(Maintenant - Debut).count();
  M.Preparation = std::chrono::duration<double>(Annonce - Debut).count();
  M.Transfert = std::chrono::duration<double>(Dernier - Annonce).count();
  M.Fin = std::chrono::duration<double>(Maintenant - Dernier).count();
  M.Inflate = Image->size();
  if (std::getenv("KY_BANC_BLOCS"))
    std::printf("  blocks (us): p10 %.0f p50 %.0f p90 %.0f p99 %.0f max %.0f\n", Centile(Blocs, 0.1), Centile(Blocs, 0.5),
                Centile(Blocs, 0.9), Centile(Blocs, 0.99), Centile(Blocs, 1));
  C.Desactiver(MDA_Silencieux, MasqueTcp);
  return M;
}

// The protocol's bound: Blocs requests of Question bytes, each answered by Reponse bytes, one at a
// time over loopback, by a thread that does nothing else; bytes of blocks (4096 each) a second.
double MesurerEcho(size_t Blocs, size_t Question, size_t Reponse) {
  const int Ecoute = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in A{};
  A.sin_family = AF_INET;
  A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t L = sizeof A;
  if (bind(Ecoute, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0 || listen(Ecoute, 1) != 0 ||
      getsockname(Ecoute, reinterpret_cast<sockaddr*>(&A), &L) != 0)
    Echec("no echo socket");
  const auto LireTout = [](int S, std::vector<char>& T) {
    for (size_t Fait = 0; Fait < T.size();) {
      const ssize_t N = read(S, T.data() + Fait, T.size() - Fait);
      if (N <= 0) return false;
      Fait += size_t(N);
    }
    return true;
  };
  const auto EcrireBloc = [](int S, const std::vector<char>& T) {
    for (size_t Fait = 0; Fait < T.size();) {
      const ssize_t N = write(S, T.data() + Fait, T.size() - Fait);
      if (N <= 0) return false;
      Fait += size_t(N);
    }
    return true;
  };
  std::thread Serveur([&] {
    const int S = accept(Ecoute, nullptr, nullptr);
    const int Un = 1;
    setsockopt(S, IPPROTO_TCP, TCP_NODELAY, &Un, sizeof Un);
    std::vector<char> Q(Question), R(Reponse, 'r');
    while (LireTout(S, Q) && EcrireBloc(S, R)) {
    }
    close(S);
  });
  const int S = ConnecterLocal(std::to_string(ntohs(A.sin_port)));
  std::vector<char> Q(Question, 'q'), R(Reponse);
  const auto Debut = Horloge::now();
  for (size_t i = 0; i < Blocs; ++i)
    if (!EcrireBloc(S, Q) || !LireTout(S, R)) Echec("the echo broke");
  const double Secondes = std::chrono::duration<double>(Horloge::now() - Debut).count();
  close(S);
  Serveur.join();
  close(Ecoute);
  return double(Blocs) * 4096 / Secondes;
}

// Every file of a base (its name with any extension) read into memory; the seconds, best of 3 after
// one read to warm the page cache.
double LireFichiersBase(const std::string& Base) {
  std::vector<std::filesystem::path> Fichiers;
  const std::string Souche = std::filesystem::path(Base).stem().string() + ".";
  for (const auto& E : std::filesystem::directory_iterator(std::filesystem::path(Base).parent_path()))
    if (E.is_regular_file() && E.path().filename().string().rfind(Souche, 0) == 0) Fichiers.push_back(E.path());
  double Meilleur = 1e9;
  for (int Essai = 0; Essai < 4; ++Essai) {
    const auto Debut = Horloge::now();
    size_t Total = 0;
    for (const auto& F : Fichiers) {
      std::ifstream Flux(F, std::ios::binary | std::ios::ate);
      std::string Octets(static_cast<size_t>(Flux.tellg()), '\0');
      Flux.seekg(0);
      Flux.read(Octets.data(), static_cast<std::streamsize>(Octets.size()));
      Total += Octets.size();
    }
    if (Essai > 0) Meilleur = std::min(Meilleur, std::chrono::duration<double>(Horloge::now() - Debut).count());
    if (Total == 0) Echec("no file of " + Base);
  }
  return Meilleur;
}

void MesurerFluxBase(TPlanning& Planning, int Echelle) {
  const std::string Base = Planning.BaseRealiste(Echelle);
  Planning.Servir(Base, 1);
  const TypeMesureFlux Premier = MesurerFlux(Planning);
  const TypeMesureFlux Second = MesurerFlux(Planning);
  const size_t Blocs = (Premier.Compresse + 4095) / 4096;
  // The frames of one block as they travel enciphered: the request of the next block (a 12-byte
  // payload) and the block (4108 bytes), each in its message, stored zlib body and cipher body.
  const auto Chiffree = [](size_t Message) {
    const size_t Clair = TailleEnteteTrame + Message + 2 + 5 + 4;
    return TailleEnteteTrame + TClassCryptageClientServeur::TailleCorps(Clair);
  };
  // The bound from thousands of blocks whatever the base's size: a few dozen round trips measure the
  // loopback's start (its first wake-ups and buffers), not its rate.
  constexpr size_t BlocsEchoMinimum = 4096;
  const size_t BlocsEcho = std::max(Blocs, BlocsEchoMinimum);
  const double Echo =
      MesurerEcho(BlocsEcho, Chiffree(TailleEnteteMessage + 12), Chiffree(TailleEnteteMessage + 4108));
  const double Fichiers = LireFichiersBase(Base);
  // The blocks' rate: what the protocol's stop-and-wait bounds.
  const auto Debit = [](const TypeMesureFlux& M) { return double(M.Compresse) / M.Transfert; };
  std::printf("whole-base stream, realistic base x%d: image %.1f MB, %.1f MB compressed (%zu blocks of 4096)\n", Echelle,
              double(Premier.Inflate) / 1e6, double(Premier.Compresse) / 1e6, Blocs);
  for (const auto& [Nom, M] : {std::pair<const char*, const TypeMesureFlux&>{"first client", Premier},
                               std::pair<const char*, const TypeMesureFlux&>{"next client ", Second}})
    std::printf("  %s %8.1f ms: announced after %7.1f ms, blocks %7.1f ms (%6.1f MB/s), in hand %6.1f ms later\n", Nom,
                M.Secondes * 1e3, M.Preparation * 1e3, M.Transfert * 1e3, Debit(M) / 1e6, M.Fin * 1e3);
  std::printf("  the same blocks echoed %7.1f MB/s (%zu blocks); the base's files read %.1f ms\n", Echo / 1e6, BlocsEcho,
              Fichiers * 1e3);
  std::printf("  ratios: blocks / echo %.2fx (goal >= 0.5x)   client holding the base / files read %.2fx%s\n",
              Debit(Second) / Echo, Second.Secondes / Fichiers, Echelle == 10 ? " (goal <= 3x)" : "");
}

// ---------------------------------------------------------------------------------------------
// The frames' compression, levels 1 and 9, on the messages of the request road.

void MesurerCompression() {
  struct Cas {
    const char* Nom;
    size_t Taille;
    bool Aleatoire;
  };
  const Cas Messages[] = {{"begin or end of a request", TailleEnteteMessage, false},
                          {"a weighting's change", TailleEnteteMessage + 9 + 4, false},
                          {"an answer with an identifier", TailleEnteteMessage + 5, false},
                          {"a row of 400 bytes", TailleEnteteMessage + 9 + 400, false},
                          {"a block of a stream", TailleEnteteMessage + 4108, true}};
  std::printf("frame compression (zlib, one stream a message): bytes and time a message; then the frame as sent\n"
              "enciphered under a connection's key, and read back (deciphered, digest checked, inflated)\n");
  uint32_t Alea = 0x2545F491;
  for (const Cas& C : Messages) {
    std::vector<uint8_t> M(C.Taille);
    for (size_t i = 0; i < M.size(); ++i) {
      Alea ^= Alea << 13, Alea ^= Alea >> 17, Alea ^= Alea << 5;
      // Rows are mostly small numbers and zeros; a stream's blocks are deflate output already.
      M[i] = C.Aleatoire ? uint8_t(Alea) : (i % 4 == 0 ? uint8_t(Alea % 16) : 0);
    }
    std::printf("  %-30s %5zu bytes:", C.Nom, C.Taille);
    for (const int Niveau : {1, 9}) {
      z_stream Flux{};
      deflateInit(&Flux, Niveau);
      std::vector<uint8_t> Sortie(deflateBound(&Flux, uLong(M.size())));
      size_t Taille = 0;
      constexpr int Tours = 20000;
      const auto Debut = Horloge::now();
      for (int i = 0; i < Tours; ++i) {
        deflateReset(&Flux);
        Flux.next_in = M.data();
        Flux.avail_in = uInt(M.size());
        Flux.next_out = Sortie.data();
        Flux.avail_out = uInt(Sortie.size());
        deflate(&Flux, Z_FINISH);
        Taille = Flux.total_out;
      }
      std::printf("  level %d %5zu B %6.2f us", Niveau, Taille, Microsecondes(Horloge::now() - Debut) / Tours);
      deflateEnd(&Flux);
    }
    std::vector<uint8_t> Trame;
    constexpr int Tours = 20000;
    const auto Debut = Horloge::now();
    for (int i = 0; i < Tours; ++i) TCommunicationIp::ConstruireTrame(M.data(), M.size(), Trame, C.Aleatoire);
    std::printf("  as sent %5zu B %6.2f us", Trame.size() - TailleEnteteTrame,
                Microsecondes(Horloge::now() - Debut) / Tours);
    // The frame under a connection's key as the peers handle it: enciphered (its digest, padding and
    // cipher), then deciphered, its digest checked and its message inflated.
    TClassCryptageClientServeur Chiffre, Dechiffre;
    for (TClassCryptageClientServeur* Cote : {&Chiffre, &Dechiffre}) {
      Cote->GenreCryptage = Genre_Cryptage_AES;
      Cote->Clef = "une clef de connexion";
    }
    Dechiffre.Action = Action_Decryptage;
    std::vector<uint8_t> Corps, Clair, Message;
    const auto DebutChiffre = Horloge::now();
    for (int i = 0; i < Tours; ++i) {
      Chiffre.DefinirSource(Trame.data(), Trame.size());
      Corps.resize(Chiffre.TailleResultat());
      Chiffre.Executer(Corps.data());
    }
    const double Chiffrement = Microsecondes(Horloge::now() - DebutChiffre) / Tours;
    const auto DebutLecture = Horloge::now();
    for (int i = 0; i < Tours; ++i) {
      Dechiffre.DefinirSource(Corps.data(), Corps.size());
      Clair.resize(Dechiffre.TailleResultat());
      if (!Dechiffre.Executer(Clair.data()) ||
          !InflaterBorne(Clair.data() + TailleEnteteTrame, Clair.size() - TailleEnteteTrame, 1 << 20, Message))
        Echec("a frame did not read back");
    }
    std::printf("  enciphered %6.2f us  read %6.2f us\n", Chiffrement, Microsecondes(Horloge::now() - DebutLecture) / Tours);
  }
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  const bool FluxSeul = argc > 1 && std::string(argv[1]) == "flux";
  if (argc > 1 && std::string(argv[1]) == "trames") {
    MesurerCompression();
    return 0;
  }
  if (argc > 1 && !FluxSeul) RequetesSansSynchronisation = std::max(50, std::atoi(argv[1]));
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
    if (!FluxSeul) MesurerCompression();
    TPlanning Planning(Dossier);
    // Both ways users compare: every change on disk before its answer, and the flush left to the system.
    TRedis RedisSynchrone(Dossier / "redis-always", {"--appendonly", "yes", "--appendfsync", "always"});
    TRedis RedisSansPersistance(Dossier / "redis-none", {"--appendonly", "no"});

    QCoreApplication Qt(argc, argv);
    plateforme::TBoucleQt Boucle;
    plateforme::DefinirBoucle(&Boucle);
    TSequenceUnites Unites;
    AjouterUnitesReseauSansBase(Unites);
    Unites.Demarrer();
    std::printf("Row-changing requests, each awaited, %d listeners; the yardstick: redis-server, SET then\n"
                "PUBLISH to %d subscribers, each awaited, over raw RESP. Loopback, one client thread a side.\n",
                Auditeurs, Auditeurs);
    struct TypeFacon {
      const char* Nom;
      int Synchronisation;
      const TRedis& Redis;
      double Debit[2];  // the rate's goal with 1 and 4 requesters
      double Latence, Diffusion;  // the p99s' goals
    };
    const TypeFacon Facons[] = {
        {"each change on disk before its answer: policy 1 / appendfsync always", 1, RedisSynchrone, {1.0, 1.5}, 2, 0},
        {"flush left to the system: policy 0 / no persistence", 0, RedisSansPersistance, {0.7, 0.7}, 2, 2}};
    for (const TypeFacon& F : FluxSeul ? std::span<const TypeFacon>() : std::span<const TypeFacon>(Facons)) {
      Requetes = F.Synchronisation ? std::max(50, RequetesSansSynchronisation / 5) : RequetesSansSynchronisation;
      std::printf("%s, %d requests a run\n", F.Nom, Requetes);
      Planning.Servir(Planning.BaseVide(), F.Synchronisation);
      for (const int Demandeurs : {1, 4}) {
        const TypeMesures Ky = MesurerPlanning(Planning, Demandeurs);
        const TypeMesures Rd = MesurerRedis(F.Redis.Port, Demandeurs);
        Afficher("server", Demandeurs, Ky);
        Afficher("redis", Demandeurs, Rd);
        std::printf("  ratios: rate %.2fx (goal >= %.1fx)  latency p99 %.2fx (goal <= %.0fx)  fan-out p99 %.2fx", (Requetes / Ky.Duree) / (Requetes / Rd.Duree),
                    F.Debit[Demandeurs == 1 ? 0 : 1], Centile(Ky.Latences, 0.99) / Centile(Rd.Latences, 0.99), F.Latence,
                    Centile(Ky.Diffusions, 0.99) / Centile(Rd.Diffusions, 0.99));
        if (F.Diffusion > 0) std::printf(" (goal <= %.0fx)", F.Diffusion);
        std::printf("\n");
      }
    }
    for (const int Echelle : {1, 10}) MesurerFluxBase(Planning, Echelle);
    Unites.Arreter();
    plateforme::DefinirBoucle(nullptr);
  } catch (const TypeEchec& E) {
    std::fprintf(stderr, "Reseau_bench: %s (the programs' errors: %s)\n", E.what(), (Dossier / "journal").c_str());
    return 1;
  }
  std::filesystem::remove_all(Dossier);
  return Code;
}
