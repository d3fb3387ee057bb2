/*
 * Exercises the socket layer over the loopback interface: the byte and text forms of addresses,
 * the mapping of errno to Windows numbers, then TCP and UDP exchanges inside one process.
 * Listeners and UDP sockets open on port "0", so the system picks a free one, and the tests read
 * the real address back before anyone connects or sends. As the sockets do not block, a test that
 * must wait sets a watch on a TBoucleFactice and pumps it until the callback has changed a
 * captured variable. TConnexionEssai builds on TServeurEssai to hand a test both ends of an
 * established connection.
 */
#include "platform/Sockets.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/BoucleFactice.h"
#include "tests/platform/PaireSockets.h"

using namespace plateforme;
using E = TypeErreurSocket;

namespace {

TEST(AdresseSocket, FormeDeSeizeOctets) {
  // 192.168.1.20, port 49300 (0xC094): family 2 little-endian, port and address in network order.
  const TypeAdresseSocket Adresse{0xC0A80114, 49300};
  std::array<uint8_t, TailleAdresseSocketOctets> Octets;
  // Filled with a value other than zero, so that the eight zero bytes at the end prove that
  // EcrireAdresseSocket writes all sixteen and leaves no old content behind.
  Octets.fill(0xAA);
  EcrireAdresseSocket(Adresse, Octets);
  const std::array<uint8_t, 16> Attendus = {0x02, 0x00, 0xC0, 0x94, 0xC0, 0xA8, 0x01, 0x14,
                                            0,    0,    0,    0,    0,    0,    0,    0};
  EXPECT_EQ(Octets, Attendus);
  EXPECT_EQ(LireAdresseSocket(Octets), Adresse);

  // The same bytes as the system's own IPv4 socket address.
  const sockaddr_in Forme = VersSockaddr(Adresse);
  // The copy below goes into an array of 16 bytes: a larger sockaddr_in would overrun it, a
  // smaller one would leave bytes unset in the comparison.
  static_assert(sizeof Forme == TailleAdresseSocketOctets);
  std::array<uint8_t, 16> Systeme;
  std::memcpy(Systeme.data(), &Forme, sizeof Forme);
  EXPECT_EQ(Systeme, Attendus);
  EXPECT_EQ(DepuisSockaddr(Forme), Adresse);

  // Another family read from a record or a peer is no IPv4 address.
  Octets[0] = 23;
  // Only the first byte changed since the successful reading above, so the refusal comes from the
  // family alone.
  EXPECT_FALSE(LireAdresseSocket(Octets));
}

TEST(AdresseSocket, Textes) {
  EXPECT_EQ(TexteAdresseIp(AdresseIpBoucle), "127.0.0.1");
  EXPECT_EQ(TexteAdresseSocket({0x0A000001, 80}), "10.0.0.1:80");
  struct {
    const char* Texte;
    std::optional<uint32_t> Adresse;
  } const Cas[] = {
      {"127.0.0.1", AdresseIpBoucle}, {"255.255.255.255", AdresseIpDiffusion},
      {"0.0.0.0", AdresseIpNulle},    {"10.0.0.255", 0x0A0000FF},
      {"010.0.0.1", 0x0A000001},  // decimal, never octal
      {"10.0.0.256", std::nullopt},   {"10.0.0", std::nullopt},
      {"10.0.0.1.", std::nullopt},    {"10..0.1", std::nullopt},
      {" 10.0.0.1", std::nullopt},  // spaces are the caller's to remove
      {"10.0.0.1 ", std::nullopt},    {"10.0.0.+1", std::nullopt},
      {"1000.0.0.1", std::nullopt},   {"0010.0.0.1", std::nullopt},
      {"localhost", std::nullopt},    {"", std::nullopt},
  };
  // The length of each part counts as well as its value: "010" is taken as 10, but "0010" is
  // refused although it would also make 10.
  for (const auto& C : Cas) EXPECT_EQ(LireAdresseIp(C.Texte), C.Adresse) << C.Texte;
}

TEST(AdresseSocket, PortsEnTexte) {
  struct {
    const char* Texte;
    const char* Protocole;
    // Empty when the text gives no port; port 0 is a result like another, which listeners use to
    // ask for a free port.
    std::optional<uint16_t> Port;
  } const Cas[] = {
      {"49300", "tcp", 49300},     {"0", "tcp", 0},
      {"65535", "udp", 65535},     {"65536", "tcp", std::nullopt},
      {"-1", "tcp", std::nullopt}, {"80x", "tcp", std::nullopt},
      {"", "tcp", std::nullopt},   {"http", "tcp", 80},  // a service name (/etc/services)
      {"domain", "udp", 53},       {"service-qui-n-existe-pas", "tcp", std::nullopt},
  };
  // The two service names that succeed need a system whose services database lists http for tcp
  // and domain for udp.
  for (const auto& C : Cas) EXPECT_EQ(PortDeTexte(C.Texte, C.Protocole), C.Port) << C.Texte;
}

TEST(ErreursSocket, NumerotationWindows) {
  struct {
    int Errno;
    E Erreur;
    int32_t Numero;
  } const Cas[] = {
      {0, E::Aucune, 0},
      {EAGAIN, E::Bloquant, 10035},
      {EWOULDBLOCK, E::Bloquant, 10035},
      {EINPROGRESS, E::EnCours, 10036},
      {EADDRINUSE, E::AdresseUtilisee, 10048},
      {ECONNRESET, E::ConnexionReinitialisee, 10054},
      {EPIPE, E::ConnexionReinitialisee, 10054},
      {ECONNREFUSED, E::ConnexionRefusee, 10061},
      {ETIMEDOUT, E::DelaiDepasse, 10060},
      {EMFILE, E::TropDeDescripteurs, 10024},
      {ENOTCONN, E::NonConnectee, 10057},
      {EHOSTUNREACH, E::HoteInaccessible, 10065},
      {ELOOP, E::Invalide, 10022},  // no Windows counterpart
  };
  for (const auto& C : Cas) {
    // Several errno values may lead to one error: EPIPE and ECONNRESET both give 10054, so callers
    // have a single case for a lost connection.
    EXPECT_EQ(ErreurSocketDepuisErrno(C.Errno), C.Erreur) << C.Errno;
    // The enumerator's own value is the Windows number, so a plain cast is enough to obtain it;
    // renumbering the enumeration would break this.
    EXPECT_EQ(static_cast<int32_t>(C.Erreur), C.Numero);
  }
  EXPECT_EQ(static_cast<int32_t>(E::ResolutionImpossible), 11004);
}

TEST(Machine, AdressesNomEtLimite) {
  const std::vector<uint32_t> Adresses = AdressesIpLocales();
  // Searched for rather than expected at a given index: the other addresses and their order depend
  // on the machine.
  EXPECT_NE(std::find(Adresses.begin(), Adresses.end(), AdresseIpBoucle), Adresses.end());
  EXPECT_FALSE(NomMachine().empty());

  uint32_t Adresse = 0;
  EXPECT_EQ(ResoudreNomHote("10.1.2.3", Adresse), E::Aucune);
  EXPECT_EQ(Adresse, 0x0A010203u);
  EXPECT_EQ(ResoudreNomHote("localhost", Adresse), E::Aucune);
  EXPECT_EQ(Adresse >> 24, 127u);
  EXPECT_EQ(ResoudreNomHote("", Adresse), E::ResolutionImpossible);

  rlimit Avant{};
  getrlimit(RLIMIT_NOFILE, &Avant);
  EXPECT_EQ(AugmenterLimiteDescripteurs(), static_cast<uint64_t>(Avant.rlim_max));
  // The limit belongs to the whole process, so the former one is put back for the tests that
  // follow.
  setrlimit(RLIMIT_NOFILE, &Avant);
}

// A listener on a free loopback port.
struct TServeurEssai {
  TServeurEssai() {
    EXPECT_EQ(Ecoute.Ouvrir("0", "127.0.0.1"), E::Aucune);
    // Read after the opening: the port asked for was 0, and the one the system chose is known only
    // once the socket is bound.
    Adresse = *AdresseLocale(Ecoute.Socket());
  }
  TEcouteTcp Ecoute;
  TypeAdresseSocket Adresse;
};

TEST(SocketsTcp, ConnexionDepuisUneSourceChoisieSurLaBoucleFactice) {
  TServeurEssai Serveur;
  EXPECT_EQ(Serveur.Adresse.Adresse, AdresseIpBoucle);
  ASSERT_NE(Serveur.Adresse.Port, 0);

  TBoucleFactice Boucle;
  TSocket Client;
  // Tests stand for distinct peers by their loopback address.
  const TypeAdresseSocket Source{0x7F000102, 0};
  // A connection that does not block usually is still in progress on return, but on the loopback
  // it may already be complete; both are right.
  const E Debut = ConnecterTcp(Serveur.Adresse, &Source, Client);
  ASSERT_TRUE(Debut == E::EnCours || Debut == E::Aucune);
  E Fin = E::EnCours;
  // The socket becomes writable once the attempt has ended, well or badly, so ResultatConnexion
  // must be asked which. Fin keeps EnCours until then, which is what the wait tests.
  auto Connexion = Boucle.Veiller(Client.Descripteur(), TypeSensVeille::Ecriture,
                                  [&] { Fin = ResultatConnexion(Client); });
  ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Fin != E::EnCours; }, 1000));
  EXPECT_EQ(Fin, E::Aucune);
  Connexion.reset();

  TSocket Acceptee;
  TypeAdresseSocket Pair;
  ASSERT_EQ(Serveur.Ecoute.Accepter(Acceptee, Pair), E::Aucune);
  EXPECT_EQ(Pair.Adresse, Source.Adresse);
  // The source was given with port 0; comparing whole addresses also checks the port the kernel
  // assigned.
  EXPECT_EQ(Pair, *AdresseLocale(Client));
  EXPECT_EQ(*AdressePair(Acceptee), Pair);
  // On Linux an accepted socket does not inherit these flags from its listener, so they have to be
  // set for each connection.
  EXPECT_TRUE(fcntl(Acceptee.Descripteur(), F_GETFL) & O_NONBLOCK);
  EXPECT_TRUE(fcntl(Acceptee.Descripteur(), F_GETFD) & FD_CLOEXEC);
  EXPECT_EQ(Serveur.Ecoute.Accepter(Acceptee, Pair), E::Bloquant) << "no other connection waits";
}

// A client connected to a test listener, and the connection accepted; waits go through watches,
// so that the fake loop gives the kernel its real time.
struct TConnexionEssai {
  // The result of ConnecterTcp is not examined, as the acceptance proves the connection. A wait
  // that fails here records a failure without stopping the test, hence the check of Acceptee at
  // the start of the test.
  TConnexionEssai() {
    ConnecterTcp(Serveur.Adresse, nullptr, Client);
    auto Veille = Boucle.Veiller(Serveur.Ecoute.Socket().Descripteur(), TypeSensVeille::Lecture,
                                 [&] { Serveur.Ecoute.Accepter(Acceptee, Pair); });
    EXPECT_TRUE(Boucle.PomperEtAttendre([&] { return Acceptee.Ouverte(); }, 1000));
  }
  // Waits until the accepted socket is readable.
  bool AttendreLisible() {
    // The peer's close also makes the socket readable, so this serves to wait for the end of the
    // stream as well as for bytes.
    bool Lisible = false;
    auto Veille = Boucle.Veiller(Acceptee.Descripteur(), TypeSensVeille::Lecture, [&] { Lisible = true; });
    return Boucle.PomperEtAttendre([&] { return Lisible; }, 1000);
  }
  TServeurEssai Serveur;
  TBoucleFactice Boucle;
  TSocket Client, Acceptee;
  TypeAdresseSocket Pair;
};

TEST(SocketsTcp, EchangeAttenteEtFermeture) {
  TConnexionEssai C;
  ASSERT_TRUE(C.Acceptee.Ouverte());
  EXPECT_EQ(DefinirKeepAlive(C.Acceptee, true), E::Aucune);

  char Tampon[64];
  // Nothing sent yet gives Bloquant, which must stay distinct from the end of the stream: zero
  // bytes without an error.
  EXPECT_EQ(Recevoir(C.Acceptee, Tampon, sizeof Tampon).Erreur, E::Bloquant);
  const std::string Message = "CM_DEMANDER_INFOS_VERSION,";
  const TypeTransfertSocket Envoi = Envoyer(C.Client, Message.data(), Message.size());
  EXPECT_EQ(Envoi.Erreur, E::Aucune);
  EXPECT_EQ(Envoi.Octets, Message.size());

  ASSERT_TRUE(C.AttendreLisible());
  size_t EnAttente = 0;
  // Counting does not consume: the reception that follows still gets the whole message.
  EXPECT_EQ(OctetsEnAttente(C.Acceptee, EnAttente), E::Aucune);
  EXPECT_EQ(EnAttente, Message.size());
  const TypeTransfertSocket Recu = Recevoir(C.Acceptee, Tampon, sizeof Tampon);
  EXPECT_EQ(Recu.Erreur, E::Aucune);
  EXPECT_EQ(std::string(Tampon, Recu.Octets), Message);

  // The peer closes: nothing read, without an error.
  C.Client.Fermer();
  ASSERT_TRUE(C.AttendreLisible());
  const TypeTransfertSocket Fin = Recevoir(C.Acceptee, Tampon, sizeof Tampon);
  EXPECT_EQ(Fin.Erreur, E::Aucune);
  EXPECT_EQ(Fin.Octets, 0u);
  // Sending to a peer that went away is an error, never a SIGPIPE.
  TypeTransfertSocket Apres;
  // The first send may succeed, because the peer's reset comes back only in answer to it; a later
  // one then fails. The bound of 100 keeps the loop finite if no error ever comes.
  for (int I = 0; I < 100 && Apres.Erreur == E::Aucune; ++I) Apres = Envoyer(C.Acceptee, "x", 1);
  EXPECT_EQ(Apres.Erreur, E::ConnexionReinitialisee);
}

TEST(SocketsTcp, LisiblesSansAttendre) {
  TPaireSockets Octets, Silence, Fin;
  // Each descriptor is duplicated, so that the TSocket and the pair each have their own to close.
  TSocket LitOctets(dup(Octets.B)), LitRien(dup(Silence.B)), LitFin(dup(Fin.B)), Aucune;
  Octets.Ecrire("x");
  shutdown(Fin.A, SHUT_WR);
  // Bytes and a close are ready; silence, a null and a socket not open never are.
  const TSocket* Sockets[] = {&LitRien, &LitOctets, nullptr, &Aucune, &LitFin};
  // The results are indexes in the given list, null entries counted: LitOctets is at 1 and LitFin
  // at 4.
  EXPECT_EQ(SocketsLisibles(Sockets), (std::vector<size_t>{1, 4}));
  EXPECT_TRUE(SocketsLisibles({}).empty());
  // Read empty, it is no longer ready.
  EXPECT_EQ(Octets.LireB(), "x");
  // The end of the stream cannot be used up, so LitFin stays ready.
  EXPECT_EQ(SocketsLisibles(Sockets), (std::vector<size_t>{4}));
}

TEST(SocketsTcp, EchecsDeConnexionEtDEcoute) {
  TServeurEssai Serveur;
  TEcouteTcp Seconde;
  EXPECT_EQ(Seconde.Ouvrir(std::to_string(Serveur.Adresse.Port), "127.0.0.1"), E::AdresseUtilisee);
  EXPECT_FALSE(Seconde.Ouverte());
  EXPECT_EQ(Seconde.Ouvrir("service-qui-n-existe-pas"), E::ResolutionImpossible);
  EXPECT_EQ(Seconde.Ouvrir("0", "127.0.0.300"), E::ResolutionImpossible);
  TSocket Socket;
  TypeAdresseSocket Pair;
  // After the failed openings the listener holds no socket, and accepting on it reports that as an
  // error.
  EXPECT_EQ(Seconde.Accepter(Socket, Pair), E::PasUneSocket);

  // Nobody listens any more on that port: the connection is refused, told through the write watch.
  const TypeAdresseSocket Fermee = Serveur.Adresse;
  Serveur.Ecoute.Fermer();
  TSocket Client;
  // The refusal may come at once or after EnCours, so both paths must end in ConnexionRefusee.
  const E Debut = ConnecterTcp(Fermee, nullptr, Client);
  if (Debut == E::EnCours) {
    TBoucleFactice Boucle;
    E Fin = E::EnCours;
    auto Veille = Boucle.Veiller(Client.Descripteur(), TypeSensVeille::Ecriture,
                                 [&] { Fin = ResultatConnexion(Client); });
    ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Fin != E::EnCours; }, 1000));
    EXPECT_EQ(Fin, E::ConnexionRefusee);
  } else {
    EXPECT_EQ(Debut, E::ConnexionRefusee);
  }
}

// Descriptors are given lowest first: if 9 is the first free one, a limit of 9 allows 0 to 8, all
// taken. Of three waiting clients, two are dropped under that limit, the third is accepted once it
// is raised, and a fourth call finds nothing. The exit code, 1 to 4, names the step that failed.
TEST(SocketsTcp, PlusDeDescripteursLaReserveVideLaFile) {
  // In a child process: the test lowers the descriptor limit of the whole process.
  EXPECT_EXIT(
      {
        TServeurEssai Serveur;
        TSocket Clients[3];
        for (TSocket& Client : Clients) ConnecterTcp(Serveur.Adresse, nullptr, Client);
        usleep(50000);  // the handshakes end in the kernel
        // No descriptor left: the limit is the lowest one free.
        const int Libre = open("/dev/null", O_RDONLY);
        close(Libre);
        rlimit Limite{};
        getrlimit(RLIMIT_NOFILE, &Limite);
        const rlim_t Haute = Limite.rlim_cur;
        Limite.rlim_cur = static_cast<rlim_t>(Libre);
        setrlimit(RLIMIT_NOFILE, &Limite);
        TSocket Connexion;
        TypeAdresseSocket Pair;
        // Each time, one waiting connection is taken off the queue and closed: the listener does
        // not stay readable for ever. The second time shows the reserve was taken back.
        if (Serveur.Ecoute.Accepter(Connexion, Pair) != E::TropDeDescripteurs) std::_Exit(1);
        if (Serveur.Ecoute.Accepter(Connexion, Pair) != E::TropDeDescripteurs) std::_Exit(2);
        Limite.rlim_cur = Haute;
        setrlimit(RLIMIT_NOFILE, &Limite);
        if (Serveur.Ecoute.Accepter(Connexion, Pair) != E::Aucune) std::_Exit(3);
        if (Serveur.Ecoute.Accepter(Connexion, Pair) != E::Bloquant) std::_Exit(4);
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(SocketsUdp, DatagrammesEtTroncature) {
  TSocket Serveur, Client;
  ASSERT_EQ(OuvrirUdp("0", "127.0.0.1", false, Serveur), E::Aucune);
  ASSERT_EQ(OuvrirUdp("0", "127.0.0.1", true, Client), E::Aucune);
  const TypeAdresseSocket AdresseServeur = *AdresseLocale(Serveur);
  const TypeAdresseSocket AdresseClient = *AdresseLocale(Client);
  TSocket Occupe;
  EXPECT_EQ(OuvrirUdp(std::to_string(AdresseServeur.Port), "127.0.0.1", false, Occupe), E::AdresseUtilisee);

  // Exactly the length of "presence": the 9 bytes of "trop long" lose their last one, and the
  // error comes along with the 8 bytes that fitted.
  char Tampon[8];
  TypeAdresseSocket Source;
  EXPECT_EQ(RecevoirDe(Serveur, Tampon, sizeof Tampon, Source).Erreur, E::Bloquant);
  EXPECT_EQ(EnvoyerVers(Client, "presence", 8, AdresseServeur).Octets, 8u);
  EXPECT_EQ(EnvoyerVers(Client, "trop long", 9, AdresseServeur).Octets, 9u);

  TBoucleFactice Boucle;
  std::vector<std::string> Recus;
  std::vector<E> Erreurs;
  // Each call takes one datagram, so the two sent above need two calls; they wait in the kernel
  // until the loop is pumped.
  auto Veille = Boucle.Veiller(Serveur.Descripteur(), TypeSensVeille::Lecture, [&] {
    const TypeTransfertSocket R = RecevoirDe(Serveur, Tampon, sizeof Tampon, Source);
    Recus.emplace_back(Tampon, R.Octets);
    Erreurs.push_back(R.Erreur);
    EXPECT_EQ(Source, AdresseClient);
  });
  ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Recus.size() == 2; }, 1000));
  EXPECT_EQ(Recus, (std::vector<std::string>{"presence", "trop lon"}));
  EXPECT_EQ(Erreurs, (std::vector<E>{E::Aucune, E::MessageTropLong}));
}

}  // namespace
