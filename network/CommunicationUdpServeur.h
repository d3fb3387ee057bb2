// The answering side of UDP presence: tells searchers that this server serves their application.
//
// It listens on the local port; a presence request naming exactly its application name gets
// CM_SIGNALER_PRESENCE, and a request for its host record gets the server host record. Every
// datagram counts for the presence limiter: past its rate the server stops answering for the
// limiter's delay. When told to detect others (SurDetectionServeurPresent set), it also searches
// its own port once at the activation, so that another server serving the same name tells itself.
// See network/CommunicationUdp.h for reception and sending.
#pragma once

#include <functional>
#include <memory>

#include "network/CommunicationUdp.h"

class TClassLimitationDemandeDePresence;

// A searcher or another server, as its host record told.
struct TypePairUdpServeur : TypePairUdp {
  TypeGenreProcess GenreProcess = GP_Inconnu;
  std::string NomHote;  // at most 31 bytes received
  TypeVersion VersionHote;
  bool HoteRecu = false;  // its host record told who it is: a client this server may contact
};

class TCommunicationUdpServeur : public TCommunicationUdp {
 public:
  // Another server with this application name answered our search.
  using TypeSurDetectionServeurPresent =
      std::function<void(const TypeOctetsAdresseSocket& AdresseSocket, const TypePairUdpServeur& Serveur)>;
  // A peer's host record was stored in its row.
  using TypeSurReceptionHostClient = std::function<void(const TypePairUdpServeur& Pair)>;
  // Fills the host record this server answers with (its computer name is set beforehand).
  using TypeSurRemplirHostServeur = std::function<void(TypeEnvoiHostServeur& Hote)>;
  using TypeSurChangementClientsAContacter = std::function<void()>;

  explicit TCommunicationUdpServeur(plateforme::IBoucle& Boucle);

  TypeSurDetectionServeurPresent SurDetectionServeurPresent;
  TypeSurReceptionHostClient SurReceptionHostClient;
  TypeSurRemplirHostServeur SurRemplirHostServeur;
  // The peers whose host record told who they are changed: one told it (again), or one that had
  // told it was forgotten.
  TypeSurChangementClientsAContacter SurChangementClientsAContacter;
  // The limiter of presence requests (not owned; null: every datagram is answered).
  TClassLimitationDemandeDePresence* Limitation = nullptr;

  std::string LirePort() const override { return PortLocal; }
  // Forgets the peers and opens the socket; with SurDetectionServeurPresent set, the remote port
  // becomes the local port and one presence request is broadcast.
  bool Activer() override;
  // Closes the socket and forgets every peer.
  void Desactiver(uint8_t Raison) override;

  const TypePairUdpServeur* PairServeur(int32_t IdentPair) const;

 protected:
  bool PresenceAutorisee() override;
  bool TraiterSignalerPresence(const TypeOctetsAdresseSocket& AdresseSocket) override;
  bool TraiterHostRecu(const TypeOctetsAdresseSocket& AdresseSocket, const uint8_t* Donnees,
                       size_t Taille) override;
  std::unique_ptr<TypePairUdp> CreerPair() override { return std::make_unique<TypePairUdpServeur>(); }
  void RepondreHost(const TypePairUdp& Pair) override;
  void PairOublie(const TypePairUdp& Pair) override;

 private:
  bool TraiterDemanderPresence(const TypeOctetsAdresseSocket& AdresseSocket, const uint8_t* Donnees, size_t Taille);
};
