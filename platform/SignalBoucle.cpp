/*
 * Carries a signal from its handler to the event loop through a table with one slot per signal
 * number, each holding the write end of a non-blocking pipe. The constructor claims the slot and
 * has the loop watch the read end before it installs the handler. The slots are all the handler
 * reads, hence the lock-free atomics.
 */
#include "platform/SignalBoucle.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <string>

namespace plateforme {

namespace {

// The write end of each caught signal's pipe, or -1.
struct TypeCase {
  std::atomic<int> Descripteur{-1};
};
TypeCase Descripteurs[NSIG];
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

extern "C" void SurSignalDemande(int Signal) {
  // write may change errno, which the interrupted code may be about to read.
  const int ErreurSauvee = errno;
  const int Descripteur = Signal > 0 && Signal < NSIG ? Descripteurs[Signal].Descripteur.load() : -1;
  if (Descripteur >= 0) {
    const unsigned char Octet = 1;
    // A full pipe already holds a request: losing this byte loses nothing.
    [[maybe_unused]] const ssize_t Ecrits = write(Descripteur, &Octet, 1);
  }
  errno = ErreurSauvee;
}

}  // namespace

struct TSignalSurBoucle::TInterne {
  int Signal = 0;
  int Tube[2] = {-1, -1};
  struct sigaction Precedente = {};
  std::function<void()> Rappel;
  std::unique_ptr<IVeille> Veille;
};

TSignalSurBoucle::TSignalSurBoucle(IBoucle& Boucle, int Signal, std::function<void()> Rappel)
    : F(std::make_unique<TInterne>()) {
  if (Signal <= 0 || Signal >= NSIG) throw std::runtime_error("TSignalSurBoucle: no such signal");
  F->Signal = Signal;
  F->Rappel = std::move(Rappel);
  if (pipe2(F->Tube, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("TSignalSurBoucle: pipe2 failed");
  int Libre = -1;
  // Succeeds only on a slot still at -1, so a second catcher of one signal fails here.
  if (!Descripteurs[Signal].Descripteur.compare_exchange_strong(Libre, F->Tube[1])) {
    close(F->Tube[0]);
    close(F->Tube[1]);
    throw std::runtime_error("TSignalSurBoucle: signal " + std::to_string(Signal) + " is caught already");
  }
  F->Veille = Boucle.Veiller(F->Tube[0], TypeSensVeille::Lecture, [this] {
    unsigned char Octets[64];
    // Emptied before the callback: a signal that comes during Rappel leaves a new byte and brings
    // another call.
    while (read(F->Tube[0], Octets, sizeof Octets) > 0) {
    }
    if (F->Rappel) F->Rappel();
  });
  struct sigaction Action = {};
  Action.sa_handler = SurSignalDemande;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  sigaction(Signal, &Action, &F->Precedente);
}

TSignalSurBoucle::~TSignalSurBoucle() {
  sigaction(F->Signal, &F->Precedente, nullptr);
  Descripteurs[F->Signal].Descripteur.store(-1);
  F->Veille.reset();
  close(F->Tube[0]);
  close(F->Tube[1]);
}

}  // namespace plateforme
