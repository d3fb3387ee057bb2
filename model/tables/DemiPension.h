// The half-board period of the day: whether it applies, the places of the day where it may lie, the
// length of the meal service and the kinds of resources concerned.
//
// Globals saved in the base header (by the base's lifecycle) and changed by family 0x03. Each setter:
// False, doing nothing, when the value is held; otherwise it pushes its code, stores the value, writes
// the header at once, marks the base modified, broadcasts and pops.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "runtime/Booleen.h"

extern TypeBooleen ActivationDemiPension;                            // False
extern int32_t DebutDemiPension;                                     // a place of the day
extern int32_t FinDemiPension;                                       // a place of the day, after the start
extern int32_t DureeServiceDemiPension;                              // places
extern uint8_t GenresRessourcesDemiPension;                          // bit k: resource kind k (0 to 5)
inline constexpr uint8_t GenresRessourcesDemiPensionParDefaut = 29;  // teachers, classes, parts

// The setters. Setting the kinds also sets the activation to (the set is not empty), without a command
// of its own.
bool SetActivationDemiPension(TypeBooleen Valeur);
bool SetDebutDemiPension(int32_t Valeur);
bool SetFinDemiPension(int32_t Valeur);
bool SetDureeServiceDemiPension(int32_t Valeur);
bool SetGenresRessourcesDemiPension(uint8_t Valeur);

// Family 0x03: True for its five codes, False for any other. The Boolean and the kinds set are the first
// byte of the data, the three places the request's value.
bool ExecuterCommandeDemiPension(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

// Without Verifier, every value to its default from the grid's places per day and steps per hour; with
// Verifier, only the values that are inconsistent with the grid or with each other are repaired. No
// command, no broadcast.
void InitialiserDemiPension(bool Verifier);

void InitialiserUniteDemiPension();
void FinaliserUniteDemiPension();
