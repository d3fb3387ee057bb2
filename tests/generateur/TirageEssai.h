// The randomized tests' own draws and their way of printing weeks, so that a seed draws the same on
// every platform and a failure names weeks as a person reads them.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/Domaine.h"

namespace essai_tirage {

// A splitmix64 generator; Sel keeps the draws of two tests apart for one seed.
class TTirage {
 public:
  TTirage(uint64_t Graine, uint64_t Sel) : FEtat(Graine * 0x9E3779B97F4A7C15ull + Sel) {}
  uint64_t Suivant() {
    uint64_t Z = (FEtat += 0x9E3779B97F4A7C15ull);
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    return Z ^ (Z >> 31);
  }
  // 0 to N - 1 (0 when N is not positive).
  int32_t Entier(int32_t N) { return N > 0 ? static_cast<int32_t>(Suivant() % static_cast<uint64_t>(N)) : 0; }
  bool Chance(int32_t SurCent) { return Entier(100) < SurCent; }

 private:
  uint64_t FEtat;
};

// Weeks as runs, "{1-10,12}".
inline std::string TexteSemaines(const TypeDomaineHebdomadaire& D) {
  std::string T;
  for (int32_t S = 1; S <= 52;) {
    if (!D.Contient(S)) {
      ++S;
      continue;
    }
    int32_t F = S;
    while (F < 52 && D.Contient(F + 1)) ++F;
    T += (T.empty() ? "" : ",") + std::to_string(S) + (F > S ? "-" + std::to_string(F) : "");
    S = F + 1;
  }
  return "{" + T + "}";
}

}  // namespace essai_tirage
