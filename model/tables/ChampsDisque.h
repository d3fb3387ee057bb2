// Fields of table rows that are read from a file, a peer or a request: short strings and week
// domains.
//
// A short string is a length byte followed by its characters; a field of width N holds N + 1 bytes.
// What a row of a file says is untrusted: a length byte past its field is cut to the field, so that
// nothing past the field is ever read, and the bytes after the length are zeroed in memory, so that
// two equal strings compare and index as equal. Week domains keep weeks 1 to 52 only: bits 0 and 53
// to 55 mean nothing and are cleared on reading.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/Domaine.h"
#include "runtime/Octets.h"

// The text of the field of N + 1 bytes at Champ, its length byte cut to N.
inline std::string_view VueChaineCourte(const uint8_t* Champ, size_t N) {
  return {reinterpret_cast<const char*>(Champ + 1), std::min<size_t>(Champ[0], N)};
}
template <size_t T>
std::string_view VueChaineCourte(const uint8_t (&Champ)[T]) {
  return VueChaineCourte(Champ, T - 1);
}

// Texte, cut to N characters, into the field of N + 1 bytes at Champ, zeros after it. Texte may be
// the field's own text.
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

// The field of N + 1 bytes at Source into the field of the same width at Destination.
inline void CopierChaineCourte(uint8_t* Destination, const uint8_t* Source, size_t N) {
  EcrireChaineCourte(Destination, N, VueChaineCourte(Source, N));
}
// The field of N + 1 bytes at Source (a disk row) into the field Champ of the same width.
template <size_t T>
void CopierChaineCourte(uint8_t (&Champ)[T], const uint8_t* Source) {
  CopierChaineCourte(Champ, Source, T - 1);
}
// The field Champ into the field of its width at Destination (a disk row).
template <size_t T>
void PoserChaineCourte(uint8_t* Destination, const uint8_t (&Champ)[T]) {
  CopierChaineCourte(Destination, Champ, T - 1);
}

// Rows of older disk layouts, read through a table of field offsets per layout.
namespace disposition {
// The offset of a field the layout lacks.
inline constexpr uint16_t Absent = 0xFFFF;
// Absent in one letter, so that the columns of a table of layouts line up.
inline constexpr uint16_t X = Absent;
// The 32-bit field at Decalage of the row T, 0 where the layout lacks it.
inline int32_t Entier(const uint8_t* T, uint16_t Decalage) {
  return Decalage == Absent ? 0 : LireLE<int32_t>(T + Decalage);
}
// The short string of Largeur characters at Decalage of the row T into Champ; Champ is left as it is
// where the layout lacks the field.
template <size_t N>
void Chaine(uint8_t (&Champ)[N], const uint8_t* T, uint16_t Decalage, size_t Largeur = N - 1) {
  if (Decalage != Absent) EcrireChaineCourte(Champ, VueChaineCourte(T + Decalage, Largeur));
}
}  // namespace disposition

// The week domain of 7 bytes at Octets, weeks 1 to 52 only.
inline TypeDomaineHebdomadaire LireDomaineSemaines(const uint8_t* Octets) {
  TypeDomaineHebdomadaire Domaine;
  std::memcpy(Domaine.Octets, Octets, sizeof Domaine.Octets);
  Domaine.Exclure(0);
  for (int Bit = TypeDomaineHebdomadaire::SemaineMax + 1; Bit <= TypeDomaineHebdomadaire::BitMax; ++Bit)
    Domaine.Exclure(Bit);
  return Domaine;
}

// The entry of Champs, a table of the fields a request may change, whose Code is Code; null when none.
template <class C, size_t N>
const C* ChampDe(const C (&Champs)[N], uint32_t Code) {
  for (const C& Champ : Champs)
    if (Champ.Code == Code) return &Champ;
  return nullptr;
}
