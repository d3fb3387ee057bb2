// A peer's socket address as client records and the protocol trace carry it: the 16-byte IPv4 form
// of platform/Sockets.h (family 2, port and address in network order, zeros).
//
// The bytes are kept as they are so that a record holding them is copied whole; the address is read
// out of them only where it is used (the black list scores IPv4 addresses).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/Sockets.h"

using TypeOctetsAdresseSocket = std::array<uint8_t, plateforme::TailleAdresseSocketOctets>;

// The 16-byte form of an address (first octet in the high byte) and a port.
inline TypeOctetsAdresseSocket AdresseSocketIPv4(uint32_t Adresse, uint16_t Port) {
  TypeOctetsAdresseSocket Octets{};
  plateforme::EcrireAdresseSocket({Adresse, Port}, std::span<uint8_t, plateforme::TailleAdresseSocketOctets>(Octets));
  return Octets;
}

// The dotted text of the IPv4 address of a 16-byte form; empty when the form is not IPv4 (such a
// text is never scored).
inline std::string TexteIpDeSocket(const TypeOctetsAdresseSocket& Octets) {
  const auto Adresse =
      plateforme::LireAdresseSocket(std::span<const uint8_t, plateforme::TailleAdresseSocketOctets>(Octets));
  return Adresse ? plateforme::TexteAdresseIp(Adresse->Adresse) : std::string();
}
