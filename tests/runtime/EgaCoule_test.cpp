/*
 * Pins the sixteen entries of CouleursEGA to their exact values, with blue in the highest of the
 * three colour bytes: entry 9, 0xFF0000, is therefore bright blue and not red.
 */
#include "runtime/EgaCoule.h"

#include <gtest/gtest.h>

TEST(EgaCoule, SeizeCouleursEnBleuVertRouge) {
  // 0x00BBGGRR: red in the low byte.
  const uint32_t Attendues[16] = {0x000000, 0x800000, 0x008000, 0xFFFF00, 0x0000FF, 0x800080,
                                  0x000080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF80,
                                  0x8080FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(CouleursEGA[i], Attendues[i]) << i;
  EXPECT_EQ(CouleursEGA[14], 0x00FFFFu);  // yellow
  EXPECT_EQ(CouleursEGA[15], 0xFFFFFFu);  // white
}
