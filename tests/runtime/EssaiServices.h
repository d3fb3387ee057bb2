// A test that starts and ends with no service registry, no collector and no verification service:
// they are application-wide singletons, created again on first use.
#pragma once

#include <gtest/gtest.h>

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
