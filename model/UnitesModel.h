// The units of the model layer (model/, subsystems 4 to 6), in dependency order (see runtime/Unites.h).
#pragma once

#include <span>

#include "runtime/Unites.h"

std::span<const TypeUnite> UnitesModel();
