#include "runtime/Formatage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/TexteReel.h"

namespace {

// Restores the decimal separator that a test changes.
class FormaterTexteTest : public testing::Test {
 protected:
  void SetUp() override { FAncien = SeparateurDecimal(); }
  void TearDown() override { DefinirSeparateurDecimal(FAncien); }

 private:
  char FAncien = ',';
};

struct Cas {
  std::string_view Modele;
  std::vector<TypeArgumentFormat> Arguments;
  std::string_view Attendu;
};

TEST_F(FormaterTexteTest, Specificateurs) {
  DefinirSeparateurDecimal(',');
  const std::string Chemin = "/tmp/base";
  const Cas Table[] = {
      {"%d et %s", {42, "mots"}, "42 et mots"},
      {"%u", {std::numeric_limits<uint64_t>::max()}, "18446744073709551615"},
      {"%d", {std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
      {"%x %X %.4x", {255, 255u, 10}, "FF FF 000A"},
      {"%x", {-1}, "FFFFFFFF"},  // a negative 32-bit integer shows its 32 bits
      // Indexes in any order; the next specifier without one goes on after it.
      {"%1:s %0:s %s", {"a", "b", "c"}, "b a b"},
      {"%0:s\\%1:s (ATTR=%2:x) : %3:s.", {Chemin, "f", 0x21u, "refus"}, "/tmp/base\\f (ATTR=21) : refus."},
      // Width, left alignment, precision.
      {"[%5d][%-5d][%.5d][%8.3d]", {42, 42, -42, 7}, "[   42][42   ][-00042][     007]"},
      {"[%6s][%-6s][%.2s]", {"abc", "abc", "abcdef"}, "[   abc][abc   ][ab]"},
      {"%f|%.3f|%.0f", {1.5, 2.0 / 3, 2.5}, "1,50|0,667|2"},
      {"%g|%g|%.3g|%g", {0.5, 1e20, 1234.5678, 1e-5}, "0,5|1E20|1,23E3|1E-5"},
      {"%e|%.3e", {1234.5, -0.000123}, "1,23450000000000E+003|-1,23E-004"},
      {"%f %g %e", {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()},
       "NAN INF -INF"},
      {"100 %%", {}, "100 %"},
      // Missing arguments stay as written, whether sequential or indexed.
      {"%s et %s", {"un"}, "un et %s"},
      {"%3:d puis %-4.2s", {1}, "%3:d puis %-4.2s"},
      {"%d", {}, "%d"},
      // An argument of another kind is written in its own kind.
      {"%d|%s|%f|%x|%s", {"texte", 12, 7, 2.5, 1.25}, "texte|12|7|2,5|1,25"},
      {"%u", {-3}, "-3"},
      // Not specifiers: copied as they stand.
      {"50 %", {1}, "50 %"},
      {"%q %d", {4}, "%q 4"},
      {"%.d", {4}, "%.d"},
      {"%99999999999d|%.2000f", {1, 1.0}, "%99999999999d|%.2000f"},
      {"%2000:d", {1}, "%2000:d"},
  };
  for (const Cas& C : Table) EXPECT_EQ(FormaterTexte(C.Modele, C.Arguments), C.Attendu) << C.Modele;
}

TEST_F(FormaterTexteTest, SeparateurConfigure) {
  DefinirSeparateurDecimal('.');
  EXPECT_EQ(FormaterTexte("%.2f %g %e %s", {3.14159, 0.25, 10.0, 1.5}), "3.14 0.25 1.00000000000000E+001 1.5");
}

TEST_F(FormaterTexteTest, ModelesQuelconquesSansDebordement) {
  // Every prefix of a format full of specifiers, with too few arguments: no read past them, no throw.
  const std::string Modele = "%1:-10.3s%%%-%.%5%:%x%0:%d%";
  for (size_t n = 0; n <= Modele.size(); ++n)
    EXPECT_NO_THROW(FormaterTexte(std::string_view(Modele.data(), n), {1, "a"}));
  EXPECT_EQ(FormaterTexte("%s%", {"a"}), "a%");
}

}  // namespace
