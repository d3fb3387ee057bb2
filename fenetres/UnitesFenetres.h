// The units of the window layer (see runtime/Unites.h). Like the controls' units below them they
// need a QApplication; they start after UnitesUi() and UnitesNetwork().
#pragma once

#include <span>

#include "runtime/Unites.h"

std::span<const TypeUnite> UnitesFenetres();
