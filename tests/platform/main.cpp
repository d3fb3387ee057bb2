/*
 * Runs the program's GoogleTest tests while Emplacements, built first, stays alive.
 */
#include <gtest/gtest.h>

#include "tests/platform/EmplacementsEssai.h"

int main(int argc, char** argv) {
  const TEmplacementsProgrammeEssai Emplacements;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
