/*
 * Runs the registered tests between a single start and stop of the units.
 */
#include <gtest/gtest.h>

#include "base/UnitesBase.h"
#include "tests/platform/EmplacementsEssai.h"

int main(int argc, char** argv) {
  const TEmplacementsProgrammeEssai Emplacements;
  testing::InitGoogleTest(&argc, argv);
  TSequenceUnites Unites;
  AjouterUnitesJusquABase(Unites);
  Unites.Demarrer();
  // Held, not returned directly, so the units are stopped even when tests fail.
  const int Resultat = RUN_ALL_TESTS();
  Unites.Arreter();
  return Resultat;
}
