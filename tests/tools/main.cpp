/*
 * Starts the runtime, containers, object database and network units in that order, runs every
 * registered test, then stops the units and returns the result.
 */
#include <gtest/gtest.h>

#include "containers/UnitesContainers.h"
#include "network/UnitesNetwork.h"
#include "objectdb/UnitesObjectDB.h"
#include "runtime/UnitesRuntime.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  TSequenceUnites Unites;
  Unites.Ajouter(UnitesRuntime());
  Unites.Ajouter(UnitesContainers());
  Unites.Ajouter(UnitesObjectDB());
  Unites.Ajouter(UnitesNetwork());
  Unites.Demarrer();
  const int Resultat = RUN_ALL_TESTS();
  Unites.Arreter();
  return Resultat;
}
