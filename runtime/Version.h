// Version records and their comparisons.
//
// A version is a text and four numbers, major, minor, release and build. The version of an open
// base selects the record layouts of its table files, and programs compare their versions across
// the network, so the comparisons are over the first n parts only (n from 1 to 4) and treat the
// numbers as unsigned: a major number with its highest bit set is newer than every smaller one. The
// text never takes part in a comparison.
//
// The stored form is 272 bytes, little-endian: a length byte and up to 255 characters (256 bytes),
// then the four numbers at offsets 256, 260, 264 and 268.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

struct TypeVersion {
  std::string Texte;  // at most 255 bytes are stored
  uint32_t Majeur = 0;
  uint32_t Mineur = 0;
  uint32_t Release = 0;
  uint32_t Build = 0;
};

inline constexpr size_t TailleVersion = 272;

// Writes the 272-byte stored form; a text longer than 255 bytes is cut to 255, the bytes after the
// text are zero.
void EcrireVersion(const TypeVersion& Version, uint8_t* Destination);
// Reads the 272-byte stored form (every byte pattern is a valid version).
TypeVersion LireVersion(const uint8_t* Source);

// True when Version is older than Reference over its first n parts; False when n ≤ 0. An n above 4
// compares the four parts.
bool VersionPlusAncienne(const TypeVersion& Version, const TypeVersion& Reference, int32_t n);
// True when Version is older than the numbers (major first) over as many parts as the list holds
// (four at most); False for an empty list.
bool VersionAnterieure(const TypeVersion& Version, std::span<const uint32_t> Numeros);
bool VersionAnterieure(const TypeVersion& Version, std::initializer_list<uint32_t> Numeros);
// True when Version is older than the four given numbers over n parts; False when n ≤ 0.
bool VersionAnterieureA(const TypeVersion& Version, uint32_t Majeur, uint32_t Mineur, uint32_t Release,
                        uint32_t Build, int32_t n);
// True when Version is older than or equal to the numbers over as many parts as the list holds;
// False for an empty list.
bool VersionAnterieureOuEgale(const TypeVersion& Version, std::span<const uint32_t> Numeros);
bool VersionAnterieureOuEgale(const TypeVersion& Version, std::initializer_list<uint32_t> Numeros);
// True when the two versions are equal over n parts; False when n ≤ 0.
bool NumerosVersionEgaux(const TypeVersion& Version, const TypeVersion& Autre, int32_t n);
// True when Version equals the numbers over as many parts as the list holds; False for an empty list.
bool VersionsEgales(const TypeVersion& Version, std::span<const uint32_t> Numeros);
bool VersionsEgales(const TypeVersion& Version, std::initializer_list<uint32_t> Numeros);
