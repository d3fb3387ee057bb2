// What the last verification of the open base left: the dates of the last verification and of the
// last repair and what the repair counted. The base header stores the four values of
// `TypeBlocVerification`; the count of other defects lives in memory only. The verification writes
// them; the header reader sets them at every read (all zero for a base that predates them).
#pragma once

#include <cstdint>

#include "runtime/DateHeure.h"

struct TypeBlocVerification {
  TypeDateHeure DateDerniereVerification = 0;
  TypeDateHeure DateDerniereReparation = 0;
  int16_t NombreDefautsCours = 0;
  int16_t NombreDefautsRessources = 0;
  bool operator==(const TypeBlocVerification&) const = default;
};

extern TypeBlocVerification BlocVerification;
extern int16_t NombreDefautsAutres;

// Every value to zero, as the general parameters' reset does.
void ReinitialiserBlocVerification();
