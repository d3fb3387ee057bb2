// A walk over the elements of an array, by position, that sees the array as it is at each step.
//
// The usual walk: create the iterator, then while Suivant answers true read Courant. The count is
// read again at each Suivant, so elements added during the walk are seen; the iterator holds no
// reference count and does not own the array, which must outlive it.
#pragma once

#include <cstdint>
#include <limits>

#include "containers/CustomArray.h"

template <class TypeElement>
class _ARRAY_ITERATOR_ : public TObjetInterfacable {
 public:
  // Before the first element (Position -1). A null array is an empty one.
  explicit _ARRAY_ITERATOR_(const _ARRAY_INTERFACE_<TypeElement>* Tableau) : FTableau(Tableau) {}

  // Steps to the next position; true while it holds an element.
  bool Suivant() {
    if (FPosition < std::numeric_limits<int32_t>::max()) ++FPosition;
    return FTableau != nullptr && FPosition < FTableau->GetNombreElements();
  }
  // The element at the current position; the zero value before the first Suivant, on a null array
  // and past the last element.
  TypeElement Courant() const {
    if (FPosition < 0 || FTableau == nullptr) return TypeElement{};
    return FTableau->GetElement(FPosition);
  }

  int32_t Position() const { return FPosition; }
  const _ARRAY_INTERFACE_<TypeElement>* Tableau() const { return FTableau; }

 private:
  int32_t FPosition = -1;
  const _ARRAY_INTERFACE_<TypeElement>* FTableau;
};
