// UDP presence: how the processes of the product find each other on the local network.
//
// A searcher (network/CommunicationUdpClient.h) broadcasts a presence request every 5 seconds; a
// server (network/CommunicationUdpServeur.h) that serves the requested application answers; each
// side then asks the other for its host record (network/EnvoiHost.h). Datagrams carry the frames
// of the TCP protocol (network/CommunicationIp.h), one or more per datagram, through an input
// buffer per peer, in clear: one pair of cipher settings in mode 1 serves every peer.
//
// A peer is a source address. It lives from its first datagram until 20 seconds without one, a
// CM_DECONNEXION or the deactivation, and gets a number that is never given again while the
// component lives. The table is capped (NombreMaxPairs): a flood of forged source addresses makes
// the peer silent the longest give its place instead of growing the table without end.
//
// Reception, for each datagram (at most 10241 bytes are read of it):
//  1. one that comes from one of this machine's addresses and from the local port is the
//     component's own broadcast: ignored;
//  2. `PresenceAutorisee` is asked (the server's limiter counts every datagram); when it refuses,
//     or the datagram is empty, the datagram is dropped;
//  3. `TamponPair`: a known peer has its 20-second timer restarted; an unknown source is put to the
//     connection-request event, then becomes a peer (next number, two buffers, the timer), the
//     peer-made and peers-changed events fire and the peer is asked for its host record
//     (CM_DEMANDER_HOST);
//  4. the datagram is added to the peer's input buffer and its frames are processed.
// Sending: addressing mode 0 sends one datagram to every peer, mode 2 to the peer of that number,
// mode 5 to the broadcast address on the remote port; other modes send nothing.
//
// Socket errors are told to the operator (runtime/Dialogues.h) in a box that closes by itself after
// 5 seconds, never one that waits: "would block" is not an error; an address in use and a port that
// cannot be resolved have their own texts with the local port; any other gets one general text.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "network/CommunicationIp.h"
#include "network/EnvoiHost.h"
#include "platform/Boucle.h"
#include "platform/Sockets.h"
#include "runtime/ChainesRessources.h"
#include "runtime/ProfilProtocole.h"
#include "runtime/Protocole.h"

inline constexpr uint32_t IntervallePresenceMs = 5000;
inline constexpr uint32_t DureeVieSilencieuseMs = 20000;
inline constexpr size_t TailleMaxDatagramme = 10241;
inline constexpr size_t NombreMaxPairsParDefaut = 256;
inline constexpr size_t TailleDemandePresence = 12;
inline constexpr size_t TailleNomApplication = 10;
inline constexpr int32_t DelaiBoiteErreurUdpMs = 5000;

// Which buffer of a peer is asked for.
enum class TypeSensTampon { Emission, Reception };

// What both sides keep of a peer.
struct TypePairUdp {
  virtual ~TypePairUdp() = default;
  TypeOctetsAdresseSocket AdresseSocket{};
  int32_t IdentPair = 0;
  TBufferDynamique TamponEmission;
  TBufferDynamique TamponReception;
  std::unique_ptr<plateforme::IMinuterie> Minuterie;  // 20 s without a datagram: forgotten
  uint64_t RangDernierDatagramme = 0;                 // rank of its last datagram, to find the most silent
};

class TCommunicationUdp : public TCommunicationIp {
 public:
  // An unknown source asks to become a peer; False refuses it (its datagram is dropped).
  using TypeSurRequeteConnexion = std::function<bool(const TypeOctetsAdresseSocket& AdresseSocket)>;
  // A peer was made (its number), or forgotten.
  using TypeSurCreationPair = std::function<void(int32_t IdentPair)>;
  using TypeSurLiberationPair = std::function<void(int32_t IdentPair)>;
  using TypeSurChangementPairs = std::function<void()>;

  // On Boucle, which must outlive the component.
  explicit TCommunicationUdp(plateforme::IBoucle& Boucle);
  ~TCommunicationUdp() override;

  // Settings, read at the activation.
  // PortLocal (the base's) is bound by the socket, "0" taking a free port (see PortLie); PortDistant
  // is where presence requests are broadcast.
  std::string AdresseDiffusion = AdresseDiffusionPresenceParDefaut;  // the console sets the profile's setting
  size_t NombreMaxPairs = NombreMaxPairsParDefaut;

  TypeSurRequeteConnexion SurRequeteConnexion;
  TypeSurCreationPair SurCreationPair;
  TypeSurLiberationPair SurLiberationPair;
  TypeSurChangementPairs SurChangementPairs;

  // Opens the UDP socket on the local port at `AdresseLiaison` (0.0.0.0 unless set: every interface),
  // allowed to broadcast, and watches it. False,
  // after the error was shown, when the socket could not be opened. Called by `Ouvrir` (with the
  // activation events) or directly.
  bool Activer() override;
  // Closes the socket (after the disconnection notice of the base when Raison is not 0); the peers
  // are the sides' to forget. Called by `Fermer` (with the deactivation events) or directly.
  void Desactiver(uint8_t Raison) override;
  bool Actif() const { return FSocket.Ouverte(); }
  // The port this component is reached at (remote for the searcher, local for the server).
  std::string LirePort() const override = 0;
  // The port the socket is bound to; 0 when inactive.
  uint16_t PortLie() const { return FPortLie; }

  // Broadcasts CM_DEMANDER_PRESENCE: the process kind and the application name.
  bool EnvoyerDemandePresence();

  // The peers, for reports and tests.
  size_t NombrePairs() const { return FPairs.size(); }
  const TypePairUdp* PairParAdresse(const TypeOctetsAdresseSocket& AdresseSocket) const;
  const TypePairUdp* PairParIdent(int32_t IdentPair) const;
  // Every peer, by increasing number.
  std::vector<const TypePairUdp*> ListePairs() const;
  // The cipher settings of every peer (mode 1, empty key).
  const TypeInfosConnexion& InfosConnexion() const { return FInfosConnexion; }

 protected:
  // True on the searcher; the limiter on the server. Asked for every datagram.
  virtual bool PresenceAutorisee() { return true; }
  // The peer's buffer of that direction, making the peer when the source is new (reception only).
  // Null when the source is refused or unknown.
  virtual TBufferDynamique* TamponPair(const TypeOctetsAdresseSocket& AdresseSocket, TypeSensTampon Sens,
                                       TypeInfosConnexion& Infos);
  // CM_SIGNALER_PRESENCE and CM_ENVOYER_HOST from a peer; the registered handlers call them.
  virtual bool TraiterSignalerPresence(const TypeOctetsAdresseSocket& AdresseSocket) = 0;
  virtual bool TraiterHostRecu(const TypeOctetsAdresseSocket& AdresseSocket, const uint8_t* Donnees,
                               size_t Taille) = 0;
  // A new, empty peer row of the side.
  virtual std::unique_ptr<TypePairUdp> CreerPair() = 0;
  // CM_DEMANDER_HOST from a known peer: the side answers with its host record.
  virtual void RepondreHost(const TypePairUdp& Pair) = 0;

  void EnvoyerTrame(const TypeAdresseConnexion& Adresse, std::vector<uint8_t>& Trame) override;

  // The peer of that address, or null; and its mutable row.
  TypePairUdp* TrouverPair(const TypeOctetsAdresseSocket& AdresseSocket);
  // Makes a peer of a new source (the connection-request event first); null when refused.
  TypePairUdp* AjouterPair(const TypeOctetsAdresseSocket& AdresseSocket);
  // Forgets a peer: PairOublie, the peer-freed event, then the peers-changed event.
  void OublierPair(int32_t IdentPair);
  // A peer is being forgotten (its row still whole); nothing here.
  virtual void PairOublie(const TypePairUdp&) {}
  // Forgets every peer without events (deactivation, start of an activation).
  void OublierPairs();
  void SignalerChangementPairs();
  // Sends a message to one peer (addressing mode 2).
  bool EnvoyerAuPair(const TypePairUdp& Pair, uint32_t Code, const void* Donnees, size_t Taille);
  // The application name as the presence request carries it (ShortString[10]).
  bool NomApplicationEgal(const uint8_t* ChaineCourte) const;
  // Tells the operator of a socket error (see above); does nothing for "would block". The texts
  // name Port, the local port unless said otherwise.
  void SignalerErreurSocket(plateforme::TypeErreurSocket Erreur);
  void SignalerErreurSocket(plateforme::TypeErreurSocket Erreur, const std::string& Port);

  plateforme::IBoucle& FBoucle;

 private:
  // Reads the datagrams waiting (a bounded number per notification).
  void LireDatagrammes();
  void TraiterDatagramme(const uint8_t* Donnees, size_t Taille, const plateforme::TypeAdresseSocket& Source);
  bool EstPropreDiffusion(const plateforme::TypeAdresseSocket& Source) const;
  // Gives the place of the peer silent the longest.
  void LibererPlace();
  void EnvoyerDatagramme(std::span<const uint8_t> Octets, const plateforme::TypeAdresseSocket& Destination);

  plateforme::TSocket FSocket;
  std::unique_ptr<plateforme::IVeille> FVeille;
  uint16_t FPortLie = 0;
  std::vector<uint32_t> FAdressesLocales;
  int32_t FIdentPairSuivant = 1;
  uint64_t FRangDatagramme = 0;
  TypeInfosConnexion FInfosConnexion;
  // The peers by address and by number. Shared so that a row stays alive while its own frames are
  // processed even when one of them makes it forgotten.
  std::map<TypeOctetsAdresseSocket, std::shared_ptr<TypePairUdp>> FPairs;
  std::map<int32_t, TypePairUdp*> FPairsParIdent;
};

extern TypeChaineRessource CommunicationUdp_RS_PortUtilise_S;
extern TypeChaineRessource CommunicationUdp_RS_ResolutionPort_S;
extern TypeChaineRessource CommunicationUdp_RS_ErreurReseau;

void InitialiserUniteCommunicationUdp();
void FinaliserUniteCommunicationUdp();
