// The units of the base layer (base/, the base's lifecycle), in dependency order (see runtime/Unites.h).
#pragma once

#include <span>

#include "runtime/Unites.h"

std::span<const TypeUnite> UnitesBase();

// Adds to Sequence the units of every layer up to this one (runtime, containers, object database,
// model, base), in dependency order: what a program working on a base without the network starts.
void AjouterUnitesJusquABase(TSequenceUnites& Sequence);
