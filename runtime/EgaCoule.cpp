/*
 * Start routine of the colour unit; it only passes a message to TracerModule.
 */
#include "runtime/EgaCoule.h"

#include "runtime/Unites.h"

void InitialiserUniteEgaCoule() { TracerModule("Initialisation du module EGACoule."); }
