#include "platform/CleTri.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/Collation.h"

namespace {

class CleTri : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(plateforme::DefinirLocaleCollation("fr")); }
  void TearDown() override { plateforme::DefinirLocaleCollation("fr"); }

  static std::vector<uint8_t> Cle(const std::string& Texte, size_t Taille = 1024) {
    std::vector<uint8_t> Octets(Taille);
    const size_t n = plateforme::CleDeTri1252(reinterpret_cast<const uint8_t*>(Texte.data()), Texte.size(),
                                              Octets.data(), Taille);
    Octets.resize(std::min(n, Taille));
    return Octets;
  }

  static int OrdreCles(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B) {
    return plateforme::ComparerClesDeTri(A.data(), A.size(), B.data(), B.size());
  }

  // ICU's own answer, through the UTF-16 entry point.
  static int ParIcu(const std::string& A, const std::string& B) {
    std::u16string a, b;
    for (char c : A) a += plateforme::Windows1252VersUtf16(static_cast<uint8_t>(c));
    for (char c : B) b += plateforme::Windows1252VersUtf16(static_cast<uint8_t>(c));
    return plateforme::ComparerChainesUtf16(a.data(), a.size(), b.data(), b.size());
  }
};

// Random pairs of accented, punctuated, mixed-case strings, often sharing a prefix: their sort keys
// order as ICU orders the strings, and a key cut short is the whole key's beginning. Two-byte
// contractions (Czech "ch") stay in the table; Canadian French's backward accents get ICU's keys.
TEST_F(CleTri, LesClesOrdonnentCommeIcu) {
  struct Cas {
    const char* Locale;
    bool ParTable;
  };
  const Cas Locales[] = {{"fr", true}, {"de", true}, {"en", true}, {"sv", true}, {"cs", true}, {"fr_CA", false}};
  const std::string Alphabet =
      "aAbBcCeEhHoOsSzZ09 -'.,!?\x01\x7F\x80\x85\x8A\x8C\x92\x96\x99\x9C\x9F\xA0\xA8\xB4\xB7\xBD\xC0\xC4"
      "\xC5\xC6\xC7\xC9\xD6\xD8\xDF\xE0\xE2\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xF1\xF4\xF6\xF8\xFC\xFF";
  std::mt19937 Alea(20241212);
  auto Tirer = [&](size_t Longueur) {
    std::string Texte;
    for (size_t i = 0; i < Longueur; ++i) Texte += Alphabet[Alea() % Alphabet.size()];
    return Texte;
  };
  for (const Cas& C : Locales) {
    ASSERT_TRUE(plateforme::DefinirLocaleCollation(C.Locale));
    EXPECT_EQ(plateforme::CleDeTriParTable(), C.ParTable) << C.Locale;
    for (int k = 0; k < 10000; ++k) {
      const std::string Prefixe = Tirer(Alea() % 6);
      const std::string A = Prefixe + Tirer(Alea() % 6), B = Prefixe + Tirer(Alea() % 6);
      const int Attendu = ParIcu(A, B);
      ASSERT_EQ(OrdreCles(Cle(A), Cle(B)), Attendu) << C.Locale << ": " << A << " / " << B;
      ASSERT_EQ(plateforme::ComparerChaines1252(reinterpret_cast<const uint8_t*>(A.data()), A.size(),
                                                reinterpret_cast<const uint8_t*>(B.data()), B.size()),
                Attendu)
          << C.Locale << ": " << A << " / " << B;
      const std::vector<uint8_t> CourteA = Cle(A, 6), CourteB = Cle(B, 6), EntiereA = Cle(A);
      // A roomy buffer and a short one take different ways through the table: same bytes.
      ASSERT_TRUE(std::equal(CourteA.begin(), CourteA.end(), EntiereA.begin())) << C.Locale << ": " << A;
      if (CourteA != CourteB) {
        ASSERT_EQ(OrdreCles(CourteA, CourteB), Attendu) << C.Locale << ": " << A << " / " << B;
      }
    }
  }
}

// Long strings whose accents fall around the runs of unaccented letters that the secondary level
// writes as one byte (126 and more, the longest a byte holds): keys still order as ICU orders them.
TEST_F(CleTri, LesLonguesSuitesSansAccentOrdonnentCommeIcu) {
  std::mt19937 Alea(20261214);
  const std::string Accents = "\xE9\xE8\xE0\xC7\xFC\xE6";
  auto Tirer = [&] {
    std::string Texte(static_cast<size_t>(100 + Alea() % 156), 'a');
    for (char& c : Texte) c = static_cast<char>('a' + Alea() % 3);
    // An accent or two near the 126th letter, or none.
    for (int k = static_cast<int>(Alea() % 3); k > 0; --k)
      Texte[std::min<size_t>(Texte.size() - 1, 120 + Alea() % 12)] = Accents[Alea() % Accents.size()];
    return Texte;
  };
  for (int k = 0; k < 3000; ++k) {
    std::string A = Tirer(), B = Tirer();
    // Often the same letters, so that the secondary level decides.
    if (k % 2 == 0) {
      B = A;
      B[std::min<size_t>(B.size() - 1, 118 + Alea() % 16)] = Accents[Alea() % Accents.size()];
      if (Alea() % 2) B.resize(B.size() - Alea() % 8);
    }
    ASSERT_EQ(OrdreCles(Cle(A), Cle(B)), ParIcu(A, B)) << A << " / " << B;
  }
  // A name's key is about its length: one byte per letter, the separator, one byte for its
  // unaccented letters' secondary level and two per accent.
  EXPECT_EQ(Cle("Dupont").size(), 8U);
  EXPECT_EQ(Cle("H\xE9l\xE8ne").size(), 12U);
}

// The length answered is the whole key's: a cut key says so.
TEST_F(CleTri, LongueurDeLaCleEntiere) {
  const std::string Texte = "Dupont-Martin";
  uint8_t Courte[4];
  const size_t Entiere = plateforme::CleDeTri1252(reinterpret_cast<const uint8_t*>(Texte.data()), Texte.size(),
                                                  Courte, sizeof Courte);
  EXPECT_GT(Entiere, sizeof Courte);
  const std::vector<uint8_t> Toute = Cle(Texte);
  EXPECT_EQ(Toute.size(), Entiere);
  EXPECT_EQ(std::vector<uint8_t>(Courte, Courte + 4), std::vector<uint8_t>(Toute.begin(), Toute.begin() + 4));
  EXPECT_EQ(OrdreCles(Cle("DUPONT"), Cle("dupont")), 0);
  // A byte without weights (a control character) among letters: nothing but zeros after the key.
  const std::string AvecControle = "abcd\x01";
  std::vector<uint8_t> Tampon(64, 0);
  const size_t n = plateforme::CleDeTri1252(reinterpret_cast<const uint8_t*>(AvecControle.data()),
                                            AvecControle.size(), Tampon.data(), Tampon.size());
  ASSERT_LT(n, Tampon.size());
  EXPECT_EQ(std::vector<uint8_t>(Tampon.begin() + static_cast<long>(n), Tampon.end()), std::vector<uint8_t>(64 - n, 0));
  EXPECT_EQ(OrdreCles(Cle(AvecControle), Cle("abcd")), 0);
  EXPECT_EQ(OrdreCles(Cle(""), Cle("a")), -1);
}

}  // namespace
