// The controller's side of the login's ciphering, for the tests that play the controller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "network/CryptageClientServeur.h"

// Clair enciphered (AES) under the key text Clef, as the controller sends a challenge or a key.
inline std::vector<uint8_t> ChiffrerEssai(const std::string& Clef, const std::vector<uint8_t>& Clair) {
  return ChiffrerCorpsAES(Clef, Clair.data(), Clair.size());
}
