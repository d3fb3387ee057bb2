// The units of the network and users layers, in dependency order (see runtime/Unites.h).
#pragma once

#include <span>

#include "runtime/Unites.h"

std::span<const TypeUnite> UnitesNetwork();
