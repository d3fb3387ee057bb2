#include "platform/PagesDeCode.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using plateforme::DepuisUtf16;
using plateforme::TypeResultatPageDeCode;
using plateforme::VersUtf16;

std::u16string EnUtf16(std::string_view Octets, int32_t Page) {
  std::u16string Resultat;
  const auto Echec = VersUtf16(Octets, Page, Resultat);
  EXPECT_EQ(Echec.Resultat, TypeResultatPageDeCode::Reussi) << Page << " " << Echec.NomErreurIcu;
  return Resultat;
}

std::string DepuisUnicode(std::u16string_view Texte, int32_t Page) {
  std::string Resultat;
  const auto Echec = DepuisUtf16(Texte, Page, Resultat);
  EXPECT_EQ(Echec.Resultat, TypeResultatPageDeCode::Reussi) << Page << " " << Echec.NomErreurIcu;
  return Resultat;
}

TEST(PagesDeCode, UsAsciiParDecompositionEtSignes) {
  struct Cas {
    char16_t Unite;
    char Attendu;
  };
  const Cas Table[] = {
      {u'A', 'A'},        {u'\x7F', '\x7F'},  // ASCII stays
      {u'\u00E9', 'e'},   {u'\u00C7', 'C'},   // accents dropped
      {u'\uFF21', 'A'},                      // fullwidth A
      {u'\u20AC', '?'},                      // euro: no ASCII form
      {u'\u00AB', '<'},   {u'\u2039', '<'},   {u'\u00BB', '>'},  {u'\u203A', '>'},
      {u'\u00A0', ' '},   {u'\u202F', ' '},   {u'\u2003', ' '},  {u'\u3000', ' '},
      {u'\u2019', '\''},  {u'\u201C', '"'},   {u'\u201E', '"'},
      {u'\u2013', '-'},   {u'\u2014', '-'},   {u'\u2212', '-'},
      {u'\u4E2D', '?'},                      // CJK
      {u'\uFB01', '?'},                      // the "fi" ligature: two letters, no single one
      {char16_t{0xD83D}, '?'}, {char16_t{0xDE00}, '?'},  // each half of a surrogate pair
      {u'\u0301', '?'},                      // a combining mark alone leaves nothing
  };
  for (const Cas& C : Table) {
    EXPECT_EQ(plateforme::UsAsciiDepuisUtf16(C.Unite), C.Attendu) << std::hex << static_cast<int>(C.Unite);
    EXPECT_EQ(DepuisUnicode(std::u16string(1, C.Unite), plateforme::PageDeCodeUsAscii), std::string(1, C.Attendu));
  }
  // Bytes above 0x7F are no US-ASCII.
  EXPECT_EQ(EnUtf16("a\xE9z\x80", plateforme::PageDeCodeUsAscii), u"a?z?");
}

TEST(PagesDeCode, Windows1252EtPageSysteme) {
  for (const int32_t Page : {plateforme::PageDeCodeSysteme, plateforme::PageDeCodeWindows1252}) {
    EXPECT_EQ(EnUtf16("\xE9t\xE9 \x80 \x9C", Page), u"\u00E9t\u00E9 \u20AC \u0153");
    // The bytes the page leaves undefined give the C1 control of the same value.
    EXPECT_EQ(EnUtf16("\x81\x8D", Page), u"\u0081\u008D");
    EXPECT_EQ(DepuisUnicode(u"\u00E9t\u00E9 \u20AC", Page), "\xE9t\xE9 \x80");
    EXPECT_EQ(DepuisUnicode(u"\u4E2D", Page), "?");
  }
}

TEST(PagesDeCode, Utf8RemplaceLesSequencesInvalidesSansLireAuDela) {
  EXPECT_EQ(EnUtf16("\xC3\xA9", plateforme::PageDeCodeUtf8), u"\u00E9");
  EXPECT_EQ(DepuisUnicode(u"\u00E9", plateforme::PageDeCodeUtf8), "\xC3\xA9");
  EXPECT_EQ(EnUtf16("a\xFF" "b", plateforme::PageDeCodeUtf8), u"a\uFFFDb");
  // A sequence cut by the end of the text: the bytes past it are never read.
  const std::string Tronque = "a\xE2\x82";
  EXPECT_EQ(EnUtf16(std::string_view(Tronque.data(), Tronque.size()), plateforme::PageDeCodeUtf8), u"a\uFFFD");
  // A lone surrogate cannot be written in UTF-8.
  EXPECT_EQ(DepuisUnicode(std::u16string(1, char16_t{0xD800}), plateforme::PageDeCodeUtf8), "\xEF\xBF\xBD");
  EXPECT_EQ(DepuisUnicode(u"\U0001F600", plateforme::PageDeCodeUtf8), "\xF0\x9F\x98\x80");
}

TEST(PagesDeCode, PagesOemAllerRetour) {
  const std::u16string Exemple = u"\u00C9l\u00E8ve \u00E0 l'\u00E9cole, \u00E7a co\u00FBte 5\u00B0 \u2502";
  for (const int32_t Page : {437, 850}) {
    const std::string Octets = DepuisUnicode(Exemple.substr(0, Exemple.size() - 2), Page);
    EXPECT_EQ(Octets[1], 'l');
    EXPECT_EQ(static_cast<unsigned char>(Octets[2]), 0x8A) << Page;  // e grave in both pages
    EXPECT_EQ(EnUtf16(Octets, Page), Exemple.substr(0, Exemple.size() - 2)) << Page;
  }
  // A box-drawing line is in 437 and 850, not in 1252.
  EXPECT_EQ(DepuisUnicode(u"\u2502", 437), "\xB3");
  EXPECT_EQ(DepuisUnicode(u"\u2502", 850), "\xB3");
}

// The OEM page the dBase export writes: the letters of French and the box characters both ways, and a
// character the page lacks as "?" (never ICU's own 0x7F substitute, which a dBase reader shows as a
// control character).
TEST(PagesDeCode, Oem850TableDeCas) {
  struct TypeCas {
    char16_t Unite;
    unsigned char Octet;
  };
  constexpr TypeCas Cas[] = {
      // Lower-case letters of French.
      {u'\u00E9', 0x82}, {u'\u00E8', 0x8A}, {u'\u00EA', 0x88}, {u'\u00EB', 0x89}, {u'\u00E0', 0x85},
      {u'\u00E2', 0x83}, {u'\u00E7', 0x87}, {u'\u00EE', 0x8C}, {u'\u00EF', 0x8B}, {u'\u00F4', 0x93},
      {u'\u00F9', 0x97}, {u'\u00FB', 0x96}, {u'\u00FC', 0x81}, {u'\u00FF', 0x98},
      // Capitals, which 437 lacks but for three.
      {u'\u00C9', 0x90}, {u'\u00C8', 0xD4}, {u'\u00CA', 0xD2}, {u'\u00C0', 0xB7}, {u'\u00C2', 0xB6},
      {u'\u00C7', 0x80}, {u'\u00CE', 0xD7}, {u'\u00D4', 0xE2}, {u'\u00D9', 0xEB}, {u'\u00DB', 0xEA},
      // Guillemets and the degree sign.
      {u'\u00AB', 0xAE}, {u'\u00BB', 0xAF}, {u'\u00B0', 0xF8},
      // Box drawing and shades.
      {u'\u2500', 0xC4}, {u'\u2502', 0xB3}, {u'\u250C', 0xDA}, {u'\u2510', 0xBF}, {u'\u2514', 0xC0},
      {u'\u2518', 0xD9}, {u'\u2550', 0xCD}, {u'\u2551', 0xBA}, {u'\u256C', 0xCE}, {u'\u2588', 0xDB},
      {u'\u2591', 0xB0},
  };
  for (const TypeCas& C : Cas) {
    const std::string Octet(1, static_cast<char>(C.Octet));
    EXPECT_EQ(DepuisUnicode(std::u16string(1, C.Unite), plateforme::PageDeCodeOem850), Octet)
        << std::hex << static_cast<int>(C.Unite);
    EXPECT_EQ(EnUtf16(Octet, plateforme::PageDeCodeOem850), std::u16string(1, C.Unite)) << std::hex << int{C.Octet};
  }
  // The euro sign and the oe ligatures are not in the page.
  EXPECT_EQ(DepuisUnicode(u"\u20AC \u0153\u0152", plateforme::PageDeCodeOem850), "? ??");
  // A Windows text reaches the page through UTF-16, as the export writes it.
  EXPECT_EQ(DepuisUnicode(EnUtf16("\xC9l\xE8ve \x80 c\x9Cur", plateforme::PageDeCodeWindows1252),
                          plateforme::PageDeCodeOem850),
            "\x90l\x8Ave ? c?ur");
}

TEST(PagesDeCode, PageAbsenteEtTexteVide) {
  std::u16string Unicode = u"garde";
  EXPECT_EQ(VersUtf16("abc", 12345, Unicode).Resultat, TypeResultatPageDeCode::PageAbsente);
  EXPECT_TRUE(Unicode.empty());
  std::string Octets = "garde";
  EXPECT_EQ(DepuisUtf16(u"abc", -3, Octets).Resultat, TypeResultatPageDeCode::PageAbsente);
  EXPECT_TRUE(Octets.empty());
  // An empty text opens nothing: even a page that does not exist answers it.
  for (const int32_t Page : {0, 1252, 437, 850, 20127, 65001, 12345}) {
    Unicode = u"x";
    Octets = "x";
    EXPECT_EQ(VersUtf16("", Page, Unicode).Resultat, TypeResultatPageDeCode::Reussi) << Page;
    EXPECT_EQ(DepuisUtf16(u"", Page, Octets).Resultat, TypeResultatPageDeCode::Reussi) << Page;
    EXPECT_TRUE(Unicode.empty());
    EXPECT_TRUE(Octets.empty());
  }
}

TEST(PagesDeCode, ChaqueFilASesConvertisseurs) {
  std::vector<std::thread> Fils;
  std::vector<int> Erreurs(4, 0);
  for (size_t f = 0; f < Erreurs.size(); ++f) {
    Fils.emplace_back([&Erreurs, f] {
      const int32_t Page = f % 2 ? 850 : 1252;
      for (int i = 0; i < 500; ++i) {
        std::u16string Unicode;
        std::string Octets;
        if (DepuisUtf16(u"\u00E9t\u00E9 " + std::u16string(static_cast<size_t>(i % 7), u'x'), Page, Octets).Resultat !=
                TypeResultatPageDeCode::Reussi ||
            VersUtf16(Octets, Page, Unicode).Resultat != TypeResultatPageDeCode::Reussi ||
            Unicode.substr(0, 4) != u"\u00E9t\u00E9 ")
          ++Erreurs[f];
      }
    });
  }
  for (std::thread& Fil : Fils) Fil.join();
  for (const int E : Erreurs) EXPECT_EQ(E, 0);
}

}  // namespace
