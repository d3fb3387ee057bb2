// The units of the network and users layer (network/ and users/, one library), in dependency order
// (see runtime/Unites.h).
#pragma once

#include <span>

#include "runtime/Unites.h"

std::span<const TypeUnite> UnitesNetwork();
