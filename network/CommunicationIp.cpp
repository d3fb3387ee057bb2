/*
 * Turns a code and its payload into a framed zlib stream, enciphered when the connection has a
 * key, and turns received bytes back into messages for registered handlers. Sending goes from
 * EnvoyerMessageReseau through ConstruireTrame to EnvoyerTrame, which does nothing here and is
 * left to derived classes; ciphering is a separate step on the built frame. Receiving goes from
 * TraiterTampon through ExtraireMessage and LireMessage to Dispatcher, which checks sizes against
 * the registry before it calls a handler. Both directions share one cipher object, FCryptage,
 * while the zlib states for messages are kept per thread.
 */
#include "network/CommunicationIp.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

#include "network/BlackListageClientServeur.h"
#include "network/Horloge.h"
#include "network/MessagesTcp.h"
#include "network/TraceProtocole.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/GrandesPages.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Dialogues.h"
#include "runtime/Octets.h"

namespace {

// In bytes; EnregistrerMessage cuts a longer name to this length rather than refuse it.
constexpr size_t TailleMaxNomMessage = 50;

// Brings a signed bound into the range 0 to TailleMaxMessage. A negative value stands for the
// largest size: -1 gives 0xA00000, as does 0xA00001, while 0 and 500 stay as they are.
uint32_t BorneTaille(int64_t Taille) {
  return (Taille < 0 || Taille > static_cast<int64_t>(TailleMaxMessage)) ? TailleMaxMessage
                                                                         : static_cast<uint32_t>(Taille);
}

}  // namespace

// Fills five bytes: the identifier in bytes 0 to 3, low byte first, then the addressing mode in
// byte 4. Octets must have room for them, since nothing is checked here.
void EcrireAdresseConnexion(const TypeAdresseConnexion& Adresse, uint8_t* Octets) {
  EcrireLE<int32_t>(Octets, Adresse.IdentConnexion);
  Octets[4] = Adresse.ModeAdressage;
}

TypeAdresseConnexion LireAdresseConnexion(const uint8_t* Octets) {
  return {LireLE<int32_t>(Octets), Octets[4]};
}

// Writes a block of fixed size: the mode, one length byte, then the key. Clearing the block first
// leaves zeros after a short key instead of whatever the caller's memory held.
void EcrireInfosConnexion(const TypeInfosConnexion& Infos, uint8_t* Octets) {
  std::memset(Octets, 0, TailleInfosConnexion);
  Octets[0] = Infos.Mode;
  // A key longer than the field is cut, and the length byte records the cut length, so the reader
  // gets back the bytes that were really written.
  const size_t Longueur = std::min(Infos.Clef.size(), TailleMaxClefConnexion);
  Octets[1] = static_cast<uint8_t>(Longueur);
  std::memcpy(Octets + 2, Infos.Clef.data(), Longueur);
}

TypeInfosConnexion LireInfosConnexion(const uint8_t* Octets) {
  TypeInfosConnexion Infos;
  Infos.Mode = Octets[0];
  // The length byte comes from the block and could be as high as 255; the clamp keeps the read
  // inside the key field.
  const size_t Longueur = std::min<size_t>(Octets[1], TailleMaxClefConnexion);
  Infos.Clef.assign(reinterpret_cast<const char*>(Octets + 2), Longueur);
  return Infos;
}

struct TInflateurBorne::TEtat {
  z_stream Flux{};
  bool Pret = false;
  // inflateEnd is called only on a stream that inflateInit accepted, which is what Pret records.
  ~TEtat() {
    if (Pret) inflateEnd(&Flux);
  }
};

// A failed zlib set-up is not thrown: it sets FEchec, and the first call to Ajouter then returns
// false.
TInflateurBorne::TInflateurBorne(size_t Limite) : FEtat(std::make_unique<TEtat>()), FLimite(Limite) {
  FEtat->Pret = inflateInit(&FEtat->Flux) == Z_OK;
  FEchec = !FEtat->Pret;
}

TInflateurBorne::~TInflateurBorne() = default;

// Makes the failure final and returns the memory at once. Swapping with an empty vector frees the
// storage, where clear() would keep its capacity.
bool TInflateurBorne::Echouer() {
  FEchec = true;
  std::vector<uint8_t>().swap(FSortie);
  return false;
}

// Takes the next piece of a stream that may be cut anywhere. True means that nothing is wrong so
// far, not that the stream is complete; FFini tells that. Once the end is reached, further pieces
// are accepted and ignored.
bool TInflateurBorne::Ajouter(const uint8_t* Source, size_t Taille) {
  if (FEchec) return false;
  z_stream& Flux = FEtat->Flux;
  // Inflated into a small buffer that stays in the cache, then appended: the output grows as a
  // vector's capacity does, no byte of it zeroed first.
  thread_local std::array<uint8_t, 64 * 1024> Morceau;
  // zlib's pointer is not const, but inflate only reads the input. next_in is set once and inflate
  // moves it forward, so the loop renews only avail_in.
  Flux.next_in = const_cast<Bytef*>(Source);
  size_t Entree = Taille;
  while (!FFini) {
    const uInt PartEntree = static_cast<uInt>(std::min<size_t>(Entree, std::numeric_limits<uInt>::max()));
    // Never more than the limit allows: one byte past it tells a stream that goes on.
    const size_t Place = std::min(Morceau.size(), FLimite - FSortie.size() + 1);
    Flux.avail_in = PartEntree;
    Flux.next_out = Morceau.data();
    Flux.avail_out = static_cast<uInt>(Place);
    const int Resultat = inflate(&Flux, Z_NO_FLUSH);
    const size_t Lus = PartEntree - Flux.avail_in, Ecrits = Place - Flux.avail_out;
    Entree -= Lus;
    // With a limit of 100 and 90 bytes held, Place is 11: an eleventh byte makes 101 and the
    // stream is refused before anything is appended.
    if (FSortie.size() + Ecrits > FLimite) {
      return Echouer();
    }
    FSortie.insert(FSortie.end(), Morceau.data(), Morceau.data() + Ecrits);
    // A changed capacity means the vector has moved to new memory, which has not had the
    // large-page advice yet.
    if (FSortie.capacity() != FCapaciteConseillee) ConseillerPages();
    if (Resultat == Z_STREAM_END) {
      FFini = true;
      break;
    }
    // Z_BUF_ERROR only says that this call could not progress, as when a piece ended exactly on a
    // full buffer. Other codes, a request for a preset dictionary included, are failures.
    if (Resultat != Z_OK && Resultat != Z_BUF_ERROR) {
      return Echouer();
    }
    // Room left in the buffer: the stream waits for input, the next piece's when this one is used.
    if (Flux.avail_out != 0) {
      if (Entree == 0) break;
      // Input and room were both available and nothing moved: another turn would do the same for
      // ever.
      if (Lus == 0 && Ecrits == 0) {
        return Echouer();
      }
    }
  }
  return true;
}

// Reserves ahead to avoid repeated moves while the output grows. The expected size is capped by
// the limit, so a large announcement cannot reserve more than the stream may produce.
void TInflateurBorne::Prevoir(size_t Taille) {
  FSortie.reserve(std::min(Taille, FLimite));
  ConseillerPages();
}

void TInflateurBorne::ConseillerPages() {
  // A base's image is tens of megabytes written once: in small pages its faults, not its inflation,
  // bounded the stream (about 850 us a block of 4096 bytes under a hypervisor).
  FCapaciteConseillee = FSortie.capacity();
  plateforme::ConseillerGrandesPages(FSortie.data(), FSortie.capacity());
}

// Inflates a complete stream in one call. Sortie is emptied first and filled only after the end of
// stream was seen, so a false return leaves it empty and never with partial data.
bool InflaterBorne(const uint8_t* Source, size_t Taille, size_t Limite, std::vector<uint8_t>& Sortie) {
  Sortie.clear();
  // The stream inflates into a room each thread keeps from one message to the next, and only what it
  // gave is copied out: growing, zero-filling and copying a new buffer for every message cost several
  // times the inflation itself, most of all for a hostile frame that inflates to the bound and is
  // refused. A room above the largest message is given back after the stream (a base's image).
  thread_local std::unique_ptr<uint8_t[]> Piece;
  thread_local size_t Capacite = 0;
  // Runs on each way out, exceptions and early returns included, and gives the room back only when
  // it outgrew an ordinary message.
  struct TRendre {
    ~TRendre() {
      if (Capacite > TailleMaxMessageInflate) {
        Piece.reset();
        Capacite = 0;
      }
    }
  } Rendre;
  // Grows with what the stream gives, never from what a peer announces; the bytes inflated so far
  // move with the room.
  const auto Agrandir = [](size_t Nouvelle, size_t Gardes) {
    if (Nouvelle <= Capacite) return;
    auto Plus = std::make_unique_for_overwrite<uint8_t[]>(Nouvelle);
    // Only the first Gardes bytes are copied, as the rest of the old room holds nothing produced
    // yet. The caller must recompute next_out afterwards, which the loop does at each turn.
    if (Gardes > 0) std::memcpy(Plus.get(), Piece.get(), Gardes);
    Piece = std::move(Plus);
    Capacite = Nouvelle;
  };
  // One inflate state kept per thread and reset for each message: setting one up allocates and frees
  // several kilobytes per message, which costs more than inflating a small one.
  struct TEtatInflate {
    z_stream Flux{};
    bool Pret = false;
    ~TEtatInflate() {
      if (Pret) inflateEnd(&Flux);
    }
  };
  thread_local TEtatInflate Etat;
  if (!Etat.Pret) {
    Etat.Flux = z_stream{};
    if (inflateInit(&Etat.Flux) != Z_OK) return false;
    Etat.Pret = true;
  } else if (inflateReset(&Etat.Flux) != Z_OK) {
    // A state that cannot be reset is dropped, and Pret at false makes the next message on this
    // thread set up a new one.
    inflateEnd(&Etat.Flux);
    Etat.Pret = false;
    return false;
  }
  z_stream& Flux = Etat.Flux;
  // The first guess is four times the input, at least 256 and at most the limit: 10 bytes give 256
  // and 1000 give 4000. If the thread already holds a larger room, the line after the growth uses
  // all of it, up to the limit.
  size_t Room = std::min(Limite, std::max<size_t>(Taille * 4, 256));
  Agrandir(Room, 0);
  Room = std::min(Limite, Capacite);
  Flux.next_in = const_cast<Bytef*>(Source);
  size_t Entree = Taille;
  size_t Produits = 0;
  int Resultat = Z_OK;
  for (;;) {
    const uInt PartEntree = static_cast<uInt>(std::min<size_t>(Entree, std::numeric_limits<uInt>::max()));
    Flux.avail_in = PartEntree;
    Flux.next_out = Piece.get() + Produits;
    Flux.avail_out = static_cast<uInt>(std::min<size_t>(Room - Produits, std::numeric_limits<uInt>::max()));
    const uInt SortieAvant = Flux.avail_out;
    Resultat = inflate(&Flux, Z_NO_FLUSH);
    Produits += SortieAvant - Flux.avail_out;
    Entree -= PartEntree - Flux.avail_in;
    if (Resultat == Z_STREAM_END) break;
    // Leaves with the error in Resultat; the test after the loop refuses everything but
    // Z_STREAM_END.
    if (Resultat != Z_OK && Resultat != Z_BUF_ERROR) break;
    if (Resultat == Z_BUF_ERROR && Flux.avail_out != 0 && Flux.avail_in == PartEntree) break;  // stuck
    if (Flux.avail_out == 0) {
      // The output is full and the stream goes on: grow, unless the limit is reached.
      if (Room >= Limite) {
        Resultat = Z_BUF_ERROR;
        break;
      }
      // Doubling keeps the number of moves low: from 256, an output of 1500 bytes takes three
      // growths, to 512, 1024 and 2048. The last step is cut to the limit.
      Room = std::min(Limite, Room * 2);
      Agrandir(Room, Produits);
      continue;
    }
    if (Entree == 0) {  // all the input given and no end of stream: truncated
      Resultat = Z_BUF_ERROR;
      break;
    }
  }
  // The reset at the next message forgets this one's window: a distance reaching back before that
  // message is refused there as in a new state, so nothing of one peer's message reaches another's.
  Flux.next_in = nullptr;
  // The state outlives this call, so it must not keep pointers into the caller's input or into a
  // room that may be freed on return.
  Flux.next_out = nullptr;
  if (Resultat != Z_STREAM_END) return false;
  Sortie.assign(Piece.get(), Piece.get() + Produits);
  return true;
}

// The machine name is cut to 30 bytes. The cipher kind is set once here, while key, action and
// source are set again before each use.
TCommunicationIp::TCommunicationIp() : FNomOrdinateurLocal(plateforme::NomMachine().substr(0, 30)) {
  FCryptage.GenreCryptage = Genre_Cryptage_AES;
}

// --- State ---------------------------------------------------------------------------------------

bool TCommunicationIp::Ouvrir() {
  // Opening twice is harmless: the second call returns true and raises no event. Otherwise
  // SurRequeteActivation may refuse, and SurActivation is raised only if Activer succeeded.
  if (FActif) return true;
  if (SurRequeteActivation && !SurRequeteActivation(*this)) return false;
  FActif = Activer();
  if (FActif && SurActivation) SurActivation(*this);
  return FActif;
}

// Forcee skips the question to SurRequeteDesactivation, so a forced close cannot be vetoed. The
// closing event is raised only if Desactiver really left the object inactive.
void TCommunicationIp::Fermer(bool Forcee, uint8_t Raison) {
  if (!FActif) return;
  if (!Forcee && SurRequeteDesactivation && !SurRequeteDesactivation(*this)) return;
  Desactiver(Raison);
  if (!FActif && SurDesactivation) SurDesactivation(*this);
}

void TCommunicationIp::Desactiver(uint8_t Raison) {
  if (Raison != 0) {
    uint8_t Octets[TailleDeconnexion];
    EcrireDeconnexion({Raison, 0.0}, Octets);
    // The notice goes out before FActif falls, while the object still counts as open. A reason of
    // 0 closes without telling the peer.
    EnvoyerMessageReseau(AdresseParDefaut(), CM_DECONNEXION, 0, Octets, sizeof Octets);
  }
  FActif = false;
}

void TCommunicationIp::EnregistrerMessagesCommuns() {
  EnregistrerTraitement(CM_DEMANDER_HOST, &TCommunicationIp::TraiterDemanderHost);
  EnregistrerTraitement(CM_ENVOYER_HOST, &TCommunicationIp::TraiterEnvoyerHost);
  EnregistrerTraitement(CM_ENVOYER_MESSAGE, &TCommunicationIp::TraiterEnvoyerMessage);
  EnregistrerTraitement(CM_DECONNEXION, &TCommunicationIp::TraiterDeconnexion);
}

bool TCommunicationIp::TraiterEnvoyerHost(const TypeOctetsAdresseSocket&, const TypeAdresseConnexion&,
                                          const uint8_t*, size_t) {
  return true;
}

bool TCommunicationIp::TraiterDemanderHost(const TypeOctetsAdresseSocket&, const TypeAdresseConnexion&,
                                           const uint8_t*, size_t) {
  return true;
}

bool TCommunicationIp::TraiterDeconnexion(const TypeOctetsAdresseSocket&, const TypeAdresseConnexion&,
                                          const uint8_t*, size_t) {
  // False stops TraiterTampon after this message, so frames that follow a disconnection in the
  // same buffer are not dispatched.
  return false;
}

// Builds a line headed by the sender's address, with control characters made visible: a line feed
// becomes the four characters \x0A. The text is cut before this, so the result may be longer than
// TailleMaxTexteMessage.
std::string TexteMessagePair(const TypeOctetsAdresseSocket& AdresseSocket, std::string_view Texte) {
  std::string Resultat = "[" + TexteIpDeSocket(AdresseSocket) + "] ";
  static constexpr char Hexa[] = "0123456789ABCDEF";
  for (const char C : Texte.substr(0, TailleMaxTexteMessage)) {
    // Without the cast, bytes from 0x80 up could be negative where char is signed and would pass
    // for control characters; they must go through unchanged.
    const auto Octet = static_cast<unsigned char>(C);
    if (Octet < 0x20 || Octet == 0x7F) {
      Resultat += "\\x";
      Resultat += Hexa[Octet >> 4];
      Resultat += Hexa[Octet & 0xF];
    } else {
      Resultat += C;
    }
  }
  return Resultat;
}

bool TCommunicationIp::TraiterEnvoyerMessage(const TypeOctetsAdresseSocket& AdresseSocket,
                                             const TypeAdresseConnexion& AdresseEmetteur, const uint8_t* Donnees,
                                             size_t Taille) {
  // The application sees the raw payload first, and true from it means handled. The size test
  // comes after, because LireMessageStr reads a fixed layout that a short payload would not fill.
  if (SurReceptionMessage && SurReceptionMessage(*this, AdresseEmetteur, {Donnees, Taille})) return true;
  if (Taille < TailleMessageStr) return true;
  // A peer's text is data: it never gets a box that waits, nor a say in how it is shown.
  TypeDemandeMessage Demande;
  Demande.Texte = TexteMessagePair(AdresseSocket, LireMessageStr(Donnees).Texte);
  Demande.Titre = TraduireCle(CLE("VclCommIpMessageDuServeur"));
  Demande.Genre = TypeGenreMessage::GM_Information;
  Demande.Boutons = BoutonOk;
  Demande.ReponseParDefaut = ReponseOk;
  Demande.DelaiFermetureMs = DelaiNoticePair;
  AfficherMessage(Demande);
  return true;
}

TCommunicationIp::~TCommunicationIp() = default;

// --- Sending ------------------------------------------------------------------------------------

namespace {

// One deflate state kept for every frame built on this thread: setting one up (its allocation and
// clearing) weighs more than compressing a small message, and a reset state makes the same bytes as
// a new one.
class TCompresseurTrames {
 public:
  ~TCompresseurTrames() {
    if (FPret) deflateEnd(&FFlux);
  }
  // Message deflated at Sortie + Decalage, Sortie sized to fit; its compressed size, or nothing.
  std::optional<size_t> Compresser(const uint8_t* Message, size_t Taille, std::vector<uint8_t>& Sortie,
                                   size_t Decalage) {
    if (Taille > std::numeric_limits<uInt>::max()) return std::nullopt;
    if (!FPret) {
      if (deflateInit(&FFlux, TCommunicationIp::NiveauCompressionTrames) != Z_OK) return std::nullopt;
      FPret = true;
    } else if (deflateReset(&FFlux) != Z_OK) {
      return std::nullopt;
    }
    // deflateBound gives the most the compressed data can take, so a single deflate call with
    // Z_FINISH can complete. The output starts at Decalage, leaving room for a header in front
    // without moving the data.
    const uLong Borne = deflateBound(&FFlux, static_cast<uLong>(Taille));
    if (Borne > std::numeric_limits<uInt>::max()) return std::nullopt;
    Sortie.resize(Decalage + Borne);
    FFlux.next_in = const_cast<Bytef*>(Message);
    FFlux.avail_in = static_cast<uInt>(Taille);
    FFlux.next_out = Sortie.data() + Decalage;
    FFlux.avail_out = static_cast<uInt>(Borne);
    if (deflate(&FFlux, Z_FINISH) != Z_STREAM_END) {
      // A state left mid-stream is set up again at the next message.
      deflateEnd(&FFlux);
      FPret = false;
      return std::nullopt;
    }
    return static_cast<size_t>(FFlux.total_out);
  }

 private:
  z_stream FFlux{};
  bool FPret = false;
};

// Message as a zlib stream of stored blocks at Sortie + Decalage (RFC 1950 and 1951: the header of
// a 32 KiB window without preset dictionary, blocks of at most 65535 bytes, the last one marked, the
// Adler-32 of the message); its size.
size_t ZlibStocke(const uint8_t* Message, size_t Taille, std::vector<uint8_t>& Sortie, size_t Decalage) {
  constexpr size_t BlocMax = 65535;
  // An empty message still needs one block, to carry the last-block mark. For 70000 bytes there
  // are two, of 65535 and 4465, and Total is 2 + 10 + 70000 + 4 = 70016.
  const size_t Blocs = Taille == 0 ? 1 : (Taille + BlocMax - 1) / BlocMax;
  const size_t Total = 2 + Blocs * 5 + Taille + 4;
  Sortie.resize(Decalage + Total);
  uint8_t* p = Sortie.data() + Decalage;
  *p++ = 0x78;
  *p++ = 0x01;
  size_t Fait = 0;
  for (size_t b = 0; b < Blocs; ++b) {
    const size_t n = std::min(BlocMax, Taille - Fait);
    *p++ = b + 1 == Blocs ? 1 : 0;
    EcrireLE<uint16_t>(p, static_cast<uint16_t>(n));
    // The complement of the length follows it, and an inflater checks one against the other before
    // it copies the block.
    EcrireLE<uint16_t>(p + 2, static_cast<uint16_t>(~n));
    p += 4;
    if (n) std::memcpy(p, Message + Fait, n);
    p += n;
    Fait += n;
  }
  // This call gives the starting value, 1, which is also the checksum of an empty message. The sum
  // is written high byte first, unlike the little-endian block lengths.
  uLong Somme = adler32(0L, Z_NULL, 0);
  for (size_t Debut = 0; Debut < Taille;) {
    const size_t n = std::min<size_t>(Taille - Debut, std::numeric_limits<uInt>::max());
    Somme = adler32(Somme, Message + Debut, static_cast<uInt>(n));
    Debut += n;
  }
  for (int i = 3; i >= 0; --i) *p++ = static_cast<uint8_t>(Somme >> (8 * i));
  return Total;
}

}  // namespace

// Produces a clear frame: protocol byte, mode byte, compressed size in bytes 2 to 5, then the zlib
// stream. Small messages are stored, as deflating them gains little. On failure Trame is empty and
// the result is false, lack of memory included.
bool TCommunicationIp::ConstruireTrame(const uint8_t* Message, size_t Taille, std::vector<uint8_t>& Trame,
                                       bool Stocker) {
  Trame.clear();
  try {
    std::optional<size_t> TailleCompressee;
    if (Stocker || Taille < TailleMinCompression) {
      TailleCompressee = ZlibStocke(Message, Taille, Trame, TailleEnteteTrame);
    } else {
      thread_local TCompresseurTrames Compresseur;
      TailleCompressee = Compresseur.Compresser(Message, Taille, Trame, TailleEnteteTrame);
    }
    if (!TailleCompressee || *TailleCompressee > TailleMaxMessage) {
      Trame.clear();
      return false;
    }
    Trame.resize(TailleEnteteTrame + *TailleCompressee);
    Trame[0] = OctetProtocole;
    Trame[1] = ModeTrameClair;
    EcrireLE<int32_t>(Trame.data() + 2, static_cast<int32_t>(*TailleCompressee));
    return true;
  } catch (const std::bad_alloc&) {
    Trame.clear();
    return false;
  }
}

// Enciphers the whole clear frame, its header included, and puts a second header in front. The
// receiver therefore finds a complete frame again once it has deciphered the body. Digest, when
// given, is the MD5 of Trame computed beforehand.
void TCommunicationIp::ChiffrerTrameSous(const std::vector<uint8_t>& Trame, const std::string& Clef,
                                         const std::array<uint8_t, 16>* Digest, std::vector<uint8_t>& Chiffree) {
  FCryptage.Clef = Clef;
  FCryptage.Action = Action_Cryptage;
  FCryptage.IgnorerLeMD5DuFlux = false;
  if (Digest)
    FCryptage.DefinirSource(Trame.data(), Trame.size(), *Digest);
  else
    FCryptage.DefinirSource(Trame.data(), Trame.size());
  const size_t T = FCryptage.TailleResultat();
  Chiffree.resize(TailleEnteteTrame + T);
  FCryptage.Executer(Chiffree.data() + TailleEnteteTrame);
  Chiffree[0] = OctetProtocole;
  Chiffree[1] = ModeTrameChiffre;
  EcrireLE<int32_t>(Chiffree.data() + 2, static_cast<int32_t>(T));
}

TTrameEnvoyee TCommunicationIp::ChiffrerTrame(std::vector<uint8_t>& Trame, const TypeInfosConnexion& InfosEmission) {
  TTrameEnvoyee Envoi;
  if (InfosEmission.Mode != ModeConnexionChiffre) {
    Trame[1] = ModeTrameClair;
    Envoi.FOctets = Trame;
    return Envoi;
  }
  ChiffrerTrameSous(Trame, InfosEmission.Clef, nullptr, Envoi.FChiffree);
  Envoi.FOctets = Envoi.FChiffree;
  return Envoi;
}

// Serves one message to many connections, enciphering once per distinct key and digesting once in
// all: for keys A, A and B there are two encryptions and one MD5. The span points into this
// object, so it must not be used after the object is gone.
std::span<const uint8_t> TTramesEnvoyees::Pour(const TypeInfosConnexion& InfosEmission) {
  if (InfosEmission.Mode != ModeConnexionChiffre) {
    FTrame[1] = ModeTrameClair;
    return FTrame;
  }
  auto [Chiffree, Nouvelle] = FChiffrees.try_emplace(InfosEmission.Clef);
  if (Nouvelle) {
    if (!FDigere) {
      FDigest = plateforme::DigestMD5(std::string_view(reinterpret_cast<const char*>(FTrame.data()), FTrame.size()));
      FDigere = true;
    }
    FCommunication.ChiffrerTrameSous(FTrame, InfosEmission.Clef, &FDigest, Chiffree->second);
  }
  return Chiffree->second;
}

// The reference to the bytes is dropped before the bytes themselves, and the swap really frees
// them.
void TCommunicationIp::LibererTrameChiffree(TTrameEnvoyee& Trame) {
  Trame.FOctets = {};
  std::vector<uint8_t>().swap(Trame.FChiffree);
}

// True means that the frame was built and handed to EnvoyerTrame, not that a peer received it.
bool TCommunicationIp::EmettreMessage(const TypeAdresseConnexion& Adresse, const uint8_t* Message, size_t Taille,
                                      bool Stocker) {
  std::vector<uint8_t> Trame;
  if (!ConstruireTrame(Message, Taille, Trame, Stocker)) return false;
  EnvoyerTrame(Adresse, Trame);
  return true;
}

// Lays out the message before compression: protocol in byte 0, code in 2 to 5, address in 6 to 10,
// payload size in 11 to 14, then the payload. Code 0x110002 is written 02 00 11 00. Donnees is not
// read when Taille is 0.
bool TCommunicationIp::EnvoyerMessageReseau(const TypeAdresseConnexion& Adresse, uint32_t Code, uint8_t Protocole,
                                            const void* Donnees, size_t Taille) {
  if (Taille > std::numeric_limits<uint32_t>::max()) return false;
  std::vector<uint8_t> Message(TailleEnteteMessage + Taille);
  Message[0] = Protocole ? Protocole : OctetProtocole;
  Message[1] = 0;
  EcrireLE<uint32_t>(Message.data() + 2, Code);
  EcrireAdresseConnexion(Adresse, Message.data() + 6);
  EcrireLE<uint32_t>(Message.data() + 11, static_cast<uint32_t>(Taille));
  if (Taille) std::memcpy(Message.data() + TailleEnteteMessage, Donnees, Taille);
  return EmettreMessage(Adresse, Message.data(), Message.size(), Code == CM_ENVOYER_STREAM);
}

void TCommunicationIp::EnvoyerTrame(const TypeAdresseConnexion&, std::vector<uint8_t>&) {}

// --- Receiving ----------------------------------------------------------------------------------

void TCommunicationIp::SignalerFaute(const TypeOctetsAdresseSocket& AdresseSocket) {
  if (FBlackListage) FBlackListage->Signaler(CategorieEchangeDonnees, TexteIpDeSocket(AdresseSocket), true);
}

bool TCommunicationIp::LireMessage(const uint8_t* Corps, size_t Taille, TypeMessageRecu& Message) {
  std::vector<uint8_t> Clair;
  if (!InflaterBorne(Corps, Taille, TailleMaxMessageInflate, Clair)) return false;
  // This test must precede the reads at fixed offsets, and it also keeps the subtraction below
  // from wrapping round. Message is written only after both tests have passed.
  if (Clair.size() < TailleEnteteMessage) return false;
  const uint32_t TaillePayload = LireLE<uint32_t>(Clair.data() + 11);
  // The header may not announce more than the stream held.
  if (TaillePayload > Clair.size() - TailleEnteteMessage) return false;
  Message.Code = LireLE<uint32_t>(Clair.data() + 2);
  Message.AdresseEmetteur = LireAdresseConnexion(Clair.data() + 6);
  Message.Donnees.assign(Clair.begin() + TailleEnteteMessage,
                         Clair.begin() + static_cast<std::ptrdiff_t>(TailleEnteteMessage + TaillePayload));
  return true;
}

// An impossible body size throws, which ExtraireMessage turns into a fault, while false from
// Executer makes it drop the frame without one.
bool TCommunicationIp::DechiffrerTrame(const uint8_t* Corps, size_t Taille, const TypeInfosConnexion& InfosReception,
                                       std::vector<uint8_t>& TrameClaire) {
  if (!TClassCryptageClientServeur::CorpsValide(Corps, Taille))
    throw std::length_error("cipher body sizes differ from those received");
  FCryptage.Clef = InfosReception.Clef;
  FCryptage.Action = Action_Decryptage;
  FCryptage.IgnorerLeMD5DuFlux = false;
  FCryptage.DefinirSource(Corps, Taille);
  TrameClaire.resize(FCryptage.TailleResultat());
  return FCryptage.Executer(TrameClaire.data());
}

// Takes at most one frame. False means either that bytes are missing, with the buffer put back to
// the frame's start, or that a fault emptied it. True means that a frame was used up, though a
// dropped one leaves Message with its initial values.
bool TCommunicationIp::ExtraireMessage(TBufferDynamique& Tampon, const TypeOctetsAdresseSocket& AdresseSocket,
                                       const TypeInfosConnexion& InfosReception, TypeMessageRecu& Message,
                                       uint32_t TailleCorpsMaximale) {
  Message = TypeMessageRecu{};
  const auto Faute = [&] {
    SignalerFaute(AdresseSocket);
    // After a malformed frame the start of the next one is unknown, so everything received so far
    // goes, not just this frame.
    Tampon.Vider();
    Message = TypeMessageRecu{};
    return false;
  };
  const auto Incomplet = [&] {
    Tampon.Revenir();
    return false;
  };
  const int64_t Maximum = std::min(TailleCorpsMaximale, TailleMaxMessage);

  Tampon.Marquer();
  uint8_t Entete[TailleEnteteTrame];
  if (!Tampon.Lire(Entete, 1)) return Incomplet();
  // Each byte is judged as soon as it is there, so a stream of another protocol is refused without
  // waiting for a full header.
  if (Entete[0] != OctetProtocole) return Faute();
  if (!Tampon.Lire(Entete + 1, 1)) return Incomplet();
  const uint8_t Mode = Entete[1];
  if (Mode > ModeTrameChiffre) return Faute();
  if (!Tampon.Lire(Entete + 2, 4)) return Incomplet();
  const int32_t Longueur = LireLE<int32_t>(Entete + 2);
  // The announced length is checked before the body is awaited or allocated, so it cannot make the
  // buffer wait for more than Maximum bytes.
  if (Longueur < 0 || Longueur > Maximum) return Faute();
  if (Tampon.Taille() < static_cast<size_t>(Longueur)) return Incomplet();

  try {
    std::vector<uint8_t> Corps(static_cast<size_t>(Longueur));
    Tampon.Lire(Corps.data(), Corps.size());
    // From here the frame is consumed, and a later return no longer rewinds to its start.
    Tampon.Valider();

    // A frame in the other mode than the connection's is dropped whole: clear frames are not
    // accepted once the connection is keyed, and enciphered ones not before.
    const bool ConnexionChiffree = InfosReception.Mode == ModeConnexionChiffre;
    if ((Mode == ModeTrameChiffre) != ConnexionChiffree) return true;
    if (Mode != ModeTrameChiffre) return LireMessage(Corps.data(), Corps.size(), Message) || Faute();

    std::vector<uint8_t> TrameClaire;
    if (!DechiffrerTrame(Corps.data(), Corps.size(), InfosReception, TrameClaire)) return true;
    // The deciphered bytes must be a clear frame of their own; an enciphered frame inside another
    // is refused. Its length may be less than what follows the header, but not more.
    if (TrameClaire.size() < TailleEnteteTrame || TrameClaire[0] != OctetProtocole ||
        TrameClaire[1] > ModeTrameClair)
      return Faute();
    const int32_t LongueurClaire = LireLE<int32_t>(TrameClaire.data() + 2);
    if (LongueurClaire < 0 || static_cast<size_t>(LongueurClaire) > TrameClaire.size() - TailleEnteteTrame)
      return Faute();
    return LireMessage(TrameClaire.data() + TailleEnteteTrame, static_cast<size_t>(LongueurClaire), Message) ||
           Faute();
  } catch (const std::exception&) {
    return Faute();
  }
}

// Dispatches complete frames until one is missing or a handler returns false. In that last case
// the bytes after the message stay in Tampon.
void TCommunicationIp::TraiterTampon(TBufferDynamique& Tampon, const TypeOctetsAdresseSocket& AdresseSocket,
                                     const TypeInfosConnexion& InfosReception, uint32_t TailleCorpsMaximale) {
  TypeMessageRecu Message;
  while (ExtraireMessage(Tampon, AdresseSocket, InfosReception, Message, TailleCorpsMaximale)) {
    if (!Dispatcher(AdresseSocket, Message.AdresseEmetteur, Message.Code, Message.Donnees.data(),
                    Message.Donnees.size()))
      break;
  }
}

// --- Registry -----------------------------------------------------------------------------------

bool TCommunicationIp::EnregistrerMessage(uint32_t Code, std::string_view Nom, TypeTraitementMessage Traitement,
                                          int64_t TailleMax, int64_t TailleMin) {
  TypeMessageEnregistre Ligne;
  Ligne.Code = Code;
  Ligne.Nom = std::string(Nom.substr(0, TailleMaxNomMessage));
  Ligne.TailleMin = BorneTaille(TailleMin);
  Ligne.TailleMax = BorneTaille(TailleMax);
  Ligne.Traitement = std::move(Traitement);
  // emplace keeps the first row registered for a code; a later one for the same code does not
  // replace it.
  FRegistre.emplace(Code, std::move(Ligne));
  return true;
}

const TCommunicationIp::TypeMessageEnregistre* TCommunicationIp::Message(uint32_t Code) const {
  const auto Ligne = FRegistre.find(Code);
  return Ligne == FRegistre.end() ? nullptr : &Ligne->second;
}

void TCommunicationIp::AvantTraitementMessage(const TypeOctetsAdresseSocket&, const TypeAdresseConnexion&,
                                              uint32_t) {}

bool TCommunicationIp::Dispatcher(const TypeOctetsAdresseSocket& AdresseSocket,
                                  const TypeAdresseConnexion& AdresseEmetteur, uint32_t Code,
                                  const uint8_t* Donnees, size_t Taille) {
  // Called before any check, so an override also sees unknown codes and payloads of a refused
  // size.
  AvantTraitementMessage(AdresseSocket, AdresseEmetteur, Code);
  if (Code == 0) {
    // Code 0 has no handler. Empty, it passes quietly; with a payload it counts as a fault, yet
    // reading goes on in both cases.
    if (Taille > 0) SignalerFaute(AdresseSocket);
    return true;
  }
  const TypeMessageEnregistre* Ligne = Message(Code);
  // An unknown code or a size outside the inclusive bounds is reported and skipped, so handlers
  // can rely on the registered sizes. True lets the next frame be read.
  if (!Ligne || Taille < Ligne->TailleMin || Taille > Ligne->TailleMax) {
    SignalerFaute(AdresseSocket);
    return true;
  }
  TypeLigneTraceProtocole Trace;
  Trace.Heure = HorlogeReseau().DateHeureCourante();
  Trace.Code = Code;
  Trace.Nom = Ligne->Nom;
  Trace.AdresseSocket = AdresseSocket;
  Trace.IdentConnexion = AdresseEmetteur.IdentConnexion;
  Trace.Emission = false;
  AjouterLigneTraceProtocole(std::move(Trace));
  // A code may be registered without a handler: its message is traced, then accepted with no
  // further effect.
  if (!Ligne->Traitement) return true;
  try {
    return Ligne->Traitement(AdresseSocket, AdresseEmetteur, Code, Donnees, Taille);
  } catch (...) {
    // An exception does not leave the dispatcher; it counts as a refusal and ends the loop of
    // TraiterTampon.
    return false;
  }
}
