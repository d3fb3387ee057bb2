// The champ of stored durations, equal within the relative tolerance; text the duration's debugging text.
// Type names: TypeDureeStockee.
#pragma once

#include "objectdb/CustomChamp.h"

extern template class _CHAMP_CLASS_<TMethodesDuree, TParametreDuree>;

class TChampDuree : public _CHAMP_CLASS_<TMethodesDuree, TParametreDuree> {
  KY_CLASSE(TChampDuree, TCustomChamp)
 public:
  using _CHAMP_CLASS_::_CHAMP_CLASS_;
  TChampDuree() = default;

  static std::vector<std::string> TypesAcceptes() { return {"TypeDureeStockee"}; }
  const TClasseChamp& ClasseChamp() const override { return ClasseChampDe<TChampDuree>(); }
};

// Registers TChampDuree under its type names.
void InitialiserUniteChampDuree();
