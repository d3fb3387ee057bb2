#include "runtime/Comparable.h"

#include <functional>

int8_t TCustomComparable::Comparer(const TObjetInterfacable* A, const TObjetInterfacable* B,
                                   TypeParametreComparaison Parametre) {
  const IComparable* ComparableA = Interroger<const IComparable>(A);
  if (ComparableA != nullptr && Interroger<const IComparable>(B) != nullptr)
    return ComparableA->CompareTo(B, Parametre);
  // Pointers are ordered with std::less, which gives a total order even across allocations.
  if (std::less<const TObjetInterfacable*>()(A, B)) return -1;
  if (std::less<const TObjetInterfacable*>()(B, A)) return 1;
  return 0;
}

void InitialiserUniteComparable() { EnregistrerInterface<IComparable>(); }
