// A signal of the process turned into a call on the event loop: the handler only writes a byte to a
// pipe the loop watches, and the callback runs on the main thread, at a turn of the loop, never
// inside the handler. Signals that come before the callback ran are one call: a signal asks, it
// does not count.
#pragma once

#include <functional>
#include <memory>

#include "platform/Boucle.h"

namespace plateforme {

class TSignalSurBoucle {
 public:
  // Catches Signal (SIGUSR1, SIGUSR2, ...) for Rappel until destroyed; the former action comes back
  // then. One catcher per signal at a time. Throws std::runtime_error when the pipe cannot be made
  // or the signal is caught already.
  TSignalSurBoucle(IBoucle& Boucle, int Signal, std::function<void()> Rappel);
  ~TSignalSurBoucle();
  TSignalSurBoucle(const TSignalSurBoucle&) = delete;
  TSignalSurBoucle& operator=(const TSignalSurBoucle&) = delete;

 private:
  struct TInterne;
  std::unique_ptr<TInterne> F;
};

}  // namespace plateforme
