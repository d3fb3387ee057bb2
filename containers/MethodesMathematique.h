// Integers whose extreme values stand for the infinities, and bit counts.
//
// Placement costs and workloads are summed with these so that a sum never wraps around: the largest
// value of a width is +infinity, its opposite −infinity, and the most negative value is not a number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "containers/ArrayOfBit.h"

class TMethodesMathematique : public TClasseNonInstanciable {
 public:
  static constexpr int32_t PlusInfini = 2147483647;
  static constexpr int32_t MoinsInfini = -2147483647;
  // The smallest finite value a clamped sum produces.
  static constexpr int32_t MinimumFini = -2147483646;
  static constexpr int16_t PlusInfiniSmallInt = 32767;
  static constexpr int16_t MoinsInfiniSmallInt = -32767;
  static constexpr int16_t MinimumFiniSmallInt = -32766;

  // Valeur := Valeur + Increment. An infinite Valeur absorbs everything; an infinite Increment
  // replaces a finite Valeur; a sum of PlusInfini or more gives +infinity, one of MoinsInfini or less
  // gives MinimumFini (the most negative value counts as below −infinity, so nothing wraps around).
  // True when the result is −infinity or was clamped at the bottom.
  static bool AjouterSature(int32_t& Valeur, int32_t Increment);
  // The 16-bit addition. Unlike the 32-bit one, an infinite Increment replaces even an infinite
  // Valeur.
  static bool AjouterSatureSmallInt(int16_t& Valeur, int16_t Increment);
  // A × B; +infinity (same signs) or −infinity once |B| ≥ 2147483647 div |A|, which saturates
  // 2 × 1073741823 already. Infinite operands are plain numbers here; 0 when A is 0.
  static int32_t MultiplierSature(int32_t A, int32_t B);
  // Set bits in the first N bytes of Tampon; 0 when N < 1.
  static int32_t CompterBitsTampon(const void* Tampon, int32_t N);
};
