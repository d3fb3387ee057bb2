// A hand-driven UDP peer on loopback for the presence tests: it sends chosen frames, or any bytes,
// to a component's port and keeps the messages that come back, read through the loop's watch.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "network/CodesMessages.h"
#include "network/CommunicationIp.h"
#include "network/CommunicationUdp.h"
#include "network/TraceProtocole.h"
#include "platform/Boucle.h"
#include "platform/Sockets.h"
#include "runtime/Octets.h"
#include "tests/network/MessagesEssai.h"

// A presence request: the searcher's process kind, then the application name, ShortString[10].
inline std::vector<uint8_t> DemandePresence(const std::string& Nom, uint8_t Genre = GP_Client) {
  std::vector<uint8_t> Demande(TailleDemandePresence);
  Demande[0] = Genre;
  EcrireChaineCourte(Nom, TailleNomApplication, Demande.data() + 1);
  return Demande;
}

// Puts the process-wide protocol trace back as it was, for tests whose components dispatch.
class TTraceProtocoleGardee {
 public:
  ~TTraceProtocoleGardee() {
    ViderTraceProtocole();
    for (auto& Ligne : FAvant) AjouterLigneTraceProtocole(Ligne);
  }

 private:
  std::deque<TypeLigneTraceProtocole> FAvant = LignesTraceProtocole();
};

class TPairUdpBrut : public TMessagesRecus {
 public:
  // Bound to a free port of Liaison: "0.0.0.0" also hears the loopback broadcast.
  explicit TPairUdpBrut(plateforme::IBoucle& Boucle, const char* Liaison = "127.0.0.1") {
    if (plateforme::OuvrirUdp("0", Liaison, false, FSocket) != plateforme::TypeErreurSocket::Aucune)
      throw std::runtime_error("socket udp");
    FPort = plateforme::AdresseLocale(FSocket)->Port;
    FVeille = Boucle.Veiller(FSocket.Descripteur(), plateforme::TypeSensVeille::Lecture, [this] { Lire(); });
  }

  uint16_t Port() const { return FPort; }
  TypeOctetsAdresseSocket AdresseSocket() const { return AdresseSocketIPv4(plateforme::AdresseIpBoucle, FPort); }

  // One datagram of raw bytes to 127.0.0.1:Port.
  void EnvoyerOctets(const std::vector<uint8_t>& Octets, uint16_t Port) {
    plateforme::EnvoyerVers(FSocket, Octets.data(), Octets.size(), {plateforme::AdresseIpBoucle, Port});
  }
  // The clear frame of a message, as a component builds it.
  static std::vector<uint8_t> TrameMessage(uint32_t Code, const std::vector<uint8_t>& Donnees,
                                           TypeAdresseConnexion Adresse = {0, 2}) {
    return TrameClaireMessage(Code, Donnees, Adresse);
  }
  void Envoyer(uint32_t Code, const std::vector<uint8_t>& Donnees, uint16_t Port) {
    EnvoyerOctets(TrameMessage(Code, Donnees), Port);
  }

 private:
  void Lire() {
    std::vector<uint8_t> Tampon(65536);
    plateforme::TypeAdresseSocket Source;
    for (;;) {
      const auto Resultat = plateforme::RecevoirDe(FSocket, Tampon.data(), Tampon.size(), Source);
      if (Resultat.Erreur != plateforme::TypeErreurSocket::Aucune) return;
      TBufferDynamique Entree;
      Entree.Ajouter(Tampon.data(), Resultat.Octets);
      TypeMessageRecu Message;
      while (FDecodeur.ExtraireMessage(Entree, AdresseSocket(), {}, Message)) FRecus.push_back(Message);
    }
  }

  plateforme::TSocket FSocket;
  uint16_t FPort = 0;
  std::unique_ptr<plateforme::IVeille> FVeille;
  TCommunicationIp FDecodeur;
};
