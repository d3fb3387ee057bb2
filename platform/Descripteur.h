// A file descriptor closed when its holder goes, on every path out of the routine that opened it:
// `TDescripteur Fichier{::open(...)}`, then `Fichier.Fd` (negative when the call failed).
#pragma once

#include <unistd.h>

namespace plateforme {

struct TDescripteur {
  int Fd = -1;
  ~TDescripteur() {
    if (Fd >= 0) ::close(Fd);
  }
};

}  // namespace plateforme
