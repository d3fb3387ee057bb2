// Little-endian reading and writing of fixed-width values at explicit offsets.
//
// Disk and wire records are laid out byte by byte, never by casting a struct over a buffer: the
// layouts were fixed by a 32-bit little-endian program and must not depend on this compiler's
// padding or on the host's byte order. Callers check sizes before reading; these only move bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <typename T>
  requires std::is_integral_v<T>
inline T LireLE(const uint8_t* Source) {
  using U = std::make_unsigned_t<T>;
  U Valeur = 0;
  for (size_t i = 0; i < sizeof(T); ++i) Valeur |= static_cast<U>(static_cast<U>(Source[i]) << (8 * i));
  return static_cast<T>(Valeur);
}

template <typename T>
  requires std::is_integral_v<T>
inline void EcrireLE(uint8_t* Destination, T Valeur) {
  using U = std::make_unsigned_t<T>;
  const U Bits = static_cast<U>(Valeur);
  for (size_t i = 0; i < sizeof(T); ++i) Destination[i] = static_cast<uint8_t>(Bits >> (8 * i));
}

inline double LireDoubleLE(const uint8_t* Source) {
  return std::bit_cast<double>(LireLE<uint64_t>(Source));
}

inline void EcrireDoubleLE(uint8_t* Destination, double Valeur) {
  EcrireLE<uint64_t>(Destination, std::bit_cast<uint64_t>(Valeur));
}

inline float LireSingleLE(const uint8_t* Source) {
  return std::bit_cast<float>(LireLE<uint32_t>(Source));
}

inline void EcrireSingleLE(uint8_t* Destination, float Valeur) {
  EcrireLE<uint32_t>(Destination, std::bit_cast<uint32_t>(Valeur));
}
