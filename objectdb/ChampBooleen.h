// The champ of Booleans, False before True; text "True" or "False".
// Type names: BOOLEAN.
#pragma once

#include "objectdb/CustomChamp.h"

extern template class _CHAMP_CLASS_<TMethodesBooleen, TParametreBooleen>;

class TChampBooleen : public _CHAMP_CLASS_<TMethodesBooleen, TParametreBooleen> {
  KY_CLASSE(TChampBooleen, TCustomChamp)
 public:
  using _CHAMP_CLASS_::_CHAMP_CLASS_;
  TChampBooleen() = default;

  static std::vector<std::string> TypesAcceptes() { return {"BOOLEAN"}; }
  const TClasseChamp& ClasseChamp() const override { return ClasseChampDe<TChampBooleen>(); }
};

// Registers TChampBooleen under its type names.
void InitialiserUniteChampBooleen();
