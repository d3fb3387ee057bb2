// The units of the base layer (base/, the base's lifecycle), in dependency order (see runtime/Unites.h).
#pragma once

#include <span>

#include "runtime/Unites.h"

std::span<const TypeUnite> UnitesBase();
