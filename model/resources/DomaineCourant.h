// The weeks to which the course operation in progress applies.
//
// The handlers of the courses, of their resources and of their unavailabilities set it from the
// request before they call an operation; the placement and the splitting of courses read it. It keeps
// the last weeks it was given (no handler puts it back), and holds every week from the unit's start.
//
// Main thread only, one request at a time.
#pragma once

#include "runtime/Domaine.h"

extern TypeDomaineHebdomadaire DomaineCourant;

// Every week (1 to 52).
void InitialiserUniteDomaineCourant();
void FinaliserUniteDomaineCourant();
