#include "platform/Collation.h"

#include <gtest/gtest.h>
#include <unicode/ucol.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>

namespace {

using plateforme::ComparerChaines1252;

int Comparer(const std::string& A, const std::string& B) {
  return ComparerChaines1252(reinterpret_cast<const uint8_t*>(A.data()), A.size(),
                             reinterpret_cast<const uint8_t*>(B.data()), B.size());
}

// The locale a test sets is put back afterwards, so the tests do not depend on their order.
class Collation : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(plateforme::DefinirLocaleCollation("fr")); }
  void TearDown() override { plateforme::DefinirLocaleCollation("fr"); }
};

// Windows-1252 texts: \xE9 é, \xC9 É, \xE8 è, \xEA ê, \xF4 ô, \x8C Œ, \x9C œ, \x92 ’, \xA0 no-break
// space.
TEST_F(Collation, TableDesCasEnFrancais) {
  struct Cas {
    const char* A;
    const char* B;
    int Attendu;
  };
  const Cas Table[] = {
      // Case is ignored: it decides which keys are duplicates in a unique index.
      {"dupont", "DUPONT", 0},
      {"Dupont", "dUPONT", 0},
      {"\xE9l\xE8ve", "\xC9L\xC8VE", 0},
      {"\x9C"
       "uvre",
       "\x8C"
       "UVRE",
       0},
      // Accents are significant, after the letters.
      {"eleve", "\xE9l\xE8ve", -1},
      {"\xE9l\xE8ve", "elf", -1},
      {"cote", "cot\xE9", -1},
      {"cot\xE9", "c\xF4te", -1},
      {"c\xF4te", "c\xF4t\xE9", -1},
      {"\xE9t\xE9", "ete", 1},
      // A ligature sorts with its letters, just after them.
      {"\x9C"
       "uvre",
       "oeuvre", 1},
      {"\x9C"
       "uvre",
       "oeuvres", -1},
      // Hyphen, apostrophe and space are significant and sort before letters and digits.
      {"co-op", "coop", -1},
      {"Saint-Denis", "Saint Denis", 1},
      {"Saint-Denis", "SaintDenis", -1},
      {"l'\xE9t\xE9", "l\xE9t\xE9", -1},
      {"l'\xE9t\xE9", "L'\xC9T\xC9", 0},
      {"l'\xE9t\xE9", "l\x92\xE9t\xE9", -1},
      // Digits sort as characters, before letters, not as numbers.
      {"Salle 10", "Salle 9", -1},
      {"a1", "a2", -1},
      {"9", "a", -1},
      {"2", "10", 1},
      // Lengths.
      {"", "", 0},
      {"", "a", -1},
      {"abc", "abcd", -1},
      {"ABCD", "abc", 1},
  };
  for (const Cas& C : Table) {
    EXPECT_EQ(Comparer(C.A, C.B), C.Attendu) << C.A << " / " << C.B;
    EXPECT_EQ(Comparer(C.B, C.A), -C.Attendu) << C.B << " / " << C.A;
  }
}

// The per-byte shortcut must answer as ICU itself does, on strings that share long prefixes and mix
// letters, accents, ligatures, punctuation, digits, controls and the bytes 0x80..0x9F.
TEST_F(Collation, LeRaccourciRepondCommeIcu) {
  UErrorCode Erreur = U_ZERO_ERROR;
  UCollator* Reference = ucol_open("fr", &Erreur);
  ASSERT_TRUE(U_SUCCESS(Erreur));
  ucol_setAttribute(Reference, UCOL_STRENGTH, UCOL_SECONDARY, &Erreur);
  ucol_setAttribute(Reference, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &Erreur);
  ASSERT_TRUE(U_SUCCESS(Erreur));
  auto ParIcu = [&](const std::string& A, const std::string& B) {
    std::u16string a, b;
    for (char c : A) a += plateforme::Windows1252VersUtf16(static_cast<uint8_t>(c));
    for (char c : B) b += plateforme::Windows1252VersUtf16(static_cast<uint8_t>(c));
    return static_cast<int>(ucol_strcoll(Reference, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                         static_cast<int32_t>(b.size())));
  };
  const std::string Alphabet =
      "aAbBcCeEoOsSzZ09 -'.,\x01\x7F\x80\x8A\x8C\x92\x96\x9C\x9F\xA0\xC6\xC9\xDF\xE6\xE8\xE9\xF4\xFF";
  std::mt19937 Alea(20240601);
  auto Tirer = [&](size_t Longueur) {
    std::string Texte;
    for (size_t i = 0; i < Longueur; ++i) Texte += Alphabet[Alea() % Alphabet.size()];
    return Texte;
  };
  for (int k = 0; k < 20000; ++k) {
    const std::string Prefixe = Tirer(Alea() % 4);
    const std::string A = Prefixe + Tirer(Alea() % 5), B = Prefixe + Tirer(Alea() % 5);
    ASSERT_EQ(Comparer(A, B), ParIcu(A, B)) << A << " / " << B;
  }
  ucol_close(Reference);
}

TEST_F(Collation, TableWindows1252) {
  struct Cas {
    uint8_t Octet;
    char16_t Utf16;
  };
  const Cas Table[] = {{0x41, u'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x8C, 0x0152}, {0x92, 0x2019},
                       {0x9C, 0x0153}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}};
  for (const Cas& C : Table) EXPECT_EQ(plateforme::Windows1252VersUtf16(C.Octet), C.Utf16) << int(C.Octet);
}

// UTF-16 texts compare as their Windows-1252 twins do; characters the code page lacks become "?".
TEST_F(Collation, TextesUtf16) {
  const std::pair<std::u16string, std::string> Paires[] = {
      {u"\u00c9t\u00e9", "\xC9t\xE9"}, {u"ete", "ete"}, {u"\u0152uvre", "\x8Cuvre"}, {u"ABC", "ABC"}};
  for (const auto& [U1, A1] : Paires)
    for (const auto& [U2, A2] : Paires)
      EXPECT_EQ(plateforme::ComparerChainesUtf16(U1.data(), U1.size(), U2.data(), U2.size()),
                Comparer(A1, A2));
  EXPECT_EQ(plateforme::ComparerChainesUtf16(u"abc", 3, u"ABC", 3), 0);
  EXPECT_EQ(plateforme::Utf16VersWindows1252(u"\u20ac\u00ff\u0081a"),
            "\x80\xFF\x81"
            "a");
  EXPECT_EQ(plateforme::Utf16VersWindows1252(u"\u0101\U0001F600\xD800x"), "???x");
}

TEST_F(Collation, LongueursAuDelaDe255) {
  const std::string Long(300, 'a');
  EXPECT_EQ(Comparer(Long + "b", Long + "B"), 0);
  EXPECT_EQ(Comparer(Long + "\xE9", Long + "e"), 1);
  EXPECT_EQ(Comparer(Long, Long + "a"), -1);
}

// In Swedish "\xE4" (ä) is a letter of its own after "z"; in French it is an accented "a".
TEST_F(Collation, LaLocaleChangeLOrdreDansChaqueThread) {
  EXPECT_EQ(Comparer("\xE4pple", "zebra"), -1);
  EXPECT_EQ(plateforme::LocaleCollation(), "fr");
  ASSERT_TRUE(plateforme::DefinirLocaleCollation("sv"));
  EXPECT_EQ(plateforme::LocaleCollation(), "sv");
  EXPECT_EQ(Comparer("\xE4pple", "zebra"), 1);
  int DansUnAutreThread = 0;
  std::thread([&] { DansUnAutreThread = Comparer("\xE4pple", "zebra"); }).join();
  EXPECT_EQ(DansUnAutreThread, 1);
  EXPECT_FALSE(plateforme::DefinirLocaleCollation(std::string(200, 'x')));
  EXPECT_EQ(plateforme::LocaleCollation(), "sv");
  ASSERT_TRUE(plateforme::DefinirLocaleCollation("fr"));
  EXPECT_EQ(Comparer("\xE4pple", "zebra"), -1);
}

// With case significant: case decides only where letters, accents and punctuation are equal,
// lower case first; the order is the language's, not the byte values'.
TEST_F(Collation, AvecCasse) {
  auto AvecCasse = [](const std::string& A, const std::string& B) {
    return plateforme::ComparerChaines1252AvecCasse(reinterpret_cast<const uint8_t*>(A.data()), A.size(),
                                                    reinterpret_cast<const uint8_t*>(B.data()), B.size());
  };
  struct Cas {
    const char* A;
    const char* B;
    int Attendu;
  };
  const Cas Table[] = {
      {"dupont", "dupont", 0},
      {"", "", 0},
      {"dupont", "Dupont", -1},
      {"DUPONT", "dupont", 1},
      {"Dupont", "durand", -1},
      {"a", "B", -1},
      {"\xE9l\xE8ve", "\xC9l\xE8ve", -1},
      {"eleve", "\xC9l\xE8ve", -1},
      {"\xC9l\xE8ve", "elf", -1},
      {"co-op", "coop", -1},
  };
  for (const Cas& C : Table) {
    EXPECT_EQ(AvecCasse(C.A, C.B), C.Attendu) << C.A << " / " << C.B;
    EXPECT_EQ(AvecCasse(C.B, C.A), -C.Attendu) << C.B << " / " << C.A;
  }
  const std::string Long(300, 'a');
  EXPECT_EQ(AvecCasse(Long + "b", Long + "B"), -1);
  // The locale is followed here too.
  EXPECT_EQ(AvecCasse("\xE4pple", "zebra"), -1);
  ASSERT_TRUE(plateforme::DefinirLocaleCollation("sv"));
  EXPECT_EQ(AvecCasse("\xE4pple", "zebra"), 1);
}

}  // namespace
