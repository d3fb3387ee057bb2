#include "model/UnitesModel.h"

#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/PileCommandes.h"

std::span<const TypeUnite> UnitesModel() {
  static const TypeUnite Unites[] = {
      {"FichiersBase", InitialiserUniteFichiersBase, FinaliserUniteFichiersBase},
      {"FichiersTables", InitialiserUniteFichiersTables, FinaliserUniteFichiersTables},
      {"PileCommandes", InitialiserUnitePileCommandes, FinaliserUnitePileCommandes},
      {"EcritureLignes", InitialiserUniteEcritureLignes, FinaliserUniteEcritureLignes},
  };
  return Unites;
}
