// A Boolean value as stored: the byte as held, 0 False, any other byte True.
//
// Streams, Boolean arrays and Boolean typed values carry a Boolean as one byte. A peer or an old file
// may hold 02 or FF there; a value read and written back must keep its byte, so values keep the
// byte rather than a C++ bool. Every truth test (the conversion, equality, order, traces) sees only
// False and True: 02 and 01 are equal.
#pragma once

#include <compare>
#include <cstdint>

class TypeBooleen {
 public:
  constexpr TypeBooleen() = default;
  // False is 00, True is 01.
  constexpr TypeBooleen(bool Valeur) : FOctet(Valeur ? 1 : 0) {}  // NOLINT: a bool is a Boolean
  // The byte as read from a stream or a record.
  static constexpr TypeBooleen DepuisOctet(uint8_t Octet) {
    TypeBooleen Resultat;
    Resultat.FOctet = Octet;
    return Resultat;
  }

  constexpr uint8_t Octet() const { return FOctet; }
  constexpr explicit operator bool() const { return FOctet != 0; }

  // By truth: False before True, any two True bytes equal.
  friend constexpr bool operator==(TypeBooleen A, TypeBooleen B) { return (A.FOctet != 0) == (B.FOctet != 0); }
  friend constexpr std::strong_ordering operator<=>(TypeBooleen A, TypeBooleen B) {
    return (A.FOctet != 0) <=> (B.FOctet != 0);
  }

 private:
  uint8_t FOctet = 0;
};

static_assert(sizeof(TypeBooleen) == 1);
