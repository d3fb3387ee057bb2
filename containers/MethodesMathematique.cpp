/*
 * Clamped integer additions, a clamped multiplication and a bit count, all stateless. Sums are
 * formed in a wider type and brought back into range before the narrowing, so no intermediate sum
 * overflows.
 */
#include "containers/MethodesMathematique.h"

#include <bit>
#include <cstdlib>

bool TMethodesMathematique::AjouterSature(int32_t& Valeur, int32_t Increment) {
  if (Valeur == PlusInfini || Valeur == MoinsInfini) return Valeur == MoinsInfini;
  if (Increment == PlusInfini || Increment == MoinsInfini) {
    Valeur = Increment;
    return Valeur == MoinsInfini;
  }
  const int64_t Somme = int64_t{Valeur} + Increment;
  if (Somme >= PlusInfini) {
    Valeur = PlusInfini;
    return false;
  }
  // A finite sum that falls too low stays finite yet still answers true: -2147483000 + -1000 gives
  // -2147483646, not −infinity.
  if (Somme <= MoinsInfini) {
    Valeur = MinimumFini;
    return true;
  }
  Valeur = static_cast<int32_t>(Somme);
  return false;
}

bool TMethodesMathematique::AjouterSatureSmallInt(int16_t& Valeur, int16_t Increment) {
  // Tested before Valeur, the reverse of the 32-bit order: 32767 plus -32767 gives -32767 and
  // true.
  if (Increment == PlusInfiniSmallInt || Increment == MoinsInfiniSmallInt) {
    Valeur = Increment;
    return Valeur == MoinsInfiniSmallInt;
  }
  if (Valeur == PlusInfiniSmallInt || Valeur == MoinsInfiniSmallInt) return Valeur == MoinsInfiniSmallInt;
  const int32_t Somme = int32_t{Valeur} + Increment;
  if (Somme >= PlusInfiniSmallInt) {
    Valeur = PlusInfiniSmallInt;
    return false;
  }
  if (Somme <= MoinsInfiniSmallInt) {
    Valeur = MinimumFiniSmallInt;
    return true;
  }
  Valeur = static_cast<int16_t>(Somme);
  return false;
}

int32_t TMethodesMathematique::MultiplierSature(int32_t A, int32_t B) {
  if (A == 0) return 0;
  // Dividing first avoids the overflow a trial product could cause: for A = 3, Q is 715827882, so
  // B = 715827881 is still multiplied, giving 2147483643.
  const int64_t Q = int64_t{PlusInfini} / std::llabs(A);
  if (Q > std::llabs(B)) return A * B;
  return (A >= 0) == (B >= 0) ? PlusInfini : MoinsInfini;
}

int32_t TMethodesMathematique::CompterBitsTampon(const void* Tampon, int32_t N) {
  if (Tampon == nullptr || N < 1) return 0;
  const auto* Octets = static_cast<const uint8_t*>(Tampon);
  int32_t Compte = 0;
  for (int32_t i = 0; i < N; ++i) Compte += std::popcount(Octets[i]);
  return Compte;
}
