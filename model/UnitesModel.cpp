#include "model/UnitesModel.h"

#include "model/placement/Sites.h"
#include "model/tables/DemiPension.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/LibellesHeures.h"
#include "model/tables/OptionsPlacement.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Ponderations.h"
#include "model/tables/PublicationSurInternet.h"
#include "model/tables/ToutesTables.h"

std::span<const TypeUnite> UnitesModel() {
  static const TypeUnite Unites[] = {
      {"FichiersBase", InitialiserUniteFichiersBase, FinaliserUniteFichiersBase},
      {"FichiersTables", InitialiserUniteFichiersTables, FinaliserUniteFichiersTables},
      {"PileCommandes", InitialiserUnitePileCommandes, FinaliserUnitePileCommandes},
      {"EcritureLignes", InitialiserUniteEcritureLignes, FinaliserUniteEcritureLignes},
      // The base parameters live from start to stop, whatever base is open.
      {"ParametresBase", InitialiserUniteParametresBase, FinaliserUniteParametresBase},
      // So do the settings kept in globals; the labels before the general parameters, which read them.
      {"LibellesHeures", InitialiserUniteLibellesHeures, FinaliserUniteLibellesHeures},
      {"ParametresGeneraux", InitialiserUniteParametresGeneraux, FinaliserUniteParametresGeneraux},
      {"DemiPension", InitialiserUniteDemiPension, FinaliserUniteDemiPension},
      {"OptionsPlacement", InitialiserUniteOptionsPlacement, FinaliserUniteOptionsPlacement},
      // The table units, then the routines over all of them (which free every store at the stop).
      {"Ponderations", InitialiserUnitePonderations, FinaliserUnitePonderations},
      {"JoursFeries", InitialiserUniteJoursFeries, FinaliserUniteJoursFeries},
      {"PublicationSurInternet", InitialiserUnitePublicationSurInternet, FinaliserUnitePublicationSurInternet},
      {"Sites", InitialiserUniteSites, FinaliserUniteSites},
      {"ToutesTables", InitialiserUniteToutesTables, FinaliserUniteToutesTables},
  };
  return Unites;
}
