// The champ of interfaces, not owned, every two equal; text always "IInterface". A table gives interface champs this class directly.
// Type names: IInterface.
#pragma once

#include "objectdb/CustomChamp.h"

extern template class _CHAMP_CLASS_<TMethodesIInterface, TParametreInterface>;

class TChampInterface : public _CHAMP_CLASS_<TMethodesIInterface, TParametreInterface> {
  KY_CLASSE(TChampInterface, TCustomChamp)
 public:
  using _CHAMP_CLASS_::_CHAMP_CLASS_;
  TChampInterface() = default;

  static std::vector<std::string> TypesAcceptes() { return {"IInterface"}; }
  const TClasseChamp& ClasseChamp() const override { return ClasseChampDe<TChampInterface>(); }
};

// Registers TChampInterface under its type names.
void InitialiserUniteChampInterface();
