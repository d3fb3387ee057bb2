/*
 * Runs a peer table over one UDP socket: the loop's read notification drains datagrams, each goes
 * into the buffer of its source's peer, and the frames found there reach the handlers registered
 * in the constructor. FPairs owns the rows by address while FPairsParIdent points into them by
 * number, so both must change together. Peers are made on first reception and leave through
 * OublierPair, which fires events, or OublierPairs, which does not. Sending goes the other way,
 * from a message to EnvoyerTrame, which turns the addressing mode into socket addresses. Events
 * and handlers may change the table while it is in use, so code that calls them looks the peer up
 * again afterwards.
 */
#include "network/CommunicationUdp.h"

#include <algorithm>
#include <cstring>

#include "network/CodesMessages.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"
#include "runtime/Unites.h"

// The texts hold single-byte accented characters. A hex escape swallows every hex digit after it,
// so an accent followed by 0-9 or a-f would need the literal split there.
TypeChaineRessource CommunicationUdp_RS_PortUtilise_S{
    "CommunicationUdp_RS_PortUtilise_S",
    "Impossible d'activer le port udp '%s' car il est utilis\xE9 par une autre application."};
TypeChaineRessource CommunicationUdp_RS_ResolutionPort_S{
    "CommunicationUdp_RS_ResolutionPort_S",
    "R\xE9solution du port udp '%s' impossible. V\xE9rifier la configuration r\xE9seau."};
TypeChaineRessource CommunicationUdp_RS_ErreurReseau{
    "CommunicationUdp_RS_ErreurReseau", "Une erreur r\xE9seau est survenue sur la communication UDP"};

namespace {

using plateforme::TypeAdresseSocket;
using plateforme::TypeErreurSocket;

// Datagrams read per read notification: the rest waits for the next turn, so that a flood on this
// socket does not hold the loop.
constexpr int DatagrammesParNotification = 64;

// The registry's bounds of a code.
const TypeCodeMessage& Bornes(uint32_t Code) { return *TrouverCodeMessage(Code); }

// Gives no value when the bytes cannot be read back as an address; EnvoyerTrame then skips that
// peer and still serves the others.
std::optional<TypeAdresseSocket> AdresseDe(const TypeOctetsAdresseSocket& Octets) {
  return plateforme::LireAdresseSocket(std::span<const uint8_t, plateforme::TailleAdresseSocketOctets>(Octets));
}

}  // namespace

TCommunicationUdp::TCommunicationUdp(plateforme::IBoucle& Boucle) : FBoucle(Boucle) {
  FInfosConnexion.Mode = ModeConnexionClair;
  // Every code registered here must exist in the message registry, because Bornes dereferences the
  // lookup result directly.
  auto Enregistrer = [this](uint32_t Code, TypeTraitementMessage Traitement) {
    const TypeCodeMessage& Code_ = Bornes(Code);
    EnregistrerMessage(Code, Code_.Nom, std::move(Traitement), Code_.TailleMax, Code_.TailleMin);
  };
  Enregistrer(CM_SIGNALER_PRESENCE, [this](const TypeOctetsAdresseSocket& Adresse, const TypeAdresseConnexion&,
                                           uint32_t, const uint8_t*, size_t) {
    // Pure virtual in this class: the call is made when a frame arrives, not during construction,
    // so the derived side is there to answer.
    return TraiterSignalerPresence(Adresse);
  });
  Enregistrer(CM_ENVOYER_HOST, [this](const TypeOctetsAdresseSocket& Adresse, const TypeAdresseConnexion&,
                                      uint32_t, const uint8_t* Donnees, size_t Taille) {
    return TraiterHostRecu(Adresse, Donnees, Taille);
  });
  Enregistrer(CM_DEMANDER_HOST, [this](const TypeOctetsAdresseSocket& Adresse, const TypeAdresseConnexion&,
                                       uint32_t, const uint8_t*, size_t) {
    // An unknown sender gets no reply, yet the result stays true so that the rest of the buffer is
    // processed.
    if (const TypePairUdp* Pair = TrouverPair(Adresse)) RepondreHost(*Pair);
    return true;
  });
  Enregistrer(CM_DECONNEXION, [this](const TypeOctetsAdresseSocket& Adresse, const TypeAdresseConnexion&,
                                     uint32_t, const uint8_t*, size_t) {
    if (const TypePairUdp* Pair = TrouverPair(Adresse)) {
      // The number is passed by value, so it stays usable while the row is taken out of both maps.
      OublierPair(Pair->IdentPair);
      return false;  // what follows in the buffer belongs to a peer that is gone
    }
    return true;
  });
}

TCommunicationUdp::~TCommunicationUdp() {
  // The watch goes first so that no read notification can reach a half-destroyed object. The rows
  // then go without events.
  FVeille.reset();
  FPairsParIdent.clear();
  FPairs.clear();
}

bool TCommunicationUdp::Activer() {
  if (Actif()) return true;
  plateforme::TSocket Socket;
  // Opened into a local socket: on failure FSocket is untouched and Actif stays false, so a later
  // call can try again.
  const TypeErreurSocket Erreur = plateforme::OuvrirUdp(PortLocal, AdresseLiaison, true, Socket);
  if (Erreur != TypeErreurSocket::Aucune) {
    SignalerErreurSocket(Erreur);
    return false;
  }
  // Asked of the socket rather than parsed from PortLocal, since "0" lets the system choose.
  // EstPropreDiffusion compares sources with this port.
  const auto Locale = plateforme::AdresseLocale(Socket);
  FPortLie = Locale ? Locale->Port : 0;
  // Taken once per activation; an address the machine gains later is not recognised as its own
  // until the next one.
  FAdressesLocales = plateforme::AdressesIpLocales();
  FSocket = std::move(Socket);
  FVeille = FBoucle.Veiller(FSocket.Descripteur(), plateforme::TypeSensVeille::Lecture,
                            [this] { LireDatagrammes(); });
  DefinirActif(true);
  return true;
}

void TCommunicationUdp::Desactiver(uint8_t Raison) {
  // Runs while the socket is still open, because EnvoyerTrame drops everything once Actif is
  // false.
  TCommunicationIp::Desactiver(Raison);
  // Released before the socket closes, so the loop does not keep watching a closed descriptor.
  FVeille.reset();
  FSocket.Fermer();
  FPortLie = 0;
}

bool TCommunicationUdp::EnvoyerDemandePresence() {
  // 12 bytes: 1 for the process kind, 1 for the name's length, 10 for its characters. A name "ABC"
  // puts 3 at index 1 and its letters at 2 to 4.
  uint8_t Demande[TailleDemandePresence] = {};
  Demande[0] = GenreProcess;
  EcrireChaineCourte(NomApplication(), TailleNomApplication, Demande + 1);
  return EnvoyerMessageReseau({0, 5}, CM_DEMANDER_PRESENCE, 0, Demande, sizeof Demande);
}

// The pointer is borrowed from the table: do not keep it across anything that may forget the peer.
const TypePairUdp* TCommunicationUdp::PairParAdresse(const TypeOctetsAdresseSocket& AdresseSocket) const {
  const auto Trouve = FPairs.find(AdresseSocket);
  return Trouve == FPairs.end() ? nullptr : Trouve->second.get();
}

const TypePairUdp* TCommunicationUdp::PairParIdent(int32_t IdentPair) const {
  const auto Trouve = FPairsParIdent.find(IdentPair);
  return Trouve == FPairsParIdent.end() ? nullptr : Trouve->second;
}

std::vector<const TypePairUdp*> TCommunicationUdp::ListePairs() const {
  std::vector<const TypePairUdp*> Liste;
  for (const auto& [Ident, Pair] : FPairsParIdent) Liste.push_back(Pair);
  return Liste;
}

TypePairUdp* TCommunicationUdp::TrouverPair(const TypeOctetsAdresseSocket& AdresseSocket) {
  const auto Trouve = FPairs.find(AdresseSocket);
  return Trouve == FPairs.end() ? nullptr : Trouve->second.get();
}

TBufferDynamique* TCommunicationUdp::TamponPair(const TypeOctetsAdresseSocket& AdresseSocket, TypeSensTampon Sens,
                                                TypeInfosConnexion& Infos) {
  // Filled even when the result is null.
  Infos = FInfosConnexion;
  TypePairUdp* Pair = TrouverPair(AdresseSocket);
  if (Pair) {
    if (Sens == TypeSensTampon::Reception) {
      Pair->Minuterie->Relancer();
      // A counter rather than a clock gives each datagram a distinct rank, so two peers never tie
      // for the most silent.
      Pair->RangDernierDatagramme = ++FRangDatagramme;
    }
  } else if (Sens == TypeSensTampon::Reception) {
    Pair = AjouterPair(AdresseSocket);
  }
  if (!Pair) return nullptr;
  return Sens == TypeSensTampon::Reception ? &Pair->TamponReception : &Pair->TamponEmission;
}

TypePairUdp* TCommunicationUdp::AjouterPair(const TypeOctetsAdresseSocket& AdresseSocket) {
  if (TypePairUdp* Connu = TrouverPair(AdresseSocket)) return Connu;
  // Asked before a place is freed, so a refused source costs no existing peer its row.
  if (SurRequeteConnexion && !SurRequeteConnexion(AdresseSocket)) return nullptr;
  // With a limit of 256 and 256 peers, one leaves and the table is back at 256 after the
  // insertion. A limit of 0 acts as 1. One place is freed per new peer, so lowering the limit does
  // not shrink a full table.
  if (FPairs.size() >= std::max<size_t>(NombreMaxPairs, 1)) LibererPlace();

  std::shared_ptr<TypePairUdp> Pair = CreerPair();
  Pair->AdresseSocket = AdresseSocket;
  Pair->IdentPair = FIdentPairSuivant++;
  Pair->RangDernierDatagramme = ++FRangDatagramme;
  const int32_t Ident = Pair->IdentPair;
  // Captures the number, not the row: if the peer is already gone, OublierPair finds nothing and
  // returns.
  Pair->Minuterie = FBoucle.CreerMinuterie([this, Ident] { OublierPair(Ident); });
  Pair->Minuterie->Demarrer(DureeVieSilencieuseMs, false);
  TypePairUdp* Brut = Pair.get();
  FPairs.emplace(AdresseSocket, std::move(Pair));
  FPairsParIdent.emplace(Ident, Brut);

  if (SurCreationPair) SurCreationPair(Ident);
  // Checked by number, not address: a handler could forget this peer and the same address return
  // under another number, leaving Brut dangling.
  if (!PairParIdent(Ident)) return nullptr;
  SignalerChangementPairs();
  // The events may have forgotten it again.
  if (!PairParIdent(Ident)) return nullptr;
  EnvoyerAuPair(*Brut, CM_DEMANDER_HOST, nullptr, 0);
  // Looked up again rather than returning Brut, in case the send changed the table.
  return TrouverPair(AdresseSocket);
}

void TCommunicationUdp::LibererPlace() {
  // The lowest rank is the oldest last datagram: among ranks 7, 3 and 9, the peer at 3 goes.
  const auto PlusSilencieux =
      std::min_element(FPairs.begin(), FPairs.end(), [](const auto& A, const auto& B) {
        return A.second->RangDernierDatagramme < B.second->RangDernierDatagramme;
      });
  if (PlusSilencieux != FPairs.end()) OublierPair(PlusSilencieux->second->IdentPair);
}

void TCommunicationUdp::OublierPair(int32_t IdentPair) {
  const auto Trouve = FPairsParIdent.find(IdentPair);
  // Makes a second call for the same number harmless, with no repeated events.
  if (Trouve == FPairsParIdent.end()) return;
  const TypeOctetsAdresseSocket Adresse = Trouve->second->AdresseSocket;
  FPairsParIdent.erase(Trouve);
  // The row itself may be in use below us (its frames, its timer's callback): it goes when the last
  // holder lets it go; its timer stops now.
  std::shared_ptr<TypePairUdp> Pair = std::move(FPairs.at(Adresse));
  FPairs.erase(Adresse);
  Pair->Minuterie->Arreter();
  // Both maps have already lost the peer, so the hook and events see a table without it. A message
  // sent to it from here finds no destination.
  PairOublie(*Pair);
  if (SurLiberationPair) SurLiberationPair(IdentPair);
  SignalerChangementPairs();
}

void TCommunicationUdp::OublierPairs() {
  // If a datagram in progress still holds a row, its timer may fire later; its number is no longer
  // found, so nothing happens.
  FPairsParIdent.clear();
  FPairs.clear();
}

void TCommunicationUdp::SignalerChangementPairs() {
  if (SurChangementPairs) SurChangementPairs();
}

bool TCommunicationUdp::EnvoyerAuPair(const TypePairUdp& Pair, uint32_t Code, const void* Donnees, size_t Taille) {
  return EnvoyerMessageReseau({Pair.IdentPair, 2}, Code, 0, Donnees, Taille);
}

bool TCommunicationUdp::NomApplicationEgal(const uint8_t* ChaineCourte) const {
  // Cut to 10 characters as in the request: "Application" compares as "Applicatio". The comparison
  // is case-sensitive, and the characters are read only when the length byte matches.
  const std::string Nom(NomApplication().substr(0, TailleNomApplication));
  return ChaineCourte[0] == Nom.size() && std::memcmp(ChaineCourte + 1, Nom.data(), Nom.size()) == 0;
}

void TCommunicationUdp::EnvoyerTrame(const TypeAdresseConnexion& Adresse, std::vector<uint8_t>& Trame) {
  if (!Actif()) return;
  // Addresses are copied out first, so the sending loop does not depend on FPairs staying
  // unchanged.
  std::vector<TypeAdresseSocket> Destinations;
  switch (Adresse.ModeAdressage) {
    case 0:
      for (const auto& [Octets, Pair] : FPairs)
        if (const auto Destination = AdresseDe(Octets)) Destinations.push_back(*Destination);
      break;
    case 2:
      if (const TypePairUdp* Pair = PairParIdent(Adresse.IdentConnexion))
        if (const auto Destination = AdresseDe(Pair->AdresseSocket)) Destinations.push_back(*Destination);
      break;
    case 5: {
      // Port and broadcast address are resolved at each broadcast, so a changed setting applies
      // from the next request.
      const auto Port = plateforme::PortDeTexte(PortDistant, "udp");
      const auto Diffusion = plateforme::LireAdresseIp(AdresseDiffusion);
      if (!Port || !Diffusion) {
        // The port that could not be resolved is the remote one: the text names it.
        SignalerErreurSocket(TypeErreurSocket::ResolutionImpossible, Port ? AdresseDiffusion : PortDistant);
        return;
      }
      Destinations.push_back({*Diffusion, *Port});
      break;
    }
    default: return;
  }
  for (const TypeAdresseSocket& Destination : Destinations) {
    // Prepared afresh for each destination from the same frame, and released only after the send
    // has read its bytes.
    TTrameEnvoyee Envoi = ChiffrerTrame(Trame, FInfosConnexion);
    EnvoyerDatagramme(Envoi.Octets(), Destination);
    LibererTrameChiffree(Envoi);
  }
}

void TCommunicationUdp::EnvoyerDatagramme(std::span<const uint8_t> Octets, const TypeAdresseSocket& Destination) {
  const auto Resultat = plateforme::EnvoyerVers(FSocket, Octets.data(), Octets.size(), Destination);
  // A datagram the socket cannot take now is lost, as any datagram may be: the searcher asks again.
  SignalerErreurSocket(Resultat.Erreur);
}

void TCommunicationUdp::LireDatagrammes() {
  std::vector<uint8_t> Tampon(TailleMaxDatagramme);
  // Actif is tested on each pass because a handler may deactivate the component while its datagram
  // is processed.
  for (int i = 0; i < DatagrammesParNotification && Actif(); ++i) {
    TypeAdresseSocket Source;
    const auto Resultat = plateforme::RecevoirDe(FSocket, Tampon.data(), Tampon.size(), Source);
    // Running out of waiting datagrams normally ends the loop here as "would block", which shows
    // nothing.
    if (Resultat.Erreur != TypeErreurSocket::Aucune) {
      SignalerErreurSocket(Resultat.Erreur);
      return;
    }
    TraiterDatagramme(Tampon.data(), Resultat.Octets, Source);
  }
}

bool TCommunicationUdp::EstPropreDiffusion(const TypeAdresseSocket& Source) const {
  // Both must match: another process on this machine, bound to a different port, is still heard.
  return Source.Port == FPortLie &&
         std::find(FAdressesLocales.begin(), FAdressesLocales.end(), Source.Adresse) != FAdressesLocales.end();
}

void TCommunicationUdp::TraiterDatagramme(const uint8_t* Donnees, size_t Taille, const TypeAdresseSocket& Source) {
  // Tested before PresenceAutorisee, so the component's own broadcasts do not use up the server's
  // limiter.
  if (EstPropreDiffusion(Source)) return;
  // The permission is asked before the size is tested, so empty datagrams count too.
  if (!PresenceAutorisee() || Taille == 0) return;
  const TypeOctetsAdresseSocket Adresse = AdresseSocketIPv4(Source.Adresse, Source.Port);
  TypeInfosConnexion Infos;
  TBufferDynamique* Tampon = TamponPair(Adresse, TypeSensTampon::Reception, Infos);
  if (!Tampon) return;
  // Held while its frames are processed: a handler may forget the peer.
  const std::shared_ptr<TypePairUdp> Pair = FPairs.at(Adresse);
  Tampon->Ajouter(Donnees, Taille);
  TraiterTampon(*Tampon, Adresse, Infos);
}

void TCommunicationUdp::SignalerErreurSocket(TypeErreurSocket Erreur) { SignalerErreurSocket(Erreur, PortLocal); }

void TCommunicationUdp::SignalerErreurSocket(TypeErreurSocket Erreur, const std::string& Port) {
  std::string Texte;
  switch (Erreur) {
    case TypeErreurSocket::Aucune:
    // Lets callers pass any result without testing it first.
    case TypeErreurSocket::Bloquant: return;
    case TypeErreurSocket::AdresseUtilisee:
      Texte = FormaterTexte(ChargerChaineRessource(CommunicationUdp_RS_PortUtilise_S), {Port});
      break;
    case TypeErreurSocket::ResolutionImpossible:
      Texte = FormaterTexte(ChargerChaineRessource(CommunicationUdp_RS_ResolutionPort_S), {Port});
      break;
    default: Texte = ChargerChaineRessource(CommunicationUdp_RS_ErreurReseau); break;
  }
  TypeDemandeMessage Demande;
  Demande.Texte = std::move(Texte);
  Demande.Genre = TypeGenreMessage::GM_Erreur;
  Demande.DelaiFermetureMs = DelaiBoiteErreurUdpMs;
  AfficherMessage(Demande);
}

void InitialiserUniteCommunicationUdp() {
  TracerModule("Initialisation du module CommunicationUdp.");
  // Static, so the array remains valid after the call. A new resource text must be added here to
  // be registered.
  static TypeChaineRessource* const Chaines[] = {&CommunicationUdp_RS_PortUtilise_S,
                                                 &CommunicationUdp_RS_ResolutionPort_S,
                                                 &CommunicationUdp_RS_ErreurReseau};
  EnregistrerChainesRessources(Chaines);
}

void FinaliserUniteCommunicationUdp() { TracerModule("Finalisation du module CommunicationUdp."); }
