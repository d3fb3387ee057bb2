/*
 * Runs the registered tests while the units are started.
 */
#include <gtest/gtest.h>

#include "base/UnitesBase.h"

// The result is held so the units stop before returning it.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  TSequenceUnites Unites;
  AjouterUnitesJusquABase(Unites);
  Unites.Demarrer();
  const int Resultat = RUN_ALL_TESTS();
  Unites.Arreter();
  return Resultat;
}
