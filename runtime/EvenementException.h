// The application's exception event, and the silent exception.
//
// An exception escaping the handling of one message goes to the application's exception event, a
// routine (sender, exception) that anyone may replace: the application classes call it, a debugging
// hook (runtime/Debug) puts itself in its place and gives the former one back later. `EAbort` ends an
// operation without telling anyone: handlers let it pass silently. Main thread only.
#pragma once

#include <functional>
#include <stdexcept>

class TObjetInterfacable;

// The silent exception.
class EAbort : public std::runtime_error {
 public:
  EAbort() : std::runtime_error("Operation aborted") {}
  using std::runtime_error::runtime_error;
};

// An application's exception event: the object whose handling raised it (may be null) and the
// exception.
using TypeEvenementException = std::function<void(TObjetInterfacable* Emetteur, const std::exception& E)>;

// The event in place; empty when none is.
const TypeEvenementException& EvenementExceptionApplication();

// Puts Evenement in place (empty for none) and returns the one it replaces.
TypeEvenementException DefinirEvenementExceptionApplication(TypeEvenementException Evenement);

// For the application classes, with an exception that escaped a message: calls the event and returns
// True, or returns False when none is in place (the caller then reports the exception its own way).
bool SignalerExceptionApplication(TObjetInterfacable* Emetteur, const std::exception& E);
