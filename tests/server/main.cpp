/*
 * Starts the server program's units before the tests, stops them afterwards and returns the tests'
 * result.
 */
#include <gtest/gtest.h>

#include "server/UnitesServer.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  TSequenceUnites Unites;
  AjouterUnitesProgrammeServeur(Unites);
  Unites.Demarrer();
  const int Resultat = RUN_ALL_TESTS();
  Unites.Arreter();
  return Resultat;
}
