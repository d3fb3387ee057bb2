// The units of the network and users layer (network/ and users/, one library), in dependency order
// (see runtime/Unites.h).
#pragma once

#include <span>

#include "runtime/Unites.h"

std::span<const TypeUnite> UnitesNetwork();

// Adds to Sequence the units a network peer without a base starts (runtime, containers, object
// database, network and users), in dependency order: the stand-in controller, the test client, the
// network's tests and benchmark.
void AjouterUnitesReseauSansBase(TSequenceUnites& Sequence);
