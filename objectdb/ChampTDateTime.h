// The champ of dates, ordered exactly; text the short date, then the long time unless midnight.
// Type names: TDateTime.
#pragma once

#include "objectdb/CustomChamp.h"

extern template class _CHAMP_CLASS_<TMethodesTDateTime, TParametreTDateTime>;

class TChampTDateTime : public _CHAMP_CLASS_<TMethodesTDateTime, TParametreTDateTime> {
  KY_CLASSE(TChampTDateTime, TCustomChamp)
 public:
  using _CHAMP_CLASS_::_CHAMP_CLASS_;
  TChampTDateTime() = default;

  static std::vector<std::string> TypesAcceptes() { return {"TDateTime"}; }
  const TClasseChamp& ClasseChamp() const override { return ClasseChampDe<TChampTDateTime>(); }
};

// Registers TChampTDateTime under its type names.
void InitialiserUniteChampTDateTime();
