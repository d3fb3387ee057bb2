/*
 * Wraps the system's IPv4 socket calls behind owned descriptors and one error type. Addresses and
 * ports are kept in host byte order and swapped where they enter or leave a sockaddr_in. The
 * sockets handed out are non-blocking, so Bloquant and EnCours are ordinary answers, after which
 * the caller waits for readiness. A server calls TEcouteTcp::Ouvrir, then Accepter; a client calls
 * ConnecterTcp, then ResultatConnexion; both then use Envoyer and Recevoir. The opening functions
 * work on a local TSocket and hand it over on success, so an early return closes it.
 */
#include "platform/Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <utility>

namespace plateforme {

namespace {

using E = TypeErreurSocket;

// To be called straight after the failed call: another system call in between may overwrite errno.
E ErreurCourante() {
  return ErreurSocketDepuisErrno(errno);
}

// Both flags are set by socket itself, not by a later fcntl, so a child started meanwhile by
// another thread cannot inherit the descriptor.
int NouvelleSocket(int Type) {
  return socket(AF_INET, Type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// The local address of a bind: a port text and a dotted address ("" for every interface).
E AdresseDeLiaison(std::string_view Port, std::string_view Adresse, const char* Protocole,
                   TypeAdresseSocket& Resultat) {
  // The port may be a number or a service name, but the address only a dotted one: a host name is
  // refused, not looked up. Port 0 is accepted and leaves the choice to the kernel.
  const std::optional<uint16_t> Numero = PortDeTexte(Port, Protocole);
  if (!Numero) return E::ResolutionImpossible;
  std::optional<uint32_t> Ip = Adresse.empty() ? AdresseIpNulle : LireAdresseIp(Adresse);
  if (!Ip) return E::ResolutionImpossible;
  Resultat = {*Ip, *Numero};
  return E::Aucune;
}

E Lier(int Descripteur, const TypeAdresseSocket& Adresse) {
  const sockaddr_in Forme = VersSockaddr(Adresse);
  if (bind(Descripteur, reinterpret_cast<const sockaddr*>(&Forme), sizeof Forme) != 0)
    return ErreurCourante();
  return E::Aucune;
}

// The pair's address or the local one. A socket that is closed, or not connected when the pair is
// asked for, gives nullopt; ResultatConnexion relies on this.
std::optional<TypeAdresseSocket> AdresseDe(int Descripteur, bool DuPair) {
  sockaddr_in Forme{};
  socklen_t Taille = sizeof Forme;
  auto* Generique = reinterpret_cast<sockaddr*>(&Forme);
  const int Resultat =
      DuPair ? getpeername(Descripteur, Generique, &Taille) : getsockname(Descripteur, Generique, &Taille);
  if (Resultat != 0 || Forme.sin_family != AF_INET) return std::nullopt;
  return DepuisSockaddr(Forme);
}

// Turns the result of a send or receive into an error and a count. Zero is a success here: from
// Recevoir on a TCP socket, with a non-empty buffer, it means the pair has finished sending.
TypeTransfertSocket Transfert(ssize_t Resultat) {
  if (Resultat < 0) return {ErreurCourante(), 0};
  return {E::Aucune, static_cast<size_t>(Resultat)};
}

}  // namespace

// Several errno values share one answer, and one that is not listed becomes Invalide. A closed
// TSocket holds -1, for which the system answers EBADF, so using it gives PasUneSocket.
TypeErreurSocket ErreurSocketDepuisErrno(int Errno) {
  switch (Errno) {
    case 0:
      return E::Aucune;
    case EINTR:
      return E::Interrompu;
    case EACCES:
    case EPERM:
      return E::AccesRefuse;
    case EMFILE:
    case ENFILE:
      return E::TropDeDescripteurs;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where the two constants are equal, as on Linux, a second case label of the same value would
    // not compile.
    case EWOULDBLOCK:
#endif
      return E::Bloquant;
    case EINPROGRESS:
    case EALREADY:
      return E::EnCours;
    case ENOTSOCK:
    case EBADF:
      return E::PasUneSocket;
    case EMSGSIZE:
      return E::MessageTropLong;
    case EADDRINUSE:
      return E::AdresseUtilisee;
    case EADDRNOTAVAIL:
      return E::AdresseIndisponible;
    case ENETDOWN:
      return E::ReseauHorsService;
    case ENETUNREACH:
      return E::ReseauInaccessible;
    case ECONNABORTED:
      return E::ConnexionAbandonnee;
    case ECONNRESET:
    case EPIPE:
      return E::ConnexionReinitialisee;
    case ENOBUFS:
    case ENOMEM:
      return E::PlusDeTampons;
    case EISCONN:
      return E::DejaConnectee;
    case ENOTCONN:
      return E::NonConnectee;
    case ESHUTDOWN:
      return E::Fermee;
    case ETIMEDOUT:
      return E::DelaiDepasse;
    case ECONNREFUSED:
      return E::ConnexionRefusee;
    case EHOSTUNREACH:
    case EHOSTDOWN:
      return E::HoteInaccessible;
    default:
      return E::Invalide;
  }
}

void EcrireAdresseSocket(const TypeAdresseSocket& Adresse,
                         std::span<uint8_t, TailleAdresseSocketOctets> Octets) {
  Octets[0] = static_cast<uint8_t>(FamilleIPv4);
  Octets[1] = static_cast<uint8_t>(FamilleIPv4 >> 8);
  Octets[2] = static_cast<uint8_t>(Adresse.Port >> 8);
  Octets[3] = static_cast<uint8_t>(Adresse.Port);
  Octets[4] = static_cast<uint8_t>(Adresse.Adresse >> 24);
  Octets[5] = static_cast<uint8_t>(Adresse.Adresse >> 16);
  Octets[6] = static_cast<uint8_t>(Adresse.Adresse >> 8);
  Octets[7] = static_cast<uint8_t>(Adresse.Adresse);
  for (size_t I = 8; I < TailleAdresseSocketOctets; ++I) Octets[I] = 0;
}

// Reverses EcrireAdresseSocket. Another family is refused; the octets from 8 on are not looked at.
std::optional<TypeAdresseSocket> LireAdresseSocket(
    std::span<const uint8_t, TailleAdresseSocketOctets> Octets) {
  if ((Octets[0] | Octets[1] << 8) != FamilleIPv4) return std::nullopt;
  TypeAdresseSocket Adresse;
  Adresse.Port = static_cast<uint16_t>(Octets[2] << 8 | Octets[3]);
  Adresse.Adresse =
      uint32_t{Octets[4]} << 24 | uint32_t{Octets[5]} << 16 | uint32_t{Octets[6]} << 8 | Octets[7];
  return Adresse;
}

sockaddr_in VersSockaddr(const TypeAdresseSocket& Adresse) {
  sockaddr_in Forme{};
  Forme.sin_family = AF_INET;
  Forme.sin_port = htons(Adresse.Port);
  Forme.sin_addr.s_addr = htonl(Adresse.Adresse);
  return Forme;
}

TypeAdresseSocket DepuisSockaddr(const sockaddr_in& Adresse) {
  return {ntohl(Adresse.sin_addr.s_addr), ntohs(Adresse.sin_port)};
}

std::string TexteAdresseIp(uint32_t Adresse) {
  return std::to_string(Adresse >> 24) + '.' + std::to_string(Adresse >> 16 & 0xFF) + '.' +
         std::to_string(Adresse >> 8 & 0xFF) + '.' + std::to_string(Adresse & 0xFF);
}

std::string TexteAdresseSocket(const TypeAdresseSocket& Adresse) {
  return TexteAdresseIp(Adresse.Adresse) + ':' + std::to_string(Adresse.Port);
}

std::optional<uint32_t> LireAdresseIp(std::string_view Texte) {
  uint32_t Adresse = 0;
  const char* Position = Texte.data();
  const char* const Fin = Texte.data() + Texte.size();
  for (int Partie = 0; Partie < 4; ++Partie) {
    if (Partie > 0) {
      if (Position == Fin || *Position != '.') return std::nullopt;
      ++Position;
    }
    // One to three digits: no sign, no space, no empty part.
    const char* Debut = Position;
    while (Position != Fin && Position - Debut < 4 && *Position >= '0' && *Position <= '9') ++Position;
    // The scan takes up to four digits so that a part too long shows here: "1234" stops at a
    // length of 4 and is refused.
    if (Position == Debut || Position - Debut > 3) return std::nullopt;
    unsigned Valeur = 0;
    std::from_chars(Debut, Position, Valeur);
    if (Valeur > 255) return std::nullopt;
    Adresse = Adresse << 8 | Valeur;
  }
  if (Position != Fin) return std::nullopt;
  return Adresse;
}

// A text made wholly of digits is the port itself, refused above 65535; any other is looked up as
// a service name for Protocole ("tcp" or "udp" here).
std::optional<uint16_t> PortDeTexte(std::string_view Texte, const char* Protocole) {
  if (Texte.empty()) return std::nullopt;
  unsigned Valeur = 0;
  const auto [Fin, Erreur] = std::from_chars(Texte.data(), Texte.data() + Texte.size(), Valeur);
  if (Erreur == std::errc() && Fin == Texte.data() + Texte.size()) {
    if (Valeur > 65535) return std::nullopt;
    return static_cast<uint16_t>(Valeur);
  }
  // Reached when the number did not take up the whole text or overflowed. "80a" and "99999999999"
  // are bad numbers, not service names, so they are refused without a lookup.
  if (Texte.front() >= '0' && Texte.front() <= '9') return std::nullopt;
  const std::string Nom(Texte);
  servent Entree{};
  servent* Trouvee = nullptr;
  char Tampon[1024];
  // The reentrant form keeps the entry in Tampon rather than in static storage shared between
  // threads. An entry too large for it counts as not found.
  if (getservbyname_r(Nom.c_str(), Protocole, &Entree, Tampon, sizeof Tampon, &Trouvee) != 0 || !Trouvee)
    return std::nullopt;
  return ntohs(static_cast<uint16_t>(Trouvee->s_port));
}

// A dotted address is answered at once; any other name goes through getaddrinfo, which can block
// the calling thread while it waits for a name server. Adresse is left as it was on failure.
TypeErreurSocket ResoudreNomHote(std::string_view Nom, uint32_t& Adresse) {
  if (const std::optional<uint32_t> Ip = LireAdresseIp(Nom)) {
    Adresse = *Ip;
    return E::Aucune;
  }
  if (Nom.empty()) return E::ResolutionImpossible;
  addrinfo Indications{};
  Indications.ai_family = AF_INET;
  // Without a socket type, getaddrinfo would list each address once per type. Only the first
  // address of the list is used.
  Indications.ai_socktype = SOCK_STREAM;
  addrinfo* Liste = nullptr;
  if (getaddrinfo(std::string(Nom).c_str(), nullptr, &Indications, &Liste) != 0 || !Liste)
    return E::ResolutionImpossible;
  Adresse = ntohl(reinterpret_cast<const sockaddr_in*>(Liste->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(Liste);
  return E::Aucune;
}

// One entry per IPv4 address, so an interface with two addresses gives two; loopback is included
// when it is up. An empty list may also mean that the interfaces could not be read.
std::vector<uint32_t> AdressesIpLocales() {
  std::vector<uint32_t> Adresses;
  ifaddrs* Liste = nullptr;
  if (getifaddrs(&Liste) != 0) return Adresses;
  for (const ifaddrs* Interface = Liste; Interface; Interface = Interface->ifa_next) {
    // ifa_addr is null for an interface that has no address, so it is tested before the family is
    // read.
    if (!Interface->ifa_addr || Interface->ifa_addr->sa_family != AF_INET) continue;
    if (!(Interface->ifa_flags & IFF_UP)) continue;
    Adresses.push_back(ntohl(reinterpret_cast<const sockaddr_in*>(Interface->ifa_addr)->sin_addr.s_addr));
  }
  freeifaddrs(Liste);
  return Adresses;
}

std::string NomMachine() {
  // Zeroed and one byte longer than what gethostname is given, so the name is always terminated.
  char Nom[HOST_NAME_MAX + 1] = {};
  if (gethostname(Nom, sizeof Nom - 1) != 0) return {};
  return Nom;
}

// Raises the soft limit to the hard one, which needs no privilege. Returns the limit in force
// afterwards, still the former one if the raise was refused, or 0 when it cannot be read.
uint64_t AugmenterLimiteDescripteurs() {
  rlimit Limite{};
  if (getrlimit(RLIMIT_NOFILE, &Limite) != 0) return 0;
  if (Limite.rlim_cur < Limite.rlim_max) {
    rlimit Nouvelle = Limite;
    Nouvelle.rlim_cur = Limite.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &Nouvelle) == 0) Limite = Nouvelle;
  }
  return static_cast<uint64_t>(Limite.rlim_cur);
}

TSocket::TSocket(TSocket&& Autre) noexcept : FDescripteur(Autre.Relacher()) {}

TSocket& TSocket::operator=(TSocket&& Autre) noexcept {
  // Without this test, moving a socket onto itself would close its descriptor.
  if (this != &Autre) {
    Fermer();
    FDescripteur = Autre.Relacher();
  }
  return *this;
}

void TSocket::Fermer() {
  if (FDescripteur >= 0) close(FDescripteur);
  // Set back to -1 so that a second Fermer, or the destructor after it, cannot close a number the
  // system has since given to another file.
  FDescripteur = -1;
}

// Gives up ownership without closing: whoever receives the number must close it.
int TSocket::Relacher() {
  return std::exchange(FDescripteur, -1);
}

std::optional<TypeAdresseSocket> AdresseLocale(const TSocket& Socket) {
  return AdresseDe(Socket.Descripteur(), false);
}

std::optional<TypeAdresseSocket> AdressePair(const TSocket& Socket) {
  return AdresseDe(Socket.Descripteur(), true);
}

// Closes any former listener first, even when the new one then fails. Both members are set at the
// very end, so after an error the object is closed, never half open.
TypeErreurSocket TEcouteTcp::Ouvrir(std::string_view Port, std::string_view AdresseLiaison) {
  Fermer();
  TypeAdresseSocket Adresse;
  if (const E Erreur = AdresseDeLiaison(Port, AdresseLiaison, "tcp", Adresse); Erreur != E::Aucune)
    return Erreur;
  TSocket Socket(NouvelleSocket(SOCK_STREAM));
  if (!Socket.Ouverte()) return ErreurCourante();
  const int Oui = 1;
  // Lets a restarted server bind its port again while connections of the former run are still in
  // TIME_WAIT.
  setsockopt(Socket.Descripteur(), SOL_SOCKET, SO_REUSEADDR, &Oui, sizeof Oui);
  if (const E Erreur = Lier(Socket.Descripteur(), Adresse); Erreur != E::Aucune) return Erreur;
  if (listen(Socket.Descripteur(), SOMAXCONN) != 0) return ErreurCourante();
  // A descriptor held for nothing but to be given up: Accepter frees it when the process has none
  // left.
  TSocket Reserve(open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (!Reserve.Ouverte()) return ErreurCourante();
  FSocket = std::move(Socket);
  FReserve = std::move(Reserve);
  return E::Aucune;
}

void TEcouteTcp::Fermer() {
  FSocket.Fermer();
  FReserve.Fermer();
}

// Returns one connection per call, or Bloquant when none is waiting. Connexion and Pair are
// changed only on success.
TypeErreurSocket TEcouteTcp::Accepter(TSocket& Connexion, TypeAdresseSocket& Pair) {
  if (!FSocket.Ouverte()) return E::PasUneSocket;
  for (;;) {
    sockaddr_in Forme{};
    socklen_t Taille = sizeof Forme;
    const int Descripteur = accept4(FSocket.Descripteur(), reinterpret_cast<sockaddr*>(&Forme), &Taille,
                                    SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (Descripteur >= 0) {
      Connexion = TSocket(Descripteur);
      Pair = DepuisSockaddr(Forme);
      return E::Aucune;
    }
    // Kept now, because the close, accept4 and open calls below may change errno.
    const int Erreur = errno;
    if (Erreur == EINTR) continue;
    // A connection that died before it was accepted: the next one may be fine.
    if (Erreur == ECONNABORTED) continue;
    // With no descriptor left, the waiting connection would stay in the queue and keep the
    // listener readable, and a loop watching it would spin. Giving up the reserve frees one
    // number, enough to accept that connection and close it at once; the reserve is then taken
    // again. The caller still gets TropDeDescripteurs.
    if ((Erreur == EMFILE || Erreur == ENFILE) && FReserve.Ouverte()) {
      FReserve.Fermer();
      const int Refusee = accept4(FSocket.Descripteur(), nullptr, nullptr, SOCK_CLOEXEC);
      if (Refusee >= 0) close(Refusee);
      FReserve = TSocket(open("/dev/null", O_RDONLY | O_CLOEXEC));
    }
    return ErreurSocketDepuisErrno(Erreur);
  }
}

// EnCours is the usual answer and not a failure: Socket is then open, and the caller waits until
// it is writable before asking ResultatConnexion. On any other error Socket is left closed.
// Source, when given, fixes the local address; its port 0 lets the kernel choose one.
TypeErreurSocket ConnecterTcp(const TypeAdresseSocket& Distante, const TypeAdresseSocket* Source,
                              TSocket& Socket) {
  Socket.Fermer();
  TSocket Nouvelle(NouvelleSocket(SOCK_STREAM));
  if (!Nouvelle.Ouverte()) return ErreurCourante();
  if (Source)
    if (const E Erreur = Lier(Nouvelle.Descripteur(), *Source); Erreur != E::Aucune) return Erreur;
  const sockaddr_in Forme = VersSockaddr(Distante);
  int Resultat;
  do {
    Resultat = connect(Nouvelle.Descripteur(), reinterpret_cast<const sockaddr*>(&Forme), sizeof Forme);
  } while (Resultat != 0 && errno == EINTR);
  if (Resultat != 0 && errno != EINPROGRESS) return ErreurCourante();
  Socket = std::move(Nouvelle);
  return Resultat == 0 ? E::Aucune : E::EnCours;
}

TypeErreurSocket ResultatConnexion(const TSocket& Socket) {
  int Erreur = 0;
  socklen_t Taille = sizeof Erreur;
  // Reading SO_ERROR also clears it, so a failed connection reports its reason once; the caller
  // must keep that first answer.
  if (getsockopt(Socket.Descripteur(), SOL_SOCKET, SO_ERROR, &Erreur, &Taille) != 0) return ErreurCourante();
  if (Erreur != 0) return ErreurSocketDepuisErrno(Erreur);
  // Not failed yet, but maybe not connected yet either.
  return AdressePair(Socket) ? E::Aucune : E::EnCours;
}

TypeTransfertSocket Recevoir(const TSocket& Socket, void* Tampon, size_t Taille) {
  ssize_t Resultat;
  do {
    Resultat = recv(Socket.Descripteur(), Tampon, Taille, 0);
  } while (Resultat < 0 && errno == EINTR);
  return Transfert(Resultat);
}

// May take fewer bytes than Taille when the send buffer is nearly full: the caller sends the rest
// later. MSG_NOSIGNAL makes a connection closed by the pair an error (ConnexionReinitialisee)
// instead of a SIGPIPE, which by default ends the process.
TypeTransfertSocket Envoyer(const TSocket& Socket, const void* Donnees, size_t Taille) {
  ssize_t Resultat;
  do {
    Resultat = send(Socket.Descripteur(), Donnees, Taille, MSG_NOSIGNAL);
  } while (Resultat < 0 && errno == EINTR);
  return Transfert(Resultat);
}

// Asks without waiting (a timeout of 0) and returns indices into Sockets, in rising order. Null
// and closed entries are skipped, so Positions maps each request back to its index: with the
// second of three closed, request 1 stands for index 2.
std::vector<size_t> SocketsLisibles(std::span<const TSocket* const> Sockets) {
  std::vector<pollfd> Demandes;
  std::vector<size_t> Positions;
  Demandes.reserve(Sockets.size());
  for (size_t i = 0; i < Sockets.size(); ++i)
    if (Sockets[i] && Sockets[i]->Ouverte()) {
      Demandes.push_back({Sockets[i]->Descripteur(), POLLIN, 0});
      Positions.push_back(i);
    }
  std::vector<size_t> Lisibles;
  if (Demandes.empty()) return Lisibles;
  int Resultat;
  do {
    Resultat = poll(Demandes.data(), Demandes.size(), 0);
  } while (Resultat < 0 && errno == EINTR);
  if (Resultat <= 0) return Lisibles;
  for (size_t k = 0; k < Demandes.size(); ++k)
    if (Demandes[k].revents != 0) Lisibles.push_back(Positions[k]);
  return Lisibles;
}

// Zero does not tell an idle connection from one the pair has closed; Recevoir does. Octets is
// left unchanged on failure.
TypeErreurSocket OctetsEnAttente(const TSocket& Socket, size_t& Octets) {
  int Nombre = 0;
  if (ioctl(Socket.Descripteur(), FIONREAD, &Nombre) != 0) return ErreurCourante();
  Octets = static_cast<size_t>(Nombre < 0 ? 0 : Nombre);
  return E::Aucune;
}

TypeErreurSocket DefinirKeepAlive(const TSocket& Socket, bool Actif) {
  const int Valeur = Actif ? 1 : 0;
  if (setsockopt(Socket.Descripteur(), SOL_SOCKET, SO_KEEPALIVE, &Valeur, sizeof Valeur) != 0)
    return ErreurCourante();
  return E::Aucune;
}

// Actif turns Nagle's algorithm off: small writes leave at once instead of waiting for earlier
// data to be acknowledged.
TypeErreurSocket DefinirEnvoiImmediat(const TSocket& Socket, bool Actif) {
  const int Valeur = Actif ? 1 : 0;
  if (setsockopt(Socket.Descripteur(), IPPROTO_TCP, TCP_NODELAY, &Valeur, sizeof Valeur) != 0)
    return ErreurCourante();
  return E::Aucune;
}

TypeErreurSocket OuvrirUdp(std::string_view Port, std::string_view AdresseLiaison, bool Diffusion,
                           TSocket& Socket) {
  Socket.Fermer();
  TypeAdresseSocket Adresse;
  if (const E Erreur = AdresseDeLiaison(Port, AdresseLiaison, "udp", Adresse); Erreur != E::Aucune)
    return Erreur;
  TSocket Nouvelle(NouvelleSocket(SOCK_DGRAM));
  if (!Nouvelle.Ouverte()) return ErreurCourante();
  if (Diffusion) {
    const int Oui = 1;
    // Without this option, the system refuses a send to a broadcast address with EACCES, which
    // would come back as AccesRefuse.
    if (setsockopt(Nouvelle.Descripteur(), SOL_SOCKET, SO_BROADCAST, &Oui, sizeof Oui) != 0)
      return ErreurCourante();
  }
  if (const E Erreur = Lier(Nouvelle.Descripteur(), Adresse); Erreur != E::Aucune) return Erreur;
  Socket = std::move(Nouvelle);
  return E::Aucune;
}

// One call is one datagram, sent whole or not at all; one too large for the protocol gives
// MessageTropLong.
TypeTransfertSocket EnvoyerVers(const TSocket& Socket, const void* Donnees, size_t Taille,
                                const TypeAdresseSocket& Destination) {
  const sockaddr_in Forme = VersSockaddr(Destination);
  ssize_t Resultat;
  do {
    Resultat = sendto(Socket.Descripteur(), Donnees, Taille, MSG_NOSIGNAL,
                      reinterpret_cast<const sockaddr*>(&Forme), sizeof Forme);
  } while (Resultat < 0 && errno == EINTR);
  return Transfert(Resultat);
}

TypeTransfertSocket RecevoirDe(const TSocket& Socket, void* Tampon, size_t Taille,
                               TypeAdresseSocket& Source) {
  sockaddr_in Forme{};
  socklen_t TailleForme = sizeof Forme;
  ssize_t Resultat;
  do {
    // MSG_TRUNC: the datagram's real length, to tell one cut short.
    Resultat = recvfrom(Socket.Descripteur(), Tampon, Taille, MSG_TRUNC, reinterpret_cast<sockaddr*>(&Forme),
                        &TailleForme);
  } while (Resultat < 0 && errno == EINTR);
  if (Resultat < 0) return {ErreurCourante(), 0};
  Source = DepuisSockaddr(Forme);
  // A datagram of 1500 bytes read into a buffer of 512 gives MessageTropLong with a count of 512:
  // the start is in Tampon, Source is set, and the remainder is lost.
  if (static_cast<size_t>(Resultat) > Taille) return {E::MessageTropLong, Taille};
  return {E::Aucune, static_cast<size_t>(Resultat)};
}

}  // namespace plateforme
