#include "platform/Emplacements.h"

#include <gtest/gtest.h>

#include "tests/platform/Environnement.h"

namespace {

TEST(Emplacements, RepertoireEtatDansLOrdre) {
  TEnvironnement Environnement;
  Environnement.Definir("KY_ETAT", nullptr);
  Environnement.Definir("STATE_DIRECTORY", nullptr);
  Environnement.Definir("XDG_STATE_HOME", nullptr);
  Environnement.Definir("HOME", "/home/essai");
  EXPECT_EQ(plateforme::RepertoireEtat(), "/home/essai/.local/state/kyserveur/");
  Environnement.Definir("XDG_STATE_HOME", "/srv/etat");
  EXPECT_EQ(plateforme::RepertoireEtat(), "/srv/etat/kyserveur/");
  // systemd hands a service its state folders separated by colons: the first is ours.
  Environnement.Definir("STATE_DIRECTORY", "/var/lib/kyserveur:/var/lib/autre");
  EXPECT_EQ(plateforme::RepertoireEtat(), "/var/lib/kyserveur/");
  plateforme::DefinirRepertoireEtat("/opt/ky/etat");
  EXPECT_EQ(plateforme::RepertoireEtat(), "/opt/ky/etat/");
  Environnement.Definir("KY_ETAT", "/tmp/etat-essai/");
  EXPECT_EQ(plateforme::RepertoireEtat(), "/tmp/etat-essai/");
  plateforme::DefinirRepertoireEtat("");
  Environnement.Definir("KY_ETAT", nullptr);
  EXPECT_EQ(plateforme::RepertoireEtat(), "/var/lib/kyserveur/");
}

}  // namespace
