// The units of the object database layer, in dependency order (see runtime/Unites.h).
#pragma once

#include <span>

#include "runtime/Unites.h"

std::span<const TypeUnite> UnitesObjectDB();
