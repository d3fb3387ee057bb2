// The champ of doubles, equal within the default relative tolerance; text in the general float form.
// Type names: Real.
#pragma once

#include "objectdb/CustomChamp.h"

extern template class _CHAMP_CLASS_<TMethodesReal, TParametreReal>;

class TChampReal : public _CHAMP_CLASS_<TMethodesReal, TParametreReal> {
  KY_CLASSE(TChampReal, TCustomChamp)
 public:
  using _CHAMP_CLASS_::_CHAMP_CLASS_;
  TChampReal() = default;

  static std::vector<std::string> TypesAcceptes() { return {"Real"}; }
  const TClasseChamp& ClasseChamp() const override { return ClasseChampDe<TChampReal>(); }
};

// Registers TChampReal under its type names.
void InitialiserUniteChampReal();
