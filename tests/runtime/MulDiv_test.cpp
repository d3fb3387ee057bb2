/*
 * Checks through tables and single calls that MulDiv keeps a wide product, rounds halves away from
 * zero, and answers -1 for a zero divisor or an oversized quotient.
 */
#include "runtime/MulDiv.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(MulDiv, ArrondiAuPlusProcheLesMoitiesLoinDeZero) {
  const struct {
    int32_t Nombre, Numerateur, Denominateur, Attendu;
  } Cas[] = {
      {600, 110, 96, 688},           // 687.5
      {4960, 100, 688, 721},         // 720.93
      {7016, 100, 688, 1020},        // 1019.77
      {721, 90, 100, 649},           // 648.9
      {5, 1, 2, 3},                  // 2.5
      {-5, 1, 2, -3},                // -2.5
      {5, -1, 2, -3},
      {-5, 1, -2, 3},
      {7, 1, 3, 2},                  // 2.33
      {2000000000, 3, 4, 1500000000},  // the product needs 64 bits
      {0, 5, 7, 0},
  };
  for (const auto& C : Cas)
    EXPECT_EQ(MulDiv(C.Nombre, C.Numerateur, C.Denominateur), C.Attendu)
        << C.Nombre << " x " << C.Numerateur << " / " << C.Denominateur;
}

TEST(MulDiv, DiviseurNulOuQuotientHorsBornesDonneMoinsUn) {
  EXPECT_EQ(MulDiv(10, 10, 0), -1);
  EXPECT_EQ(MulDiv(2000000000, 2000000000, 1), -1);
  EXPECT_EQ(MulDiv(-2000000000, 2000000000, 1), -1);
  // The lowest 32-bit value is still in range and comes back unchanged. A true quotient can also
  // be -1, so that result alone does not prove failure.
  EXPECT_EQ(MulDiv(INT32_MIN, 1, 1), INT32_MIN);
}
