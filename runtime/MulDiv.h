// Scaling of integers as the drawing code does it: Nombre x Numerateur / Denominateur with a
// 64-bit product, rounded to the nearest integer, halves away from zero.
#pragma once

#include <cstdint>

// -1 when Denominateur is 0 or the quotient leaves the 32-bit range, as the platform's routine
// answers; callers whose -1 would be a size test the divisor first.
int32_t MulDiv(int32_t Nombre, int32_t Numerateur, int32_t Denominateur);
