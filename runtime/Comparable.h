// Objects with an order of their own, compared through one interface.
//
// The arrays of objects sort and search through `IComparable` when both elements offer it, and fall
// back on the order of the references otherwise, so unrelated objects still have a total order.
#pragma once

#include <cstdint>

#include "runtime/Objet.h"

// What a caller hands to a comparison: a small number or an object, as each element type decides.
using TypeParametreComparaison = std::intptr_t;

class IComparable : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{1ED26CE5-2DC2-4CB2-BB76-45997728BDC6}");
  // -1 when this object comes before Autre, 0 when equal, 1 when after.
  virtual int8_t CompareTo(const TObjetInterfacable* Autre, TypeParametreComparaison Parametre) const = 0;

 protected:
  ~IComparable() = default;
};

// Base of objects that implement `IComparable`; every descendant supplies CompareTo.
class TCustomComparable : public TObjetInterfacable, public IComparable {
  KY_CLASSE_FABRIQUE(TCustomComparable, TObjetInterfacable, nullptr)

 public:
  // A's CompareTo(B) when both offer IComparable; otherwise the order of the references (null
  // first), a consistent total order that never overflows.
  static int8_t Comparer(const TObjetInterfacable* A, const TObjetInterfacable* B,
                         TypeParametreComparaison Parametre);
};

void InitialiserUniteComparable();
