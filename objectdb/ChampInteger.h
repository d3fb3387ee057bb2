// The champ of signed 32-bit integers; text in decimal.
// Type names: INTEGER, Int32, TypeNumeroArticle.
#pragma once

#include "objectdb/CustomChamp.h"

extern template class _CHAMP_CLASS_<TMethodesInteger, TParametreInteger>;

class TChampInteger : public _CHAMP_CLASS_<TMethodesInteger, TParametreInteger> {
  KY_CLASSE(TChampInteger, TCustomChamp)
 public:
  using _CHAMP_CLASS_::_CHAMP_CLASS_;
  TChampInteger() = default;

  static std::vector<std::string> TypesAcceptes() { return {"INTEGER", "Int32", "TypeNumeroArticle"}; }
  const TClasseChamp& ClasseChamp() const override { return ClasseChampDe<TChampInteger>(); }
};

// Registers TChampInteger under its type names.
void InitialiserUniteChampInteger();
