// The units of the user-interface layer (see runtime/Unites.h). They need a QApplication: the
// headless and daemon runs, on a QCoreApplication, never start them, and starting them there fails
// with a clear error (std::logic_error) before any widget, pixmap or cursor is made.
#pragma once

#include <span>

#include "runtime/Unites.h"

std::span<const TypeUnite> UnitesUi();
