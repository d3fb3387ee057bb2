// The champ of strings (Windows-1252), ordered as the user's language with case ignored; text the string itself.
// Type names: STRING.
#pragma once

#include "objectdb/CustomChamp.h"

extern template class _CHAMP_CLASS_<TMethodesString, TParametreString>;

class TChampString : public _CHAMP_CLASS_<TMethodesString, TParametreString> {
  KY_CLASSE(TChampString, TCustomChamp)
 public:
  using _CHAMP_CLASS_::_CHAMP_CLASS_;
  TChampString() = default;

  static std::vector<std::string> TypesAcceptes() { return {"STRING"}; }
  const TClasseChamp& ClasseChamp() const override { return ClasseChampDe<TChampString>(); }
};

// Registers TChampString under its type names.
void InitialiserUniteChampString();
