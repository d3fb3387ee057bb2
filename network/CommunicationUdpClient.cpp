/*
 * Searches for servers and keeps what each one tells about itself. The timer and the activation
 * send presence requests; an answer makes sure its sender has a peer row, a host record then fills
 * that row, and the lookups read it by number or planning name. The downcasts rely on CreerPair
 * making the rows as TypePairUdpClient.
 */
#include "network/CommunicationUdpClient.h"

#include <algorithm>

#include "network/CodesMessages.h"

TCommunicationUdpClient::TCommunicationUdpClient(plateforme::IBoucle& Boucle) : TCommunicationUdp(Boucle) {
  FMinuteriePresence = FBoucle.CreerMinuterie([this] { EnvoyerDemandePresence(); });
}

TCommunicationUdpClient::~TCommunicationUdpClient() { FMinuteriePresence.reset(); }

bool TCommunicationUdpClient::Activer() {
  OublierPairs();
  if (!TCommunicationUdp::Activer()) return false;
  FMinuteriePresence->Demarrer(IntervallePresenceMs, true);
  EnvoyerDemandePresence();
  return true;
}

void TCommunicationUdpClient::Desactiver(uint8_t Raison) {
  // Stopped first, so that no tick asks for a search while the base shuts down.
  FMinuteriePresence->Arreter();
  TCommunicationUdp::Desactiver(Raison);
  OublierPairs();
}

const TypePairUdpClient* TCommunicationUdpClient::PairClient(int32_t IdentPair) const {
  return static_cast<const TypePairUdpClient*>(PairParIdent(IdentPair));
}

const TypePairUdpClient* TCommunicationUdpClient::PairParPlanning(std::string_view NomPlanning) const {
  // Few servers answer one search: a walk over the peers is enough.
  for (const TypePairUdp* Pair : ListePairs()) {
    const auto* Serveur = static_cast<const TypePairUdpClient*>(Pair);
    // A row whose record has not come still has an empty planning name; HoteRecu keeps it from
    // matching an empty search.
    if (Serveur->HoteRecu && Serveur->NomPlanning == NomPlanning) return Serveur;
  }
  return nullptr;
}

bool TCommunicationUdpClient::TraiterSignalerPresence(const TypeOctetsAdresseSocket& AdresseSocket) {
  // Normally known since its datagram arrived; a peer forgotten meanwhile is asked again.
  AjouterPair(AdresseSocket);
  return true;
}

bool TCommunicationUdpClient::TraiterHostRecu(const TypeOctetsAdresseSocket& AdresseSocket, const uint8_t* Donnees,
                                              size_t Taille) {
  auto* Pair = static_cast<TypePairUdpClient*>(TrouverPair(AdresseSocket));
  if (!Pair) return true;
  const auto Hote = LireEnvoiHostServeur(Donnees, Taille);
  if (!Hote) return true;  // a client's record, or a record of no known size
  Pair->NomPlanning = Hote->NomPlanning;
  // A 361-byte record can carry 31 bytes here; the row keeps 30, the older record's limit, so a
  // 31-byte name loses its last byte.
  Pair->NomPoste = Hote->NomPoste.substr(0, TailleNomPosteEnvoiHostSansVersion);
  Pair->PortTcp = Hote->PortTcp;
  Pair->Version = Hote->Version;
  // Set before the handler runs, so that the handler can already look the server up by its
  // planning; the row is not touched after that call.
  Pair->HoteRecu = true;
  bool Resultat = true;
  if (SurReceptionHostServeur) {
    // Handed on in the 361-byte form whatever form came.
    uint8_t Record[TailleEnvoiHostServeur];
    EcrireEnvoiHostServeur(*Hote, Record);
    Resultat = SurReceptionHostServeur(AdresseSocket, Record, sizeof Record);
  }
  SignalerChangementPairs();
  return Resultat;
}

void TCommunicationUdpClient::RepondreHost(const TypePairUdp& Pair) {
  TypeEnvoiHostClient Hote;
  Hote.GenreProcess = GenreProcess;
  Hote.Nom = plateforme::NomMachine().substr(0, TailleNomEnvoiHostClient);
  if (SurRemplirHostClient) SurRemplirHostClient(Hote);
  uint8_t Record[TailleEnvoiHostClient];
  EcrireEnvoiHostClient(Hote, Record);
  EnvoyerAuPair(Pair, CM_ENVOYER_HOST, Record, sizeof Record);
}
