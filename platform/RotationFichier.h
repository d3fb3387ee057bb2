// A file that only grows (a trace), kept within a size by rotation.
//
// Before each write the writer asks `Preparer`: once the file holds `TailleMaximale` bytes or more
// with the new ones, it is renamed "<file>.1", the former ".1" becoming ".2" and so on up to
// `Conserves` old files, the oldest dropped; the write then starts a new file. So the files never
// hold much more than (Conserves + 2) times the size.
//
// The lines where this process began writing are never lost: the file that holds them (known by
// its identity, which renaming keeps) is kept as "<file>.debut" when its turn to be dropped comes,
// in place of an older run's. Several processes may write one file: a rotation is made under the
// lock file "<file>.verrou", by one of them, the size read again once it is held; a process that
// finds the lock held leaves the rotation to its holder. Only a regular file is renamed, never a
// link. Nothing here throws; a rotation that fails leaves the files as they are and the write goes
// on into the file as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plateforme {

class TRotationFichier {
 public:
  // TailleMaximale 0 (or below): never rotated.
  TRotationFichier(int64_t TailleMaximale, int Conserves) : FTailleMaximale(TailleMaximale), FConserves(Conserves) {}

  // Before Ajout bytes are appended to Chemin (always the same file): rotates it when full. True
  // when a rotation was made.
  bool Preparer(const std::string& Chemin, size_t Ajout);

  int64_t TailleMaximale() const { return FTailleMaximale; }
  // From the next write on; where this process began stays known.
  void DefinirTailleMaximale(int64_t TailleMaximale) { FTailleMaximale = TailleMaximale; }
  int Conserves() const { return FConserves; }

 private:
  int64_t FTailleMaximale;
  int FConserves;
  // The identity of the file this process began writing in; none until its first line is there.
  bool FDebutConnu = false;
  uint64_t FPeripheriqueDebut = 0, FNoeudDebut = 0;
};

// The name of the Numero-th old file of Chemin ("<file>.N"), and of the one kept with a run's start.
std::string FichierTourne(const std::string& Chemin, int Numero);
std::string FichierDebutConserve(const std::string& Chemin);

}  // namespace plateforme
