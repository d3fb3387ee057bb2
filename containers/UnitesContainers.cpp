#include "containers/UnitesContainers.h"

#include "containers/Associations.h"
#include "containers/Comparable.h"

std::span<const TypeUnite> UnitesContainers() {
  static const TypeUnite Unites[] = {
      {"Associations", InitialiserUniteAssociations, FinaliserUniteAssociations},
      {"Comparable", InitialiserUniteComparable, nullptr},
  };
  return Unites;
}
