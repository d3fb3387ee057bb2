#include "model/UnitesModel.h"

#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/PileCommandes.h"

std::span<const TypeUnite> UnitesModel() {
  static const TypeUnite Unites[] = {
      {"FichiersTables", InitialiserUniteFichiersTables, FinaliserUniteFichiersTables},
      {"PileCommandes", InitialiserUnitePileCommandes, FinaliserUnitePileCommandes},
      {"EcritureLignes", InitialiserUniteEcritureLignes, FinaliserUniteEcritureLignes},
  };
  return Unites;
}
