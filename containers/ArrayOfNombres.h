// Arrays of numbers, Booleans and dates, and their element methods.
//
// Each type keeps its own equality: integers and Booleans compare exactly, dates exactly, Double
// within 1e-9, Real within the relative tolerance max(min(|A|, |B|) x 1e-12, 1e-12), Single within
// 1e-9 once widened. Values within a tolerance count as equal for duplicates, searches and sorting.
// A comparison involving a NaN answers 1 (a date's, 0): it is not an order, and arrays holding NaNs
// search and sort inside their bounds in an unspecified order.
//
// Floats are traced in the general float text with the configured decimal separator; a Single
// widened first (0.1 reads 0.100000001490116), and written as a Double, read back to the nearest
// single-precision value.
//
// Their operations are those of `_ARRAY_INTERFACE_` (containers/CustomArray.h) and of the storage:
// plain (containers/Array.h), paged (containers/PagedArray.h), fixed (containers/FixedArray.h). The
// public classes stand at the end of this header, after the element methods, because each derives
// from a storage instantiated over its element methods:
//   TArrayOfCardinal, TArrayOfInteger, TArrayOfInt64, TArrayOfBooleen, TArrayOfDouble, TArrayOfReal,
//   TArrayOfSingle, TArrayOfTDateTime, and a TPagedArrayOf... and TFixedArrayOf... of each.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "containers/Array.h"
#include "containers/FixedArray.h"
#include "containers/PagedArray.h"
#include "runtime/DateHeure.h"

class TArrayOfCardinal;
class TArrayOfInteger;
class TArrayOfInt64;
class TArrayOfBooleen;
class TArrayOfDouble;
class TArrayOfReal;
class TArrayOfSingle;
class TArrayOfTDateTime;

// Unsigned 32-bit integers, in the formatter's unsigned 32-bit form.
class TMethodesCardinal : public _DATA_CLASS_METHODS_<TMethodesCardinal, uint32_t> {
 public:
  static constexpr std::string_view NomType = "CARDINAL";
  static int8_t Comparer(uint32_t A, uint32_t B, TypeParametreComparaison, int32_t) {
    return ComparerNombres(A, B);
  }
  static std::string EnChaine(uint32_t Valeur) { return std::to_string(Valeur); }
  static void Ecrire(uint32_t Valeur, IFormatter& Formatter, const TClasse*) {
    Formatter.EcrireCardinal(Valeur);
  }
  static uint32_t Lire(IFormatter& Formatter, const TClasse*) {
    return TMethodesLectureFlux::LireCardinal(Formatter);
  }
  static std::unique_ptr<TArrayOfCardinal> CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                        bool LibererElements);
};

// Signed 32-bit integers, in the formatter's Int32 form.
class TMethodesInteger : public _DATA_CLASS_METHODS_<TMethodesInteger, int32_t> {
 public:
  static constexpr std::string_view NomType = "INTEGER";
  static int8_t Comparer(int32_t A, int32_t B, TypeParametreComparaison, int32_t) {
    return ComparerNombres(A, B);
  }
  static std::string EnChaine(int32_t Valeur) { return std::to_string(Valeur); }
  static void Ecrire(int32_t Valeur, IFormatter& Formatter, const TClasse*) {
    Formatter.EcrireEntier(Valeur);
  }
  static int32_t Lire(IFormatter& Formatter, const TClasse*) {
    return TMethodesLectureFlux::LireEntier(Formatter);
  }
  static std::unique_ptr<TArrayOfInteger> CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                       bool LibererElements);
};

// Signed 64-bit integers, in the formatter's Int64 form.
class TMethodesInt64 : public _DATA_CLASS_METHODS_<TMethodesInt64, int64_t> {
 public:
  static constexpr std::string_view NomType = "INT64";
  static int8_t Comparer(int64_t A, int64_t B, TypeParametreComparaison, int32_t) {
    return ComparerNombres(A, B);
  }
  static std::string EnChaine(int64_t Valeur) { return std::to_string(Valeur); }
  static void Ecrire(int64_t Valeur, IFormatter& Formatter, const TClasse*) { Formatter.EcrireInt64(Valeur); }
  static int64_t Lire(IFormatter& Formatter, const TClasse*) {
    return TMethodesLectureFlux::LireInt64(Formatter);
  }
  static std::unique_ptr<TArrayOfInt64> CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                     bool LibererElements);
};

// Booleans, False before True, one byte in the stream: the byte as held, written back unchanged;
// any byte but 00 is True (02 equals 01).
class TMethodesBooleen : public _DATA_CLASS_METHODS_<TMethodesBooleen, TypeBooleen> {
 public:
  static constexpr std::string_view NomType = "Booleen";
  static int8_t Comparer(TypeBooleen A, TypeBooleen B, TypeParametreComparaison, int32_t) {
    return ComparerNombres(A, B);
  }
  // "True" or "False".
  static std::string EnChaine(TypeBooleen Valeur) { return std::string(BooleenEnTexte(static_cast<bool>(Valeur))); }
  static void Ecrire(TypeBooleen Valeur, IFormatter& Formatter, const TClasse*) { Formatter.EcrireBooleen(Valeur); }
  static TypeBooleen Lire(IFormatter& Formatter, const TClasse*) {
    return TMethodesLectureFlux::LireBooleenStocke(Formatter);
  }
  static std::unique_ptr<TArrayOfBooleen> CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                       bool LibererElements);
};

// Doubles equal within 1e-9.
class TMethodesDouble : public _DATA_CLASS_METHODS_<TMethodesDouble, double> {
 public:
  static constexpr std::string_view NomType = "Double";
  static int8_t Comparer(double A, double B, TypeParametreComparaison, int32_t);
  // The general float text.
  static std::string EnChaine(double Valeur);
  static void Ecrire(double Valeur, IFormatter& Formatter, const TClasse*) { Formatter.EcrireDouble(Valeur); }
  static double Lire(IFormatter& Formatter, const TClasse*) {
    return TMethodesLectureFlux::LireDouble(Formatter);
  }
  static std::unique_ptr<TArrayOfDouble> CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                      bool LibererElements);
};

// Doubles equal within the default relative tolerance.
class TMethodesReal : public _DATA_CLASS_METHODS_<TMethodesReal, double> {
 public:
  static constexpr std::string_view NomType = "Real";
  static int8_t Comparer(double A, double B, TypeParametreComparaison, int32_t);
  static std::string EnChaine(double Valeur);
  static void Ecrire(double Valeur, IFormatter& Formatter, const TClasse*) { Formatter.EcrireDouble(Valeur); }
  static double Lire(IFormatter& Formatter, const TClasse*) {
    return TMethodesLectureFlux::LireDouble(Formatter);
  }
  static std::unique_ptr<TArrayOfReal> CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                    bool LibererElements);
};

// Single-precision reals, compared and traced widened to extended precision.
class TMethodesSingle : public _DATA_CLASS_METHODS_<TMethodesSingle, float> {
 public:
  static constexpr std::string_view NomType = "Single";
  static int8_t Comparer(float A, float B, TypeParametreComparaison, int32_t);
  static std::string EnChaine(float Valeur);
  static void Ecrire(float Valeur, IFormatter& Formatter, const TClasse*) { Formatter.EcrireDouble(Valeur); }
  // The double read, rounded to the nearest single (beyond the range: an infinity).
  static float Lire(IFormatter& Formatter, const TClasse*);
  static std::unique_ptr<TArrayOfSingle> CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                      bool LibererElements);
};

// Dates (days from 1899-12-30), compared exactly, traced as the short date and the long time
// (unless midnight).
class TMethodesTDateTime : public _DATA_CLASS_METHODS_<TMethodesTDateTime, TypeDateHeure> {
 public:
  static constexpr std::string_view NomType = "TDateTime";
  static int8_t Comparer(TypeDateHeure A, TypeDateHeure B, TypeParametreComparaison, int32_t) {
    return ComparerNombres(A, B);
  }
  static std::string EnChaine(TypeDateHeure Valeur) { return FormaterDateHeure("c", Valeur); }
  static void Ecrire(TypeDateHeure Valeur, IFormatter& Formatter, const TClasse*) {
    Formatter.EcrireDouble(Valeur);
  }
  static TypeDateHeure Lire(IFormatter& Formatter, const TClasse*) {
    return TMethodesLectureFlux::LireDouble(Formatter);
  }
  static std::unique_ptr<TArrayOfTDateTime> CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                         bool LibererElements);
};

extern template class _CUSTOM_ARRAY_CLASS_<TMethodesCardinal>;
extern template class _ARRAY_CLASS_<TMethodesCardinal>;
extern template class _CUSTOM_ARRAY_CLASS_<TMethodesInteger>;
extern template class _ARRAY_CLASS_<TMethodesInteger>;
extern template class _CUSTOM_ARRAY_CLASS_<TMethodesInt64>;
extern template class _ARRAY_CLASS_<TMethodesInt64>;
extern template class _CUSTOM_ARRAY_CLASS_<TMethodesBooleen>;
extern template class _ARRAY_CLASS_<TMethodesBooleen>;
extern template class _CUSTOM_ARRAY_CLASS_<TMethodesDouble>;
extern template class _ARRAY_CLASS_<TMethodesDouble>;
extern template class _CUSTOM_ARRAY_CLASS_<TMethodesReal>;
extern template class _ARRAY_CLASS_<TMethodesReal>;
extern template class _CUSTOM_ARRAY_CLASS_<TMethodesSingle>;
extern template class _ARRAY_CLASS_<TMethodesSingle>;
extern template class _CUSTOM_ARRAY_CLASS_<TMethodesTDateTime>;
extern template class _ARRAY_CLASS_<TMethodesTDateTime>;
extern template class _PAGED_ARRAY_CLASS_<TMethodesCardinal>;
extern template class _FIXED_ARRAY_CLASS_<TMethodesCardinal>;
extern template class _PAGED_ARRAY_CLASS_<TMethodesInteger>;
extern template class _FIXED_ARRAY_CLASS_<TMethodesInteger>;
extern template class _PAGED_ARRAY_CLASS_<TMethodesInt64>;
extern template class _FIXED_ARRAY_CLASS_<TMethodesInt64>;
extern template class _PAGED_ARRAY_CLASS_<TMethodesBooleen>;
extern template class _FIXED_ARRAY_CLASS_<TMethodesBooleen>;
extern template class _PAGED_ARRAY_CLASS_<TMethodesDouble>;
extern template class _FIXED_ARRAY_CLASS_<TMethodesDouble>;
extern template class _PAGED_ARRAY_CLASS_<TMethodesReal>;
extern template class _FIXED_ARRAY_CLASS_<TMethodesReal>;
extern template class _PAGED_ARRAY_CLASS_<TMethodesSingle>;
extern template class _FIXED_ARRAY_CLASS_<TMethodesSingle>;
extern template class _PAGED_ARRAY_CLASS_<TMethodesTDateTime>;
extern template class _FIXED_ARRAY_CLASS_<TMethodesTDateTime>;

class TArrayOfCardinal : public _ARRAY_CLASS_<TMethodesCardinal> {
  KY_CLASSE(TArrayOfCardinal, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};

class TArrayOfInteger : public _ARRAY_CLASS_<TMethodesInteger> {
  KY_CLASSE(TArrayOfInteger, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};

class TArrayOfInt64 : public _ARRAY_CLASS_<TMethodesInt64> {
  KY_CLASSE(TArrayOfInt64, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};

class TArrayOfBooleen : public _ARRAY_CLASS_<TMethodesBooleen> {
  KY_CLASSE(TArrayOfBooleen, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};

class TArrayOfDouble : public _ARRAY_CLASS_<TMethodesDouble> {
  KY_CLASSE(TArrayOfDouble, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};

class TArrayOfReal : public _ARRAY_CLASS_<TMethodesReal> {
  KY_CLASSE(TArrayOfReal, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};

class TArrayOfSingle : public _ARRAY_CLASS_<TMethodesSingle> {
  KY_CLASSE(TArrayOfSingle, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};

class TArrayOfTDateTime : public _ARRAY_CLASS_<TMethodesTDateTime> {
  KY_CLASSE(TArrayOfTDateTime, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};

class TPagedArrayOfCardinal : public _PAGED_ARRAY_CLASS_<TMethodesCardinal> {
  KY_CLASSE(TPagedArrayOfCardinal, TCustomArray)
 public:
  using _PAGED_ARRAY_CLASS_::_PAGED_ARRAY_CLASS_;
};

class TFixedArrayOfCardinal : public _FIXED_ARRAY_CLASS_<TMethodesCardinal> {
  KY_CLASSE(TFixedArrayOfCardinal, TCustomArray)
 public:
  using _FIXED_ARRAY_CLASS_::_FIXED_ARRAY_CLASS_;
};

class TPagedArrayOfInteger : public _PAGED_ARRAY_CLASS_<TMethodesInteger> {
  KY_CLASSE(TPagedArrayOfInteger, TCustomArray)
 public:
  using _PAGED_ARRAY_CLASS_::_PAGED_ARRAY_CLASS_;
};

class TFixedArrayOfInteger : public _FIXED_ARRAY_CLASS_<TMethodesInteger> {
  KY_CLASSE(TFixedArrayOfInteger, TCustomArray)
 public:
  using _FIXED_ARRAY_CLASS_::_FIXED_ARRAY_CLASS_;
};

class TPagedArrayOfInt64 : public _PAGED_ARRAY_CLASS_<TMethodesInt64> {
  KY_CLASSE(TPagedArrayOfInt64, TCustomArray)
 public:
  using _PAGED_ARRAY_CLASS_::_PAGED_ARRAY_CLASS_;
};

class TFixedArrayOfInt64 : public _FIXED_ARRAY_CLASS_<TMethodesInt64> {
  KY_CLASSE(TFixedArrayOfInt64, TCustomArray)
 public:
  using _FIXED_ARRAY_CLASS_::_FIXED_ARRAY_CLASS_;
};

class TPagedArrayOfBooleen : public _PAGED_ARRAY_CLASS_<TMethodesBooleen> {
  KY_CLASSE(TPagedArrayOfBooleen, TCustomArray)
 public:
  using _PAGED_ARRAY_CLASS_::_PAGED_ARRAY_CLASS_;
};

class TFixedArrayOfBooleen : public _FIXED_ARRAY_CLASS_<TMethodesBooleen> {
  KY_CLASSE(TFixedArrayOfBooleen, TCustomArray)
 public:
  using _FIXED_ARRAY_CLASS_::_FIXED_ARRAY_CLASS_;
};

class TPagedArrayOfDouble : public _PAGED_ARRAY_CLASS_<TMethodesDouble> {
  KY_CLASSE(TPagedArrayOfDouble, TCustomArray)
 public:
  using _PAGED_ARRAY_CLASS_::_PAGED_ARRAY_CLASS_;
};

class TFixedArrayOfDouble : public _FIXED_ARRAY_CLASS_<TMethodesDouble> {
  KY_CLASSE(TFixedArrayOfDouble, TCustomArray)
 public:
  using _FIXED_ARRAY_CLASS_::_FIXED_ARRAY_CLASS_;
};

class TPagedArrayOfReal : public _PAGED_ARRAY_CLASS_<TMethodesReal> {
  KY_CLASSE(TPagedArrayOfReal, TCustomArray)
 public:
  using _PAGED_ARRAY_CLASS_::_PAGED_ARRAY_CLASS_;
};

class TFixedArrayOfReal : public _FIXED_ARRAY_CLASS_<TMethodesReal> {
  KY_CLASSE(TFixedArrayOfReal, TCustomArray)
 public:
  using _FIXED_ARRAY_CLASS_::_FIXED_ARRAY_CLASS_;
};

class TPagedArrayOfSingle : public _PAGED_ARRAY_CLASS_<TMethodesSingle> {
  KY_CLASSE(TPagedArrayOfSingle, TCustomArray)
 public:
  using _PAGED_ARRAY_CLASS_::_PAGED_ARRAY_CLASS_;
};

class TFixedArrayOfSingle : public _FIXED_ARRAY_CLASS_<TMethodesSingle> {
  KY_CLASSE(TFixedArrayOfSingle, TCustomArray)
 public:
  using _FIXED_ARRAY_CLASS_::_FIXED_ARRAY_CLASS_;
};

class TPagedArrayOfTDateTime : public _PAGED_ARRAY_CLASS_<TMethodesTDateTime> {
  KY_CLASSE(TPagedArrayOfTDateTime, TCustomArray)
 public:
  using _PAGED_ARRAY_CLASS_::_PAGED_ARRAY_CLASS_;
};

class TFixedArrayOfTDateTime : public _FIXED_ARRAY_CLASS_<TMethodesTDateTime> {
  KY_CLASSE(TFixedArrayOfTDateTime, TCustomArray)
 public:
  using _FIXED_ARRAY_CLASS_::_FIXED_ARRAY_CLASS_;
};

// Registers the arrays of this unit by class name.
void InitialiserUniteArrayOfNombres();
void FinaliserUniteArrayOfNombres();
