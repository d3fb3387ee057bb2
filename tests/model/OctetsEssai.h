// Rows of table files and request data, built piece by piece in tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/Octets.h"

namespace essai_tables {

// Bytes of rows and requests, built piece by piece.
using Octets = std::vector<uint8_t>;
inline Octets operator+(Octets A, const Octets& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}
inline Octets LE32(int64_t V) {
  Octets R(4);
  EcrireLE<uint32_t>(R.data(), static_cast<uint32_t>(V));
  return R;
}
// A short-string field of Largeur characters: the length byte (Longueur when given, for a length
// that lies, else the text's), then the text, zeros after it.
inline Octets Chaine(std::string_view Texte, size_t Largeur, int Longueur = -1) {
  Octets R(1 + Largeur, 0);
  R[0] = static_cast<uint8_t>(Longueur < 0 ? Texte.size() : static_cast<size_t>(Longueur));
  std::copy_n(Texte.begin(), std::min(Texte.size(), Largeur), R.begin() + 1);
  return R;
}

}  // namespace essai_tables
