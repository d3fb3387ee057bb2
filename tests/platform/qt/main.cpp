#include <gtest/gtest.h>

#include <QCoreApplication>

#include "runtime/UnitesRuntime.h"
#include "tests/platform/EmplacementsEssai.h"

int main(int argc, char** argv) {
  const TEmplacementsProgrammeEssai Emplacements;
  // The program's own application object, as the server's entry point makes it; never executed.
  QCoreApplication Application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  TSequenceUnites Unites;
  Unites.Ajouter(UnitesRuntime());
  Unites.Demarrer();
  const int Resultat = RUN_ALL_TESTS();
  Unites.Arreter();
  return Resultat;
}
