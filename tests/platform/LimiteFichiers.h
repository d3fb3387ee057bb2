// Runs a routine in a child process whose files cannot grow past a size: a disk that fills up
// half-way, without filling one.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// The child ignores SIGXFSZ, so that a write past the limit fails instead of killing it, and leaves
// with Routine's answer (0 to 255). Answers that status, or -1 when the child did not exit by itself
// or could not be made.
inline int ExecuterAvecLimiteFichiers(rlim_t Octets, const std::function<int()>& Routine) {
  const pid_t Enfant = fork();
  if (Enfant < 0) return -1;
  if (Enfant == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit Limite{Octets, Octets};
    if (setrlimit(RLIMIT_FSIZE, &Limite) != 0) _exit(255);
    _exit(Routine());
  }
  int Etat = 0;
  if (waitpid(Enfant, &Etat, 0) != Enfant || !WIFEXITED(Etat)) return -1;
  return WEXITSTATUS(Etat);
}
