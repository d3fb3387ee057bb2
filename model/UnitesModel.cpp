#include "model/UnitesModel.h"

#include "model/placement/Sites.h"
#include "model/resources/Matieres.h"
#include "model/tables/Cursus.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Familles.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RegroupementsCours.h"
#include "model/tables/RelationsMatieres.h"
#include "model/tables/SousFamilles.h"
#include "model/tables/ToutesTables.h"

std::span<const TypeUnite> UnitesModel() {
  static const TypeUnite Unites[] = {
      {"FichiersBase", InitialiserUniteFichiersBase, FinaliserUniteFichiersBase},
      {"FichiersTables", InitialiserUniteFichiersTables, FinaliserUniteFichiersTables},
      {"PileCommandes", InitialiserUnitePileCommandes, FinaliserUnitePileCommandes},
      {"EcritureLignes", InitialiserUniteEcritureLignes, FinaliserUniteEcritureLignes},
      // The base parameters live from start to stop, whatever base is open.
      {"ParametresBase", InitialiserUniteParametresBase, FinaliserUniteParametresBase},
      // The table units, then the routines over all of them (which free every store at the stop).
      {"Ponderations", InitialiserUnitePonderations, FinaliserUnitePonderations},
      {"JoursFeries", InitialiserUniteJoursFeries, FinaliserUniteJoursFeries},
      {"Familles", InitialiserUniteFamilles, FinaliserUniteFamilles},
      {"SousFamilles", InitialiserUniteSousFamilles, FinaliserUniteSousFamilles},
      {"Matieres", InitialiserUniteMatieres, FinaliserUniteMatieres},
      {"RelationsMatieres", InitialiserUniteRelationsMatieres, FinaliserUniteRelationsMatieres},
      {"Cursus", InitialiserUniteCursus, FinaliserUniteCursus},
      {"RegroupementsCours", InitialiserUniteRegroupementsCours, FinaliserUniteRegroupementsCours},
      {"Sites", InitialiserUniteSites, FinaliserUniteSites},
      {"ToutesTables", InitialiserUniteToutesTables, FinaliserUniteToutesTables},
  };
  return Unites;
}
