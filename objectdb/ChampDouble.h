// The champ of doubles, equal within 1e-9; text in the general float form.
// Type names: Double.
#pragma once

#include "objectdb/CustomChamp.h"

extern template class _CHAMP_CLASS_<TMethodesDouble, TParametreDouble>;

class TChampDouble : public _CHAMP_CLASS_<TMethodesDouble, TParametreDouble> {
  KY_CLASSE(TChampDouble, TCustomChamp)
 public:
  using _CHAMP_CLASS_::_CHAMP_CLASS_;
  TChampDouble() = default;

  static std::vector<std::string> TypesAcceptes() { return {"Double"}; }
  const TClasseChamp& ClasseChamp() const override { return ClasseChampDe<TChampDouble>(); }
};

// Registers TChampDouble under its type names.
void InitialiserUniteChampDouble();
