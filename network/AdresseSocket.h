// The 16-byte IPv4 socket address that client records and the protocol trace carry: bytes 0-1 the
// family (2, little-endian), 2-3 the port in network order, 4-7 the address in network order, 8-15
// zero.
//
// The bytes are kept as they are so that a record holding them is copied whole; the address is read
// out of bytes 4-7 only where it is used (the black list scores IPv4 addresses).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "network/BlackListageClientServeur.h"

using TypeOctetsAdresseSocket = std::array<uint8_t, 16>;

inline constexpr uint16_t FamilleAdresseIPv4 = 2;

// The 16-byte form of an address (first octet in the high byte) and a port.
inline TypeOctetsAdresseSocket AdresseSocketIPv4(TypeAdresseIp Adresse, uint16_t Port) {
  TypeOctetsAdresseSocket Octets{};
  Octets[0] = static_cast<uint8_t>(FamilleAdresseIPv4);
  Octets[1] = 0;
  Octets[2] = static_cast<uint8_t>(Port >> 8);
  Octets[3] = static_cast<uint8_t>(Port);
  for (int i = 0; i < 4; ++i) Octets[4 + i] = static_cast<uint8_t>(Adresse >> (24 - 8 * i));
  return Octets;
}

// The IPv4 address at bytes 4-7.
inline TypeAdresseIp AdresseIpDeSocket(const TypeOctetsAdresseSocket& Octets) {
  TypeAdresseIp Adresse = 0;
  for (int i = 0; i < 4; ++i) Adresse = (Adresse << 8) | Octets[4 + i];
  return Adresse;
}

// The dotted text of the IPv4 address at bytes 4-7.
inline std::string TexteIpDeSocket(const TypeOctetsAdresseSocket& Octets) {
  return TexteAdresseIp(AdresseIpDeSocket(Octets));
}
