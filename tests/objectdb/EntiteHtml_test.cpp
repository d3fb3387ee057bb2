/*
 * Checks the HTML 4.01 entity table, the searches in it and the conversions of references between
 * their named and numeric forms. A table keeps its entries once, with two orders over them, by
 * code and by name; search positions are ranks in those orders, not entry numbers. The conversions
 * rewrite the references inside a text and leave the rest as it is. A faulty reference raises a
 * conversion error, whose whole message is compared.
 */
#include "objectdb/localisation/EntiteHtml.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "runtime/ErreurConversion.h"
#include "tests/objectdb/MessageConversion.h"

TEST(EntiteHtml, TableHtml401ParCodeEtParNom) {
  const TypeTableEntitesHtml& Table = TableEntitesHtml401();
  ASSERT_EQ(Table.NombreEntrees, 252);
  // Strict comparison between neighbours proves more than the sort: with 252 entries, no code and
  // no name can appear twice in either order.
  for (int32_t i = 1; i < Table.NombreEntrees; ++i) {
    EXPECT_LT(Table.Entrees[Table.OrdreParCode[i - 1]].Code, Table.Entrees[Table.OrdreParCode[i]].Code);
    EXPECT_LT(Table.Entrees[Table.OrdreParNom[i - 1]].Nom, Table.Entrees[Table.OrdreParNom[i]].Nom);
  }
  // Pairs such as 233 and 201, or 255 and 376, have names that differ only in the case of one
  // letter, so a search that ignored case would give the wrong code.
  const std::pair<uint32_t, std::string> Cas[] = {
      {38, "&amp;"}, {34, "&quot;"}, {160, "&nbsp;"}, {233, "&eacute;"}, {201, "&Eacute;"},
      {8364, "&euro;"}, {9830, "&diams;"}, {255, "&yuml;"}, {376, "&Yuml;"},
  };
  for (const auto& [Code, Nom] : Cas) {
    EXPECT_EQ(NomDeCode(Table, Code), Nom);
    uint32_t Lu = 0;
    EXPECT_TRUE(CodeDeNom(Table, Nom, Lu)) << Nom;
    EXPECT_EQ(Lu, Code) << Nom;
  }
  uint32_t Lu = 0;
  EXPECT_FALSE(CodeDeNom(Table, "&EURO;", Lu));  // names are compared with their case
  EXPECT_EQ(NomDeCode(Table, 65), "");
}

TEST(EntiteHtml, RechercheParCodeLaPlusAGaucheOuPremiereEgalite) {
  const std::pair<uint32_t, std::string_view> Paires[] = {
      {10, "&a;"}, {20, "&b;"}, {20, "&c;"}, {20, "&d;"}, {20, "&e;"}, {30, "&f;"}};
  TypeTableEntitesHtml Table = ConstruireTableEntitesHtml(Paires);
  int32_t Position = -1;
  EXPECT_TRUE(ChercherCode(Table, 20, Position));
  EXPECT_EQ(Position, 1);  // leftmost
  // An absent code gives the rank where it would be inserted: 25 falls after the four 20s, at 5,
  // and 40 falls at 6, one past the last entry. After a false answer the position may therefore
  // not index the order.
  EXPECT_FALSE(ChercherCode(Table, 25, Position));
  EXPECT_EQ(Position, 5);
  EXPECT_FALSE(ChercherCode(Table, 40, Position));
  EXPECT_EQ(Position, 6);
  // The search may now stop on whichever equal entry it meets first, ranks 1 to 4 here, so the
  // code found is checked and not the rank.
  Table.PremiereEgalite = true;
  EXPECT_TRUE(ChercherCode(Table, 20, Position));
  EXPECT_EQ(Table.Entrees[Table.OrdreParCode[Position]].Code, 20u);
  EXPECT_TRUE(ChercherNom(Table, "&d;", Position));
  EXPECT_EQ(Table.Entrees[Table.OrdreParNom[Position]].Nom, "&d;");
  // Shorter first on a common start.
  const std::pair<uint32_t, std::string_view> Noms[] = {{1, "&ab;"}, {2, "&a"}, {3, "&a;"}};
  const TypeTableEntitesHtml ParNom = ConstruireTableEntitesHtml(Noms);
  EXPECT_EQ(ParNom.Entrees[ParNom.OrdreParNom[0]].Nom, "&a");
  // After the common "&a", the semicolon (0x3B) sorts before the letter b (0x62).
  EXPECT_EQ(ParNom.Entrees[ParNom.OrdreParNom[1]].Nom, "&a;");
}

TEST(EntiteHtml, ConversionsEntreNommesEtNumeriques) {
  const TypeTableEntitesHtml& Table = TableEntitesHtml401();
  struct Cas {
    const char* Texte;
    const char* Numerique;  // NommesEnNumeriques(Texte)
    const char* Nomme;      // NumeriquesEnNommes(Numerique)
  } Liste[] = {
      {"", "", ""},
      {"sans r\xE9" "f\xE9" "rence", "sans r\xE9" "f\xE9" "rence", "sans r\xE9" "f\xE9" "rence"},
      {"a &amp; b", "a &#38; b", "a &amp; b"},
      {"&eacute;t&eacute;", "&#233;t&#233;", "&eacute;t&eacute;"},
      {"&#233;&#65;", "&#233;&#65;", "&eacute;&#65;"},  // 65 has no name: kept
      {"&#00038;", "&#00038;", "&amp;"},
      {"&#0;x", "&#0;x", "&#0;x"},
  };
  // The second conversion starts from the result of the first, not from Texte, so a round trip may
  // change the spelling: "&#00038;" passes the first unchanged, is read as 38 by the second and
  // comes back as "&amp;".
  for (const Cas& C : Liste) {
    EXPECT_EQ(NommesEnNumeriques(Table, C.Texte), C.Numerique) << C.Texte;
    EXPECT_EQ(NumeriquesEnNommes(Table, C.Numerique), C.Nomme) << C.Texte;
  }
  // Set on a copy, because the HTML 4.01 table is shared by reference. With NomInconnu filled, a
  // code without a name takes that text instead of keeping its numeric form.
  TypeTableEntitesHtml AvecInconnu = Table;
  AvecInconnu.NomInconnu = "&unknown;";
  EXPECT_EQ(NumeriquesEnNommes(AvecInconnu, "&#65;&#233;"), "&unknown;&eacute;");
  EXPECT_EQ(NumeriquesEnNommesUnicode(Table, u"\u00E9&#8364;&#66;"), u"\u00E9&euro;&#66;");
}

TEST(EntiteHtml, ReferencesFautives) {
  const TypeTableEntitesHtml& Table = TableEntitesHtml401();
  const std::string NonTerminee = "Une entit\xE9 html n'est pas termin\xE9" "e dans la cha\xEEne '";
  // Positions count from 1 and point at the ampersand: in "ab &amp" it is the fourth character.
  struct Cas {
    std::string Texte;
    std::string Message;
  } Liste[] = {
      {"ab &amp", NonTerminee + "ab &amp' \xE0 la position 4"},
      {"x&#", NonTerminee + "x&#' \xE0 la position 2"},
      {"&#65536;", "L'entit\xE9 HTML '&#65536;' est invalide, cha\xEEne '&#65536;', position 1"},
      {"&#;", "L'entit\xE9 HTML '&#;' est invalide, cha\xEEne '&#;', position 1"},
      {"&#-1;", "L'entit\xE9 HTML '&#-1;' est invalide, cha\xEEne '&#-1;', position 1"},
      {"&#x41;", "L'entit\xE9 HTML '&#x41;' est invalide, cha\xEEne '&#x41;', position 1"},
      // A long run of digits is an invalid reference, not an overflow back into range.
      {"&#18446744073709551681;", "L'entit\xE9 HTML '&#18446744073709551681;' est invalide, cha\xEEne "
                                  "'&#18446744073709551681;', position 1"},
      {"&bidule;", "L'entit\xE9 HTML '&bidule;' est inconnue"},
  };
  // Codes stop at 65535 and are decimal only, so 65536 and "&#x41;" are refused. The long number
  // is 2^64 + 65: arithmetic wrapping at 64 bits would read it as 65, a valid code.
  for (const Cas& C : Liste) EXPECT_EQ(MessageConversion([&] { NommesEnNumeriques(Table, C.Texte); }), C.Message) << C.Texte;
  // Names are not looked up the other way; numeric faults are.
  EXPECT_EQ(NumeriquesEnNommes(Table, "&bidule;"), "&bidule;");
  EXPECT_EQ(MessageConversion([&] { NumeriquesEnNommes(Table, "&#70000;"); }),
            "L'entit\xE9 HTML '&#70000;' est invalide, cha\xEEne '&#70000;', position 1");
  EXPECT_EQ(MessageConversion([&] { NumeriquesEnNommes(Table, "a&#12"); }), NonTerminee + "a&#12' \xE0 la position 2");
}
