// Arrays of strings (Windows-1252 bytes, any byte including zero) and of wide strings (UTF-16), and
// their element methods.
//
// Both order as the user's language does with case ignored (platform/Collation.h): strings that
// differ only in case are equal, so with duplicates refused "abc" is refused while "ABC" is present
// and searches find either. A cell never written holds the empty string.
//
// Their operations are those of `_ARRAY_INTERFACE_` (containers/CustomArray.h) and of the storage:
// plain (containers/Array.h), paged (containers/PagedArray.h), fixed (containers/FixedArray.h). The
// public classes stand at the end of this header, after the element methods, because each derives
// from a storage instantiated over its element methods:
//   TArrayOfString, TArrayOfWideString, and a TPagedArrayOf... and TFixedArrayOf... of each.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "containers/Array.h"
#include "containers/FixedArray.h"
#include "containers/PagedArray.h"

class TArrayOfString;
class TArrayOfWideString;

// Strings, traced as they are, in the formatter's string form.
class TMethodesString : public _DATA_CLASS_METHODS_<TMethodesString, std::string> {
 public:
  static constexpr std::string_view NomType = "STRING";
  static int8_t Comparer(const std::string& A, const std::string& B, TypeParametreComparaison, int32_t);
  static std::string EnChaine(const std::string& Valeur) { return Valeur; }
  static void Ecrire(const std::string& Valeur, IFormatter& Formatter, const TClasse*) {
    Formatter.EcrireChaine(Valeur);
  }
  static std::string Lire(IFormatter& Formatter, const TClasse*) {
    return TMethodesLectureFlux::LireChaine(Formatter);
  }
  static std::unique_ptr<TArrayOfString> CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                      bool LibererElements);
};

// Wide strings, traced in Windows-1252 ("?" for what it lacks), in the formatter's wide form.
class TMethodesWideString : public _DATA_CLASS_METHODS_<TMethodesWideString, std::u16string> {
 public:
  static constexpr std::string_view NomType = "WideString";
  static int8_t Comparer(const std::u16string& A, const std::u16string& B, TypeParametreComparaison, int32_t);
  static std::string EnChaine(const std::u16string& Valeur);
  static void Ecrire(const std::u16string& Valeur, IFormatter& Formatter, const TClasse*) {
    Formatter.EcrireChaineUnicode(Valeur);
  }
  static std::u16string Lire(IFormatter& Formatter, const TClasse*) {
    return TMethodesLectureFlux::LireChaineUnicode(Formatter);
  }
  static std::unique_ptr<TArrayOfWideString> CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                          bool LibererElements);
};

extern template class _CUSTOM_ARRAY_CLASS_<TMethodesString>;
extern template class _ARRAY_CLASS_<TMethodesString>;
extern template class _CUSTOM_ARRAY_CLASS_<TMethodesWideString>;
extern template class _ARRAY_CLASS_<TMethodesWideString>;
extern template class _PAGED_ARRAY_CLASS_<TMethodesString>;
extern template class _FIXED_ARRAY_CLASS_<TMethodesString>;
extern template class _PAGED_ARRAY_CLASS_<TMethodesWideString>;
extern template class _FIXED_ARRAY_CLASS_<TMethodesWideString>;

class TArrayOfString : public _ARRAY_CLASS_<TMethodesString> {
  KY_CLASSE(TArrayOfString, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};

class TArrayOfWideString : public _ARRAY_CLASS_<TMethodesWideString> {
  KY_CLASSE(TArrayOfWideString, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};

class TPagedArrayOfString : public _PAGED_ARRAY_CLASS_<TMethodesString> {
  KY_CLASSE(TPagedArrayOfString, TCustomArray)
 public:
  using _PAGED_ARRAY_CLASS_::_PAGED_ARRAY_CLASS_;
};

class TFixedArrayOfString : public _FIXED_ARRAY_CLASS_<TMethodesString> {
  KY_CLASSE(TFixedArrayOfString, TCustomArray)
 public:
  using _FIXED_ARRAY_CLASS_::_FIXED_ARRAY_CLASS_;
};

class TPagedArrayOfWideString : public _PAGED_ARRAY_CLASS_<TMethodesWideString> {
  KY_CLASSE(TPagedArrayOfWideString, TCustomArray)
 public:
  using _PAGED_ARRAY_CLASS_::_PAGED_ARRAY_CLASS_;
};

class TFixedArrayOfWideString : public _FIXED_ARRAY_CLASS_<TMethodesWideString> {
  KY_CLASSE(TFixedArrayOfWideString, TCustomArray)
 public:
  using _FIXED_ARRAY_CLASS_::_FIXED_ARRAY_CLASS_;
};

// Registers the arrays of this unit by class name.
void InitialiserUniteArrayOfChaines();
void FinaliserUniteArrayOfChaines();
