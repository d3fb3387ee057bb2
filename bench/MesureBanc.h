// Timing of the plain benchmark programs: the CPU time of the calling thread (or the wall clock for
// work that waits on the disk), best of a few runs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>

inline double Secondes() {
  timespec Instant{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Instant);
  return static_cast<double>(Instant.tv_sec) + static_cast<double>(Instant.tv_nsec) * 1e-9;
}

// The smallest of Essais measures.
inline double Meilleur(int32_t Essais, const std::function<double()>& Mesure) {
  double Temps = 1e300;
  for (int32_t i = 0; i < Essais; ++i) Temps = std::min(Temps, Mesure());
  return Temps;
}

// The best time of one pass, of Essais runs of Passes passes each, in the CPU time of the thread.
template <class F>
double MeilleurePasse(int32_t Essais, int32_t Passes, F&& Passe) {
  return Meilleur(Essais, [&] {
    const double Debut = Secondes();
    for (int32_t i = 0; i < Passes; ++i) Passe();
    return (Secondes() - Debut) / Passes;
  });
}

// Wall-clock seconds (monotonic): for work that waits on the disk, which thread CPU time misses.
inline double SecondesMur() {
  timespec Instant{};
  clock_gettime(CLOCK_MONOTONIC, &Instant);
  return static_cast<double>(Instant.tv_sec) + static_cast<double>(Instant.tv_nsec) * 1e-9;
}
