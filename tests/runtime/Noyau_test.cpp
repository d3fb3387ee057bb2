/*
 * Runs the application's message pass against a fake loop and records the order of events in one
 * shared string. The hooks and the deferred call each append a word, so a single comparison proves
 * both what ran and when. The fixture clears the string, removes the hooks and installs its own
 * loop before each test.
 */
#include "runtime/Noyau.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/BoucleFactice.h"

namespace {

std::string GOrdreNoyau;
void AvantNoyau() {
  GOrdreNoyau += "avant;";
}
void ApresNoyau() {
  GOrdreNoyau += "apres;";
}

// Leaves the hooks and the current loop as found.
class Noyau : public ::testing::Test {
 protected:
  void SetUp() override {
    GOrdreNoyau.clear();
    FAvant = DefinirCrochetAvantMessages(nullptr);
    FApres = DefinirCrochetApresMessages(nullptr);
    FBoucle = plateforme::DefinirBoucle(&Boucle);
  }
  void TearDown() override {
    DefinirCrochetAvantMessages(FAvant);
    DefinirCrochetApresMessages(FApres);
    // The fake loop is a member of the fixture, so it must stop being the current loop before the
    // fixture is destroyed.
    plateforme::DefinirBoucle(FBoucle);
  }
  plateforme::TBoucleFactice Boucle;
  TypeCrochetMessages FAvant = nullptr, FApres = nullptr;
  plateforme::IBoucle* FBoucle = nullptr;
};

TEST_F(Noyau, PumpRunsTheDueDeferredCallBetweenTheHooks) {
  DefinirCrochetAvantMessages(AvantNoyau);
  DefinirCrochetApresMessages(ApresNoyau);
  Boucle.Differer([] { GOrdreNoyau += "differe;"; });
  TraiterMessagesApplication();
  EXPECT_EQ(GOrdreNoyau, "avant;differe;apres;");
  // Nothing pending: the pass does not wait, the hooks still run.
  GOrdreNoyau.clear();
  TraiterMessagesApplication();
  EXPECT_EQ(GOrdreNoyau, "avant;apres;");
}

TEST_F(Noyau, PumpWithoutHooksOrLoop) {
  Boucle.Differer([] { GOrdreNoyau += "differe;"; });
  TraiterMessagesApplication();
  EXPECT_EQ(GOrdreNoyau, "differe;");
  plateforme::DefinirBoucle(nullptr);
  DefinirCrochetApresMessages(ApresNoyau);
  TraiterMessagesApplication();
  // Without a loop the pass still calls the hook; "differe" is left from the previous pass.
  EXPECT_EQ(GOrdreNoyau, "differe;apres;");
}

TEST_F(Noyau, UnitStartEmptiesTheHooks) {
  DefinirCrochetAvantMessages(AvantNoyau);
  DefinirCrochetApresMessages(ApresNoyau);
  InitialiserUniteNoyau();
  TraiterMessagesApplication();
  EXPECT_EQ(GOrdreNoyau, "");
  // The trace calls have no result to compare; they only have to return normally.
  TracerEntree("LireLaBase", 1);
  TracerSortie("LireLaBase", 1);
}

}  // namespace
