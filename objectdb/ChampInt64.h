// The champ of signed 64-bit integers; text in decimal.
// Type names: Int64.
#pragma once

#include "objectdb/CustomChamp.h"

extern template class _CHAMP_CLASS_<TMethodesInt64, TParametreInt64>;

class TChampInt64 : public _CHAMP_CLASS_<TMethodesInt64, TParametreInt64> {
  KY_CLASSE(TChampInt64, TCustomChamp)
 public:
  using _CHAMP_CLASS_::_CHAMP_CLASS_;
  TChampInt64() = default;

  static std::vector<std::string> TypesAcceptes() { return {"Int64"}; }
  const TClasseChamp& ClasseChamp() const override { return ClasseChampDe<TChampInt64>(); }
};

// Registers TChampInt64 under its type names.
void InitialiserUniteChampInt64();
