// The champ of UTF-16 strings, ordered as the user's language with case ignored; text the string in Windows-1252.
// Type names: WideString.
#pragma once

#include "objectdb/CustomChamp.h"

extern template class _CHAMP_CLASS_<TMethodesWideString, TParametreWideString>;

class TChampWideString : public _CHAMP_CLASS_<TMethodesWideString, TParametreWideString> {
  KY_CLASSE(TChampWideString, TCustomChamp)
 public:
  using _CHAMP_CLASS_::_CHAMP_CLASS_;
  TChampWideString() = default;

  static std::vector<std::string> TypesAcceptes() { return {"WideString"}; }
  const TClasseChamp& ClasseChamp() const override { return ClasseChampDe<TChampWideString>(); }
};

// Registers TChampWideString under its type names.
void InitialiserUniteChampWideString();
