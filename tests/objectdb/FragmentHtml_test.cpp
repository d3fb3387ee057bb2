/*
 * Checks the passage of HTML text between a code page and Unicode. Decoding turns references from
 * 128 up into characters but keeps those below 128 as references, so an escaped "<" never becomes
 * markup. Encoding writes a character as the page's own byte if it has one, otherwise as a named
 * reference, otherwise as a numeric one. TFragmentHtml joins both: it is written in one form and
 * read in the other.
 */
#include "objectdb/localisation/FragmentHtml.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/ErreurConversion.h"
#include "tests/objectdb/MessageConversion.h"

TEST(FragmentHtml, DecodageGardeLesReferencesAscii) {
  const TypeTableEntitesHtml& Table = TableEntitesHtml401();
  struct Cas {
    std::string Texte;  // Windows-1252
    std::u16string Attendu;
  } Liste[] = {
      {"a &amp; b", u"a &amp; b"},              // below 128: stays a reference
      {"&#38;&#60;", u"&amp;&lt;"},             // and is named where the table knows it
      {"&#65;", u"&#65;"},                      // numeric where it does not
      {"&eacute;t&#233; \xE9", u"\u00E9t\u00E9 \u00E9"},
      {"&euro;&#8364;\x80", u"\u20AC\u20AC\u20AC"},
      {"&#65535;", u"\uFFFF"},
  };
  // Byte 0x80 is the euro sign in Windows-1252, so the name, the number and the byte all give
  // U+20AC. 65535 is the last code accepted.
  for (const Cas& C : Liste) EXPECT_EQ(DecoderHtml(Table, C.Texte, 1252), C.Attendu) << C.Texte;
  EXPECT_EQ(MessageConversion([&] { DecoderHtml(Table, "&bidule;", 1252); }), "L'entit\xE9 HTML '&bidule;' est inconnue");
  EXPECT_EQ(MessageConversion([&] { DecoderHtml(Table, "&#65536;", 1252); }),
            "L'entit\xE9 HTML '&#65536;' est invalide, cha\xEEne '&#65536;', position 1");
  // Only the presence of an error is required here, not its wording.
  EXPECT_FALSE(MessageConversion([&] { DecoderHtml(Table, "&# x", 1252); }).empty());
}

TEST(FragmentHtml, EncodageNommeNumeriqueOuInconnu) {
  const TypeTableEntitesHtml& Table = TableEntitesHtml401();
  struct Cas {
    std::u16string Texte;
    int32_t Page;
    std::string Attendu;
  } Liste[] = {
      {u"\u00E9t\u00E9", 1252, "\xE9t\xE9"},                      // the page holds it
      {u"\u03B1 \u03B1", 1252, "&alpha; &alpha;"},                 // named
      {u"\u0100\u03B1", 1252, "&#256;&alpha;"},                    // numeric: no name
      {u"\u00E9", 20127, "&eacute;"},                              // ASCII page
      {u"a&amp;b", 1252, "a&amp;b"},
      {u"", 1252, ""},
  };
  // The ampersand of "a&amp;b" is not escaped again: the input is already HTML, not plain text.
  for (const Cas& C : Liste) EXPECT_EQ(EncoderHtml(Table, C.Texte, C.Page), C.Attendu);
  TypeTableEntitesHtml AvecInconnu = Table;
  AvecInconnu.NomInconnu = "?";
  EXPECT_EQ(EncoderHtml(AvecInconnu, u"\u0100", 1252), "?");
  // Without entries no name can be found, so characters outside ASCII fall back to their decimal
  // codes: 0x3B1 is 945 and 0xE9 is 233.
  const TypeTableEntitesHtml Vide;
  EXPECT_EQ(EncoderHtml(Vide, u"\u03B1\u00E9", 20127), "&#945;&#233;");
}

TEST(FragmentHtml, RemplacerCaractereDepuisUnePosition) {
  std::u16string Texte = u"abcabca";
  // Positions count from 0: starting at 1 spares the first letter, and those at 3 and 6 are
  // replaced.
  RemplacerCaractere(Texte, u'a', u"<>", 1);
  EXPECT_EQ(Texte, u"abc<>bc<>");
  RemplacerCaractere(Texte, u'x', u"!", 100);
  EXPECT_EQ(Texte, u"abc<>bc<>");
}

TEST(FragmentHtml, LesDeuxFormesDUnFragment) {
  TFragmentHtml Fragment(&TableEntitesHtml401());
  Fragment.EcrireTexteCodePage(1252, "caf&eacute; &amp; th&#233; &#945;");
  EXPECT_EQ(Fragment.LireTexteUnicode(), "caf\xC3\xA9 &amp; th\xC3\xA9 \xCE\xB1");
  // Writing one form replaces the whole content, whichever form was written before. The Unicode
  // form travels as UTF-8 bytes.
  Fragment.EcrireTexteUnicode("\xCE\xB1\xCE\xB2 \xC3\xA9 &lt;");
  EXPECT_EQ(Fragment.LireTexteCodePage(1252), "&alpha;&beta; \xE9 &lt;");
  // UTF-8 holds every character: only the references to ASCII stay.
  EXPECT_EQ(Fragment.LireTexteCodePage(65001), "\xCE\xB1\xCE\xB2 \xC3\xA9 &lt;");
  TFragmentHtml Autre(&TableEntitesHtml401());
  Autre.EcrireTexteCodePage(1252, "&inconnue;");
  // The write above must not throw: the unknown name is only noticed when the other form is asked
  // for.
  EXPECT_THROW(Autre.LireTexteUnicode(), EErreurConversion);
}
