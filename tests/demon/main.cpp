/*
 * Runs the linked tests between one start and one stop of the units, keeping the result so that
 * Arreter still runs before main returns it.
 */
#include <gtest/gtest.h>

#include "base/UnitesBase.h"
#include "containers/UnitesContainers.h"
#include "model/UnitesModel.h"
#include "objectdb/UnitesObjectDB.h"
#include "runtime/UnitesRuntime.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  TSequenceUnites Unites;
  Unites.Ajouter(UnitesRuntime());
  Unites.Ajouter(UnitesContainers());
  Unites.Ajouter(UnitesObjectDB());
  Unites.Ajouter(UnitesModel());
  Unites.Ajouter(UnitesBase());
  Unites.Demarrer();
  const int Resultat = RUN_ALL_TESTS();
  Unites.Arreter();
  return Resultat;
}
