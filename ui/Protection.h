// No exception crosses a Qt event handler: Qt is not built to unwind, and an exception thrown
// through its event dispatch ends the process. Every handler of ours runs its body under
// ExecuterProtege, which hands an escaping exception to the application's exception event (the
// application classes report it there, as for any message) and lets the window go on.
#pragma once

#include <exception>
#include <functional>

class TObjetInterfacable;

// Runs Action; an exception goes to SignalerExceptionApplication (with Emetteur), or to the standard
// error when no event is in place, and no further. True when Action returned normally.
bool ExecuterProtege(const std::function<void()>& Action, TObjetInterfacable* Emetteur = nullptr) noexcept;
