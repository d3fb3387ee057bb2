#include "platform/SignalBoucle.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <stdexcept>

#include "platform/qt/BoucleQt.h"

using plateforme::TBoucleQt;
using plateforme::TSignalSurBoucle;

namespace {

extern "C" void SignalIgnoreDEssai(int) {}

// Signals that come before the loop turns are one call, made at a turn, never inside the handler;
// the former action comes back with the catcher, and a signal has one catcher at a time.
TEST(SignalSurBoucle, LesSignauxDemandentUnAppelALaBoucleEtLAncienneActionRevient) {
  TBoucleQt Boucle(false);
  struct sigaction Ancienne = {};
  Ancienne.sa_handler = SignalIgnoreDEssai;
  sigemptyset(&Ancienne.sa_mask);
  struct sigaction Avant = {};
  ASSERT_EQ(sigaction(SIGUSR1, &Ancienne, &Avant), 0);
  {
    int Appels = 0;
    TSignalSurBoucle Signal(Boucle, SIGUSR1, [&] { ++Appels; });
    EXPECT_THROW(TSignalSurBoucle(Boucle, SIGUSR1, [] {}), std::runtime_error);
    raise(SIGUSR1);
    raise(SIGUSR1);
    EXPECT_EQ(Appels, 0);  // nothing inside the handler
    EXPECT_TRUE(Boucle.PomperEtAttendre([&] { return Appels > 0; }, 5000));
    for (int i = 0; i < 3; ++i) Boucle.TraiterTour(false);
    EXPECT_EQ(Appels, 1);
    raise(SIGUSR1);
    EXPECT_TRUE(Boucle.PomperEtAttendre([&] { return Appels > 1; }, 5000));
  }
  struct sigaction Apres = {};
  ASSERT_EQ(sigaction(SIGUSR1, &Avant, &Apres), 0);
  EXPECT_EQ(Apres.sa_handler, SignalIgnoreDEssai);
  // Caught again once the first catcher is gone.
  TSignalSurBoucle Encore(Boucle, SIGUSR1, [] {});
}

}  // namespace
