// A client of the data server on the current loop, connected and logged in by one routine: kyclient,
// the benchmarks and the tests that drive clients in-process share it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "network/VxClient.h"
#include "tools/client/OutilsClient.h"

// The client's end: the answer of the last request and of the exclusive mode asked are kept.
class TClientConnecte : public TVxClient {
 public:
  // A client program's link to the server at Adresse:Port, asking the session state Etat; a
  // presence search asks for the data server's application name.
  TClientConnecte(plateforme::IBoucle& Boucle, const std::string& Adresse, const std::string& Port, uint8_t Etat);

  void TraiterReponseRequete(int32_t, std::span<const uint8_t> Donnees) override;
  bool TraiterRepondreDemModeExclusif(int32_t, const uint8_t* Donnees, size_t Taille) override;

  std::vector<uint8_t> Reponse;
  bool ReponseRecue = false;
  // The version the server's host record announced when the link opened (empty before).
  TypeVersion VersionHote;
  std::optional<uint8_t> ReponseExclusif;  // the server's answer to the exclusive mode asked
};

enum class TypeIssueLogin { Accepte, Refuse, SansConnexion, SansReponse };

struct TypeLogin {
  TypeIssueLogin Issue = TypeIssueLogin::SansConnexion;
  uint8_t Etat = 0, Raison = 0;  // the server's answer, when one came
};

// Connects the client (its address set) and logs in with Identifiants, pumping the current loop at
// most DelaiConnexionMs for the link and DelaiReponseMs for the answer. Accepte when the state
// granted is one of a session (below DemandeModif).
TypeLogin ConnecterEtIdentifier(TClientConnecte& Client, const TIdentifiantsClient& Identifiants,
                                uint32_t DelaiConnexionMs = 10000, uint32_t DelaiReponseMs = 30000);
