/*
 * Holds the one shared week set and gives it its full range when the unit starts; until then it is
 * only default-constructed.
 */
#include "model/resources/DomaineCourant.h"

#include "runtime/Unites.h"

TypeDomaineHebdomadaire DomaineCourant;

void InitialiserUniteDomaineCourant() {
  TracerModule("Initialisation du module DomaineCourant.");
  DomaineCourant =
      TypeDomaineHebdomadaire::Semaines(TypeDomaineHebdomadaire::SemaineMin, TypeDomaineHebdomadaire::SemaineMax);
}

void FinaliserUniteDomaineCourant() {
  TracerModule("Finalisation du module DomaineCourant.");
}
