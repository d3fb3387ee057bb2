// Hostile peers against the server daemon while a legitimate client C is served: C (kyclient
// `sonder`) sends one small request every 100 ms through every phase, and each phase is bounded in
// count and time. Attackers are raw sockets bound to loopback addresses of their own (127.x.y.z
// but never 127.0.0.1, C's address), so that scoring them never touches C; those that need a
// session are clients logged in in-process, on this test's loop, through a relay bound the same way.
//
// The bounds judge the daemon, not the machine: before any attack, the same kind of client is
// measured while the legitimate load of the flood runs (the 99th percentile of its answers), and so
// are that load's own requests; under attack each may take at most ten times as long, and never more
// than a cap that only a hang reaches. The daemon's bounds on connections not logged in are
// shortened in its settings, so that the test sees the daemon close them.
//
// What must hold: every request of C answered within its bound; C's session never cut; a client
// logging in during the connect flood is served; silent sockets, slow headers and each malformed
// frame closed by the daemon; a replayed or clear frame on a keyed connection and a frame naming
// another client's connection have no effect on anyone; the daemon's peak resident memory under
// 256 MiB; a client that stops reading makes nobody else wait; faulty addresses black-listed in the
// operator log with no secret in it; and a new client logs in normally afterwards.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model/tables/CodesCommandes.h"
#include "model/tables/PublicationSurInternet.h"
#include "model/tables/Voisinage.h"
#include "network/CodesMessages.h"
#include "network/CommunicationTcp.h"
#include "network/CommunicationTcpClient.h"
#include "network/CommunicationTcpServeur.h"
#include "network/MessagesTcp.h"
#include "platform/Boucle.h"
#include "platform/Reglages.h"
#include "platform/qt/BoucleQt.h"
#include "tests/tools/PlanningEssai.h"
#include "tools/client/ClientConnecte.h"

namespace {

using namespace planning_essai;
using Octets = std::vector<uint8_t>;
using Horloge = std::chrono::steady_clock;

#ifdef KY_SOUS_SANITIZERS
constexpr bool SousSanitizers = true;
#else
constexpr bool SousSanitizers = false;
#endif
// Phases run shorter under the sanitizers; the checks are the same.
constexpr int Reduction = SousSanitizers ? 4 : 1;
// How much slower than its baseline an answer may come under attack, and the cap that only a hang
// reaches, whatever the baseline. The floor keeps a machine loaded by other work (answers of a few
// hundred milliseconds seen at load 27) from failing the test, while staying below the daemon's bound
// between two bytes of a frame: a loop stalled by a slow peer still fails it.
constexpr int64_t FacteurRetard = 10;
constexpr int64_t PlancherRetardMs = 1500;
constexpr int64_t PlafondRetardMs = 30000;
// The daemon's own bounds on a connection not logged in, from its settings: to log in, and between
// two bytes of a frame. Far above what a legitimate client needs on a loaded machine.
constexpr int32_t DelaiLoginMs = 10000;
constexpr int32_t DelaiTrameMs = 2000;
static_assert(PlancherRetardMs < DelaiTrameMs, "a loop stalled by a slow peer must exceed the bound");
// How long the daemon may take to close what those bounds close, beyond them: a liveness bound.
constexpr int MargeFermetureSecondes = 30;

// A weighting of 40000, created by its command code: a small row-changing request.
const std::string CreerPonderation = "0x80070100";
const std::string Valeur40000 = "409C0000";

void EcrireLE32(uint8_t* Octets, uint32_t Valeur) {
  for (int i = 0; i < 4; ++i) Octets[i] = static_cast<uint8_t>(Valeur >> (8 * i));
}
uint32_t LireLE32(const uint8_t* Octets) {
  return Octets[0] | (Octets[1] << 8) | (Octets[2] << 16) | (static_cast<uint32_t>(Octets[3]) << 24);
}

// A frame header: protocol byte, mode, body length.
Octets Entete(uint8_t Protocole, uint8_t Mode, uint32_t Longueur) {
  Octets E(6);
  E[0] = Protocole;
  E[1] = Mode;
  EcrireLE32(E.data() + 2, Longueur);
  return E;
}

// A clear frame of a message: code, the sender's number (addressing mode 2), payload.
Octets TrameClaire(uint32_t Code, int32_t Ident, const Octets& Charge) {
  Octets Message(15 + Charge.size());
  Message[0] = 1;
  EcrireLE32(Message.data() + 2, Code);
  EcrireLE32(Message.data() + 6, static_cast<uint32_t>(Ident));
  Message[10] = 2;
  EcrireLE32(Message.data() + 11, static_cast<uint32_t>(Charge.size()));
  std::copy(Charge.begin(), Charge.end(), Message.begin() + 15);
  uLongf Taille = compressBound(static_cast<uLong>(Message.size()));
  Octets Corps(Taille);
  EXPECT_EQ(compress2(Corps.data(), &Taille, Message.data(), static_cast<uLong>(Message.size()), 9), Z_OK);
  Corps.resize(Taille);
  Octets Trame = Entete(1, 1, static_cast<uint32_t>(Corps.size()));
  Trame.insert(Trame.end(), Corps.begin(), Corps.end());
  return Trame;
}

// A clear frame whose message, once inflated, passes 10 MiB.
Octets BombeInflate() { return TrameClaire(0x70001, 0, Octets(0xA00000 + 64 * 1024, 0)); }

uint32_t Loopback(uint8_t b, uint8_t c, uint8_t d) { return (127u << 24) | (b << 16) | (c << 8) | d; }

// A TCP connection to the port from a source address of loopback; -1 when none could be made.
// Non-blocking: the connection completes in the background.
int Connecter(uint32_t Source, uint16_t Port) {
  const int S = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (S < 0) return -1;
  sockaddr_in A{};
  A.sin_family = AF_INET;
  A.sin_addr.s_addr = htonl(Source);
  sockaddr_in B{};
  B.sin_family = AF_INET;
  B.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  B.sin_port = htons(Port);
  if (bind(S, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0 ||
      (connect(S, reinterpret_cast<sockaddr*>(&B), sizeof B) != 0 && errno != EINPROGRESS)) {
    close(S);
    return -1;
  }
  return S;
}

// Writes everything, waiting for room at most Secondes; False when the peer went or time ran out.
bool EcrireTout(int S, const Octets& Donnees, int Secondes = 10) {
  const auto Limite = Horloge::now() + std::chrono::seconds(Secondes);
  size_t Fait = 0;
  while (Fait < Donnees.size()) {
    const ssize_t n = send(S, Donnees.data() + Fait, Donnees.size() - Fait, MSG_NOSIGNAL);
    if (n > 0) {
      Fait += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINPROGRESS && errno != ENOTCONN) return false;
    if (Horloge::now() > Limite) return false;
    pollfd P{S, POLLOUT, 0};
    poll(&P, 1, 20);
  }
  return true;
}

// True once the peer closed the connection (what it sent before is read and dropped), waiting at
// most Secondes.
bool AttendreFermeture(int S, int Secondes) {
  const auto Limite = Horloge::now() + std::chrono::seconds(Secondes);
  while (Horloge::now() < Limite) {
    pollfd P{S, POLLIN, 0};
    if (poll(&P, 1, 50) <= 0) continue;
    char Tampon[4096];
    const ssize_t n = recv(S, Tampon, sizeof Tampon, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
  }
  return false;
}

// A loopback relay between one client and the daemon's port, on a thread of its own: it keeps what
// the client sent, and sends the daemon bytes of the test's choosing as if the client had. Its link
// to the daemon leaves from Source; with a receive buffer of TamponAmont bytes (0: the system's),
// and it stops reading the daemon while Suspendu is set: a client that no longer reads, with only
// that buffer between the daemon and it.
class TRelais {
 public:
  explicit TRelais(uint16_t PortServeur, uint32_t Source = INADDR_LOOPBACK, int TamponAmont = 0)
      : FPortServeur(PortServeur), FSource(Source), FTamponAmont(TamponAmont) {
    FEcoute = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(FEcoute, reinterpret_cast<sockaddr*>(&A), sizeof A), 0);
    EXPECT_EQ(listen(FEcoute, 1), 0);
    socklen_t Taille = sizeof A;
    getsockname(FEcoute, reinterpret_cast<sockaddr*>(&A), &Taille);
    Port = ntohs(A.sin_port);
    FFil = std::thread([this] { Relayer(); });
  }
  ~TRelais() {
    FFin = true;
    FFil.join();
    for (int S : {FEcoute, FClient, FServeur})
      if (S >= 0) close(S);
  }
  // Bytes to send the daemon on the client's connection.
  void Injecter(const Octets& Donnees) {
    std::lock_guard Verrou(FMutex);
    FInjection.insert(FInjection.end(), Donnees.begin(), Donnees.end());
  }
  // The frames the client sent so far, whole.
  std::vector<Octets> TramesEnvoyees() {
    std::lock_guard Verrou(FMutex);
    std::vector<Octets> Trames;
    for (size_t i = 0; i + 6 <= FMontant.size();) {
      const size_t Fin = i + 6 + LireLE32(FMontant.data() + i + 2);
      if (Fin > FMontant.size()) break;
      Trames.emplace_back(FMontant.begin() + static_cast<std::ptrdiff_t>(i),
                          FMontant.begin() + static_cast<std::ptrdiff_t>(Fin));
      i = Fin;
    }
    return Trames;
  }
  uint16_t Port = 0;
  std::atomic<bool> Suspendu = false;
  std::atomic<uint64_t> Descendus = 0;  // bytes relayed from the daemon to the client
  std::atomic<bool> ServeurFini = false;  // the daemon closed its end

 private:
  void Relayer() {
    while (!FFin) {
      if (FClient < 0) {
        pollfd P{FEcoute, POLLIN, 0};
        if (poll(&P, 1, 20) <= 0) continue;
        FClient = accept4(FEcoute, nullptr, nullptr, SOCK_CLOEXEC);
        FServeur = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (FTamponAmont > 0) setsockopt(FServeur, SOL_SOCKET, SO_RCVBUF, &FTamponAmont, sizeof FTamponAmont);
        sockaddr_in A{};
        A.sin_family = AF_INET;
        A.sin_addr.s_addr = htonl(FSource);
        if (bind(FServeur, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0) return;
        sockaddr_in B{};
        B.sin_family = AF_INET;
        B.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        B.sin_port = htons(FPortServeur);
        if (connect(FServeur, reinterpret_cast<sockaddr*>(&B), sizeof B) != 0) return;
        continue;
      }
      {
        std::lock_guard Verrou(FMutex);
        if (!FInjection.empty()) {
          send(FServeur, FInjection.data(), FInjection.size(), MSG_NOSIGNAL);
          FInjection.clear();
        }
      }
      pollfd P[2] = {{FClientFini ? -1 : FClient, POLLIN, 0}, {Suspendu || FServeurFini ? -1 : FServeur, POLLIN, 0}};
      if (poll(P, 2, 20) <= 0) continue;
      char Tampon[65536];
      for (int k = 0; k < 2; ++k) {
        if (P[k].fd < 0 || !(P[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = recv(P[k].fd, Tampon, sizeof Tampon, 0);
        if (n <= 0) {
          shutdown(P[1 - k].fd, SHUT_WR);
          P[k].fd = -1;
          if (k == 0) FClientFini = true;
          if (k == 1) FServeurFini = ServeurFini = true;
          if (FClientFini && FServeurFini) return;
          continue;
        }
        if (k == 0) {
          std::lock_guard Verrou(FMutex);
          FMontant.insert(FMontant.end(), Tampon, Tampon + n);
        } else {
          Descendus += static_cast<uint64_t>(n);
        }
        EcrireTout(P[1 - k].fd, Octets(Tampon, Tampon + n));
      }
    }
  }

  uint16_t FPortServeur;
  uint32_t FSource;
  int FTamponAmont;
  int FEcoute = -1, FClient = -1, FServeur = -1;
  bool FClientFini = false, FServeurFini = false;
  std::atomic<bool> FFin = false;
  std::mutex FMutex;
  Octets FMontant, FInjection;
  std::thread FFil;
};

// The peak resident memory of a process, in KiB (VmHWM of /proc/PID/status); 0 when unknown.
long PicMemoireKo(pid_t Pid) {
  std::ifstream Statut("/proc/" + std::to_string(Pid) + "/status");
  for (std::string Ligne; std::getline(Statut, Ligne);)
    if (Ligne.rfind("VmHWM:", 0) == 0) return std::stol(Ligne.substr(6));
  return 0;
}

// The figures of a kyclient sonder that ends: requests sent and answered, the slowest answer and
// the 99th percentile, in milliseconds.
struct TypeSondes {
  int Envoyees = 0, Repondues = 0;
  int64_t PireMs = -1, P99Ms = -1;
  std::string Ligne;
};

// Checks a kyclient sonder that ends: exit 0, every request sent answered.
TypeSondes VerifierSonde(TProcessusEssai& Sonde) {
  TypeSondes Resultat;
  EXPECT_EQ(Sonde.Attendre(Patience), 0) << Sonde.Sortie() << Sonde.Erreur();
  const auto Sondes = Sonde.AttendreLigne("sondes ", 0);
  EXPECT_TRUE(Sondes) << Sonde.Sortie();
  if (!Sondes) return Resultat;
  Resultat.Ligne = *Sondes;
  std::istringstream(*Sondes) >> Resultat.Envoyees >> Resultat.Repondues >> Resultat.PireMs >>
      Resultat.P99Ms;
  EXPECT_GT(Resultat.Envoyees, 0) << *Sondes;
  EXPECT_EQ(Resultat.Repondues, Resultat.Envoyees) << *Sondes;
  EXPECT_GE(Resultat.P99Ms, 0) << *Sondes;
  return Resultat;
}

// The bound of an answer under attack, from its baseline.
int64_t Borne(int64_t BaselineMs) {
  return std::min(PlafondRetardMs, std::max(PlancherRetardMs, FacteurRetard * BaselineMs));
}

TIdentifiantsClient Compte(const TypeCompte& C) {
  TIdentifiantsClient Identifiants;
  Identifiants.Code = C.Code;
  Identifiants.Login = C.Login;
  Identifiants.MotDePasse = C.MotDePasse;
  return Identifiants;
}

// The legitimate load of the flood: the publication tree's four "Ressource" groups moved aside, and
// the default tree made again: some five hundred nodes created and as many deleted, each a row change
// broadcast, from few requests. A witness learns the groups' new numbers from the changes; on a new
// base the tree was made in order, the groups numbered as their places.
class TChargeArbre {
 public:
  explicit TChargeArbre(plateforme::IBoucle& Boucle) : FBoucle(Boucle) {}
  void Suivre(TClientConnecte& Temoin) {
    Temoin.TraiterOrdreModif = [this](TVxClient&, std::span<const uint8_t> Ordre) {
      if (Ordre.size() != DecalageOrdreLigne + TailleLigneNoeud || Ordre[DecalageOrdreOperation] != 0) return;
      const uint8_t* Ligne = Ordre.data() + DecalageOrdreLigne;
      const std::string Nom(reinterpret_cast<const char*>(Ligne + DecalageDisqueNom + 1), Ligne[DecalageDisqueNom]);
      if (LireLE32(Ligne + DecalageDisqueParent) == 0 && Ligne[DecalageDisqueGenre] == GN_Groupe && Nom == "Ressource") {
        const auto Indice = static_cast<int32_t>(LireLE32(Ligne + DecalageDisqueIndice));
        FGroupes[Indice] = static_cast<int32_t>(LireLE32(Ligne + DecalageDisqueNumero));
        FRecrees.insert(Indice);
      }
    };
  }
  // One request of Auteur, its answer awaited: whether it succeeded. Its time counts in PireMs.
  bool Demander(TClientConnecte& Auteur, uint32_t Code, int32_t Valeur, const Octets& Donnees) {
    Auteur.ReponseRecue = false;
    const auto Envoi = Horloge::now();
    EXPECT_TRUE(Auteur.TcpClient()->EnvoyerRequete(Auteur.TcpClient()->AdresseParDefaut(), Code, Donnees, Valeur));
    EXPECT_TRUE(FBoucle.PomperEtAttendre([&] { return Auteur.ReponseRecue; }, Patience * 1000)) << Requetes;
    PireMs = std::max<int64_t>(PireMs, std::chrono::duration_cast<std::chrono::milliseconds>(Horloge::now() - Envoi).count());
    ++Requetes;
    return !Auteur.Reponse.empty() && Auteur.Reponse[0] == 1;
  }
  // The groups renamed, then the default tree made again; the witness must learn the new groups.
  void Cycle(TClientConnecte& Auteur) {
    for (const auto& [Indice, Numero] : FGroupes) {
      // The group renamed, under the root still: the default tree no longer finds it there.
      Octets Ligne(TailleLigneNoeud, 0);
      EcrireLE32(Ligne.data() + DecalageDisqueNumero, static_cast<uint32_t>(Numero));
      const std::string Nom = "Ancien" + std::to_string(Cycles);
      Ligne[DecalageDisqueNom] = static_cast<uint8_t>(Nom.size());
      std::copy(Nom.begin(), Nom.end(), Ligne.begin() + DecalageDisqueNom + 1);
      EcrireLE32(Ligne.data() + DecalageDisqueIndice, static_cast<uint32_t>(Indice));
      Ligne[DecalageDisqueGenre] = GN_Groupe;
      EXPECT_TRUE(Demander(Auteur, CM_MODIFIER_PUBLICATIONSURINTERNET, Numero, Ligne)) << "group " << Numero;
    }
    FRecrees.clear();
    EXPECT_TRUE(Demander(Auteur, CM_CREER_PUBLICATIONSURINTERNET_PAR_DEFAUT, 0, {}));
    // The witness learns the new groups' numbers from the broadcasts, which may reach it after the
    // author's answer: the old groups are gone, so the next renames must wait for them.
    EXPECT_TRUE(FBoucle.PomperEtAttendre([&] { return FRecrees.size() == FGroupes.size(); }, Patience * 1000))
        << FRecrees.size() << " groups made again";
    ++Cycles;
  }

  int64_t PireMs = 0;  // the slowest answer since the last reset
  int Requetes = 0, Cycles = 0;

 private:
  plateforme::IBoucle& FBoucle;
  std::map<int32_t, int32_t> FGroupes{{0, 209}, {1, 347}, {2, 488}, {3, 620}};
  std::set<int32_t> FRecrees;
};

class Robustesse : public TPlanningServiEssai {
 protected:
  void SetUp() override {
    // Thousands of sockets: the test's own limit is raised to its hard limit.
    rlimit Limite{};
    getrlimit(RLIMIT_NOFILE, &Limite);
    LimiteAvant = Limite;
    Limite.rlim_cur = Limite.rlim_max;
    setrlimit(RLIMIT_NOFILE, &Limite);
    ASSERT_GE(Limite.rlim_cur, 4096u) << "the hard limit of descriptors is too low for the flood";
    if (SousSanitizers) {
      // The sanitizer keeps freed blocks aside (256 MiB by default) to catch late uses, and a
      // call stack for each block: the daemon's peak would measure those stores, not the daemon.
      const char* Options = getenv("ASAN_OPTIONS");
      const std::string Reduites = std::string(Options ? Options : "") + ":quarantine_size_mb=4:malloc_context_size=8";
      Environnement.Definir("ASAN_OPTIONS", Reduites.c_str());
    }
    // The daemon's bounds on connections not logged in, in its machine level of settings.
    Environnement.Definir("KY_REGLAGES_MACHINE", (Dossier / "machine.reglages").c_str());
    for (const auto& [Nom, Valeur] : {std::pair{NomReglageDelaiLogin, DelaiLoginMs}, {NomReglageDelaiTrame, DelaiTrameMs}})
      ASSERT_EQ(plateforme::EcrireValeurReglage(plateforme::TypeNiveauReglages::Machine, CheminReglagesConnexionsServeur,
                                                Nom, plateforme::TypeValeurReglage::Entier(Valeur)),
                plateforme::TypeResultatReglage::Reussi);
    TPlanningServiEssai::SetUp();
  }
  void TearDown() override {
    TPlanningServiEssai::TearDown();
    setrlimit(RLIMIT_NOFILE, &LimiteAvant);
  }

  uint16_t Port() const { return static_cast<uint16_t>(std::stoi(PortPlanning)); }
  // Keeps the daemon's pipes flowing while the test waits Millisecondes.
  void Patienter(int Millisecondes) {
    const auto Fin = Horloge::now() + std::chrono::milliseconds(Millisecondes);
    while (Horloge::now() < Fin) {
      ProcessusServeur->Recueillir();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Pumps the in-process peers' loop for Millisecondes, the daemon's pipes flowing.
  void Pomper(plateforme::IBoucle& Boucle, int Millisecondes) {
    const auto Fin = Horloge::now() + std::chrono::milliseconds(Millisecondes);
    while (Horloge::now() < Fin) {
      Boucle.PomperEtAttendre([] { return false; }, 50);
      ProcessusServeur->Recueillir();
    }
  }
  // Waits until the daemon closed every socket (what it sent before is read and dropped), at most
  // Secondes: the number still open then.
  size_t AttendreFermetures(const std::vector<int>& Sockets, int Secondes) {
    std::vector<pollfd> Ouvertes;
    for (int S : Sockets) Ouvertes.push_back({S, POLLIN, 0});
    const auto Limite = Horloge::now() + std::chrono::seconds(Secondes);
    while (!Ouvertes.empty() && Horloge::now() < Limite) {
      ProcessusServeur->Recueillir();
      if (poll(Ouvertes.data(), Ouvertes.size(), 50) <= 0) continue;
      std::erase_if(Ouvertes, [](const pollfd& P) {
        if (P.revents == 0) return false;
        char Tampon[4096];
        const ssize_t n = recv(P.fd, Tampon, sizeof Tampon, 0);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
      });
    }
    return Ouvertes.size();
  }
  static void Fermer(std::vector<int>& Sockets) {
    for (int S : Sockets)
      if (S >= 0) close(S);
    Sockets.clear();
  }

  rlimit LimiteAvant{};
};

TEST_F(Robustesse, UnClientLegitimeEstServiSousToutesLesAttaques) {
  // The in-process peers' loop, this test's own.
  plateforme::TBoucleQt Boucle(false);
  plateforme::IBoucle* const BouclePrecedente = plateforme::DefinirBoucle(&Boucle);
  struct TRetablir {
    plateforme::IBoucle* Boucle;
    ~TRetablir() { plateforme::DefinirBoucle(Boucle); }
  } Retablir{BouclePrecedente};
  TChargeArbre Charge(Boucle);

  // 0. The baseline, on the daemon unattacked: a client of C's kind, one request every 20 ms, while
  //    the legitimate load of phase 3 runs, each of its requests timed too.
  int64_t BaselineSondeMs = 0, BaselineChargeMs = 0;
  {
    TClientConnecte Auteur(Boucle, "127.0.0.1", PortPlanning, 3), Temoin(Boucle, "127.0.0.1", PortPlanning, 3);
    for (TClientConnecte* Session : {&Auteur, &Temoin})
      ASSERT_EQ(ConnecterEtIdentifier(*Session, Compte(Modification)).Issue, TypeIssueLogin::Accepte);
    Charge.Suivre(Temoin);
    auto Sonde = Lancer(Modification, {"sonder", CreerPonderation, "0", Valeur40000, "--periode", "20", "--pendant", "4"});
    ASSERT_TRUE(Sonde->AttendreLigne("sonde", Patience)) << Sonde->Sortie() << Sonde->Erreur();
    while (!Sonde->Fini() && !HasFailure()) {
      Charge.Cycle(Auteur);
      ProcessusServeur->Recueillir();
    }
    const TypeSondes Figures = VerifierSonde(*Sonde);
    BaselineSondeMs = Figures.P99Ms;
    BaselineChargeMs = Charge.PireMs;
    std::cerr << "[ base ] " << Figures.Ligne << " ; charge " << Charge.Requetes << " requetes, pire " << Charge.PireMs
              << " ms\n";
    for (TClientConnecte* Session : {&Auteur, &Temoin}) Session->Desactiver(MDA_Silencieux, MasqueTcp);
  }
  ASSERT_FALSE(HasFailure());

  // C through a relay: its enciphered frames are replayed later by an attacker.
  TRelais RelaisC(Port());
  std::vector<std::string> ArgumentsC{"--serveur", "127.0.0.1:" + std::to_string(RelaisC.Port), "--identifiants", "-",
                                      "--etat", Modification.Etat, "sonder", CreerPonderation, "0", Valeur40000,
                                      "--periode", "100", "--pendant", "600"};
  auto C = std::make_unique<TProcessusEssai>(Client, ArgumentsC, Identifiants(Modification));
  ASSERT_TRUE(C->AttendreLigne("sonde", Patience)) << C->Sortie() << C->Erreur();

  // 1. Connections held silent, from many addresses, and a new client logging in amid them: the
  //    daemon's caps and its login delay close them all, the new client is served.
  {
    const int Nombre = 2000 / Reduction, Adresses = 500 / Reduction;
    std::vector<int> Sockets;
    std::unique_ptr<TProcessusEssai> Nouveau;
    for (int k = 0; k < Nombre; ++k) {
      const int a = k % Adresses;
      const int S = Connecter(Loopback(1, static_cast<uint8_t>(a / 250), static_cast<uint8_t>(a % 250 + 1)), Port());
      if (S >= 0) Sockets.push_back(S);
      if (k % 100 == 0) ProcessusServeur->Recueillir();
      if (k == Nombre / 2) Nouveau = Lancer(Consultation, {"utilisateurs"});
    }
    EXPECT_GT(Sockets.size(), static_cast<size_t>(Nombre) * 9 / 10);
    EXPECT_EQ(Nouveau->Attendre(Patience), 0) << Nouveau->Sortie() << Nouveau->Erreur();
    EXPECT_EQ(AttendreFermetures(Sockets, DelaiLoginMs / 1000 + MargeFermetureSecondes), 0u)
        << "silent connections the daemon left open";
    Fermer(Sockets);
  }

  // 2. Slow senders: one byte of a frame header every 500 ms, then nothing before its end: the
  //    daemon's delay between two bytes of a frame (or its login delay) closes them.
  {
    const int Nombre = 200 / Reduction;
    std::vector<int> Sockets;
    for (int k = 0; k < Nombre; ++k) Sockets.push_back(Connecter(Loopback(2, static_cast<uint8_t>(k / 10), static_cast<uint8_t>(k % 10 + 1)), Port()));
    const Octets Debut = Entete(1, 1, 100);
    for (size_t Octet = 0; Octet + 1 < Debut.size(); ++Octet) {
      for (int S : Sockets)
        if (S >= 0) send(S, &Debut[Octet], 1, MSG_NOSIGNAL);
      Patienter(500);
    }
    std::erase(Sockets, -1);
    EXPECT_EQ(AttendreFermetures(Sockets, DelaiLoginMs / 1000 + MargeFermetureSecondes), 0u)
        << "slow senders the daemon left open";
    Fermer(Sockets);
  }

  // 3. A logged-in client that stops reading while another's changes are broadcast: what the
  //    daemon owes it waits in its queue, dropped past 10 MiB, and nobody else waits for it. A
  //    witness that reads counts what both were sent; the reader's relay keeps a small buffer, so
  //    that the daemon's queue, not the system's buffers, takes the flow.
  {
    TRelais RelaisMuet(Port(), INADDR_LOOPBACK, 16 * 1024), RelaisTemoin(Port());
    TClientConnecte Muet(Boucle, "127.0.0.1", std::to_string(RelaisMuet.Port), 3);
    TClientConnecte Temoin(Boucle, "127.0.0.1", std::to_string(RelaisTemoin.Port), 3);
    TClientConnecte Auteur(Boucle, "127.0.0.1", PortPlanning, 3);
    for (TClientConnecte* Session : {&Muet, &Temoin, &Auteur})
      ASSERT_EQ(ConnecterEtIdentifier(*Session, Compte(Modification)).Issue, TypeIssueLogin::Accepte);
    Charge.Suivre(Temoin);
    Charge.PireMs = 0;
    Charge.Requetes = 0;
    RelaisMuet.Suspendu = true;
    // Past the queue's bound plus what the system may buffer for the daemon (4 MiB at most).
    const uint64_t Flux = TailleMaxFileSortie + 6u * 1024 * 1024;
    const auto Limite = Horloge::now() + std::chrono::seconds(Patience * (SousSanitizers ? 3 : 2));
    while (RelaisTemoin.Descendus < Flux && Horloge::now() < Limite && !HasFailure()) {
      Charge.Cycle(Auteur);
      ProcessusServeur->Recueillir();
    }
    EXPECT_GE(RelaisTemoin.Descendus, Flux) << Charge.Requetes << " requests";
    EXPECT_LE(Charge.PireMs, Borne(BaselineChargeMs))
        << Charge.Requetes << " requests; baseline " << BaselineChargeMs << " ms";
    // Reading again, the reader finds its link closed, after much less than the witness got.
    RelaisMuet.Suspendu = false;
    EXPECT_TRUE(Boucle.PomperEtAttendre([&] { return !Muet.TcpActif(); }, Patience * 1000));
    EXPECT_TRUE(RelaisMuet.ServeurFini);
    EXPECT_LT(RelaisMuet.Descendus + TailleMaxFileSortie, RelaisTemoin.Descendus);
    EXPECT_TRUE(Temoin.TcpActif());
    EXPECT_TRUE(Auteur.TcpActif());
    std::cerr << "[ lecteur arrete ] " << Charge.Requetes << " requetes, temoin " << RelaisTemoin.Descendus
              << " octets, lecteur " << RelaisMuet.Descendus << " octets, pire " << Charge.PireMs << " ms\n";
    for (TClientConnecte* Session : {&Muet, &Temoin, &Auteur}) Session->Desactiver(MDA_Silencieux, MasqueTcp);
  }

  // 4. Oversize and malformed frames, each from an address of its own: the daemon closes each
  //    connection.
  const std::vector<Octets> Malformees = {
      Entete(1, 1, 0xA00001),
      Entete(1, 1, 0xFFFFFFFF),
      Entete(2, 1, 16),
      Entete(1, 7, 16),
      [] {
        Octets T = Entete(1, 1, 65 * 1024);
        T.resize(T.size() + 65 * 1024, 0x5A);
        return T;
      }(),
      TrameClaire(0x00777777, 0, {}),
      TrameClaire(CM_DEMANDER_IDENT_CONNEXION, 0, Octets(3, 1)),  // a connection number in 3 bytes instead of 4
  };
  for (size_t k = 0; k < Malformees.size(); ++k) {
    const int S = Connecter(Loopback(4, 0, static_cast<uint8_t>(k + 1)), Port());
    ASSERT_GE(S, 0);
    EcrireTout(S, Malformees[k]);
    EXPECT_EQ(AttendreFermetures({S}, MargeFermetureSecondes), 0u) << "malformed frame " << k << " left open";
    close(S);
  }

  // 5. An inflate bomb before authentication.
  {
    const int S = Connecter(Loopback(5, 0, 1), Port());
    ASSERT_GE(S, 0);
    const Octets Bombe = BombeInflate();
    ASSERT_LT(Bombe.size(), 64u * 1024);
    EcrireTout(S, Bombe);
    EXPECT_TRUE(AttendreFermeture(S, 30)) << "the bomb's connection is still open";
    close(S);
  }
  // And after authentication: a logged-in peer sends an enciphered body of 1 MiB that inflates past
  // 10 MiB. The daemon inflates no further than its bound, scores the address and drops the link.
  {
    TRelais RelaisBombe(Port(), Loopback(5, 0, 2));
    TClientConnecte Bombe(Boucle, "127.0.0.1", std::to_string(RelaisBombe.Port), 3);
    ASSERT_EQ(ConnecterEtIdentifier(Bombe, Compte(Modification)).Issue, TypeIssueLogin::Accepte);
    // A megabyte that does not compress, then zeros that do.
    Octets Charge(TailleMaxMessage + 1024 * 1024, 0);
    uint32_t Alea = 0x9E3779B9;
    for (size_t i = 0; i < 1024 * 1024; ++i) {
      Alea ^= Alea << 13, Alea ^= Alea >> 17, Alea ^= Alea << 5;
      Charge[i] = static_cast<uint8_t>(Alea);
    }
    ASSERT_TRUE(Bombe.TcpClient()->EnvoyerMessageReseau(Bombe.TcpClient()->AdresseParDefaut(), CM_ENVOYER_REQUETE, 0,
                                                        Charge.data(), Charge.size()));
    EXPECT_TRUE(Boucle.PomperEtAttendre([&] { return !Bombe.TcpActif(); }, Patience * 1000))
        << "the bomb's session is still open";
    const std::vector<Octets> Trames = RelaisBombe.TramesEnvoyees();
    ASSERT_FALSE(Trames.empty());
    EXPECT_EQ(Trames.back()[1], 2) << "the bomb went enciphered";
    EXPECT_GT(Trames.back().size(), 1024u * 1024);
    EXPECT_LT(Trames.back().size(), 2u * 1024 * 1024);
    Bombe.Desactiver(MDA_Silencieux, MasqueTcp);
  }

  // 6. Replay, clear frames and spoofed connection numbers, against two keyed clients X and Y, each
  //    through a relay of its own. Y creates a weighting and deletes it; its creation's enciphered
  //    frame is replayed on X's connection, and the same request goes there in clear: executed,
  //    either would make the weighting again, a change broadcast to both and an answer to X. Frames
  //    naming X's and Y's connection numbers come from a socket of their own: taken as theirs, the
  //    daemon would answer them a new logical connection.
  {
    TRelais RelaisX(Port()), RelaisY(Port());
    TClientConnecte X(Boucle, "127.0.0.1", std::to_string(RelaisX.Port), 3);
    TClientConnecte Y(Boucle, "127.0.0.1", std::to_string(RelaisY.Port), 3);
    for (TClientConnecte* Session : {&X, &Y})
      ASSERT_EQ(ConnecterEtIdentifier(*Session, Compte(Modification)).Issue, TypeIssueLogin::Accepte);
    int Changements = 0, ChangementsX = 0, Numeros = 0;
    X.TraiterOrdreModif = [&](TVxClient&, std::span<const uint8_t>) { ++Changements, ++ChangementsX; };
    Y.TraiterOrdreModif = [&](TVxClient&, std::span<const uint8_t>) { ++Changements; };
    for (TClientConnecte* Session : {&X, &Y}) {
      auto Precedent = Session->TcpClient()->SurIdentConnexion;
      Session->TcpClient()->SurIdentConnexion = [&Numeros, Precedent](TCommunicationTcpClient& Tcp, int32_t Valeur,
                                                                      int32_t Numero) {
        ++Numeros;
        if (Precedent) Precedent(Tcp, Valeur, Numero);
      };
    }
    const auto Repondre = [&](TClientConnecte& Session, uint32_t Code, int32_t Valeur, const Octets& Donnees) {
      Session.ReponseRecue = false;
      EXPECT_TRUE(Session.TcpClient()->EnvoyerRequete(Session.TcpClient()->AdresseParDefaut(), Code, Donnees, Valeur));
      EXPECT_TRUE(Boucle.PomperEtAttendre([&] { return Session.ReponseRecue; }, Patience * 1000));
      return Session.Reponse;
    };
    Octets Valeur(4);
    EcrireLE32(Valeur.data(), 777777);
    const Octets Creee = Repondre(Y, CM_CREER_PONDERATION, 0, Valeur);
    ASSERT_EQ(Creee.size(), 5u);
    ASSERT_EQ(Creee[0], 1);
    Octets Replay;
    for (const Octets& T : RelaisY.TramesEnvoyees())
      if (T[1] == 2) Replay = T;
    ASSERT_FALSE(Replay.empty());
    ASSERT_EQ(Repondre(Y, CM_SUPPRIMER_PONDERATION, static_cast<int32_t>(LireLE32(Creee.data() + 1)), {}).at(0), 1);
    // Both changes reached X; from here nothing may reach either.
    EXPECT_TRUE(Boucle.PomperEtAttendre([&] { return ChangementsX == 2; }, Patience * 1000)) << ChangementsX;
    Pomper(Boucle, 200);
    Changements = Numeros = 0;
    X.ReponseRecue = Y.ReponseRecue = false;

    RelaisX.Injecter(Replay);
    RelaisX.Injecter(TrameClaire(CM_ENVOYER_REQUETE, X.ConnexionPropre(),
                                 EcrireRequeteModification({CM_CREER_PONDERATION, X.TcpClient()->AdresseParDefaut(), 0, Valeur})));
    const int S = Connecter(Loopback(6, 0, 1), Port());
    ASSERT_GE(S, 0);
    for (const int32_t Victime : {X.ConnexionPropre(), Y.ConnexionPropre()})
      for (int32_t Numero = Victime - 2; Numero <= Victime + 2; ++Numero)
        EcrireTout(S, TrameClaire(CM_DEMANDER_IDENT_CONNEXION, Numero, Octets(4, 0)));
    Pomper(Boucle, 1500);
    EXPECT_EQ(Changements, 0) << "a replayed or clear frame changed the base";
    EXPECT_FALSE(X.ReponseRecue) << "a replayed or clear frame was answered";
    EXPECT_FALSE(Y.ReponseRecue);
    EXPECT_EQ(Numeros, 0) << "a spoofed number reached another client";
    EXPECT_EQ(AttendreFermetures({S}, MargeFermetureSecondes), 0u) << "the spoofer's connection is still open";
    close(S);
    EXPECT_TRUE(X.TcpActif());
    EXPECT_TRUE(Y.TcpActif());
    // The weighting was not made again: Y makes it now.
    EXPECT_EQ(Repondre(Y, CM_CREER_PONDERATION, 0, Valeur).at(0), 1);
    for (TClientConnecte* Session : {&X, &Y}) Session->Desactiver(MDA_Silencieux, MasqueTcp);
  }

  // C's session lived through it all, each answer within its bound.
  Patienter(500);
  C->Signaler(SIGTERM);
  const TypeSondes Sondes = VerifierSonde(*C);
  EXPECT_LE(Sondes.PireMs, Borne(BaselineSondeMs)) << Sondes.Ligne << "; baseline p99 " << BaselineSondeMs << " ms";
  EXPECT_EQ(C->Sortie().find("deconnecte"), std::string::npos) << C->Sortie();

  // A new client logs in normally.
  auto Nouveau = Lancer(Consultation, {"utilisateurs"});
  EXPECT_EQ(Nouveau->Attendre(Patience), 0) << Nouveau->Sortie() << Nouveau->Erreur();

  // The daemon stayed within its memory, and its operator log names the addresses put aside, and
  // no secret.
  const long PicKo = PicMemoireKo(ProcessusServeur->Pid());
  EXPECT_GT(PicKo, 0);
  EXPECT_LT(PicKo, 256 * 1024);
  ProcessusServeur->Recueillir();
  const std::string& Journal = ProcessusServeur->Erreur();
  for (const char* Adresse : {"127.4.0.1 ", "127.4.0.3 ", "127.5.0.1 ", "127.5.0.2 ", "127.6.0.1 "})
    EXPECT_NE(Journal.find(std::string("Adresse IP ") + Adresse + "en black-liste"), std::string::npos)
        << Adresse << "\n" << Journal.substr(0, 4000);
  EXPECT_EQ(Journal.find("Adresse IP 127.0.0.1 "), std::string::npos);
  for (const TypeCompte* Compte : {&Superviseur, &CompteServeur, &Modification, &Consultation})
    EXPECT_EQ(Journal.find(Compte->MotDePasse), std::string::npos);
  std::cerr << "[ resume ] " << Sondes.Ligne << " (base p99 " << BaselineSondeMs << " ms), pic " << PicKo << " Kio\n";
}

}  // namespace
