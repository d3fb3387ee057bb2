// IPv4 addresses and end points as the network layer and its settings name them.
//
// `TIPAddress` is a value: a family (always 2, IPv4) and the 32-bit address. It is made from a text
// typed in a setting (spaces anywhere are ignored, as they always were) or from a number, and told
// back as the dotted text. `TIPEndPoint` is an address and a port, serialisable and found by its
// class name, so that peers and stored objects carry it: its stream form is the address's four bytes
// in network order, then the port in network order. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "network/AdresseSocket.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Serialisation.h"

class TErreur;

class TIPAddress {
 public:
  // Adresse in host order: 0x7F000001 is 127.0.0.1.
  explicit TIPAddress(uint32_t Adresse = plateforme::AdresseIpNulle) : FAdresse(Adresse) {}

  uint16_t Famille() const { return plateforme::FamilleIPv4; }
  // The address in host order, and in network order (its first byte in memory is the first number).
  uint32_t Adresse() const { return FAdresse; }
  uint32_t AdresseReseau() const;
  // The first number is 127.
  bool EstBoucleLocale() const { return (FAdresse >> 24) == 127; }
  // "a.b.c.d".
  std::string Texte() const;

  static TIPAddress Aucune() { return TIPAddress(plateforme::AdresseIpNulle); }
  static TIPAddress Diffusion() { return TIPAddress(plateforme::AdresseIpDiffusion); }
  static TIPAddress BoucleLocale() { return TIPAddress(plateforme::AdresseIpBoucle); }

  // The address of a dotted text once every space is removed; none for any other text.
  static std::optional<TIPAddress> CreerAdresseIp(std::string_view Texte);
  // Null when Texte gives an address; otherwise an error (handed to the collector) saying so.
  static TErreur* VerifierAdresseIp(std::string_view Texte);

  bool operator==(const TIPAddress&) const = default;

 private:
  uint32_t FAdresse;
};

// An address and a port. Its zero state, for reading, is 0.0.0.0:0.
class TIPEndPoint : public TCustomSerializable {
  KY_CLASSE(TIPEndPoint, TCustomSerializable)
 public:
  TIPEndPoint() = default;
  TIPEndPoint(const TIPAddress& Adresse, uint16_t Port) : FAdresse(Adresse), FPort(Port) {}
  // Adresse in host order.
  TIPEndPoint(uint32_t Adresse, uint16_t Port) : FAdresse(Adresse), FPort(Port) {}

  const TIPAddress& Adresse() const { return FAdresse; }
  uint16_t Port() const { return FPort; }
  // The 16-byte socket address: family 2, port and address in network order.
  TypeOctetsAdresseSocket AdresseSocket() const { return AdresseSocketIPv4(FAdresse.Adresse(), FPort); }
  // "a.b.c.d:port".
  std::string Texte() const;

  // The address's four bytes, then, for family 2, the port's two bytes, each in network order.
  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override;
  void Lire(IFormatter& Formatter, const TClasse* Parametre) override;

 private:
  TIPAddress FAdresse;
  uint16_t FPort = 0;
};

extern TypeChaineRessource AdresseIp_RS_AdresseInvalide_S;

void InitialiserUniteAdresseIp();
void FinaliserUniteAdresseIp();
