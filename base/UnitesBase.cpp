#include "base/UnitesBase.h"

#include "base/EnteteBase.h"
#include "base/Sauvegardes.h"
#include "base/TablesBase.h"
#include "base/ZipBase.h"

std::span<const TypeUnite> UnitesBase() {
  static const TypeUnite Unites[] = {
      {"TablesBase", InitialiserUniteTablesBase, FinaliserUniteTablesBase},
      {"Sauvegardes", InitialiserUniteSauvegardes, FinaliserUniteSauvegardes},
      {"EnteteBase", InitialiserUniteEnteteBase, FinaliserUniteEnteteBase},
      {"ZipBase", InitialiserUniteZipBase, FinaliserUniteZipBase},
  };
  return Unites;
}
