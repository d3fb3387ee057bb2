// Raw non-blocking sockets: TCP and UDP over IPv4, for the network layer and its tests.
//
// Every socket is non-blocking and closed on exec; its readiness comes from the event loop's
// watches (`platform/Boucle.h`). The network layer reports socket errors by their Windows numbers,
// which its peers, traces and texts know, so every call here answers a `TypeErreurSocket` in that
// numbering: the errno of Linux is mapped once, in `ErreurSocketDepuisErrno`.
//
// Addresses are IPv4 in host order here; `TypeAdresseSocket` also has the 16-byte socket-address
// form (family 2, port in network order, address) that the client records and traces carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sockaddr_in;

namespace plateforme {

// Outcome of a socket call, in the Windows socket numbering.
enum class TypeErreurSocket : int32_t {
  Aucune = 0,
  Interrompu = 10004,
  AccesRefuse = 10013,
  Invalide = 10022,  // also any error without a Windows counterpart
  TropDeDescripteurs = 10024,
  Bloquant = 10035,  // the call would block: try again when the loop says ready
  EnCours = 10036,   // a connection under way: completes through the write watch
  PasUneSocket = 10038,
  MessageTropLong = 10040,
  AdresseUtilisee = 10048,
  AdresseIndisponible = 10049,
  ReseauHorsService = 10050,
  ReseauInaccessible = 10051,
  ConnexionAbandonnee = 10053,
  ConnexionReinitialisee = 10054,
  PlusDeTampons = 10055,
  DejaConnectee = 10056,
  NonConnectee = 10057,
  Fermee = 10058,
  DelaiDepasse = 10060,
  ConnexionRefusee = 10061,
  HoteInaccessible = 10065,
  ResolutionImpossible = 11004,  // a host, address or service name that gives no address or port
};

// The Windows number of a Linux errno.
TypeErreurSocket ErreurSocketDepuisErrno(int Errno);

// An IPv4 socket address, in host order.
struct TypeAdresseSocket {
  uint32_t Adresse = 0;
  uint16_t Port = 0;
  bool operator==(const TypeAdresseSocket&) const = default;
};

inline constexpr size_t TailleAdresseSocketOctets = 16;
inline constexpr uint16_t FamilleIPv4 = 2;
inline constexpr uint32_t AdresseIpNulle = 0x00000000;      // 0.0.0.0
inline constexpr uint32_t AdresseIpBoucle = 0x7F000001;     // 127.0.0.1
inline constexpr uint32_t AdresseIpDiffusion = 0xFFFFFFFF;  // 255.255.255.255

// The 16-byte form: bytes 0-1 the family (2, little-endian), 2-3 the port in network order, 4-7 the
// address in network order, 8-15 zero.
void EcrireAdresseSocket(const TypeAdresseSocket& Adresse,
                         std::span<uint8_t, TailleAdresseSocketOctets> Octets);
// The address of a 16-byte form; none when its family is not IPv4 (bytes 8-15 are not looked at).
std::optional<TypeAdresseSocket> LireAdresseSocket(
    std::span<const uint8_t, TailleAdresseSocketOctets> Octets);

sockaddr_in VersSockaddr(const TypeAdresseSocket& Adresse);
TypeAdresseSocket DepuisSockaddr(const sockaddr_in& Adresse);

// "a.b.c.d" of an address.
std::string TexteAdresseIp(uint32_t Adresse);
// "a.b.c.d:port".
std::string TexteAdresseSocket(const TypeAdresseSocket& Adresse);
// The address of a dotted "a.b.c.d" text (four decimal numbers of at most 255, nothing else).
std::optional<uint32_t> LireAdresseIp(std::string_view Texte);

// A port text, as settings and the network layer hold them: a decimal number of 0 to 65535, or a
// service name looked up for Protocole ("tcp" or "udp"). None when it is neither.
std::optional<uint16_t> PortDeTexte(std::string_view Texte, const char* Protocole);

// The IPv4 address of a host name (or of a dotted text); ResolutionImpossible when it has none.
// Blocks while the resolver answers: used only for a configured controller address.
TypeErreurSocket ResoudreNomHote(std::string_view Nom, uint32_t& Adresse);

// The IPv4 addresses of this machine's interfaces that are up, the loopback included.
std::vector<uint32_t> AdressesIpLocales();
// This machine's host name; empty when the system cannot tell it.
std::string NomMachine();

// Raises the soft limit of open descriptors to the hard limit; answers the soft limit now in force.
uint64_t AugmenterLimiteDescripteurs();

// One socket descriptor, closed when destroyed; movable, not copyable.
class TSocket {
 public:
  TSocket() = default;
  explicit TSocket(int Descripteur) : FDescripteur(Descripteur) {}
  TSocket(TSocket&& Autre) noexcept;
  TSocket& operator=(TSocket&& Autre) noexcept;
  TSocket(const TSocket&) = delete;
  TSocket& operator=(const TSocket&) = delete;
  ~TSocket() { Fermer(); }

  int Descripteur() const { return FDescripteur; }
  bool Ouverte() const { return FDescripteur >= 0; }
  void Fermer();
  // Gives the descriptor up without closing it.
  int Relacher();

 private:
  int FDescripteur = -1;
};

// A socket's own address, or its peer's; none when the system cannot tell it.
std::optional<TypeAdresseSocket> AdresseLocale(const TSocket& Socket);
std::optional<TypeAdresseSocket> AdressePair(const TSocket& Socket);

// A listening TCP socket with a reserve descriptor. When the process has no descriptor left, a
// connection waiting to be accepted would keep the listener readable and the loop spinning: the
// reserve is then given up for a moment to accept that connection and close it at once.
class TEcouteTcp {
 public:
  TEcouteTcp() = default;
  TEcouteTcp(TEcouteTcp&&) noexcept = default;
  TEcouteTcp& operator=(TEcouteTcp&&) noexcept = default;

  // Listens on Port (a number or a TCP service name: ResolutionImpossible when unknown) at
  // AdresseLiaison (a dotted address; "" or "0.0.0.0": every interface), with local addresses
  // reusable at once after a restart. Port "0" takes a free port (see AdresseLocale).
  TypeErreurSocket Ouvrir(std::string_view Port, std::string_view AdresseLiaison = "0.0.0.0");
  void Fermer();
  bool Ouverte() const { return FSocket.Ouverte(); }
  const TSocket& Socket() const { return FSocket; }

  // The next waiting connection, non-blocking and closed on exec, and its peer; Bloquant when none
  // waits. TropDeDescripteurs: one waiting connection was accepted and closed through the reserve.
  TypeErreurSocket Accepter(TSocket& Connexion, TypeAdresseSocket& Pair);

 private:
  TSocket FSocket;
  TSocket FReserve;
};

// Starts a non-blocking TCP connection to Distante, from Source when given (a local address, port 0
// for any). Aucune when connected at once; EnCours when under way: the write watch fires when it
// ends, and ResultatConnexion tells how. The socket is open in both cases, closed otherwise.
TypeErreurSocket ConnecterTcp(const TypeAdresseSocket& Distante, const TypeAdresseSocket* Source,
                              TSocket& Socket);
// How a connection under way ended (SO_ERROR): Aucune once connected.
TypeErreurSocket ResultatConnexion(const TSocket& Socket);

// Outcome of a receive or a send: the error, and the bytes moved.
struct TypeTransfertSocket {
  TypeErreurSocket Erreur = TypeErreurSocket::Aucune;
  size_t Octets = 0;
};

// Reads up to Taille (> 0) bytes. Nothing read without an error means the peer closed its side.
TypeTransfertSocket Recevoir(const TSocket& Socket, void* Tampon, size_t Taille);
// Sends what the socket takes now, never raising SIGPIPE; Bloquant with 0 bytes when it takes none.
TypeTransfertSocket Envoyer(const TSocket& Socket, const void* Donnees, size_t Taille);
// Which of the sockets have something to read now (bytes, the peer's close or an error), without
// waiting: their positions in Sockets, in order. A socket that is not open is never ready.
std::vector<size_t> SocketsLisibles(std::span<const TSocket* const> Sockets);
// The bytes waiting to be read (FIONREAD).
TypeErreurSocket OctetsEnAttente(const TSocket& Socket, size_t& Octets);
// TCP keep-alive probes on the connection, on or off.
TypeErreurSocket DefinirKeepAlive(const TSocket& Socket, bool Actif);
// Each send leaves at once (TCP_NODELAY) instead of waiting, while earlier bytes are not yet
// acknowledged, for more to fill a segment: a message protocol whose frames are written whole would
// otherwise stall a burst of small frames until the peer's delayed acknowledgement (some 40 ms).
TypeErreurSocket DefinirEnvoiImmediat(const TSocket& Socket, bool Actif);

// A UDP socket bound to Port (a number or a UDP service name) at AdresseLiaison, allowed to send to
// the broadcast address when Diffusion.
TypeErreurSocket OuvrirUdp(std::string_view Port, std::string_view AdresseLiaison, bool Diffusion,
                           TSocket& Socket);
// One datagram to Destination.
TypeTransfertSocket EnvoyerVers(const TSocket& Socket, const void* Donnees, size_t Taille,
                                const TypeAdresseSocket& Destination);
// One datagram, cut to Taille bytes, and where it came from.
TypeTransfertSocket RecevoirDe(const TSocket& Socket, void* Tampon, size_t Taille, TypeAdresseSocket& Source);

}  // namespace plateforme
