// Arrays of week domains (runtime/Domaine.h) and the typed value holding a set.
//
// A domain is copied by value; a copy given a `TParametreEnsemble` keeps only the weeks of its set
// (how a caller copies an array of domains restricted to some weeks). Domains compare by
// `TMethodesDomaine::ComparerDomaines`, are traced as `DomaineEnTexte` writes weeks 1 to 52, and
// travel as a count and the member positions from 1 to 55, each an Int32; a position read outside
// 0 to 55 is ignored, and the count is checked against the bytes left before anything is read.
//
// The public classes stand at the end, each over a storage instantiated with the element methods:
//   TArrayOfDomaine (plain), TPagedArrayOfTypeDomaine (paged), TFixedArrayOfTypeDomaine (fixed).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "containers/Array.h"
#include "containers/FixedArray.h"
#include "containers/PagedArray.h"
#include "containers/Parametres.h"
#include "runtime/Domaine.h"

class TArrayOfDomaine;

// Element methods of the week-domain arrays (runtime/ has the operations on one domain,
// TMethodesDomaine).
class TMethodesTypeDomaine : public _DATA_CLASS_METHODS_<TMethodesTypeDomaine, TypeDomaineHebdomadaire> {
 public:
  static constexpr std::string_view NomType = "TypeDomaineHebdomadaire";
  // Copie := Valeur, intersected with the set of ParametreAssignation when it is a TParametreEnsemble.
  static void Copier(const TypeDomaineHebdomadaire& Valeur, TypeDomaineHebdomadaire& Copie,
                     TObjetInterfacable* ParametreAssignation);
  static int8_t Comparer(const TypeDomaineHebdomadaire& A, const TypeDomaineHebdomadaire& B,
                         TypeParametreComparaison, int32_t) {
    return static_cast<int8_t>(TMethodesDomaine::ComparerDomaines(A, B));
  }
  // "[3..7,9]": the weeks present among 1 to 52.
  static std::string EnChaine(const TypeDomaineHebdomadaire& Valeur);
  static void Ecrire(const TypeDomaineHebdomadaire& Valeur, IFormatter& Formatter, const TClasse*);
  // EErreurLectureFlux, nothing read past the count, when the positions announced run past the end.
  static TypeDomaineHebdomadaire Lire(IFormatter& Formatter, const TClasse*);
  static std::unique_ptr<TArrayOfDomaine> CreerTableau(int32_t ElementsParPage, bool Dynamique, bool LibererElements);
};

extern template class _CUSTOM_ARRAY_CLASS_<TMethodesTypeDomaine>;
extern template class _ARRAY_CLASS_<TMethodesTypeDomaine>;
extern template class _PAGED_ARRAY_CLASS_<TMethodesTypeDomaine>;
extern template class _FIXED_ARRAY_CLASS_<TMethodesTypeDomaine>;

class TArrayOfDomaine : public _ARRAY_CLASS_<TMethodesTypeDomaine> {
  KY_CLASSE(TArrayOfDomaine, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};

class TPagedArrayOfTypeDomaine : public _PAGED_ARRAY_CLASS_<TMethodesTypeDomaine> {
  KY_CLASSE(TPagedArrayOfTypeDomaine, TCustomArray)
 public:
  using _PAGED_ARRAY_CLASS_::_PAGED_ARRAY_CLASS_;
};

class TFixedArrayOfTypeDomaine : public _FIXED_ARRAY_CLASS_<TMethodesTypeDomaine> {
  KY_CLASSE(TFixedArrayOfTypeDomaine, TCustomArray)
 public:
  using _FIXED_ARRAY_CLASS_::_FIXED_ARRAY_CLASS_;
};

// The value methods of a set: a week domain, in the element's text and stream forms.
class TMethodesParametreEnsemble
    : public _PARAMETRE_DATA_CLASS_METHODS_<TMethodesParametreEnsemble, TMethodesTypeDomaine> {
 public:
  static constexpr std::string_view NomType = "SET";
};

extern template class _PARAMETRE_CLASS_<TMethodesParametreEnsemble>;

// A typed value holding a set (of weeks, positions 0 to 55).
class TParametreEnsemble : public _PARAMETRE_CLASS_<TMethodesParametreEnsemble> {
  KY_CLASSE(TParametreEnsemble, TCustomParametre)
 public:
  using _PARAMETRE_CLASS_::_PARAMETRE_CLASS_;
};

// Registers TArrayOfDomaine, TPagedArrayOfTypeDomaine, TFixedArrayOfTypeDomaine and
// TParametreEnsemble by class name.
void InitialiserUniteArrayOfDomaine();
void FinaliserUniteArrayOfDomaine();
