// Short strings inside rows: a length byte, then up to N characters, zeros after them (N + 1 bytes).
//
// A length byte read from a file or a peer may claim more than its field holds: every reader here
// clamps it to the field, so that no text runs into the next field.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The text of the field of N + 1 bytes at Champ, its length clamped to N.
inline std::string_view VueChaineCourte(const uint8_t* Champ, size_t N) {
  return {reinterpret_cast<const char*>(Champ + 1), std::min<size_t>(Champ[0], N)};
}
template <size_t T>
std::string_view VueChaineCourte(const uint8_t (&Champ)[T]) {
  return VueChaineCourte(Champ, T - 1);
}

// Texte, cut to N characters, into the field of N + 1 bytes at Champ, zeros after it.
inline void EcrireChaineCourte(uint8_t* Champ, size_t N, std::string_view Texte) {
  const size_t L = std::min(Texte.size(), N);
  if (L > 0) std::memmove(Champ + 1, Texte.data(), L);
  Champ[0] = static_cast<uint8_t>(L);
  std::memset(Champ + 1 + L, 0, N - L);
}
template <size_t T>
void EcrireChaineCourte(uint8_t (&Champ)[T], std::string_view Texte) {
  EcrireChaineCourte(Champ, T - 1, Texte);
}

// The field of N + 1 bytes at Source (a disk row) into the field Champ of the same width.
template <size_t T>
void CopierChaineCourte(uint8_t (&Champ)[T], const uint8_t* Source) {
  EcrireChaineCourte(Champ, T - 1, VueChaineCourte(Source, T - 1));
}
// The field Champ into the field of its width at Destination (a zeroed disk row).
template <size_t T>
void PoserChaineCourte(uint8_t* Destination, const uint8_t (&Champ)[T]) {
  EcrireChaineCourte(Destination, T - 1, VueChaineCourte(Champ));
}
