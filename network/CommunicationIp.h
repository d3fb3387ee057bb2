// The frame layer shared by the TCP and UDP components: frames built from messages, frames cut
// out of a connection's input buffer, and the registry that checks each message before its handler.
//
// A frame is [1, mode, body length n (Int32)] + n body bytes. Mode 1: the body is one zlib stream
// of the message (any zlib stream inflates: see `ConstruireTrame` for the one this side makes). Mode 2: the body is a cipher body (network/CryptageClientServeur.h)
// whose plaintext is the whole clear frame. A message is a 15-byte header [protocol, 0, code (UInt32),
// connection number (Int32), addressing mode, payload length p (UInt32)] + p payload bytes.
//
// Everything a peer sends is checked before it is used: a body is at most the connection's largest
// accepted size (0xA00000 at most) and is not read until all its bytes are in; inflating stops at
// 15 + 0xA00000 bytes; a cipher body's sizes must be those received; a header's payload length
// must fit in what was inflated. A frame that breaks a rule is a data-exchange fault: the peer's
// address is scored in the black list under "EchangeDonnées" and the whole input buffer is emptied,
// since nothing after a broken frame can be trusted to start a frame. A clear frame on a
// connection that receives enciphered frames, or an enciphered frame on one that does not, or one
// whose digest does not match, is consumed and dropped without a score: after authentication only
// a peer holding the session key can make the server run anything.
//
// Then the registry: each component registers the codes it accepts with their payload bounds and
// handler; an unknown code, or a payload out of bounds, is scored the same way and never reaches a
// handler. Messages handed to a handler go to the process-wide trace (network/TraceProtocole.h).
//
// Sending goes through the virtual `EnvoyerTrame`, which the TCP and UDP components implement for
// their recipients. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <array>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "network/AdresseSocket.h"
#include "network/BufferDynamique.h"
#include "network/CodesMessages.h"
#include "network/CryptageClientServeur.h"
#include "runtime/Protocole.h"

class TClassBlackListageClientServeur;

// The black-list category of every fault of this layer.
inline constexpr char CategorieEchangeDonnees[] =
    "EchangeDonn\xE9"
    "es";

// The destination or sender of a message: a connection number and an addressing mode, 5 bytes on
// the wire (Int32 then byte).
struct TypeAdresseConnexion {
  int32_t IdentConnexion = 0;
  uint8_t ModeAdressage = 0;
  bool operator==(const TypeAdresseConnexion&) const = default;
};
inline constexpr size_t TailleAdresseConnexion = 5;
void EcrireAdresseConnexion(const TypeAdresseConnexion& Adresse, uint8_t* Octets);
TypeAdresseConnexion LireAdresseConnexion(const uint8_t* Octets);

// The cipher setting of one direction of a connection: 68 bytes, the mode then the key text as a
// length byte and 66 character bytes.
inline constexpr uint8_t ModeConnexionClair = 1;
inline constexpr uint8_t ModeConnexionChiffre = 2;
inline constexpr size_t TailleMaxClefConnexion = 66;
struct TypeInfosConnexion {
  uint8_t Mode = ModeConnexionClair;
  std::string Clef;  // at most 66 bytes
  bool operator==(const TypeInfosConnexion&) const = default;
};
inline constexpr size_t TailleInfosConnexion = 68;
// Writes the record; a longer key is cut to 66 bytes, unused key bytes are zeros.
void EcrireInfosConnexion(const TypeInfosConnexion& Infos, uint8_t* Octets);
// Reads the record; a length byte above 66 counts as 66.
TypeInfosConnexion LireInfosConnexion(const uint8_t* Octets);

// Frame and message layouts.
inline constexpr uint8_t OctetProtocole = 1;
inline constexpr uint8_t ModeTrameClair = 1;
inline constexpr uint8_t ModeTrameChiffre = 2;
inline constexpr size_t TailleEnteteTrame = 6;
inline constexpr size_t TailleEnteteMessage = 15;
// The largest message inflated from a frame.
inline constexpr size_t TailleMaxMessageInflate = TailleEnteteMessage + TailleMaxMessage;

// A message cut out of a frame.
struct TypeMessageRecu {
  uint32_t Code = 0;
  TypeAdresseConnexion AdresseEmetteur;
  std::vector<uint8_t> Donnees;
};

// What `ChiffrerTrame` gives for one recipient: the shared clear frame itself, or a new enciphered
// frame that this object owns.
class TTrameEnvoyee {
 public:
  std::span<const uint8_t> Octets() const { return FOctets; }

 private:
  friend class TCommunicationIp;
  std::vector<uint8_t> FChiffree;
  std::span<const uint8_t> FOctets;
};

class TCommunicationIp;

// The frames of one clear frame for each of its recipients (`EnvoyerTrame`): the clear frame itself
// for those that take it clear, one enciphered frame per key text for the others, the plaintext
// digested once. Recipients that share a key text share the bytes.
class TTramesEnvoyees {
 public:
  // Trame and Communication must outlive this object.
  TTramesEnvoyees(TCommunicationIp& Communication, std::vector<uint8_t>& Trame)
      : FCommunication(Communication), FTrame(Trame) {}
  // The bytes to send to a recipient with these emission settings, valid while this object lives.
  std::span<const uint8_t> Pour(const TypeInfosConnexion& InfosEmission);

 private:
  TCommunicationIp& FCommunication;
  std::vector<uint8_t>& FTrame;
  bool FDigere = false;
  std::array<uint8_t, 16> FDigest{};
  std::unordered_map<std::string, std::vector<uint8_t>> FChiffrees;
};

class TCommunicationIp {
 public:
  // A handler: the peer's socket address, the message's address, code and payload. True goes on
  // with the next frame of the buffer. The object it runs on is bound into it.
  using TypeTraitementMessage =
      std::function<bool(const TypeOctetsAdresseSocket& AdresseSocket,
                         const TypeAdresseConnexion& AdresseEmetteur, uint32_t Code,
                         const uint8_t* Donnees, size_t Taille)>;

  struct TypeMessageEnregistre {
    uint32_t Code = 0;
    std::string Nom;  // at most 50 bytes
    uint32_t TailleMin = 0;
    uint32_t TailleMax = 0;
    TypeTraitementMessage Traitement;
  };

  // Events. None is required; a missing one means "go on" where it may refuse.
  using TypeSurRequete = std::function<bool(TCommunicationIp& Emetteur)>;  // False refuses
  using TypeSurNotification = std::function<void(TCommunicationIp& Emetteur)>;
  // A peer's socket address asking to connect; False refuses it.
  using TypeSurRequeteConnexion =
      std::function<bool(TCommunicationIp& Emetteur, const TypeOctetsAdresseSocket& AdresseSocket)>;
  // A peer was freed: its connection number and the number of the matching connection beyond.
  using TypeSurLiberationPair =
      std::function<void(TCommunicationIp& Emetteur, int32_t IdentConnexion, int32_t IdentAutre)>;
  // Fills the host record sent to a peer.
  using TypeRemplirHost = std::function<void(TCommunicationIp& Emetteur, std::vector<uint8_t>& Host)>;
  // A peer's host record arrived; False refuses the peer (the server's record only).
  using TypeSurReceptionHost =
      std::function<bool(TCommunicationIp& Emetteur, const TypeAdresseConnexion& AdresseEmetteur,
                         std::span<const uint8_t> Host)>;
  // A text message arrived (its 288-byte payload); True when handled, else it is shown.
  using TypeSurReceptionMessage =
      std::function<bool(TCommunicationIp& Emetteur, const TypeAdresseConnexion& AdresseEmetteur,
                         std::span<const uint8_t> Message)>;

  TCommunicationIp();
  TCommunicationIp(const TCommunicationIp&) = delete;
  TCommunicationIp& operator=(const TCommunicationIp&) = delete;
  // A component is deactivated by its most derived class's destructor: here the ends' operations
  // are gone already.
  virtual ~TCommunicationIp();

  // --- State

  bool Actif() const { return FActif; }
  // Activation: the activation request (none: go on), `Activer`, then the activation event when it
  // succeeded. True when active after. Nothing when already active.
  bool Ouvrir();
  // Deactivation, while active: the deactivation request unless Forcee (refused: stays active),
  // `Desactiver` (Raison), then the deactivation event once no longer active.
  void Fermer(bool Forcee, uint8_t Raison);

  // The local computer's name, at most 30 characters, taken at creation.
  const std::string& NomOrdinateurLocal() const { return FNomOrdinateurLocal; }
  std::string AdresseDistante = "127.0.0.1";
  std::string AdresseLiaison = "0.0.0.0";
  // Port texts: a number or a service name.
  std::string PortLocal = "0";
  std::string PortDistant = "0";
  // What presence requests announce.
  TypeGenreProcess GenreProcess = GP_Client;
  const std::string& NomApplication() const { return FNomApplication; }
  // Cut to 10 characters.
  void DefinirNomApplication(std::string_view Nom) { FNomApplication = std::string(Nom.substr(0, 10)); }

  TypeSurRequete SurRequeteActivation;
  TypeSurNotification SurActivation;
  TypeSurRequete SurRequeteDesactivation;
  TypeSurNotification SurDesactivation;
  TypeSurRequeteConnexion SurRequeteConnexion;
  TypeSurLiberationPair SurLiberationPair;
  TypeRemplirHost RemplirHostClient;
  TypeRemplirHost RemplirHostServeur;
  TypeSurReceptionHost SurReceptionHostClient;
  TypeSurReceptionHost SurReceptionHostServeur;
  TypeSurReceptionMessage SurReceptionMessage;

  // The black list that faults are scored in (not owned; null: faults are not scored).
  void DefinirBlackListage(TClassBlackListageClientServeur* Liste) { FBlackListage = Liste; }
  TClassBlackListageClientServeur* BlackListage() const { return FBlackListage; }

  // --- Sending

  // Frame of a whole message (header + payload): [1, 1, n] + one zlib stream. A message of at
  // least TailleMinCompression bytes is deflated at level NiveauCompressionTrames, measured
  // (bench/Reseau_bench.cpp prints level 1 against 9: the same sizes within a few bytes for the
  // request road's messages, for less time); a smaller one, or one whose payload is compressed
  // already (Stocker: the blocks of a stream), goes in stored blocks, which cost a copy and a
  // checksum: deflating a few dozen bytes saves nothing and costs more than the rest of the frame.
  // False, and no frame, when compression fails or the frame would pass the largest body a peer
  // accepts.
  static constexpr int NiveauCompressionTrames = 1;
  static constexpr size_t TailleMinCompression = 96;
  static bool ConstruireTrame(const uint8_t* Message, size_t Taille, std::vector<uint8_t>& Trame,
                              bool Stocker = false);
  // The frame for a recipient with these emission settings: mode 2, a new frame [1, 2, T] + the
  // cipher body of the whole clear frame under the settings' key; otherwise the clear frame itself
  // (its mode byte set to 1), shared by every such recipient.
  TTrameEnvoyee ChiffrerTrame(std::vector<uint8_t>& Trame, const TypeInfosConnexion& InfosEmission);
  // Frees an enciphered frame once sent.
  static void LibererTrameChiffree(TTrameEnvoyee& Trame);
  // The cipher prepared for a key text is let go (its connection went).
  void OublierClef(const std::string& Clef) { FCryptage.OublierClef(Clef); }
  // Builds the frame and hands it to `EnvoyerTrame`. False when the frame could not be built (the
  // message is then not sent).
  bool EmettreMessage(const TypeAdresseConnexion& Adresse, const uint8_t* Message, size_t Taille,
                      bool Stocker = false);
  // The 15-byte header (protocol byte = Protocole, or 1 when 0) + the payload, then `EmettreMessage`
  // (stored for CM_ENVOYER_STREAM, whose blocks are compressed already).
  bool EnvoyerMessageReseau(const TypeAdresseConnexion& Adresse, uint32_t Code, uint8_t Protocole,
                            const void* Donnees, size_t Taille);
  bool EnvoyerMessageVide(const TypeAdresseConnexion& Adresse, uint32_t Code, uint8_t Protocole) {
    return EnvoyerMessageReseau(Adresse, Code, Protocole, nullptr, 0);
  }

  // --- Receiving

  // Cuts one frame from the input buffer. True with the message; True with code 0 and no payload for
  // a frame consumed and dropped; False when the frame is not complete yet (nothing consumed) or on
  // a fault (scored against the socket address's IP, buffer emptied). TailleCorpsMaximale is the
  // connection's largest accepted body (at most 0xA00000), lower before authentication.
  bool ExtraireMessage(TBufferDynamique& Tampon, const TypeOctetsAdresseSocket& AdresseSocket,
                       const TypeInfosConnexion& InfosReception, TypeMessageRecu& Message,
                       uint32_t TailleCorpsMaximale = TailleMaxMessage);
  // The clear frame inside a cipher body received whole. False when the digest does not match.
  // Throws std::length_error for a body whose sizes are not those received.
  bool DechiffrerTrame(const uint8_t* Corps, size_t Taille, const TypeInfosConnexion& InfosReception,
                       std::vector<uint8_t>& TrameClaire);
  // Called each time bytes were added to a connection's input buffer: extracts and dispatches
  // frames while both succeed. A handler answering False leaves the rest for the next call.
  void TraiterTampon(TBufferDynamique& Tampon, const TypeOctetsAdresseSocket& AdresseSocket,
                     const TypeInfosConnexion& InfosReception,
                     uint32_t TailleCorpsMaximale = TailleMaxMessage);

  // --- Registry

  // Registers a code (the maximum before the minimum). A bound that is negative or above 0xA00000
  // becomes 0xA00000; the name is cut to 50 bytes. Always True.
  bool EnregistrerMessage(uint32_t Code, std::string_view Nom, TypeTraitementMessage Traitement,
                          int64_t TailleMax, int64_t TailleMin);
  // True when a row holds exactly this code.
  bool MessageEnregistre(uint32_t Code) const { return FRegistre.count(Code) != 0; }
  // The row of a code, null when none.
  const TypeMessageEnregistre* Message(uint32_t Code) const;
  // Checks the message against the registry and calls its handler. Code 0 without a payload passes
  // without effect; code 0 with one, an unknown code or a payload out of bounds is scored and
  // passes (True) without a handler. Otherwise the message is traced and the handler's answer
  // returned; a handler that throws gives False.
  bool Dispatcher(const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& AdresseEmetteur,
                  uint32_t Code, const uint8_t* Donnees, size_t Taille);

 protected:
  // The local port text.
  virtual std::string LirePort() const { return PortLocal; }
  // Called first for every dispatched message; nothing here.
  virtual void AvantTraitementMessage(const TypeOctetsAdresseSocket& AdresseSocket,
                                      const TypeAdresseConnexion& AdresseEmetteur, uint32_t Code);
  // Sends a frame to the recipients of the address (with `TTramesEnvoyees`). Nothing
  // here: the TCP and UDP components implement it.
  virtual void EnvoyerTrame(const TypeAdresseConnexion& Adresse, std::vector<uint8_t>& Trame);
  // The handlers of CM_ENVOYER_HOST, CM_DECONNEXION, CM_ENVOYER_MESSAGE and CM_DEMANDER_HOST, with
  // the handler's arguments. CM_DECONNEXION answers False here: the frames behind it wait (the TCP
  // ends read on at once after the notice of a logical connection carried by a socket that stays).
  virtual bool TraiterEnvoyerHost(const TypeOctetsAdresseSocket& AdresseSocket,
                                  const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees,
                                  size_t Taille);
  virtual bool TraiterDeconnexion(const TypeOctetsAdresseSocket& AdresseSocket,
                                  const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees,
                                  size_t Taille);
  // The text-message event; when it is missing or answers False, the text goes to the message box
  // as a notice that closes by itself, as data: control characters escaped, marked with the peer's
  // address. Never waits for anyone.
  virtual bool TraiterEnvoyerMessage(const TypeOctetsAdresseSocket& AdresseSocket,
                                     const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees,
                                     size_t Taille);
  virtual bool TraiterDemanderHost(const TypeOctetsAdresseSocket& AdresseSocket,
                                   const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees,
                                   size_t Taille);
  // Opens the communication: False here (the ends open their sockets).
  virtual bool Activer() { return false; }
  // Closes it: sends CM_DECONNEXION (Raison, 0) to `AdresseParDefaut` when Raison is not 0, then is
  // no longer active. The ends close their sockets and call this.
  virtual void Desactiver(uint8_t Raison);
  virtual TypeAdresseConnexion AdresseParDefaut() const { return {0, 2}; }

  // Registers the handlers of every component (the four above, with their bounds).
  void EnregistrerMessagesCommuns();
  // Registers a method of this component (of class T) as the handler of a code of the protocol,
  // under the code's name and bounds.
  template <typename T>
  void EnregistrerTraitement(uint32_t Code, bool (T::*Methode)(const TypeOctetsAdresseSocket&,
                                                                const TypeAdresseConnexion&, const uint8_t*, size_t)) {
    T* Objet = static_cast<T*>(this);
    const TypeCodeMessage* Ligne = TrouverCodeMessage(Code);
    EnregistrerMessage(
        Code, Ligne->Nom,
        [Objet, Methode](const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& Adresse, uint32_t,
                         const uint8_t* Donnees, size_t Taille) {
          return (Objet->*Methode)(AdresseSocket, Adresse, Donnees, Taille);
        },
        Ligne->TailleMax, Ligne->TailleMin);
  }
  void DefinirActif(bool Actif) { FActif = Actif; }

  // Scores a data-exchange fault against the peer.
  void SignalerFaute(const TypeOctetsAdresseSocket& AdresseSocket);

 private:
  friend class TTramesEnvoyees;
  // The enciphered frame [1, 2, T] + the cipher body of Trame under Clef, into Chiffree; Digest, when
  // given, is the MD5 digest of Trame.
  void ChiffrerTrameSous(const std::vector<uint8_t>& Trame, const std::string& Clef,
                         const std::array<uint8_t, 16>* Digest, std::vector<uint8_t>& Chiffree);
  // Reads the message inside a clear frame's zlib body. False for a fault.
  static bool LireMessage(const uint8_t* Corps, size_t Taille, TypeMessageRecu& Message);

  bool FActif = false;
  std::string FNomOrdinateurLocal;
  std::string FNomApplication;
  TClassBlackListageClientServeur* FBlackListage = nullptr;
  TClassCryptageClientServeur FCryptage;  // the one frame cipher, keyed before each use
  std::multimap<uint32_t, TypeMessageEnregistre> FRegistre;
};

// Inflates one zlib stream, stopping at Limite bytes of output. False when the stream is corrupt or
// incomplete, or would inflate past the limit.
bool InflaterBorne(const uint8_t* Source, size_t Taille, size_t Limite, std::vector<uint8_t>& Sortie);

// The same over a stream given in pieces, each inflated as it comes (the blocks of a transfer), so
// that the whole is in hand as soon as its last piece is. The output grows with what the stream
// gives, never from what a peer announces.
class TInflateurBorne {
 public:
  explicit TInflateurBorne(size_t Limite);
  TInflateurBorne(const TInflateurBorne&) = delete;
  TInflateurBorne& operator=(const TInflateurBorne&) = delete;
  ~TInflateurBorne();
  // Inflates the next piece. False, for good, when the stream is corrupt or would inflate past the
  // limit (what it gave is then let go); once it has ended, further pieces are not read.
  bool Ajouter(const uint8_t* Source, size_t Taille);
  // Room for Taille bytes of output in all (at most the limit), reserved at once so that the output
  // is neither moved nor its pages touched twice as it grows; only what the stream gives is ever
  // written.
  void Prevoir(size_t Taille);
  // The stream's end was met.
  bool Fini() const { return FFini; }
  // What was inflated so far (the whole stream once Fini).
  std::vector<uint8_t>& Sortie() { return FSortie; }

 private:
  struct TEtat;
  std::unique_ptr<TEtat> FEtat;
  size_t FLimite;
  bool FFini = false;
  bool FEchec = false;
  std::vector<uint8_t> FSortie;
  size_t FCapaciteConseillee = 0;  // the output's room when its pages were last advised
  // Fails for good: False.
  bool Echouer();
  // The output's whole huge pages asked of the kernel, for its present room.
  void ConseillerPages();
};

// How long a peer's text stays shown, in milliseconds: the notice closes by itself.
inline constexpr int32_t DelaiNoticePair = 10000;
// A peer's text as shown: "[a.b.c.d] " then the text cut to 255 bytes, each control character
// written "\xNN".
std::string TexteMessagePair(const TypeOctetsAdresseSocket& AdresseSocket, std::string_view Texte);
