// The searching side of UDP presence: finds the servers of an application on the local network.
//
// While active it broadcasts a presence request every 5 seconds (and once at the activation) to
// the remote port; every server that answers becomes a peer and is asked for its host record, which
// tells its planning, computer, TCP port and version. The system uses it to find the controller
// when no fixed address is set. See network/CommunicationUdp.h for reception and sending.
#pragma once

#include <functional>
#include <memory>

#include "network/CommunicationUdp.h"

// A server found: what its host record told.
struct TypePairUdpClient : TypePairUdp {
  uint16_t PortTcp = 0;
  std::string NomPoste;     // at most 30 bytes
  std::string NomPlanning;  // at most 50 bytes
  TypeVersion Version;
  bool HoteRecu = false;
};

class TCommunicationUdpClient : public TCommunicationUdp {
 public:
  // A server's host record, always in its 361-byte form; the answer is the handler's.
  using TypeSurReceptionHostServeur =
      std::function<bool(const TypeOctetsAdresseSocket& AdresseSocket, const uint8_t* Hote, size_t Taille)>;
  // Fills the host record this side answers with (kind, name and version are set beforehand).
  using TypeSurRemplirHostClient = std::function<void(TypeEnvoiHostClient& Hote)>;

  explicit TCommunicationUdpClient(plateforme::IBoucle& Boucle);
  ~TCommunicationUdpClient() override;

  TypeSurReceptionHostServeur SurReceptionHostServeur;
  TypeSurRemplirHostClient SurRemplirHostClient;

  std::string LirePort() const override { return PortDistant; }
  // Forgets the peers, opens the socket, starts the 5-second search and searches once at once.
  bool Activer() override;
  // Stops the search, closes the socket and forgets every peer.
  void Desactiver(uint8_t Raison) override;

  const TypePairUdpClient* PairClient(int32_t IdentPair) const;
  // The peer whose host record was received with that planning name; null when none.
  const TypePairUdpClient* PairParPlanning(std::string_view NomPlanning) const;

 protected:
  bool TraiterSignalerPresence(const TypeOctetsAdresseSocket& AdresseSocket) override;
  bool TraiterHostRecu(const TypeOctetsAdresseSocket& AdresseSocket, const uint8_t* Donnees,
                       size_t Taille) override;
  std::unique_ptr<TypePairUdp> CreerPair() override { return std::make_unique<TypePairUdpClient>(); }
  void RepondreHost(const TypePairUdp& Pair) override;

 private:
  std::unique_ptr<plateforme::IMinuterie> FMinuteriePresence;
};
