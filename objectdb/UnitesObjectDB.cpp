/*
 * Gives the units of the object database layer as one static table, each row pairing a unit's name
 * with its initialisation and finalisation routines. The order of the rows carries meaning: a unit
 * stands after those it depends on, so moving a row can make a unit start before what it needs.
 * The localisation units close the list, with Traduction last, after ChangementDeLangue, whose
 * finaliser drops the cached text of "Config.lng" and the language choice. The function calls none
 * of these routines; it only hands out a view of the table.
 */
#include "objectdb/UnitesObjectDB.h"

#include "objectdb/Article.h"
#include "objectdb/Base.h"
#include "objectdb/ChampBooleen.h"
#include "objectdb/ChampCardinal.h"
#include "objectdb/ChampDouble.h"
#include "objectdb/ChampDuree.h"
#include "objectdb/ChampInt64.h"
#include "objectdb/ChampInteger.h"
#include "objectdb/ChampInterface.h"
#include "objectdb/ChampObject.h"
#include "objectdb/ChampPublie.h"
#include "objectdb/ChampReference.h"
#include "objectdb/ChampReal.h"
#include "objectdb/ChampSingle.h"
#include "objectdb/ChampString.h"
#include "objectdb/ChampTDateTime.h"
#include "objectdb/ChampWideString.h"
#include "objectdb/CustomChamp.h"
#include "objectdb/CustomTable.h"
#include "objectdb/EcritureXML.h"
#include "objectdb/ItemInfoAcces.h"
#include "objectdb/ListeArticles.h"
#include "objectdb/ParametreReferenceArticle.h"
#include "objectdb/ListeChampsPublies.h"
#include "objectdb/Referentiel.h"
#include "objectdb/ServiceCollectables.h"
#include "objectdb/TableDeTransitoires.h"
#include "objectdb/TableauIndices.h"
#include "objectdb/localisation/ChangementDeLangue.h"
#include "objectdb/localisation/EntiteHtml.h"
#include "objectdb/localisation/FragmentHtml.h"
#include "objectdb/localisation/ModulesRessources.h"
#include "objectdb/localisation/Traduction.h"

// The champ classes register in this order; the registry is created by the first of them.
std::span<const TypeUnite> UnitesObjectDB() {
  // Static, because the span returned points into this array and must stay valid after the call.
  // The second field is the initialisation routine and the third the finalisation routine; nullptr
  // marks a side on which the unit has nothing to run. CustomChamp, for instance, has only a
  // finaliser and ChampInteger only an initialiser. A new unit needs its header included above and
  // a row placed after everything it relies on.
  static const TypeUnite Unites[] = {
      {"ChampInterface", InitialiserUniteChampInterface, nullptr},
      {"ChampObject", InitialiserUniteChampObject, nullptr},
      {"CustomChamp", nullptr, FinaliserUniteCustomChamp},
      {"ChampBooleen", InitialiserUniteChampBooleen, nullptr},
      {"ChampCardinal", InitialiserUniteChampCardinal, nullptr},
      {"ChampDouble", InitialiserUniteChampDouble, nullptr},
      {"ChampDuree", InitialiserUniteChampDuree, nullptr},
      {"ChampInt64", InitialiserUniteChampInt64, nullptr},
      {"ChampInteger", InitialiserUniteChampInteger, nullptr},
      {"ChampReal", InitialiserUniteChampReal, nullptr},
      {"ChampSingle", InitialiserUniteChampSingle, nullptr},
      {"ChampString", InitialiserUniteChampString, nullptr},
      {"ChampTDateTime", InitialiserUniteChampTDateTime, nullptr},
      {"ChampWideString", InitialiserUniteChampWideString, nullptr},
      {"ItemInfoAcces", InitialiserUniteItemInfoAcces, FinaliserUniteItemInfoAcces},
      {"ChampPublie", InitialiserUniteChampPublie, nullptr},
      {"ListeChampsPublies", InitialiserUniteListeChampsPublies, nullptr},
      {"CustomTable", InitialiserUniteCustomTable, FinaliserUniteCustomTable},
      {"Article", InitialiserUniteArticle, FinaliserUniteArticle},
      {"Referentiel", InitialiserUniteReferentiel, FinaliserUniteReferentiel},
      {"TableauIndices", InitialiserUniteTableauIndices, nullptr},
      {"ParametreReferenceArticle", InitialiserUniteParametreReferenceArticle, nullptr},
      {"ChampReference", InitialiserUniteChampReference, FinaliserUniteChampReference},
      {"ListeArticles", InitialiserUniteListeArticles, nullptr},
      {"TableDeTransitoires", InitialiserUniteTableDeTransitoires, FinaliserUniteTableDeTransitoires},
      {"ServiceCollectables", InitialiserUniteServiceCollectables, nullptr},
      {"Base", InitialiserUniteBase, nullptr},
      {"EcritureXML", InitialiserUniteEcritureXML, nullptr},
      {"EntiteHtml", InitialiserUniteEntiteHtml, FinaliserUniteEntiteHtml},
      {"FragmentHtml", InitialiserUniteFragmentHtml, FinaliserUniteFragmentHtml},
      {"ModulesRessources", InitialiserUniteModulesRessources, FinaliserUniteModulesRessources},
      {"ChangementDeLangue", InitialiserUniteChangementDeLangue, FinaliserUniteChangementDeLangue},
      {"Traduction", InitialiserUniteTraduction, FinaliserUniteTraduction},
  };
  // The span takes its length from the array, so adding or removing a row leaves no count to
  // update.
  return Unites;
}
