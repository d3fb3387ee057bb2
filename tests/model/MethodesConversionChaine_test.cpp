/*
 * Runs tables of cases through the static text conversions of TMethodesConversionChaine. Results
 * come back in strings the caller passes, so the integer and extraction cases preload the output
 * with a leftover word that must be replaced, not appended to.
 */
#include "model/tables/MethodesConversionChaine.h"

#include <gtest/gtest.h>

#include <string>

// Its own namespace: the units of this program are compiled in batches.
namespace essai_methodes_conversion_chaine {

namespace {

using C = TMethodesConversionChaine;

TEST(MethodesConversionChaine, EntiersEtBooleens) {
  struct Cas {
    int32_t Valeur, Largeur;
    const char* Attendu;
  };
  // The width is a minimum that counts the sign, and zeros go in front of it: -5 in width 3 gives
  // "0-5". A longer number is never cut.
  const Cas Table[] = {
      {7, 3, "007"},       {98765, 2, "98765"}, {-5, 3, "0-5"}, {-12, 0, "-12"},
      {0, 0, "0"},         {INT32_MIN, 0, "-2147483648"},
  };
  for (const Cas& T : Table) {
    std::string Texte = "avant";
    C::EntierEnChaineZeros(T.Valeur, T.Largeur, Texte);
    EXPECT_EQ(Texte, T.Attendu) << T.Valeur << " / " << T.Largeur;
  }
  std::string Texte;
  C::BooleenEnChaine(true, Texte);
  EXPECT_EQ(Texte, "vrai");
  C::BooleenEnChaine(false, Texte);
  EXPECT_EQ(Texte, "faux");
}

// Anything but a whole Int32 reads as 0.
TEST(MethodesConversionChaine, ChaineEnEntier) {
  struct Cas {
    const char* Texte;
    int32_t Attendu;
  };
  // Leading spaces are accepted but trailing ones are not. A result of 0 therefore doesn't tell a
  // refused text from a real zero.
  const Cas Table[] = {
      {"42", 42},        {"-17", -17},         {"+8", 8},          {"  9", 9},
      {"12a", 0},        {"", 0},              {"-", 0},           {"9 ", 0},
      {"+-5", 0},        {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
      {"2147483648", 0}, {"99999999999", 0},   {"0x10", 0},
  };
  for (const Cas& T : Table) EXPECT_EQ(C::ChaineEnEntier(T.Texte), T.Attendu) << "\"" << T.Texte << "\"";
}

TEST(MethodesConversionChaine, ExtraireJusquASeparateur) {
  struct Cas {
    const char* Texte;
    const char* Separateur;
    const char* Element;
    const char* Reste;
  };
  const Cas Table[] = {
      {"a;b;c", ";", "a", "b;c"},
      {"abc", ";", "abc", ""},
      {"un;;deux", ";;", "un", "deux"},
      {"a;b", "", "a;b", "a;b"},
      // A partial match of a long separator stays in the element.
      {"a;b;;c", ";;", "a;b", "c"},
      {";;;x", ";;", "", ";x"},
      {";", ";", "", ""},
  };
  // Texte is both input and remainder: each call drops the element and its separator from the
  // front. An empty separator leaves Texte whole, so a loop waiting for it to empty would not end.
  for (const Cas& T : Table) {
    std::string Texte = T.Texte, Element = "avant";
    C::ExtraireJusquASeparateur(Texte, T.Separateur, Element);
    EXPECT_EQ(Element, T.Element) << T.Texte << " / " << T.Separateur;
    EXPECT_EQ(Texte, T.Reste) << T.Texte << " / " << T.Separateur;
  }
}

}  // namespace

}  // namespace essai_methodes_conversion_chaine
