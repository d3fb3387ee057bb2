/*
 * Queues bytes in a chain of blocks between a socket and its reader. Ajouter and RecevoirDe chain
 * blocks at the tail, and Lire copies from the read position without freeing anything. Marquer and
 * Valider free the blocks already read, while Revenir moves the read position back to the mark.
 * EnvoyerVers is built on these same steps, so that a partial send loses nothing.
 */
#include "network/BufferDynamique.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>
#include <new>

// A block is one allocation: its header, then its bytes.
TBufferDynamique::TypeBloc* TBufferDynamique::NouveauBloc(size_t Taille) {
  // This form of operator new throws on failure, so no null test follows.
  void* Memoire = ::operator new(sizeof(TypeBloc) + Taille);
  auto* Bloc = new (Memoire) TypeBloc;
  Bloc->Taille = static_cast<uint32_t>(Taille);
  return Bloc;
}

// Mirrors NouveauBloc: placement new on raw memory calls for an explicit destructor and the raw
// delete.
void TBufferDynamique::LibererBloc(TypeBloc* Bloc) {
  Bloc->~TypeBloc();
  ::operator delete(Bloc);
}

// Taille must be final here, since it is added to FNonLus. A null FBlocLecture means everything
// was read, even if old blocks remain, so reading resumes at this block.
void TBufferDynamique::Chainer(TypeBloc* Bloc) {
  if (FDernierBloc)
    FDernierBloc->Suivant = Bloc;
  else
    FPremierBloc = Bloc;
  FDernierBloc = Bloc;
  FNonLus += Bloc->Taille;
  if (!FBlocLecture) {
    FBlocLecture = Bloc;
    FPositionLecture = 0;
  }
}

bool TBufferDynamique::Ajouter(const void* Donnees, size_t Taille) {
  const auto* Source = static_cast<const uint8_t*>(Donnees);
  while (Taille > 0) {
    // A block's size is a 32-bit field, so longer input is cut into several blocks.
    const size_t Morceau = std::min<size_t>(Taille, std::numeric_limits<uint32_t>::max());
    TypeBloc* Bloc = NouveauBloc(Morceau);
    std::memcpy(Bloc->Octets(), Source, Morceau);
    Chainer(Bloc);
    Source += Morceau;
    Taille -= Morceau;
  }
  return true;
}

bool TBufferDynamique::Lire(void* Destination, size_t Taille) {
  // Checked before anything moves; it also guarantees that the loop never meets a null
  // FBlocLecture.
  if (Taille > FNonLus) return false;
  FNonLus -= Taille;
  if (FPositionMarque >= 0) FLusDepuisMarque += Taille;
  auto* Cible = static_cast<uint8_t*>(Destination);
  while (Taille > 0) {
    const size_t Reste = FBlocLecture->Taille - FPositionLecture;
    const size_t Morceau = std::min(Reste, Taille);
    std::memcpy(Cible, FBlocLecture->Octets() + FPositionLecture, Morceau);
    Cible += Morceau;
    Taille -= Morceau;
    FPositionLecture += static_cast<uint32_t>(Morceau);
    // Stepping on as soon as a block ends keeps FBlocLecture null exactly when nothing is unread.
    // With blocks of 3 and 5 bytes, reading 4 takes 3, steps, takes 1 and stops at offset 1.
    if (FPositionLecture == FBlocLecture->Taille) {
      FBlocLecture = FBlocLecture->Suivant;
      FPositionLecture = 0;
    }
  }
  return true;
}

void TBufferDynamique::LibererAvant(TypeBloc* Jusqua) {
  while (FPremierBloc && FPremierBloc != Jusqua) {
    TypeBloc* Suivant = FPremierBloc->Suivant;
    LibererBloc(FPremierBloc);
    FPremierBloc = Suivant;
  }
  // Otherwise Chainer would link the next block to a freed one.
  if (!FPremierBloc) FDernierBloc = nullptr;
}

// If everything was read, the chain empties and the mark is offset 0 of the next block to arrive.
void TBufferDynamique::Marquer() {
  LibererAvant(FBlocLecture);
  FPositionMarque = FPositionLecture;
  FLusDepuisMarque = 0;
}

void TBufferDynamique::Revenir() {
  if (FPositionMarque < 0) return;
  // Marquer made the marked block the head, and no block is freed while the mark stands.
  FBlocLecture = FPremierBloc;
  FPositionLecture = static_cast<uint32_t>(FPositionMarque);
  FPositionMarque = -1;
  FNonLus += FLusDepuisMarque;
  FLusDepuisMarque = 0;
}

void TBufferDynamique::Valider() {
  LibererAvant(FBlocLecture);
  FPositionMarque = -1;
  FLusDepuisMarque = 0;
}

void TBufferDynamique::Vider() {
  LibererAvant(nullptr);
  FBlocLecture = nullptr;
  FPositionMarque = -1;
  FPositionLecture = 0;
  FNonLus = 0;
  FLusDepuisMarque = 0;
}

bool TBufferDynamique::RecevoirDe(ICanalOctets& Canal) {
  const size_t Attente = std::min<size_t>(Canal.OctetsEnAttente(), std::numeric_limits<uint32_t>::max());
  if (Attente == 0) return true;
  TypeBloc* Bloc = NouveauBloc(Attente);
  const int64_t Recus = Canal.Recevoir(Bloc->Octets(), Attente);
  if (Recus <= 0) {
    LibererBloc(Bloc);
    return true;
  }
  // Must come before Chainer: if 1000 bytes were waiting and 600 came, only 600 may count as
  // unread.
  Bloc->Taille = static_cast<uint32_t>(std::min<int64_t>(Recus, static_cast<int64_t>(Attente)));
  Chainer(Bloc);
  return true;
}

bool TBufferDynamique::EnvoyerVers(ICanalOctets& Canal) {
  // One slice gathers many small blocks (the frames of a turn): one system call where there was one
  // a frame. One per thread: a queue per connection would each hold its own.
  thread_local std::vector<uint8_t> Reserve;
  if (Reserve.size() < std::min(Taille(), TailleTrancheEnvoi)) Reserve.resize(TailleTrancheEnvoi);
  uint8_t* Tranche = Reserve.data();
  for (;;) {
    const size_t n = std::min(Taille(), TailleTrancheEnvoi);
    if (n == 0) break;
    // Replaces any mark the caller had set.
    Marquer();
    Lire(Tranche, n);
    const int64_t Envoyes = Canal.Envoyer(Tranche, n);
    if (Envoyes >= static_cast<int64_t>(n)) {
      Valider();
      continue;
    }
    // Exactly the bytes the socket took are consumed; the rest stays first in the queue.
    Revenir();
    // If the socket took 1000 bytes of 65536, these are read again just to move past them, and the
    // queue then starts at byte 1000. On an error or 0, everything stays queued.
    if (Envoyes > 0) {
      Marquer();
      Lire(Tranche, static_cast<size_t>(Envoyes));
      Valider();
    }
    break;
  }
  return true;
}

size_t TBufferDynamique::NombreBlocs() const {
  size_t Nombre = 0;
  for (const TypeBloc* Bloc = FPremierBloc; Bloc; Bloc = Bloc->Suivant) ++Nombre;
  return Nombre;
}
