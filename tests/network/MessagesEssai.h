// What the hand-driven peers of the network tests share: the clear frame of a message as a
// component builds it, and the journal of the messages a peer received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "network/CommunicationIp.h"
#include "runtime/Octets.h"

// The clear frame of a message: the 15-byte header (protocol 1) and the payload, compressed.
inline std::vector<uint8_t> TrameClaireMessage(uint32_t Code, const std::vector<uint8_t>& Donnees,
                                               TypeAdresseConnexion Adresse) {
  std::vector<uint8_t> Message(TailleEnteteMessage);
  Message[0] = OctetProtocole;
  EcrireLE<uint32_t>(Message.data() + 2, Code);
  EcrireAdresseConnexion(Adresse, Message.data() + 6);
  EcrireLE<uint32_t>(Message.data() + 11, static_cast<uint32_t>(Donnees.size()));
  Message.insert(Message.end(), Donnees.begin(), Donnees.end());
  std::vector<uint8_t> Trame;
  TCommunicationIp::ConstruireTrame(Message.data(), Message.size(), Trame);
  return Trame;
}

// The messages a peer received, in order.
class TMessagesRecus {
 public:
  const std::vector<TypeMessageRecu>& Recus() const { return FRecus; }
  size_t Nombre(uint32_t Code) const {
    size_t N = 0;
    for (const auto& Message : FRecus) N += Message.Code == Code;
    return N;
  }
  // The last one of that code, null when none.
  const TypeMessageRecu* Dernier(uint32_t Code) const {
    for (auto Message = FRecus.rbegin(); Message != FRecus.rend(); ++Message)
      if (Message->Code == Code) return &*Message;
    return nullptr;
  }

 protected:
  std::vector<TypeMessageRecu> FRecus;
};
