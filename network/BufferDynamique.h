// The byte queue behind every connection: the bytes received and not yet cut into frames, or the
// bytes a socket could not take at once.
//
// It grows by whole blocks (one per append or receive, never copied again), reads across block
// boundaries, and lets a frame reader mark a position, read, then either commit (the blocks read
// through are freed) or roll back (everything stays for a later attempt, when more bytes have come).
// The socket itself is reached through `ICanalOctets`, so that the socket layer plugs its sockets in
// and tests plug a fake. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

// What the buffer needs of a socket.
class ICanalOctets {
 public:
  virtual ~ICanalOctets() = default;
  // Bytes waiting to be received now (0 when none).
  virtual size_t OctetsEnAttente() = 0;
  // Receives at most Taille bytes: the number received, or a negative number on an error.
  virtual int64_t Recevoir(uint8_t* Destination, size_t Taille) = 0;
  // Sends at most Taille bytes: the number the socket took (possibly fewer, 0 when full), or a
  // negative number on an error.
  virtual int64_t Envoyer(const uint8_t* Source, size_t Taille) = 0;
};

class TBufferDynamique {
 public:
  // An empty buffer, no mark.
  TBufferDynamique() = default;
  TBufferDynamique(const TBufferDynamique&) = delete;
  TBufferDynamique& operator=(const TBufferDynamique&) = delete;
  ~TBufferDynamique() { Vider(); }

  // Appends a copy of the bytes as one new block (none for 0 bytes). Always True.
  bool Ajouter(const void* Donnees, size_t Taille);
  // The unread bytes: kept as blocks come and go, since a queue of a peer that does not read may
  // hold thousands of blocks and is measured at every append.
  size_t Taille() const { return FNonLus; }
  // True when every byte has been read.
  bool EstVide() const { return FBlocLecture == nullptr; }
  // Copies the next Taille bytes and moves past them; False, reading nothing, when fewer are unread.
  bool Lire(void* Destination, size_t Taille);

  // Sets the mark at the read position. The blocks read through before it can no longer be rolled
  // back to, so they are freed.
  void Marquer();
  // Goes back to the mark and clears it; nothing without a mark.
  void Revenir();
  // Frees the blocks read through since the mark (a block partly read stays) and clears the mark.
  void Valider();
  // Frees every block: the buffer is as new.
  void Vider();

  // Appends one block of the bytes waiting on the socket, shrunk to what was received; nothing
  // when none wait or the receive fails. Always True.
  bool RecevoirDe(ICanalOctets& Canal);
  // Sends the unread bytes in slices of at most TailleTrancheEnvoi, each gathering as many blocks as
  // fit, and consumes exactly the bytes the socket took; stops at the first slice it did not take
  // whole. Always True.
  bool EnvoyerVers(ICanalOctets& Canal);

  // Blocks held, for the tests of what a commit frees.
  size_t NombreBlocs() const;

  // Large enough for what a turn of the server tells one connection in one system call, small
  // enough that one socket call never holds the loop long.
  static constexpr size_t TailleTrancheEnvoi = 64 * 1024;

 private:
  struct TypeBloc {
    TypeBloc* Suivant = nullptr;
    uint32_t Taille = 0;
    uint8_t* Octets() { return reinterpret_cast<uint8_t*>(this + 1); }
  };
  static TypeBloc* NouveauBloc(size_t Taille);
  static void LibererBloc(TypeBloc* Bloc);
  void Chainer(TypeBloc* Bloc);
  // Frees the blocks from the head up to, not including, Jusqua (null: all of them).
  void LibererAvant(TypeBloc* Jusqua);

  TypeBloc* FPremierBloc = nullptr;  // head of the chain: the block of the mark
  TypeBloc* FBlocLecture = nullptr;  // block of the next unread byte; null when all is read
  TypeBloc* FDernierBloc = nullptr;  // where appends go; null when the chain is empty
  int64_t FPositionMarque = -1;      // offset of the mark in FPremierBloc; -1 without a mark
  uint32_t FPositionLecture = 0;     // offset of the next unread byte in FBlocLecture
  size_t FNonLus = 0;                // unread bytes
  size_t FLusDepuisMarque = 0;       // bytes read since the mark, unread again by Revenir
};
