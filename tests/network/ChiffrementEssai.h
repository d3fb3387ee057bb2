// The controller's side of the login's ciphering, for the tests that play the controller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "network/CryptageClientServeur.h"

// Clair enciphered (AES) under the key text Clef, as the controller sends a challenge or a key.
inline std::vector<uint8_t> ChiffrerEssai(const std::string& Clef, const std::vector<uint8_t>& Clair) {
  TClassCryptageClientServeur Cryptage;
  Cryptage.GenreCryptage = Genre_Cryptage_AES;
  Cryptage.Clef = Clef;
  Cryptage.Action = Action_Cryptage;
  Cryptage.DefinirSource(Clair.data(), Clair.size());
  std::vector<uint8_t> Corps(Cryptage.TailleResultat());
  Cryptage.Executer(Corps.data());
  return Corps;
}
