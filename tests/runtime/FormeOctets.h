// Builders of expected bytes for golden tests of the stored forms, and the round trip of an object
// through a formatter.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/Flux.h"
#include "runtime/Serialisation.h"

using Octets = std::vector<uint8_t>;

inline Octets operator+(Octets A, const Octets& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// A 32-bit value, little-endian.
inline Octets Int32(uint32_t Valeur) {
  return {static_cast<uint8_t>(Valeur), static_cast<uint8_t>(Valeur >> 8), static_cast<uint8_t>(Valeur >> 16),
          static_cast<uint8_t>(Valeur >> 24)};
}

// The bytes of a text, without length.
inline Octets Brut(std::string_view Texte) { return Octets(Texte.begin(), Texte.end()); }

// The stored form of a string: Int32 length, then its bytes.
inline Octets Ch(std::string_view Texte) { return Int32(static_cast<uint32_t>(Texte.size())) + Brut(Texte); }

// The bytes a formatter of the given kind writes for an object.
template <class TFormatter = TBinaryFormatter>
Octets ObjetEcrit(TObjetInterfacable* Objet) {
  TFormatter Formatter;
  Formatter.EcrireObjet(Objet);
  return static_cast<const TFluxMemoire&>(Formatter.Flux()).Octets();
}

// The object a formatter of the given kind reads back from bytes; Restant, when given, receives the
// count of bytes the reader left.
template <class TFormatter = TBinaryFormatter>
std::unique_ptr<TObjetInterfacable> ObjetLu(const Octets& Donnees, int64_t* Restant = nullptr) {
  TFluxMemoire Flux(Donnees.data(), Donnees.size());
  TFormatter Formatter(&Flux);
  std::unique_ptr<TObjetInterfacable> Lu = Formatter.LireObjet();
  if (Restant) *Restant = Formatter.Restant();
  return Lu;
}

// The round trip by class name: what a formatter of the given kind reads back from what it wrote
// for Objet.
template <class TFormatter = TBinaryFormatter>
std::unique_ptr<TObjetInterfacable> ObjetRelu(TObjetInterfacable* Objet, int64_t* Restant = nullptr) {
  return ObjetLu<TFormatter>(ObjetEcrit<TFormatter>(Objet), Restant);
}
