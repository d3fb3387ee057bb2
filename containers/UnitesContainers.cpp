#include "containers/UnitesContainers.h"

#include "containers/Associations.h"

std::span<const TypeUnite> UnitesContainers() {
  static const TypeUnite Unites[] = {
      {"Associations", InitialiserUniteAssociations, FinaliserUniteAssociations},
  };
  return Unites;
}
