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
  std::string S(4, '\0');
  const auto Ajouter = [&S](const void* p, size_t n) { S.append(static_cast<const char*>(p), n); };
  const uint16_t Sorte = static_cast<uint16_t>(A.Sorte);
  const int32_t Reserve = 0;
  Ajouter(&Sorte, 2);
  Ajouter(&A.Drapeaux, 2);
  Ajouter(&A.Pid, 4);
  Ajouter(&A.Temps, 8);
  Ajouter(&A.Fd, 4);
  Ajouter(&Reserve, 4);
  Ajouter(&A.Decalage, 8);
  Ajouter(&A.Longueur, 8);
  for (const std::string* B : {&A.Chemin, &A.Chemin2, &A.Octets}) {
    const uint32_t n = static_cast<uint32_t>(B->size());
    Ajouter(&n, 4);
    S += *B;
  }
  const uint32_t Total = static_cast<uint32_t>(S.size());
  std::memcpy(S.data(), &Total, 4);
  return S;
}

// The records of a log; false (with what was read so far) when the log is cut or malformed: a
// server killed while writing a record leaves its last one short, which is dropped.
inline bool Decoder(const std::string& Journal, std::vector<TypeAppel>& Appels) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the log is read as the machine's order");
  Appels.clear();
  if (Journal.size() < sizeof Signature || std::memcmp(Journal.data(), Signature, sizeof Signature) != 0) return false;
  constexpr size_t Fixe = 4 + 2 + 2 + 4 + 8 + 4 + 4 + 8 + 8;
  size_t p = sizeof Signature;
  while (p < Journal.size()) {
    const size_t Reste = Journal.size() - p;
    uint32_t Total = 0;
    if (Reste < Fixe + 12) return false;
    std::memcpy(&Total, Journal.data() + p, 4);
    if (Total < Fixe + 12 || Total > Reste) return false;
    const char* r = Journal.data() + p + 4;
    TypeAppel A;
    uint16_t Sorte = 0;
    int32_t Reserve = 0;
    const auto Lire = [&r](void* v, size_t n) { std::memcpy(v, r, n); r += n; };
    Lire(&Sorte, 2);
    Lire(&A.Drapeaux, 2);
    Lire(&A.Pid, 4);
    Lire(&A.Temps, 8);
    Lire(&A.Fd, 4);
    Lire(&Reserve, 4);
    Lire(&A.Decalage, 8);
    Lire(&A.Longueur, 8);
    A.Sorte = static_cast<TypeSorte>(Sorte);
    if (Sorte < 1 || Sorte > 14) return false;
    size_t Restant = Total - Fixe;
    for (std::string* B : {&A.Chemin, &A.Chemin2, &A.Octets}) {
      uint32_t n = 0;
      if (Restant < 4) return false;
      Lire(&n, 4);
      Restant -= 4;
      if (n > Restant) return false;
      B->assign(r, n);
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
