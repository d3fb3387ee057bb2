// What the tests of services share: a test that starts and ends with no service registry, no
// collector and no verification service (application-wide singletons, created again on first use),
// and a subscriber that records the events the services publish.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Abonnement.h"
#include "runtime/Arbres.h"
#include "runtime/RamasseMiettes.h"
#include "runtime/Services.h"
#include "runtime/Verification.h"

class TEssaiSansServices : public testing::Test {
 protected:
  void SetUp() override { Remettre(); }
  void TearDown() override { Remettre(); }
  static void Remettre() {
    TServiceVerifiablesApplication::Finaliser();
    TRamasseMiettes::Finaliser();
    TServicesApplication::Finaliser();
  }
};

// Records the events it receives: their identifier and, for an error parameter, ":" and its message.
class TAbonneEssai : public TObjetAbonne {
 public:
  bool Recevoir(TObjetInterfacable*, TypeEventId Id, TObjetInterfacable* Parametre) override {
    const auto* Erreur = dynamic_cast<const TErreur*>(Parametre);
    Recus.push_back(std::to_string(Id) + (Erreur ? ":" + Erreur->Message() : ""));
    return true;
  }
  std::vector<std::string> Recus;
};
