// The units of the server layer (server/), in dependency order (see runtime/Unites.h).
#pragma once

#include <span>

#include "runtime/Unites.h"

std::span<const TypeUnite> UnitesServer();
// Adds the units of every layer of the server program to Sequence, lowest layer first.
void AjouterUnitesProgrammeServeur(TSequenceUnites& Sequence);
