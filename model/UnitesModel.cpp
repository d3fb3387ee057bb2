#include "model/UnitesModel.h"

#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersTables.h"

std::span<const TypeUnite> UnitesModel() {
  static const TypeUnite Unites[] = {
      {"FichiersTables", InitialiserUniteFichiersTables, FinaliserUniteFichiersTables},
      {"EcritureLignes", InitialiserUniteEcritureLignes, FinaliserUniteEcritureLignes},
  };
  return Unites;
}
