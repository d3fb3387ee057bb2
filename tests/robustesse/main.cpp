#include <gtest/gtest.h>

#include <QCoreApplication>

#include "network/UnitesNetwork.h"
#include "tests/platform/EmplacementsEssai.h"

// Some peers are in-process clients on the programs' own loop: the units they need are started as
// a client program starts them.
int main(int argc, char** argv) {
  const TEmplacementsProgrammeEssai Emplacements;
  QCoreApplication Application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  TSequenceUnites Unites;
  AjouterUnitesReseauSansBase(Unites);
  Unites.Demarrer();
  const int Resultat = RUN_ALL_TESTS();
  Unites.Arreter();
  return Resultat;
}
