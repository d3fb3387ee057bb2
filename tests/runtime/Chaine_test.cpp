/*
 * Checks that Completer adds spaces on the right up to a length in bytes, and leaves the text as
 * it is when already that long or when the length is zero or negative.
 */
#include "runtime/Chaine.h"

#include <gtest/gtest.h>

namespace {

TEST(Chaine, CompleterAvecDesEspacesADroite) {
  struct Cas {
    const char* Texte;
    int Longueur;
    const char* Resultat;
  };
  for (const Cas& c :
       {Cas{"abc", 6, "abc   "}, Cas{"", 2, "  "}, Cas{"abc", 3, "abc"}, Cas{"abcdef", 3, "abcdef"},
        Cas{"abc", 0, "abc"}, Cas{"abc", -4, "abc"}, Cas{" a ", 4, " a  "},
        // Windows-1252: one byte per character.
        Cas{"\xE9t\xE9", 5, "\xE9t\xE9  "}}) {
    EXPECT_EQ(TMethodesChaine::Completer(c.Texte, c.Longueur), c.Resultat)
        << '"' << c.Texte << "\" " << c.Longueur;
  }
}

}  // namespace
