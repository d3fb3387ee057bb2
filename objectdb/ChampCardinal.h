// The champ of unsigned 32-bit integers; text in unsigned decimal.
// Type names: CARDINAL, LONGCARD, UINT32.
#pragma once

#include "objectdb/CustomChamp.h"

extern template class _CHAMP_CLASS_<TMethodesCardinal, TParametreCardinal>;

class TChampCardinal : public _CHAMP_CLASS_<TMethodesCardinal, TParametreCardinal> {
  KY_CLASSE(TChampCardinal, TCustomChamp)
 public:
  using _CHAMP_CLASS_::_CHAMP_CLASS_;
  TChampCardinal() = default;

  static std::vector<std::string> TypesAcceptes() { return {"CARDINAL", "LONGCARD", "UINT32"}; }
  const TClasseChamp& ClasseChamp() const override { return ClasseChampDe<TChampCardinal>(); }
};

// Registers TChampCardinal under its type names.
void InitialiserUniteChampCardinal();
