/*
 * Answers searches for this application and records who the searchers are. A matching presence
 * request is answered by the handler registered in the constructor; a host record fills the
 * sender's row and is reported to the owner's handlers. PairOublie completes this by reporting the
 * loss of a row that had told who it was. The owner's handlers may be left unset: each is tested
 * before its call.
 */
#include "network/CommunicationUdpServeur.h"

#include "network/CodesMessages.h"
#include "network/LimitationDemandeDePresence.h"

TCommunicationUdpServeur::TCommunicationUdpServeur(plateforme::IBoucle& Boucle) : TCommunicationUdp(Boucle) {
  GenreProcess = GP_Serveur;
  const TypeCodeMessage& Bornes = *TrouverCodeMessage(CM_DEMANDER_PRESENCE);
  EnregistrerMessage(
      CM_DEMANDER_PRESENCE, Bornes.Nom,
      [this](const TypeOctetsAdresseSocket& Adresse, const TypeAdresseConnexion&, uint32_t, const uint8_t* Donnees,
             size_t Taille) { return TraiterDemanderPresence(Adresse, Donnees, Taille); },
      Bornes.TailleMax, Bornes.TailleMin);
}

bool TCommunicationUdpServeur::Activer() {
  OublierPairs();
  if (!TCommunicationUdp::Activer()) return false;
  if (SurDetectionServeurPresent) {
    // The other servers listen on this same port, so the search must go there; the remote port set
    // before is overwritten.
    PortDistant = PortLocal;
    EnvoyerDemandePresence();
  }
  return true;
}

void TCommunicationUdpServeur::Desactiver(uint8_t Raison) {
  TCommunicationUdp::Desactiver(Raison);
  OublierPairs();
}

const TypePairUdpServeur* TCommunicationUdpServeur::PairServeur(int32_t IdentPair) const {
  return static_cast<const TypePairUdpServeur*>(PairParIdent(IdentPair));
}

bool TCommunicationUdpServeur::PresenceAutorisee() { return !Limitation || Limitation->PresenceAutorisee(); }

// The size is tested first, because the name comparison reads past byte 0. A request that does not
// match gets no answer, and neither does one from an address without a peer row.
bool TCommunicationUdpServeur::TraiterDemanderPresence(const TypeOctetsAdresseSocket& AdresseSocket,
                                                       const uint8_t* Donnees, size_t Taille) {
  // The requester's process kind (byte 0) is not looked at: any kind may search.
  if (Taille != TailleDemandePresence || !NomApplicationEgal(Donnees + 1)) return true;
  if (const TypePairUdp* Pair = TrouverPair(AdresseSocket)) EnvoyerAuPair(*Pair, CM_SIGNALER_PRESENCE, nullptr, 0);
  return true;
}

bool TCommunicationUdpServeur::TraiterSignalerPresence(const TypeOctetsAdresseSocket& AdresseSocket) {
  const auto* Pair = static_cast<const TypePairUdpServeur*>(TrouverPair(AdresseSocket));
  if (Pair && SurDetectionServeurPresent) SurDetectionServeurPresent(AdresseSocket, *Pair);
  return true;
}

bool TCommunicationUdpServeur::TraiterHostRecu(const TypeOctetsAdresseSocket& AdresseSocket, const uint8_t* Donnees,
                                               size_t Taille) {
  auto* Pair = static_cast<TypePairUdpServeur*>(TrouverPair(AdresseSocket));
  if (!Pair) return true;
  const auto Hote = LireEnvoiHostClient(Donnees, Taille);
  if (!Hote) return true;  // a server's record, or one of no known size
  Pair->GenreProcess = Hote->GenreProcess;
  Pair->NomHote = Hote->Nom;
  Pair->VersionHote = Hote->Version;
  Pair->HoteRecu = true;
  // Taken before the handler, which may forget the peer and so end the row: afterwards the peer is
  // looked up by number, not through Pair. If it has gone, the change is left to PairOublie.
  const int32_t Ident = Pair->IdentPair;
  if (SurReceptionHostClient) SurReceptionHostClient(*Pair);
  if (SurChangementClientsAContacter && PairParIdent(Ident)) SurChangementClientsAContacter();
  SignalerChangementPairs();
  return true;
}

// A peer that never sent its record was not among the clients to contact, so its loss changes
// nothing for them.
void TCommunicationUdpServeur::PairOublie(const TypePairUdp& Pair) {
  if (static_cast<const TypePairUdpServeur&>(Pair).HoteRecu && SurChangementClientsAContacter)
    SurChangementClientsAContacter();
}

void TCommunicationUdpServeur::RepondreHost(const TypePairUdp& Pair) {
  TypeEnvoiHostServeur Hote;
  Hote.NomPoste = plateforme::NomMachine().substr(0, TailleNomPosteEnvoiHost);
  if (SurRemplirHostServeur) SurRemplirHostServeur(Hote);
  uint8_t Record[TailleEnvoiHostServeur];
  EcrireEnvoiHostServeur(Hote, Record);
  EnvoyerAuPair(Pair, CM_ENVOYER_HOST, Record, sizeof Record);
}
