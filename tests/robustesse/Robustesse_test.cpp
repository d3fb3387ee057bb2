// Hostile peers against the server daemon while a legitimate client C is served: C (kyclient
// `sonder`) sends one small request every 100 ms through every phase, and each phase is bounded in
// count and time. Attackers are raw sockets bound to loopback addresses of their own (127.x.y.z
// but never 127.0.0.1, C's address), so that scoring them never touches C; those that need a
// session are clients logged in in-process, on this test's loop, through a relay bound the same way.
//
// What must hold: every request of C answered within the liveness bound; C's session never cut;
// the daemon's peak resident memory under 256 MiB; a client that stops reading makes nobody else
// wait; faulty addresses black-listed in the operator log with no secret in it; and
// a new client logs in normally afterwards.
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
#include "platform/Boucle.h"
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
// How late an answer of C may come under attack: a liveness bound, not a speed goal.
constexpr int64_t RetardMaximalMs = SousSanitizers ? 5000 : 1000;
// Phases run shorter under the sanitizers; the checks are the same.
constexpr int Reduction = SousSanitizers ? 4 : 1;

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

// Checks a kyclient sonder that ends: exit 0, every request sent answered, the slowest within the
// liveness bound. Its summary line.
std::string VerifierSonde(TProcessusEssai& Sonde) {
  EXPECT_EQ(Sonde.Attendre(Patience), 0) << Sonde.Sortie() << Sonde.Erreur();
  const auto Sondes = Sonde.AttendreLigne("sondes ", 0);
  EXPECT_TRUE(Sondes) << Sonde.Sortie();
  if (!Sondes) return {};
  int Envoyees = 0, Repondues = 0;
  int64_t PireMs = -1;
  std::istringstream(*Sondes) >> Envoyees >> Repondues >> PireMs;
  EXPECT_GT(Envoyees, 0) << *Sondes;
  EXPECT_EQ(Repondues, Envoyees) << *Sondes;
  EXPECT_GE(PireMs, 0) << *Sondes;
  EXPECT_LE(PireMs, RetardMaximalMs) << *Sondes;
  return *Sondes;
}

TIdentifiantsClient Compte(const TypeCompte& C) {
  TIdentifiantsClient Identifiants;
  Identifiants.Code = C.Code;
  Identifiants.Login = C.Login;
  Identifiants.MotDePasse = C.MotDePasse;
  return Identifiants;
}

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

  // C through a relay: its enciphered frames are replayed later by an attacker.
  TRelais RelaisC(Port());
  std::vector<std::string> ArgumentsC{"--serveur", "127.0.0.1:" + std::to_string(RelaisC.Port), "--identifiants", "-",
                                      "--etat", Modification.Etat, "sonder", CreerPonderation, "0", Valeur40000,
                                      "--periode", "100", "--pendant", "600"};
  auto C = std::make_unique<TProcessusEssai>(Client, ArgumentsC, Identifiants(Modification));
  ASSERT_TRUE(C->AttendreLigne("sonde", Patience)) << C->Sortie() << C->Erreur();

  // 1. Connections held silent, from many addresses.
  {
    const int Nombre = 2000 / Reduction, Adresses = 500 / Reduction;
    std::vector<int> Sockets;
    for (int k = 0; k < Nombre; ++k) {
      const int a = k % Adresses;
      const int S = Connecter(Loopback(1, static_cast<uint8_t>(a / 250), static_cast<uint8_t>(a % 250 + 1)), Port());
      if (S >= 0) Sockets.push_back(S);
      if (k % 100 == 0) ProcessusServeur->Recueillir();
    }
    EXPECT_GT(Sockets.size(), static_cast<size_t>(Nombre) * 9 / 10);
    Patienter(2000);
    Fermer(Sockets);
  }

  // 2. Slow senders: one byte of a frame header every 500 ms.
  {
    const int Nombre = 200 / Reduction;
    std::vector<int> Sockets;
    for (int k = 0; k < Nombre; ++k) Sockets.push_back(Connecter(Loopback(2, static_cast<uint8_t>(k / 10), static_cast<uint8_t>(k % 10 + 1)), Port()));
    const Octets Debut = Entete(1, 1, 100);
    for (size_t Octet = 0; Octet < Debut.size(); ++Octet) {
      for (int S : Sockets)
        if (S >= 0) send(S, &Debut[Octet], 1, MSG_NOSIGNAL);
      Patienter(500);
    }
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
    // Large broadcasts from few requests: the publication tree's four "Ressource" groups are moved
    // aside, and the default tree is made again: some five hundred nodes created and as many
    // deleted, each a row change broadcast. The witness learns the groups' new numbers from the
    // changes; on a new base the tree was made in order, the groups numbered as their places.
    std::map<int32_t, int32_t> Groupes{{0, 209}, {1, 347}, {2, 488}, {3, 620}};
    std::set<int32_t> Recrees;
    Temoin.TraiterOrdreModif = [&](TVxClient&, std::span<const uint8_t> Ordre) {
      if (Ordre.size() != DecalageOrdreLigne + TailleLigneNoeud || Ordre[DecalageOrdreOperation] != 0) return;
      const uint8_t* Ligne = Ordre.data() + DecalageOrdreLigne;
      const std::string Nom(reinterpret_cast<const char*>(Ligne + DecalageDisqueNom + 1), Ligne[DecalageDisqueNom]);
      if (LireLE32(Ligne + DecalageDisqueParent) == 0 && Ligne[DecalageDisqueGenre] == GN_Groupe && Nom == "Ressource") {
        const auto Indice = static_cast<int32_t>(LireLE32(Ligne + DecalageDisqueIndice));
        Groupes[Indice] = static_cast<int32_t>(LireLE32(Ligne + DecalageDisqueNumero));
        Recrees.insert(Indice);
      }
    };
    RelaisMuet.Suspendu = true;
    // Past the queue's bound plus what the system may buffer for the daemon (4 MiB at most).
    const uint64_t Flux = TailleMaxFileSortie + 6u * 1024 * 1024;
    int64_t PireMs = 0;
    int Requetes = 0, Cycles = 0;
    const auto Demander = [&](uint32_t Code, int32_t Valeur, const Octets& Donnees) {
      Auteur.ReponseRecue = false;
      const auto Envoi = Horloge::now();
      EXPECT_TRUE(Auteur.TcpClient()->EnvoyerRequete(Auteur.TcpClient()->AdresseParDefaut(), Code, Donnees, Valeur));
      EXPECT_TRUE(Boucle.PomperEtAttendre([&] { return Auteur.ReponseRecue; }, Patience * 1000)) << Requetes;
      PireMs = std::max<int64_t>(PireMs, std::chrono::duration_cast<std::chrono::milliseconds>(Horloge::now() - Envoi).count());
      ++Requetes;
      return !Auteur.Reponse.empty() && Auteur.Reponse[0] == 1;
    };
    const auto Limite = Horloge::now() + std::chrono::seconds(Patience * (SousSanitizers ? 3 : 2));
    while (RelaisTemoin.Descendus < Flux && Horloge::now() < Limite && !HasFailure()) {
      for (const auto& [Indice, Numero] : Groupes) {
        // The group renamed, under the root still: the default tree no longer finds it there.
        Octets Ligne(TailleLigneNoeud, 0);
        EcrireLE32(Ligne.data() + DecalageDisqueNumero, static_cast<uint32_t>(Numero));
        const std::string Nom = "Ancien" + std::to_string(Cycles);
        Ligne[DecalageDisqueNom] = static_cast<uint8_t>(Nom.size());
        std::copy(Nom.begin(), Nom.end(), Ligne.begin() + DecalageDisqueNom + 1);
        EcrireLE32(Ligne.data() + DecalageDisqueIndice, static_cast<uint32_t>(Indice));
        Ligne[DecalageDisqueGenre] = GN_Groupe;
        EXPECT_TRUE(Demander(CM_MODIFIER_PUBLICATIONSURINTERNET, Numero, Ligne)) << "group " << Numero;
      }
      Recrees.clear();
      EXPECT_TRUE(Demander(CM_CREER_PUBLICATIONSURINTERNET_PAR_DEFAUT, 0, {}));
      // The witness learns the new groups' numbers from the broadcasts, which may reach it after the
      // author's answer: the old groups are gone, so the next renames must wait for them.
      EXPECT_TRUE(Boucle.PomperEtAttendre([&] { return Recrees.size() == Groupes.size(); }, Patience * 1000))
          << Recrees.size() << " groups made again";
      ++Cycles;
      ProcessusServeur->Recueillir();
    }
    EXPECT_GE(RelaisTemoin.Descendus, Flux) << Requetes << " requests";
    EXPECT_LE(PireMs, RetardMaximalMs) << Requetes << " requests";
    // Reading again, the reader finds its link closed, after much less than the witness got.
    RelaisMuet.Suspendu = false;
    EXPECT_TRUE(Boucle.PomperEtAttendre([&] { return !Muet.TcpActif(); }, Patience * 1000));
    EXPECT_TRUE(RelaisMuet.ServeurFini);
    EXPECT_LT(RelaisMuet.Descendus + TailleMaxFileSortie, RelaisTemoin.Descendus);
    EXPECT_TRUE(Temoin.TcpActif());
    EXPECT_TRUE(Auteur.TcpActif());
    std::cerr << "[ lecteur arrete ] " << Requetes << " requetes, temoin " << RelaisTemoin.Descendus << " octets, lecteur "
              << RelaisMuet.Descendus << " octets, pire " << PireMs << " ms\n";
    for (TClientConnecte* Session : {&Muet, &Temoin, &Auteur}) Session->Desactiver(MDA_Silencieux, MasqueTcp);
  }

  // 4. Oversize and malformed frames, each from an address of its own.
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
      TrameClaire(0x110001, 0, Octets(3, 1)),  // a connection number asked with 3 bytes instead of 4
  };
  for (size_t k = 0; k < Malformees.size(); ++k) {
    const int S = Connecter(Loopback(4, 0, static_cast<uint8_t>(k + 1)), Port());
    ASSERT_GE(S, 0);
    EcrireTout(S, Malformees[k]);
    Patienter(100);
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

  // 6. Replay and spoofing. Another keyed client X, through a relay of its own.
  {
    TRelais RelaisX(Port());
    std::vector<std::string> ArgumentsX{"--serveur", "127.0.0.1:" + std::to_string(RelaisX.Port), "--identifiants",
                                        "-", "--etat", Modification.Etat, "ecouter", "--pendant", "600"};
    TProcessusEssai X(Client, ArgumentsX, Identifiants(Modification));
    ASSERT_TRUE(X.AttendreLigne("ecoute", Patience)) << X.Erreur();
    // C's last enciphered frame, on X's keyed connection: it deciphers to nothing there.
    Octets Chiffree;
    for (const Octets& T : RelaisC.TramesEnvoyees())
      if (T[1] == 2) Chiffree = T;
    ASSERT_FALSE(Chiffree.empty());
    RelaisX.Injecter(Chiffree);
    // A clear frame on X's keyed connection.
    RelaisX.Injecter(TrameClaire(0x70001, 0, Octets(23, 0)));
    // Frames naming other connections, C's among them, sent on a socket of their own.
    const int S = Connecter(Loopback(6, 0, 1), Port());
    ASSERT_GE(S, 0);
    for (int32_t Numero = 1; Numero <= 64; ++Numero) EcrireTout(S, TrameClaire(0x110001, Numero, Octets(4, 0)));
    Patienter(1000);
    close(S);
    X.Signaler(SIGTERM);
    EXPECT_EQ(X.Attendre(Patience), 0) << X.Sortie() << X.Erreur();
    EXPECT_EQ(X.Sortie().find("deconnecte"), std::string::npos) << X.Sortie();
  }

  // C's session lived through it all, each answer in time.
  Patienter(500);
  C->Signaler(SIGTERM);
  const std::string Sondes = VerifierSonde(*C);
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
  std::cerr << "[ resume ] " << Sondes << ", pic " << PicKo << " Kio\n";
}

}  // namespace
