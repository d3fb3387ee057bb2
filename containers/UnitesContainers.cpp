#include "containers/UnitesContainers.h"

std::span<const TypeUnite> UnitesContainers() {
  return {};
}
