/*
 * Runs an action so that no exception leaves it: ExecuterProtege turns a throw into false, and
 * Signaler passes it to the application's report, or to standard error when that report returns
 * false or itself throws.
 */
#include "ui/Protection.h"

#include <cstdio>
#include <stdexcept>

#include "runtime/EvenementException.h"

namespace {

void Signaler(TObjetInterfacable* Emetteur, const std::exception& E) noexcept {
  try {
    if (SignalerExceptionApplication(Emetteur, E)) return;
  } catch (...) {
    // A report that throws falls back to the standard error.
  }
  std::fprintf(stderr, "%s\n", E.what());
}

}  // namespace

bool ExecuterProtege(const std::function<void()>& Action, TObjetInterfacable* Emetteur) noexcept {
  try {
    Action();
    return true;
  } catch (const std::exception& E) {
    Signaler(Emetteur, E);
  } catch (...) {
    Signaler(Emetteur, std::runtime_error("unknown exception in an event handler"));
  }
  return false;
}
