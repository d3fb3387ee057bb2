// Arrays of stored durations and their element methods.
//
// Durations compare within the relative tolerance of containers/Duree.h (a NaN equals every
// duration), are traced with their debugging text and travel as their days, one Double; an element
// read back has a null reserved reference.
//
// Their operations are those of `_ARRAY_INTERFACE_` (containers/CustomArray.h) and of the storage:
// plain (containers/Array.h), paged (containers/PagedArray.h), fixed (containers/FixedArray.h). The
// public classes stand at the end of this header, after the element methods, because each derives
// from a storage instantiated over its element methods:
//   TArrayOfDuree, TPagedArrayOfDuree, TFixedArrayOfDuree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "containers/Array.h"
#include "containers/FixedArray.h"
#include "containers/PagedArray.h"
#include "containers/Duree.h"

class TArrayOfDuree;

class TMethodesDuree : public _DATA_CLASS_METHODS_<TMethodesDuree, TypeDureeStockee> {
 public:
  static constexpr std::string_view NomType = "TypeDureeStockee";
  static int8_t Comparer(const TypeDureeStockee& A, const TypeDureeStockee& B, TypeParametreComparaison,
                         int32_t) {
    return ComparerDurees(A, B);
  }
  // The debugging text (TFormateurDureePourDebogage).
  static std::string EnChaine(const TypeDureeStockee& Valeur);
  static void Ecrire(const TypeDureeStockee& Valeur, IFormatter& Formatter, const TClasse*) {
    Formatter.EcrireDouble(Valeur.Jours);
  }
  static TypeDureeStockee Lire(IFormatter& Formatter, const TClasse*);
  static std::unique_ptr<TArrayOfDuree> CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                     bool LibererElements);
};

extern template class _CUSTOM_ARRAY_CLASS_<TMethodesDuree>;
extern template class _ARRAY_CLASS_<TMethodesDuree>;
extern template class _PAGED_ARRAY_CLASS_<TMethodesDuree>;
extern template class _FIXED_ARRAY_CLASS_<TMethodesDuree>;

class TArrayOfDuree : public _ARRAY_CLASS_<TMethodesDuree> {
  KY_CLASSE(TArrayOfDuree, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};

class TPagedArrayOfDuree : public _PAGED_ARRAY_CLASS_<TMethodesDuree> {
  KY_CLASSE(TPagedArrayOfDuree, TCustomArray)
 public:
  using _PAGED_ARRAY_CLASS_::_PAGED_ARRAY_CLASS_;
};

class TFixedArrayOfDuree : public _FIXED_ARRAY_CLASS_<TMethodesDuree> {
  KY_CLASSE(TFixedArrayOfDuree, TCustomArray)
 public:
  using _FIXED_ARRAY_CLASS_::_FIXED_ARRAY_CLASS_;
};

// Registers TArrayOfDuree, TPagedArrayOfDuree and TFixedArrayOfDuree by class name.
void InitialiserUniteArrayOfDuree();
void FinaliserUniteArrayOfDuree();
