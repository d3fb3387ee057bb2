/*
 * Scales through a 64-bit product, rounding absolute values and restoring the sign last so that
 * halves move away from zero on both sides.
 */
#include "runtime/MulDiv.h"

#include <cstdlib>
#include <limits>

int32_t MulDiv(int32_t Nombre, int32_t Numerateur, int32_t Denominateur) {
  if (Denominateur == 0) return -1;
  const int64_t Produit = int64_t{Nombre} * Numerateur;
  const int64_t Diviseur = std::llabs(Denominateur);
  const int64_t Absolu = std::llabs(Produit);
  // |Produit| < 2^62 and 2 * |Produit| + |Diviseur| < 2^63: no overflow below.
  int64_t Quotient = (2 * Absolu + Diviseur) / (2 * Diviseur);
  // MulDiv(-7, 1, 2): (14 + 2) / 4 gives 4, negated to -4.
  if ((Produit < 0) != (Denominateur < 0)) Quotient = -Quotient;
  if (Quotient > std::numeric_limits<int32_t>::max() || Quotient < std::numeric_limits<int32_t>::min()) return -1;
  return static_cast<int32_t>(Quotient);
}
