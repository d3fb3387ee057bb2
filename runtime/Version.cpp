/*
 * Stores versions in a fixed binary form and compares them part by part. The comparisons all go
 * through ComparerParties, after the four numbers are laid out major first and the count of parts
 * is brought within 0 to 4. They differ in how they read its sign and in what they answer when no
 * part is compared.
 */
#include "runtime/Version.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "runtime/Octets.h"

namespace {

constexpr size_t LongueurTexteMax = 255;
constexpr size_t PlaceNumeros = 256;
// 256 + 4 * 4 = 272: the build stops if the layout and the published size drift apart.
static_assert(PlaceNumeros + 4 * sizeof(uint32_t) == TailleVersion);

using TypeNumeros = std::array<uint32_t, 4>;

TypeNumeros Numeros(const TypeVersion& V) {
  return {V.Majeur, V.Mineur, V.Release, V.Build};
}

// -1, 0 or 1 as A is older than, equal to or newer than B over the first n parts (n from 0 to 4).
int ComparerParties(const TypeNumeros& A, const uint32_t* B, size_t n) {
  // The first differing part decides. 2.1 against 2.3 gives 0 over one part and -1 over two; with
  // n at 0 the loop is skipped and the answer is 0.
  for (size_t i = 0; i < n; ++i) {
    if (A[i] < B[i]) return -1;
    if (A[i] > B[i]) return 1;
  }
  return 0;
}

// The sign is tested before the cast, since -1 turned into size_t would be huge and come out as 4
// parts.
size_t Parties(int32_t n) {
  return n <= 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), 4);
}

}  // namespace

void EcrireVersion(const TypeVersion& Version, uint8_t* Destination) {
  // Clears the length byte and the whole text area, so no earlier content of the buffer stays
  // after a short text. Destination must have room for TailleVersion bytes.
  std::memset(Destination, 0, PlaceNumeros);
  const size_t Longueur = std::min(Version.Texte.size(), LongueurTexteMax);
  Destination[0] = static_cast<uint8_t>(Longueur);
  std::memcpy(Destination + 1, Version.Texte.data(), Longueur);
  const TypeNumeros N = Numeros(Version);
  for (size_t i = 0; i < N.size(); ++i) EcrireLE<uint32_t>(Destination + PlaceNumeros + 4 * i, N[i]);
}

TypeVersion LireVersion(const uint8_t* Source) {
  TypeVersion Version;
  // The length byte is at most 255, so the text ends before the numbers at 256. Zero bytes inside
  // it are kept.
  Version.Texte.assign(reinterpret_cast<const char*>(Source + 1), Source[0]);
  Version.Majeur = LireLE<uint32_t>(Source + PlaceNumeros);
  Version.Mineur = LireLE<uint32_t>(Source + PlaceNumeros + 4);
  Version.Release = LireLE<uint32_t>(Source + PlaceNumeros + 8);
  Version.Build = LireLE<uint32_t>(Source + PlaceNumeros + 12);
  return Version;
}

bool VersionPlusAncienne(const TypeVersion& Version, const TypeVersion& Reference, int32_t n) {
  const TypeNumeros R = Numeros(Reference);
  return ComparerParties(Numeros(Version), R.data(), Parties(n)) < 0;
}

bool VersionAnterieure(const TypeVersion& Version, std::span<const uint32_t> Liste) {
  // An empty list needs no test of its own: 0 parts compare as 0, which is not below 0.
  return ComparerParties(Numeros(Version), Liste.data(), std::min<size_t>(Liste.size(), 4)) < 0;
}

bool VersionAnterieure(const TypeVersion& Version, std::initializer_list<uint32_t> Liste) {
  return VersionAnterieure(Version, std::span<const uint32_t>(Liste.begin(), Liste.size()));
}

bool VersionAnterieureA(const TypeVersion& Version, uint32_t Majeur, uint32_t Mineur, uint32_t Release,
                        uint32_t Build, int32_t n) {
  const TypeNumeros R = {Majeur, Mineur, Release, Build};
  return ComparerParties(Numeros(Version), R.data(), Parties(n)) < 0;
}

bool VersionAnterieureOuEgale(const TypeVersion& Version, std::span<const uint32_t> Liste) {
  // Needed here because 0 parts compare as 0, which would pass the <= 0 below.
  if (Liste.empty()) return false;
  return ComparerParties(Numeros(Version), Liste.data(), std::min<size_t>(Liste.size(), 4)) <= 0;
}

bool VersionAnterieureOuEgale(const TypeVersion& Version, std::initializer_list<uint32_t> Liste) {
  return VersionAnterieureOuEgale(Version, std::span<const uint32_t>(Liste.begin(), Liste.size()));
}

bool NumerosVersionEgaux(const TypeVersion& Version, const TypeVersion& Autre, int32_t n) {
  const size_t Nombre = Parties(n);
  const TypeNumeros A = Numeros(Autre);
  return Nombre > 0 && ComparerParties(Numeros(Version), A.data(), Nombre) == 0;
}

bool VersionsEgales(const TypeVersion& Version, std::span<const uint32_t> Liste) {
  if (Liste.empty()) return false;
  return ComparerParties(Numeros(Version), Liste.data(), std::min<size_t>(Liste.size(), 4)) == 0;
}

bool VersionsEgales(const TypeVersion& Version, std::initializer_list<uint32_t> Liste) {
  return VersionsEgales(Version, std::span<const uint32_t>(Liste.begin(), Liste.size()));
}
