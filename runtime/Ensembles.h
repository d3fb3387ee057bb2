// Option sets: a set of values of a small enumeration held in 8 bits, bit i standing for the value
// i. Each enumeration gets a set type of its own, so that an object may take two kinds of options
// (collection and verification) through operations of the same name without mixing them.
#pragma once

#include <cstdint>
#include <initializer_list>

// A set of values of Enum, an enumeration of at most 8 values numbered from 0.
template <class Enum>
class TypeEnsembleOptions {
 public:
  constexpr TypeEnsembleOptions() = default;
  constexpr TypeEnsembleOptions(std::initializer_list<Enum> Valeurs) {
    for (Enum Valeur : Valeurs) FBits = static_cast<uint8_t>(FBits | Bit(Valeur));
  }
  // The set whose bits are Bits (bits beyond the enumeration's values are kept as they are).
  static constexpr TypeEnsembleOptions DepuisBits(uint8_t Bits) {
    TypeEnsembleOptions Ensemble;
    Ensemble.FBits = Bits;
    return Ensemble;
  }

  constexpr uint8_t Bits() const { return FBits; }
  constexpr bool Vide() const { return FBits == 0; }
  constexpr bool Contient(Enum Valeur) const { return (FBits & Bit(Valeur)) != 0; }

  // Union, difference and intersection.
  friend constexpr TypeEnsembleOptions operator+(TypeEnsembleOptions A, TypeEnsembleOptions B) {
    return DepuisBits(static_cast<uint8_t>(A.FBits | B.FBits));
  }
  friend constexpr TypeEnsembleOptions operator-(TypeEnsembleOptions A, TypeEnsembleOptions B) {
    return DepuisBits(static_cast<uint8_t>(A.FBits & ~B.FBits));
  }
  friend constexpr TypeEnsembleOptions operator*(TypeEnsembleOptions A, TypeEnsembleOptions B) {
    return DepuisBits(static_cast<uint8_t>(A.FBits & B.FBits));
  }
  friend constexpr bool operator==(TypeEnsembleOptions, TypeEnsembleOptions) = default;

 private:
  static constexpr uint8_t Bit(Enum Valeur) {
    const auto Rang = static_cast<unsigned>(Valeur);
    return Rang < 8 ? static_cast<uint8_t>(1u << Rang) : 0;
  }

  uint8_t FBits = 0;
};
