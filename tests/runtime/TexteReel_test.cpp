/*
 * Checks the text made from a double: up to 15 significant digits, a decimal separator chosen by
 * the caller or by a program-wide setting, and scientific notation for very small and very large
 * values. A table fixes the borderline cases, and a second test shows that the C locale has no
 * influence.
 */
#include "runtime/TexteReel.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

TEST(TexteReel, QuinzeChiffresSignificatifsEnNotationFixeOuScientifique) {
  struct Cas {
    double Valeur;
    const char* Attendu;
  };
  // The rows bracket the change of notation: 0.0001 stays fixed while 0.00001 becomes 1E-5, and
  // 999999999999999 stays fixed while 1e15 becomes 1E15.
  const Cas Table[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-2.5, "-2,5"},
      {100, "100"},
      {0.1, "0,1"},
      {1.0 / 3, "0,333333333333333"},
      {2.0 / 3, "0,666666666666667"},
      {123456789012345, "123456789012345"},
      {0.0001, "0,0001"},
      {0.00012345, "0,00012345"},
      {0.00001, "1E-5"},
      {-1.5e-7, "-1,5E-7"},
      {999999999999999, "999999999999999"},
      {1e15, "1E15"},
      {999999999999999.9, "1E15"},  // rounded to 15 digits first
      {123456789012345678.0, "1,23456789012346E17"},
      {1.7976931348623157e308, "1,79769313486232E308"},
      {5e-324, "4,94065645841247E-324"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const Cas& C : Table) EXPECT_EQ(ReelEnTexte(C.Valeur, ','), C.Attendu) << C.Attendu;
  EXPECT_EQ(ReelEnTexte(1234.5, '.'), "1234.5");
  EXPECT_EQ(ReelEnTexte(2.5e-9, '.'), "2.5E-9");
}

TEST(TexteReel, LeSeparateurVientDuReglageJamaisDeLaLocaleDuProcessus) {
  EXPECT_EQ(SeparateurDecimal(), ',');
  EXPECT_EQ(ReelEnTexte(0.5), "0,5");
  // The setting outlives this test, so the comma is put back below for the tests that run after
  // it.
  DefinirSeparateurDecimal('.');
  EXPECT_EQ(ReelEnTexte(0.5), "0.5");
  DefinirSeparateurDecimal(',');

  // A library that switches the C locale changes nothing.
  if (std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    EXPECT_EQ(ReelEnTexte(1.25, '.'), "1.25");
    std::setlocale(LC_NUMERIC, "C");
  }
}

}  // namespace
