// The log of the calls that change files, as the recorder (Appels.cpp, loaded with LD_PRELOAD in
// the server) writes it and the replayer reads it. Little-endian, sizes checked on reading:
//   "KYAPPEL1"
//   then records: u32 total size (this field included), u16 kind, u16 flags, u32 pid,
//   u64 CLOCK_MONOTONIC nanoseconds (taken before the call), i32 fd, i32 spare, i64 offset,
//   i64 length, then three blobs each a u32 size and its bytes: the path, the second path (a rename's
//   or a link's target), the bytes written.
// Only calls that succeeded on a watched path are logged, in the order they happened (the recorder
// holds one lock across a watched call and its record).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/Octets.h"

namespace appels {

inline constexpr char Signature[8] = {'K', 'Y', 'A', 'P', 'P', 'E', 'L', '1'};

enum class TypeSorte : uint16_t {
  Creation = 1,         // open with O_CREAT or O_TRUNC, creat, mkstemp: the path, flags in Longueur
  Ecriture = 2,         // bytes written at Decalage (write, pwrite, writev, a copy, a stdio stream)
  Troncature = 3,       // the file's size set to Longueur (ftruncate, fallocate growing it)
  Renommage = 4,        // path -> path 2
  Lien = 5,             // a new name (path 2) for the file of path
  Suppression = 6,      // unlink
  CreationDossier = 7,  // mkdir
  SuppressionDossier = 8,
  Synchronisation = 9,         // fsync of path (a folder's when DrapeauDossier)
  SynchronisationDonnees = 10, // fdatasync
  SynchronisationPlage = 11,   // sync_file_range: no promise that survives a power loss
  SynchronisationTout = 12,    // sync, syncfs
  Fermeture = 13,
  Ouverture = 14,       // any other open of a watched path: the descriptor's file, for the records after
};

inline constexpr uint16_t DrapeauDossier = 1;  // the fd synced or closed is a folder's

// A record's fixed part: its size, kind, flags, pid, time, fd, spare, offset and length.
inline constexpr size_t Fixe = 4 + 2 + 2 + 4 + 8 + 4 + 4 + 8 + 8;

struct TypeAppel {
  TypeSorte Sorte{};
  uint16_t Drapeaux = 0;
  uint32_t Pid = 0;
  uint64_t Temps = 0;  // CLOCK_MONOTONIC, ns
  int32_t Fd = -1;
  int64_t Decalage = 0, Longueur = 0;
  std::string Chemin, Chemin2, Octets;
};

// The record's bytes, its size field first.
inline std::string Coder(const TypeAppel& A) {
  std::string S(Fixe, '\0');
  uint8_t* w = reinterpret_cast<uint8_t*>(S.data()) + 4;
  const auto Ecrire = [&w](auto Valeur) {
    EcrireLE(w, Valeur);
    w += sizeof Valeur;
  };
  Ecrire(static_cast<uint16_t>(A.Sorte));
  Ecrire(A.Drapeaux);
  Ecrire(A.Pid);
  Ecrire(A.Temps);
  Ecrire(A.Fd);
  Ecrire(int32_t{0});
  Ecrire(A.Decalage);
  Ecrire(A.Longueur);
  for (const std::string* B : {&A.Chemin, &A.Chemin2, &A.Octets}) {
    uint8_t n[4];
    EcrireLE(n, static_cast<uint32_t>(B->size()));
    S.append(reinterpret_cast<const char*>(n), 4);
    S += *B;
  }
  EcrireLE(reinterpret_cast<uint8_t*>(S.data()), static_cast<uint32_t>(S.size()));
  return S;
}

// The records of a log; false (with what was read so far) when the log is cut or malformed: a
// server killed while writing a record leaves its last one short, which is dropped.
inline bool Decoder(const std::string& Journal, std::vector<TypeAppel>& Appels) {
  Appels.clear();
  if (Journal.size() < sizeof Signature || std::memcmp(Journal.data(), Signature, sizeof Signature) != 0) return false;
  size_t p = sizeof Signature;
  while (p < Journal.size()) {
    const size_t Reste = Journal.size() - p;
    if (Reste < Fixe + 12) return false;
    const uint8_t* r = reinterpret_cast<const uint8_t*>(Journal.data()) + p;
    const uint32_t Total = LireLE<uint32_t>(r);
    if (Total < Fixe + 12 || Total > Reste) return false;
    r += 4;
    const auto Lire = [&r]<class T>(T& Valeur) {
      Valeur = LireLE<T>(r);
      r += sizeof(T);
    };
    TypeAppel A;
    uint16_t Sorte = 0;
    int32_t Reserve = 0;
    Lire(Sorte);
    Lire(A.Drapeaux);
    Lire(A.Pid);
    Lire(A.Temps);
    Lire(A.Fd);
    Lire(Reserve);
    Lire(A.Decalage);
    Lire(A.Longueur);
    A.Sorte = static_cast<TypeSorte>(Sorte);
    if (Sorte < 1 || Sorte > 14) return false;
    size_t Restant = Total - Fixe;
    for (std::string* B : {&A.Chemin, &A.Chemin2, &A.Octets}) {
      if (Restant < 4) return false;
      const uint32_t n = LireLE<uint32_t>(r);
      r += 4;
      Restant -= 4;
      if (n > Restant) return false;
      B->assign(reinterpret_cast<const char*>(r), n);
      r += n;
      Restant -= n;
    }
    if (Restant != 0) return false;
    Appels.push_back(std::move(A));
    p += Total;
  }
  return true;
}

}  // namespace appels
