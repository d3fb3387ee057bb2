// The application's message loop over the event loop.
//
// A message of the loop contract (`TCustomBoucleMessages`) is one turn of the event loop: the
// events ready, then the deferred calls due, then, when nothing was pending, the idle callback (the
// console's start-up sequence takes one step per idle pass), and, once the idle work is done, a
// sleep until the next event. Services tick only here, once per turn at depth 0: a nested wait of
// the network layer (`IBoucle::PomperEtAttendre`) never runs them. A stop of the event loop (a
// signal, the service's stop) ends the loop normally, so services are made inactive and the units
// stop in order after it.
#pragma once

#include <string>

#include "platform/Boucle.h"
#include "runtime/BoucleMessages.h"
#include "runtime/TraceSimple.h"

class TBoucleApplication : public TCustomBoucleMessages {
 public:
  // Over Boucle, which outlives this object. While it lives, an exception escaping one of the
  // loop's callbacks is written, dated, into the trace file CheminTrace (the server's trace).
  explicit TBoucleApplication(plateforme::IBoucle& Boucle, std::string CheminTrace = CheminTraceServeur());
  // Gives the loop its previous error report back.
  ~TBoucleApplication() override;

  plateforme::IBoucle& Boucle() const { return FBoucle; }

 protected:
  // A stop was asked of the event loop.
  bool Terminee() override;
  // One turn of the event loop, as above.
  void TraiterMessage() override;

 private:
  plateforme::IBoucle& FBoucle;
  plateforme::TypeRapportErreur FRapportPrecedent;
};
