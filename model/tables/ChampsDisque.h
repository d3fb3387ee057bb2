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
#include <string>
#include <string_view>

#include "runtime/Domaine.h"

// Field Champ of Largeur characters (Largeur + 1 bytes) := Texte cut to Largeur, zeros after it.
inline void EcrireChaineCourte(uint8_t* Champ, size_t Largeur, std::string_view Texte) {
  std::memset(Champ, 0, Largeur + 1);
  const size_t Longueur = std::min(Texte.size(), Largeur);
  Champ[0] = static_cast<uint8_t>(Longueur);
  std::memcpy(Champ + 1, Texte.data(), Longueur);
}

// The text of field Champ of Largeur characters, its length byte cut to the field.
inline std::string LireChaineCourte(const uint8_t* Champ, size_t Largeur) {
  return std::string(reinterpret_cast<const char*>(Champ + 1), std::min<size_t>(Champ[0], Largeur));
}

// Copies a short string field of Largeur characters from Source to Destination (both Largeur + 1
// bytes), its length cut to the field and the bytes after it zeroed.
inline void CopierChaineCourte(uint8_t* Destination, const uint8_t* Source, size_t Largeur) {
  const size_t Longueur = std::min<size_t>(Source[0], Largeur);
  std::memset(Destination, 0, Largeur + 1);
  Destination[0] = static_cast<uint8_t>(Longueur);
  std::memcpy(Destination + 1, Source + 1, Longueur);
}

// The week domain of 7 bytes at Octets, weeks 1 to 52 only.
inline TypeDomaineHebdomadaire LireDomaineSemaines(const uint8_t* Octets) {
  TypeDomaineHebdomadaire Domaine;
  std::memcpy(Domaine.Octets, Octets, sizeof Domaine.Octets);
  Domaine.Exclure(0);
  for (int Bit = TypeDomaineHebdomadaire::SemaineMax + 1; Bit <= TypeDomaineHebdomadaire::BitMax; ++Bit)
    Domaine.Exclure(Bit);
  return Domaine;
}
