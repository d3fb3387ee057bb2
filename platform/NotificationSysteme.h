// The service manager's notification protocol: one datagram per message on a Unix socket.
//
// systemd starts a `Type=notify` service with the socket's path in NOTIFY_SOCKET (a leading "@"
// names an abstract socket) and reads lines such as "READY=1", "STATUS=...", "STOPPING=1" and
// "WATCHDOG=1" from it. The protocol is small enough to speak without libsystemd: a connectionless
// send of the text, never blocking. Without NOTIFY_SOCKET (a program started by hand) nothing is
// sent and the calls answer False, so the callers need no test of their own.
#pragma once

#include <cstdint>
#include <string_view>

namespace plateforme {

// Sends Message (one or more "KEY=value" lines) to NOTIFY_SOCKET as read now. False when the
// variable is unset or empty, the path is too long for a socket address, or the send failed.
bool NotifierGestionnaireServices(std::string_view Message);

// The watchdog interval that the service manager expects, in microseconds: WATCHDOG_USEC when it is
// a positive number and WATCHDOG_PID is unset or names this process; 0 otherwise.
uint64_t IntervalleSurveillanceUs();

// True when the standard error is the journal's stream (JOURNAL_STREAM names its device and inode),
// so that each line may carry a "<priority>" prefix.
bool ErreurStandardVersJournal();

}  // namespace plateforme
