/*
 * Runs tables of operands and expected results through four static helpers: saturating addition on
 * 32 and 16 bits, saturating multiplication, and bit counting. The additions change their first
 * argument in place and return a flag, so their loops work on a copy of the row's value and check
 * both outcomes. The infinities are ordinary integers near the ends of the range, 2147483647 and
 * -2147483647 for 32 bits, so the rows beside them decide where a finite result ends.
 */
#include "containers/MethodesMathematique.h"

#include <gtest/gtest.h>

namespace {

using M = TMethodesMathematique;

TEST(MethodesMathematique, AjouterSature) {
  struct Cas {
    int32_t Valeur, Increment, Resultat;
    // True when the result is minus infinity or was clamped at the bottom. Landing exactly on
    // MinimumFini leaves it false, so the flag cannot be deduced from the result.
    bool Bas;
  };
  // An infinity on the left absorbs what is added, even the opposite infinity. Overflow of finite
  // values is not symmetric: past the top it gives PlusInfini, past the bottom MinimumFini, which
  // is -2147483646.
  const Cas Table[] = {
      {M::PlusInfini - 647, 1000, M::PlusInfini, false},
      {M::PlusInfini - 1000, 999, M::PlusInfini - 1, false},
      {M::PlusInfini - 1000, 1000, M::PlusInfini, false},  // exactly the largest value is +infinity
      {M::MoinsInfini + 647, -1000, M::MinimumFini, true},
      {M::MoinsInfini + 1000, -999, M::MinimumFini, false},
      {M::PlusInfini, M::MoinsInfini, M::PlusInfini, false},
      {M::MoinsInfini, M::PlusInfini, M::MoinsInfini, true},
      {5, M::MoinsInfini, M::MoinsInfini, true},
      {5, M::PlusInfini, M::PlusInfini, false},
      {-5, 3, -2, false},
      {7, -10, -3, false},
      {0, M::PlusInfini - 1, M::PlusInfini - 1, false},
      {1, M::PlusInfini - 1, M::PlusInfini, false},  // a sum of exactly 2147483647
      {M::MoinsInfini, M::MoinsInfini, M::MoinsInfini, true},
      {M::PlusInfini, 5, M::PlusInfini, false},
      {M::MoinsInfini, -5, M::MoinsInfini, true},
      {0, M::MinimumFini, M::MinimumFini, false},  // the smallest finite value, reached exactly
      {-1, M::MinimumFini, M::MinimumFini, true},  // a sum of exactly -2147483647 is clamped
      // The most negative Int32 is no number: it never wraps a sum around.
      {-10, INT32_MIN, M::MinimumFini, true},
      {1, INT32_MIN, M::MinimumFini, true},
      {INT32_MIN, 0, M::MinimumFini, true},
  };
  for (const Cas& C : Table) {
    int32_t Valeur = C.Valeur;
    EXPECT_EQ(M::AjouterSature(Valeur, C.Increment), C.Bas) << C.Valeur << " + " << C.Increment;
    EXPECT_EQ(Valeur, C.Resultat) << C.Valeur << " + " << C.Increment;
  }
}

TEST(MethodesMathematique, AjouterSatureSmallInt) {
  struct Cas {
    int16_t Valeur, Increment, Resultat;
    bool Bas;
  };
  // Between two infinities the increment wins here, the reverse of the 32-bit table. 32000 + 766
  // stays finite, while 32000 + 767 is 32767 and so counts as infinite.
  const Cas Table[] = {
      {M::PlusInfiniSmallInt, M::MoinsInfiniSmallInt, M::MoinsInfiniSmallInt, true},
      {M::MoinsInfiniSmallInt, 4, M::MoinsInfiniSmallInt, true},
      {32000, 767, M::PlusInfiniSmallInt, false},
      {-32000, -767, M::MinimumFiniSmallInt, true},
      {-32000, -766, M::MinimumFiniSmallInt, false},
      {100, -300, -200, false},
      {M::MoinsInfiniSmallInt, M::PlusInfiniSmallInt, M::PlusInfiniSmallInt, false},
      {M::PlusInfiniSmallInt, -4, M::PlusInfiniSmallInt, false},
      {5, M::MoinsInfiniSmallInt, M::MoinsInfiniSmallInt, true},
      {5, M::PlusInfiniSmallInt, M::PlusInfiniSmallInt, false},
      {32000, 766, 32766, false},
      {-1, M::MinimumFiniSmallInt, M::MinimumFiniSmallInt, true},
      {-10, INT16_MIN, M::MinimumFiniSmallInt, true},
  };
  for (const Cas& C : Table) {
    int16_t Valeur = C.Valeur;
    EXPECT_EQ(M::AjouterSatureSmallInt(Valeur, C.Increment), C.Bas) << C.Valeur << " + " << C.Increment;
    EXPECT_EQ(Valeur, C.Resultat) << C.Valeur << " + " << C.Increment;
  }
}

TEST(MethodesMathematique, MultiplierSature) {
  struct Cas {
    int32_t A, B, Produit;
  };
  // 2 x 1073741823 is 2147483646 and is expected as PlusInfini, although 1 x 2147483646 stays
  // finite. Zero wins over infinity.
  const Cas Table[] = {
      {2, 1073741823, M::PlusInfini},
      {2, 1073741822, 2147483644},
      {-3, 5, -15},
      {0, M::PlusInfini, 0},
      {-2, -1073741823, M::PlusInfini},
      {-2, 1073741823, M::MoinsInfini},
      {3, 0, 0},
      {1, M::MoinsInfini, M::MoinsInfini},
      {46340, 46340, 2147395600},
      {46341, 46341, M::PlusInfini},
      {1, M::PlusInfini - 1, M::PlusInfini - 1},
      {-1, M::PlusInfini, M::MoinsInfini},
      {M::MoinsInfini, M::MoinsInfini, M::PlusInfini},
      {-1, INT32_MIN, M::PlusInfini},  // never wraps, even for the value that is no number
  };
  for (const Cas& C : Table) EXPECT_EQ(M::MultiplierSature(C.A, C.B), C.Produit) << C.A << " x " << C.B;
}

TEST(MethodesMathematique, CompterBitsTampon) {
  const uint8_t Tampon[] = {0xFF, 0x01, 0x80, 0x00, 0x0F};
  // 8 + 1 + 1 + 0 + 4 bits. A zero or negative length counts nothing.
  EXPECT_EQ(M::CompterBitsTampon(Tampon, 5), 14);
  EXPECT_EQ(M::CompterBitsTampon(Tampon, 1), 8);
  EXPECT_EQ(M::CompterBitsTampon(Tampon, 0), 0);
  EXPECT_EQ(M::CompterBitsTampon(Tampon, -1), 0);
}

}  // namespace
