// The clocks that the peer-admission units read.
//
// Ages and delays (a black-listing, a score row's purge, the presence limiter's seconds) run on a
// monotonic clock, so that neither midnight nor a change of the machine's time lengthens or
// shortens them; the wall clock only stamps what reports show. Both are read through one replaceable
// clock so that tests drive time by hand. The process's clock is the current event loop's (the
// system's when there is none) until a program or a test installs another.
#pragma once

#include <cstdint>

#include "runtime/DateHeure.h"

class IHorlogeReseau {
 public:
  virtual ~IHorlogeReseau() = default;
  // Milliseconds from an arbitrary origin; never goes back.
  virtual int64_t MillisecondesMonotones() = 0;
  // The local date and time now, as reports show it.
  virtual TypeDateHeure DateHeureCourante() = 0;
};

// The clock in use: the one installed, else the system's.
IHorlogeReseau& HorlogeReseau();
// Installs a clock (not owned; it must outlive its installation); null restores the system's.
// Answers the clock installed before, null for the system's.
IHorlogeReseau* DefinirHorlogeReseau(IHorlogeReseau* Horloge);
