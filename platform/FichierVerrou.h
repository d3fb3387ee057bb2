// Lock files: a file that exists to carry a flock(2) lock, so that the processes of one machine
// agree on who holds what the file stands for (a base, a settings level, an open file's sharing).
//
// Locks are advisory and never waited for here: a lock held elsewhere is refused at once, and the
// caller decides whether to try again. The lock goes with the open file, so closing it (or the
// process ending, however it ends) releases it; nothing is left to clean up after a crash.
//
// A lock file that stands for something only while held (a base's) goes with its last holder: one
// that releases in order removes it when no other holds it, so a file left tells of a run that did
// not end. A taker therefore checks, once it has the lock, that the path still names the file it
// opened: a file removed meanwhile is opened again, and a lock on it would be a lock on nothing.
#pragma once

#include <string>

#include "platform/FichierPropre.h"

namespace plateforme {

// Opens Chemin with the open(2) flags Drapeaux (close-on-exec added; a file created gets 0644),
// then, when Verrou is LOCK_SH or LOCK_EX, takes that lock without waiting. Answers the descriptor,
// or -1 with the errno value in Code (EWOULDBLOCK: the lock is held elsewhere); nothing is left
// open on failure. A call a signal interrupts is made again.
int OuvrirVerrouille(const std::string& Chemin, int Drapeaux, int Verrou, int& Code);

// Takes the flock(2) lock Verrou (LOCK_SH or LOCK_EX) on Descripteur without waiting, again when a
// signal interrupts it. Answers 0, or the errno value (EWOULDBLOCK: held elsewhere).
int VerrouillerSansAttendre(int Descripteur, int Verrou);

// One lock file held, shared or exclusive. Released when closed or destroyed; movable, not copyable.
class TFichierVerrou {
 public:
  TFichierVerrou() = default;
  TFichierVerrou(TFichierVerrou&& Autre) noexcept;
  TFichierVerrou& operator=(TFichierVerrou&& Autre) noexcept;
  TFichierVerrou(const TFichierVerrou&) = delete;
  TFichierVerrou& operator=(const TFichierVerrou&) = delete;
  ~TFichierVerrou();

  // Opens the lock file Chemin and takes its lock, shared or exclusive, without waiting; what was
  // held before is released first. With Creer the file is made when missing, and a file this
  // process cannot write or another account owns is opened for reading (it locks all the same);
  // without, only an existing file is opened, for reading. A link or anything but a regular file in
  // its place is refused, never followed (`plateforme::OuvrirFichierPropre`). False when the file cannot be opened or its lock is refused
  // (`VerrouRefuse`); `Code` and `Raison` then tell why.
  bool Prendre(const std::string& Chemin, bool Exclusif, bool Creer = true);
  // Makes the lock held exclusive or shared, without waiting. flock changes a lock by releasing it
  // first: when the change is refused the former lock is taken again, and when that fails too the
  // file is closed (`Tenu` false); a file another holder removed in that gap is closed too, refused.
  // False when the change was refused or nothing is held.
  bool Changer(bool Exclusif);
  // Held exclusively: answers what the file held (at most 64 bytes) in Precedent, then makes Texte
  // its whole content, which `Liberer` empties again. A holder that marks its file this way and ends
  // without releasing it (a killed process) leaves its mark, so that the next holder can tell a lock
  // file left by a run that did not end from one released in order. False when nothing exclusive is
  // held or the file cannot be written (opened for reading).
  bool Marquer(const std::string& Texte, std::string& Precedent);
  // Releases the lock with the file; a mark made is emptied first. After `SupprimerEnLiberant`, the
  // file is removed too when no other holder has it (a holder that shared it takes it exclusively
  // first, without waiting, and leaves it when refused), it holds no mark but its own, and the path
  // still names it.
  void Liberer();
  // The file goes at the release in order: for lock files that mean nothing once released.
  void SupprimerEnLiberant() { FSupprimer = true; }

  bool Tenu() const { return FDescripteur >= 0; }
  bool Exclusif() const { return FExclusif; }
  // After a failure: the file opened but its lock was refused (held elsewhere, as a rule), as
  // against a file that could not be opened.
  bool VerrouRefuse() const { return FRefuse; }
  // The errno value of the last failure, 0 after a success.
  int Code() const { return FCode; }
  // The path and the system's text of the last failure.
  std::string Raison() const;

 private:
  bool Echouer(int Code, bool Refuse);
  // Closes the file, its lock with it, removing nothing.
  void Fermer();

  int FDescripteur = -1;
  bool FExclusif = false;
  bool FRefuse = false;
  bool FMarque = false;
  bool FSupprimer = false;
  int FCode = 0;
  TypeEchecFichierPropre FEchec;  // a refusal of the open, for Raison
  std::string FChemin;
};

}  // namespace plateforme
