// Streams: a position over a sequence of bytes that can be read, written and moved.
//
// Serialised objects, embedded files, traces and the base image all travel through one small
// abstraction so that a writer does not care whether the bytes go to memory or to disk. A stream
// reads and writes at its position and moves past what it transferred; a read answers fewer bytes
// than asked only at the end. Every stream here knows its size, so a reader can check a length read
// from a file or a peer against what remains (`Restant`) before it allocates anything.
//
// The file stream rests on the platform's (`plateforme::TFluxFichier`): its open modes and sharing
// locks, and its writes that finish or throw, never cut short in silence.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/FluxFichier.h"

// A file stream that cannot be opened or created.
class EErreurFluxFichier : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A read that did not get what the data needed: a strict formatter's short read, or data read from
// a stream that cannot be what it claims (a length beyond the end, an unknown class). The stream's
// position is then unspecified.
class EErreurLectureFlux : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A write that did not put what the data needed: a strict formatter's short write, or a value too
// long for its stream form. The stream's position is then unspecified.
class EErreurEcritureFlux : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Origins of a move.
enum TypeOrigineFlux { OF_Debut, OF_Courante, OF_Fin };

// A stream. Not copyable; one user at a time.
class TFlux {
 public:
  TFlux() = default;
  TFlux(const TFlux&) = delete;
  TFlux& operator=(const TFlux&) = delete;
  virtual ~TFlux() = default;

  // Reads up to Taille bytes at the position into Tampon and moves past them; answers how many
  // were read, fewer than Taille only at the end of the stream.
  virtual size_t Lire(void* Tampon, size_t Taille) = 0;
  // Writes Taille bytes at the position, extending the stream when needed, and moves past them;
  // answers how many were written (fewer only when the medium refuses).
  virtual size_t Ecrire(const void* Tampon, size_t Taille) = 0;
  // Moves the position by Decalage from the origin and answers the new position. A position past
  // the end is allowed (a write there fills the gap with zeros); one before the start is refused:
  // the position stays and the answer is -1.
  virtual int64_t Positionner(int64_t Decalage, TypeOrigineFlux Origine) = 0;
  // The number of bytes of the stream.
  virtual int64_t Taille() = 0;

  int64_t Position() { return Positionner(0, OF_Courante); }
  void SetPosition(int64_t Position) { Positionner(Position, OF_Debut); }
  // Bytes from the position to the end; 0 at or past the end.
  int64_t Restant();
  // Copies Nombre bytes from Source's position into this stream; Nombre 0 copies the whole of
  // Source from its start, whatever its position. Answers the bytes copied, fewer when Source ends
  // early or this stream refuses. Copies by pieces: nothing is allocated after Nombre.
  int64_t CopierDe(TFlux& Source, int64_t Nombre);
};

// A stream held in memory.
class TFluxMemoire : public TFlux {
 public:
  TFluxMemoire() = default;
  // A stream holding a copy of the bytes, positioned at its start.
  TFluxMemoire(const void* Octets, size_t Taille);

  size_t Lire(void* Tampon, size_t Taille) override;
  size_t Ecrire(const void* Tampon, size_t Taille) override;
  int64_t Positionner(int64_t Decalage, TypeOrigineFlux Origine) override;
  int64_t Taille() override { return static_cast<int64_t>(FOctets.size()); }

  // The bytes of the stream (Taille() of them); valid until the next write or change of size.
  const uint8_t* Memoire() const { return FOctets.data(); }
  const std::vector<uint8_t>& Octets() const { return FOctets; }
  // Cuts or extends (with zeros) the stream to Taille bytes; the position is kept, even past the end.
  void SetTaille(int64_t Taille);
  // Empties the stream and moves to its start.
  void Vider();
  // Room for Taille bytes in all, so that writes up to there grow the stream once (nothing is
  // written, no byte is zeroed).
  void Reserver(int64_t Taille) { FOctets.reserve(static_cast<size_t>(std::max<int64_t>(Taille, 0))); }
  // The stream takes Octets without copying them, positioned at its start.
  void Prendre(std::vector<uint8_t>&& Octets) {
    FOctets = std::move(Octets);
    FPosition = 0;
  }
  // Hands the bytes over without copying them; the stream is left empty, at its start.
  std::vector<uint8_t> Rendre() {
    FPosition = 0;
    return std::exchange(FOctets, {});
  }
  // Removes the first Nombre bytes (all of them when there are fewer); the position moves back by
  // as much, not below the start.
  void RetirerDebut(size_t Nombre);

 private:
  std::vector<uint8_t> FOctets;
  int64_t FPosition = 0;
};

// A stream over a file the caller keeps open (a base's header, a file being replaced), not owned:
// the file must outlive the stream. A read or write the system fails throws plateforme::EErreurFlux:
// a write is never cut short in silence.
class TFluxSurFichier : public TFlux {
 public:
  explicit TFluxSurFichier(plateforme::TFluxFichier& Fichier) : FFichier(Fichier) {}

  size_t Lire(void* Tampon, size_t Taille) override;
  size_t Ecrire(const void* Tampon, size_t Taille) override;
  int64_t Positionner(int64_t Decalage, TypeOrigineFlux Origine) override;
  int64_t Taille() override { return FFichier.Taille(); }

  const std::string& Chemin() const { return FFichier.Chemin(); }

 private:
  plateforme::TFluxFichier& FFichier;
};

// A stream on a file of the disk, which it opens and closes when destroyed; reads and writes as
// `TFluxSurFichier`.
class TFluxDisque : public TFluxSurFichier {
 public:
  // Opens the file with a platform mode (plateforme::ModeCreation, or an access OR a sharing rule);
  // throws EErreurFluxFichier when it cannot be opened or created, or its lock is held elsewhere.
  TFluxDisque(const std::string& Chemin, int32_t Mode);

 private:
  // Bound to the base before it is made: the base only keeps the reference until then.
  plateforme::TFluxFichier FFichierPropre;
};
