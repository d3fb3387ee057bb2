/*
 * Runs the tests between the start of the runtime, containers and object database units, added in
 * that order, and their stop, then returns the tests' result.
 */
#include <gtest/gtest.h>

#include "containers/UnitesContainers.h"
#include "objectdb/UnitesObjectDB.h"
#include "runtime/UnitesRuntime.h"
#include "tests/platform/EmplacementsEssai.h"

int main(int argc, char** argv) {
  const TEmplacementsProgrammeEssai Emplacements;
  testing::InitGoogleTest(&argc, argv);
  TSequenceUnites Unites;
  Unites.Ajouter(UnitesRuntime());
  Unites.Ajouter(UnitesContainers());
  Unites.Ajouter(UnitesObjectDB());
  Unites.Demarrer();
  const int Resultat = RUN_ALL_TESTS();
  Unites.Arreter();
  return Resultat;
}
