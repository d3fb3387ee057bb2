/*
 * Runs the whole gtest suite between the start and the stop of the runtime's units.
 */
#include <gtest/gtest.h>

#include "runtime/UnitesRuntime.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  TSequenceUnites Unites;
  Unites.Ajouter(UnitesRuntime());
  Unites.Demarrer();
  const int Resultat = RUN_ALL_TESTS();
  Unites.Arreter();
  return Resultat;
}
