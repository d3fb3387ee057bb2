// The units of the console (see runtime/Unites.h): they need a QApplication and start after the
// windows' units (fenetres/UnitesFenetres.h).
#pragma once

#include <span>

#include "runtime/Unites.h"

std::span<const TypeUnite> UnitesConsole();
