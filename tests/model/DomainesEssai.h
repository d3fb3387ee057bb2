// The week sets the tests of the model write as lists of weeks.
#pragma once

#include <initializer_list>

#include "runtime/Domaine.h"

// The weeks listed (any of bits 0 to 55).
inline TypeDomaineHebdomadaire DomaineDe(std::initializer_list<int> Semaines) {
  TypeDomaineHebdomadaire D;
  for (int w : Semaines) D.Inclure(w);
  return D;
}
