// The champ of single-precision reals, equal within 1e-9 once widened; text of the widened value.
// Type names: Single.
#pragma once

#include "objectdb/CustomChamp.h"

extern template class _CHAMP_CLASS_<TMethodesSingle, TParametreSingle>;

class TChampSingle : public _CHAMP_CLASS_<TMethodesSingle, TParametreSingle> {
  KY_CLASSE(TChampSingle, TCustomChamp)
 public:
  using _CHAMP_CLASS_::_CHAMP_CLASS_;
  TChampSingle() = default;

  static std::vector<std::string> TypesAcceptes() { return {"Single"}; }
  const TClasseChamp& ClasseChamp() const override { return ClasseChampDe<TChampSingle>(); }
};

// Registers TChampSingle under its type names.
void InitialiserUniteChampSingle();
