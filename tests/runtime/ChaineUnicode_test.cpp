#include "runtime/ChaineUnicode.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/ErreurConversion.h"

namespace {

// A holder that logs every conversion it is asked for, so that a test sees which reads convert.
class TChaineJournalisee : public TChaineUnicode {
 public:
  std::vector<std::string> Journal;

  std::string ConvertirVersUTF8(std::string_view Texte, int32_t Page) override {
    Journal.push_back("VersUTF8 " + std::to_string(Page));
    return TChaineUnicode::ConvertirVersUTF8(Texte, Page);
  }
  std::string ConvertirDepuisUTF8(std::string_view Texte, int32_t Page) override {
    Journal.push_back("DepuisUTF8 " + std::to_string(Page));
    return TChaineUnicode::ConvertirDepuisUTF8(Texte, Page);
  }
};

using Journal = std::vector<std::string>;

TEST(ChaineUnicode, NouvelleChaineVideSansConversion) {
  TChaineJournalisee C;
  EXPECT_EQ(C.Etat(), TypeEtatChaineUnicode::LesDeux);
  EXPECT_EQ(C.PageDeCode(), 0);
  EXPECT_EQ(C.LireTexteUnicode(), "");
  EXPECT_EQ(C.LireTexteCodePage(0), "");
  EXPECT_TRUE(C.Journal.empty());
}

TEST(ChaineUnicode, EcritureEtLectureDeChaqueForme) {
  TChaineJournalisee C;
  C.EcrireTexteCodePage(1252, "\xE9t\xE9");
  EXPECT_EQ(C.Etat(), TypeEtatChaineUnicode::CodePageSeule);
  EXPECT_EQ(C.LireTexteUnicode(), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(C.LireTexteUnicode(), "\xC3\xA9t\xC3\xA9");  // kept: converted once
  EXPECT_EQ(C.LireTexteCodePage(1252), "\xE9t\xE9");
  EXPECT_EQ(C.Journal, (Journal{"VersUTF8 1252"}));
  EXPECT_EQ(C.Etat(), TypeEtatChaineUnicode::LesDeux);

  // Writing the same text in the same page while both forms hold changes nothing.
  C.EcrireTexteCodePage(1252, "\xE9t\xE9");
  EXPECT_EQ(C.Etat(), TypeEtatChaineUnicode::LesDeux);

  TChaineJournalisee U;
  U.EcrireTexteUnicode("\xC3\xA9 \xE2\x82\xAC \xC2\xAB");
  EXPECT_EQ(U.Etat(), TypeEtatChaineUnicode::UnicodeSeule);
  EXPECT_EQ(U.LireTexteCodePage(0), "\xE9 \x80 \xAB");
  EXPECT_EQ(U.LireTexteCodePage(0), "\xE9 \x80 \xAB");
  EXPECT_EQ(U.Journal, (Journal{"DepuisUTF8 0"}));
}

TEST(ChaineUnicode, ChangementDePage) {
  TChaineJournalisee C;
  C.EcrireTexteCodePage(1252, "\xE9 \x80");
  // Only the code-page form holds: it is read in its old page before the page changes.
  C.SetPageDeCode(20127);
  EXPECT_EQ(C.Journal, (Journal{"VersUTF8 1252"}));
  EXPECT_EQ(C.Etat(), TypeEtatChaineUnicode::UnicodeSeule);
  EXPECT_EQ(C.LireTexteCodePage(20127), "e ?");
  EXPECT_EQ(C.LireTexteUnicode(), "\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(C.LireTexteCodePage(850), "\x82 ?");  // 850 has no euro sign
  EXPECT_EQ(C.PageDeCode(), 850);
  // UTF-8 as a code page is the Unicode form itself.
  EXPECT_EQ(C.LireTexteCodePage(65001), "\xC3\xA9 \xE2\x82\xAC");
}

TEST(ChaineUnicode, LectureEchoueePuisReussie) {
  TChaineUnicode C;
  C.EcrireTexteUnicode("\xC3\xA9");
  try {
    C.LireTexteCodePage(12345);
    ADD_FAILURE() << "page 12345 converted";
  } catch (const EErreurConversion& E) {
    EXPECT_STREQ(E.what(), "La page de code 12345 n'est pas install\xE9" "e");
  }
  // The new page is kept with only the Unicode form valid, so the next read converts again.
  EXPECT_EQ(C.PageDeCode(), 12345);
  EXPECT_EQ(C.Etat(), TypeEtatChaineUnicode::UnicodeSeule);
  EXPECT_EQ(C.LireTexteCodePage(1252), "\xE9");
  EXPECT_EQ(C.LireTexteUnicode(), "\xC3\xA9");

  // A code-page form in a page that is not installed cannot be read in Unicode either.
  TChaineUnicode D;
  D.EcrireTexteCodePage(12345, "abc");
  EXPECT_THROW(D.LireTexteUnicode(), EErreurConversion);
  EXPECT_EQ(D.Etat(), TypeEtatChaineUnicode::CodePageSeule);
}

TEST(ChaineUnicode, ConversionsLibres) {
  std::u16string Unicode;
  ConvertirVersUnicode("\xE9", 0, Unicode);
  EXPECT_EQ(Unicode, u"\u00E9");
  std::string Octets;
  ConvertirDepuisUnicode(u"\u00E9\u20AC\u00AB\u00A0\uFF21\u4E2D", 20127, Octets);
  EXPECT_EQ(Octets, "e?< A?");
  // An empty text in any page, installed or not.
  for (const int32_t Page : {0, 1252, 437, 850, 20127, 65001, 12345}) {
    ConvertirVersUnicode("", Page, Unicode);
    EXPECT_TRUE(Unicode.empty());
    ConvertirDepuisUnicode(u"", Page, Octets);
    EXPECT_TRUE(Octets.empty());
  }
  Octets = "garde";
  EXPECT_THROW(ConvertirDepuisUnicode(u"x", 12345, Octets), EErreurConversion);
  EXPECT_EQ(Octets, "garde");
}

TEST(ChaineUnicode, SautsDeLigne) {
  struct Cas {
    int32_t Mode;
    std::string_view Texte;
    std::string_view Attendu;
  };
  const Cas Table[] = {
      {sdlWindows, "a\rb\nc", "a\r\nb\r\nc"},
      {sdlWindows, "a\r\nb\n\rc", "a\r\nb\r\n\r\nc"},  // LF CR is two breaks
      {sdlLignes, "a\r\nb\rc\n", "a\nb\nc\n"},
      {sdlRetours, "a\r\nb\nc", "a\rb\rc"},
      {sdlHtml, "a\r\nb", "a<BR/>b"},  // one break, not two
      {sdlHtml, "a\rb\nc", "a<BR/>b<BR/>c"},
      {sdlEchappes, "a\r\nb", "a\\nb"},
      {sdlWindows, "", ""},
  };
  for (const Cas& C : Table) {
    std::string Resultat = "avant";
    ConvertirSautsDeLigne(C.Texte, C.Mode, Resultat);
    EXPECT_EQ(Resultat, C.Attendu) << C.Mode;
  }
  std::string Resultat = "avant";
  ConvertirSautsDeLigne("a\nb", 7, Resultat);
  EXPECT_EQ(Resultat, "avant");
  // In place.
  std::string Texte = "a\nb";
  ConvertirSautsDeLigne(Texte, sdlWindows, Texte);
  EXPECT_EQ(Texte, "a\r\nb");
}

}  // namespace
