/*
 * Checks versions made of a text and four unsigned 32-bit numbers. Comparisons go from the major
 * number to the build and ignore the text, either over the first n parts or over as many parts as
 * a list supplies. Tables hold the expected answers, and a row is put to several functions so that
 * they are seen to agree. The last tests cover the stored form, a block of fixed size that is
 * written and read back.
 */
#include "runtime/Version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The text comes last here, though it is the first field of TypeVersion, so that rows about
// numbers alone can leave it out.
TypeVersion V(uint32_t Majeur, uint32_t Mineur, uint32_t Release, uint32_t Build, std::string Texte = "") {
  return TypeVersion{std::move(Texte), Majeur, Mineur, Release, Build};
}

// This is 2 to the power 31. Read as a signed number it would be negative, and would wrongly come
// out older than 2147483647.
constexpr uint32_t BitHaut = 2147483648u;

TEST(Version, PlusAncienneSurNParties) {
  struct Cas {
    TypeVersion Version, Reference;
    int32_t n;
    bool PlusAncienne, Egaux;
  };
  // The first difference within the n parts decides. With n = 1, 5.0 and 5.1 are equal because
  // only the 5 is seen; with n = 2 the 0 against 1 makes the first one older.
  const Cas Table[] = {
      {V(5, 0, 6, 1), V(5, 1, 0, 0), 1, false, true},
      {V(5, 0, 6, 1), V(5, 1, 0, 0), 2, true, false},
      {V(5, 0, 6, 1), V(5, 1, 0, 0), 4, true, false},
      {V(5, 0, 6, 1), V(5, 0, 6, 1), 4, false, true},
      {V(5, 0, 6, 1), V(5, 0, 6, 2), 3, false, true},  // the build counts only at n = 4
      {V(5, 0, 6, 1), V(5, 0, 6, 2), 4, true, false},
      {V(5, 1, 0, 0), V(5, 0, 9, 9), 4, false, false},
      {V(5, 0, 6, 1), V(5, 1, 0, 0), 0, false, false},  // n = 0: neither older nor equal
      {V(5, 0, 6, 1), V(5, 1, 0, 0), -1, false, false},
      {V(5, 0, 6, 1), V(5, 0, 6, 2), 9, true, false},                   // beyond 4: the four parts
      {V(BitHaut, 0, 0, 0), V(BitHaut - 1, 9, 9, 9), 1, false, false},  // unsigned
      {V(BitHaut - 1, 9, 9, 9), V(BitHaut, 0, 0, 0), 1, true, false},
      {V(1, 0xFFFFFFFFu, 0, 0), V(1, 1, 0, 0), 2, false, false},
      {V(5, 0, 6, 1, "5.0.6 beta"), V(5, 0, 6, 1, "autre texte"), 4, false, true},
  };
  for (const Cas& C : Table) {
    const std::string Libelle = std::to_string(C.Version.Majeur) + "." + std::to_string(C.Version.Mineur) +
                                " vs " + std::to_string(C.Reference.Majeur) + "." +
                                std::to_string(C.Reference.Mineur) + " n=" + std::to_string(C.n);
    EXPECT_EQ(VersionPlusAncienne(C.Version, C.Reference, C.n), C.PlusAncienne) << Libelle;
    EXPECT_EQ(NumerosVersionEgaux(C.Version, C.Reference, C.n), C.Egaux) << Libelle;
    const TypeVersion& R = C.Reference;
    // The same question with the reference spread over four arguments has to give the same answer
    // for the row.
    EXPECT_EQ(VersionAnterieureA(C.Version, R.Majeur, R.Mineur, R.Release, R.Build, C.n), C.PlusAncienne)
        << Libelle;
  }
}

TEST(Version, AnterieureAPrendMajeurMineurReleaseBuildPuisN) {
  const TypeVersion Version = V(5, 0, 6, 1);
  // Only the build differs, 1 against 2, so the version is older with n = 4 and not with n = 3.
  EXPECT_TRUE(VersionAnterieureA(Version, 5, 0, 6, 2, 4));
  EXPECT_FALSE(VersionAnterieureA(Version, 5, 0, 6, 2, 3));
  EXPECT_TRUE(VersionAnterieureA(Version, 6, 0, 0, 0, 1));
  EXPECT_FALSE(VersionAnterieureA(Version, 1, 9, 9, 9, 4));
}

TEST(Version, ComparaisonsAUneListe) {
  using L = std::vector<uint32_t>;
  struct Cas {
    TypeVersion Version;
    L Liste;
    bool Anterieure, AnterieureOuEgale, Egales;
  };
  const Cas Table[] = {
      {V(5, 0, 6, 9), {5, 0, 6}, false, true, true},  // the build is not compared
      {V(5, 0, 6, 9), {5, 0, 6, 10}, true, true, false},
      {V(5, 0, 6, 1), {5, 0}, false, true, true},
      {V(5, 0, 6, 1), {5, 1}, true, true, false},
      {V(5, 0, 6, 1), {4}, false, false, false},
      {V(5, 0, 6, 1), {}, false, false, false},             // an empty list answers False throughout
      {V(5, 0, 6, 1), {5, 0, 6, 1, 0}, false, true, true},  // a fifth number is ignored
      {V(BitHaut, 0, 0, 0), {BitHaut - 1}, false, false, false},
      {V(3, 0, 0, 0), {BitHaut}, true, true, false},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(testing::Message() << C.Version.Majeur << "." << C.Version.Mineur << "." << C.Version.Release
                                    << "." << C.Version.Build << " vs " << testing::PrintToString(C.Liste));
    EXPECT_EQ(VersionAnterieure(C.Version, C.Liste), C.Anterieure);
    EXPECT_EQ(VersionAnterieureOuEgale(C.Version, C.Liste), C.AnterieureOuEgale);
    EXPECT_EQ(VersionsEgales(C.Version, C.Liste), C.Egales);
  }
  // The list is written in the call itself here rather than passed as a vector, a form that must
  // compile too.
  EXPECT_TRUE(VersionAnterieureOuEgale(V(5, 0, 6, 1), {5, 0, 6}));
  EXPECT_TRUE(VersionsEgales(V(5, 0, 6, 1), {5, 0}));
}

TEST(Version, FormeStockeeDe272Octets) {
  // Filled with 0xAA so that a byte left unwritten shows up: the unused part of the text has to be
  // set to zero.
  std::vector<uint8_t> Octets(TailleVersion, 0xAA);
  EcrireVersion(V(5, 0x01020304u, 6, 0xFFFFFFFFu, "5.0.6"), Octets.data());
  std::vector<uint8_t> Attendu(TailleVersion, 0);
  // Byte 0 holds the length of the text and the characters start at byte 1. The numbers begin at
  // byte 256 and take four times four bytes, which makes 272.
  Attendu[0] = 5;
  for (int i = 0; i < 5; ++i) Attendu[1 + i] = static_cast<uint8_t>("5.0.6"[i]);
  // The numbers are stored with the lowest byte first, so 0x01020304 becomes 4, 3, 2, 1.
  const uint8_t Numeros[16] = {5, 0, 0, 0, 4, 3, 2, 1, 6, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  std::copy(std::begin(Numeros), std::end(Numeros), Attendu.begin() + 256);
  EXPECT_EQ(Octets, Attendu);

  const TypeVersion Relue = LireVersion(Octets.data());
  EXPECT_EQ(Relue.Texte, "5.0.6");
  EXPECT_EQ(Relue.Mineur, 0x01020304u);
  EXPECT_EQ(Relue.Build, 0xFFFFFFFFu);
  EXPECT_TRUE(NumerosVersionEgaux(Relue, V(5, 0x01020304u, 6, 0xFFFFFFFFu), 4));
}

TEST(Version, TexteDe255OctetsAuPlus) {
  std::vector<uint8_t> Octets(TailleVersion);
  // A text of 300 characters is cut to 255, the largest length that one byte can hold. It then
  // fills bytes 1 to 255, right up to the first number.
  EcrireVersion(V(1, 2, 3, 4, std::string(300, 'x')), Octets.data());
  EXPECT_EQ(Octets[0], 255);
  EXPECT_EQ(Octets[255], 'x');
  EXPECT_EQ(Octets[256], 1);  // the numbers are not overwritten
  EXPECT_EQ(LireVersion(Octets.data()).Texte, std::string(255, 'x'));
}

}  // namespace
