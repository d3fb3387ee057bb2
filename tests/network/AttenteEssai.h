// Waiting on the fake loop for what arrives over real loopback sockets.
#pragma once

#include <chrono>
#include <functional>

#include "platform/BoucleFactice.h"

// Short waits of virtual time, repeated for up to ten seconds of real time: on a loaded machine
// bytes in flight may take longer than the fake loop's grace, and the deadlines of the ends under
// test must not run meanwhile.
inline bool AttendreSurBoucle(plateforme::TBoucleFactice& Boucle, const std::function<bool()>& Predicat) {
  const auto Fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Boucle.PomperEtAttendre(Predicat, 100))
    if (std::chrono::steady_clock::now() > Fin) return false;
  return true;
}
