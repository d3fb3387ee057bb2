/*
 * Gathers the start and stop routines of the container modules into one table and hands it out as
 * a read-only span. Each row holds a module's name, its initialiser and its finaliser. A row may
 * have a null finaliser, as ProprietesPubliees does, so code that walks the span must test the
 * pointer before calling it.
 */
#include "containers/UnitesContainers.h"

#include "containers/ArrayOfChaines.h"
#include "containers/ArrayOfDomaine.h"
#include "containers/ArrayOfDuree.h"
#include "containers/ArrayOfNombres.h"
#include "containers/ArrayOfReferences.h"
#include "containers/Associations.h"
#include "containers/CustomArray.h"
#include "containers/Duree.h"
#include "containers/Parametres.h"
#include "containers/ProprietesPubliees.h"
#include "containers/TableauCardinaux.h"

std::span<const TypeUnite> UnitesContainers() {
  // A span does not own what it views: the array must be static to outlive the call.
  static const TypeUnite Unites[] = {
      {"Associations", InitialiserUniteAssociations, FinaliserUniteAssociations},
      {"CustomArray", InitialiserUniteCustomArray, FinaliserUniteCustomArray},
      {"ArrayOfNombres", InitialiserUniteArrayOfNombres, FinaliserUniteArrayOfNombres},
      {"Duree", InitialiserUniteDuree, FinaliserUniteDuree},
      {"ArrayOfDuree", InitialiserUniteArrayOfDuree, FinaliserUniteArrayOfDuree},
      {"ArrayOfChaines", InitialiserUniteArrayOfChaines, FinaliserUniteArrayOfChaines},
      {"ArrayOfReferences", InitialiserUniteArrayOfReferences, FinaliserUniteArrayOfReferences},
      {"Parametres", InitialiserUniteParametres, FinaliserUniteParametres},
      {"ProprietesPubliees", InitialiserUniteProprietesPubliees, nullptr},
      {"ArrayOfDomaine", InitialiserUniteArrayOfDomaine, FinaliserUniteArrayOfDomaine},
      {"TableauCardinaux", InitialiserUniteTableauCardinaux, FinaliserUniteTableauCardinaux},
  };
  return Unites;
}
