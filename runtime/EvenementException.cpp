/*
 * Holds one exception event for the whole program, reached through a single accessor by the three
 * public functions.
 */
#include "runtime/EvenementException.h"

#include <utility>

namespace {

TypeEvenementException& Evenement() {
  // Built on the first call, so code running during static initialisation can already use it.
  static TypeEvenementException E;
  return E;
}

}  // namespace

const TypeEvenementException& EvenementExceptionApplication() { return Evenement(); }

TypeEvenementException DefinirEvenementExceptionApplication(TypeEvenementException Nouveau) {
  return std::exchange(Evenement(), std::move(Nouveau));
}

bool SignalerExceptionApplication(TObjetInterfacable* Emetteur, const std::exception& E) {
  // A copy: the event may replace itself while it runs.
  const TypeEvenementException Courant = Evenement();
  if (!Courant) return false;
  Courant(Emetteur, E);
  return true;
}
