/*
 * Keeps sets of 32-bit values as ascending arrays in zeroed heap blocks, with 1-based positions in
 * the interface. Binary search finds where a value is or belongs, and the insertions and removals
 * shift the array around that position. Union, difference and intersection walk two sets side by
 * side, so they depend on both being ascending. Capacity moves in steps of PasCapacite, and every
 * resize goes through ReallouerMemoire. A set must be initialised before use; one whose block is
 * null with zero count and capacity also counts as empty.
 */
#include "runtime/Memoire.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/Octets.h"
#include "runtime/Unites.h"

namespace {

constexpr int32_t PasCapacite = 5;

// The fields change after the reallocation has succeeded, so a std::bad_alloc leaves the set as it
// was. A capacity of 0 leaves Elements null.
void Redimensionner(TypeEnsembleTrie& Ensemble, int32_t NouvelleCapacite) {
  void* Bloc = Ensemble.Elements;
  ReallouerMemoire(Bloc, static_cast<size_t>(Ensemble.Capacite) * sizeof(uint32_t),
                   static_cast<size_t>(NouvelleCapacite) * sizeof(uint32_t));
  Ensemble.Elements = static_cast<uint32_t*>(Bloc);
  Ensemble.Capacite = NouvelleCapacite;
}

// One step is enough because InsererA adds a single entry; it also gives a block back to a set
// whose capacity fell to 0.
void GarantirPlace(TypeEnsembleTrie& Ensemble) {
  if (Ensemble.Nombre >= Ensemble.Capacite) Redimensionner(Ensemble, Ensemble.Capacite + PasCapacite);
}

// The capacity a set reaches when its count falls from Avant to Apres one removal at a time: every
// time the count reaches capacity − 5, the capacity drops by 5. Bulk removals apply it at once so
// they leave the same capacity as single removals would, with one reallocation.
int32_t CapaciteApresRetraits(int32_t Capacite, int32_t Avant, int32_t Apres) {
  // With capacity 15 and a count going from 12 to 4, the capacity becomes 10 at n = 10 and 5 at n
  // = 5. The match must be exact: with capacity 20 and the same counts, n never equals 15 and the
  // capacity stays 20.
  for (int32_t n = Avant - 1; n >= Apres; --n)
    if (n == Capacite - PasCapacite) Capacite -= PasCapacite;
  return Capacite;
}

// Finishes a bulk removal that compacted the first NouveauNombre entries in place.
void TerminerRetraits(TypeEnsembleTrie& Ensemble, int32_t NouveauNombre) {
  const int32_t Avant = Ensemble.Nombre;
  if (NouveauNombre == Avant) return;
  // Vacated slots return to zero, as in a freshly allocated block. The count is lowered before the
  // resize, so the set stays consistent if that allocation throws.
  std::fill(Ensemble.Elements + NouveauNombre, Ensemble.Elements + Avant, 0u);
  Ensemble.Nombre = NouveauNombre;
  const int32_t Capacite = CapaciteApresRetraits(Ensemble.Capacite, Avant, NouveauNombre);
  if (Capacite != Ensemble.Capacite) Redimensionner(Ensemble, Capacite);
}

// Position runs from 1 to Nombre + 1, the latter appending. Place is computed after GarantirPlace,
// which may replace the block. Keeping the order ascending is up to the caller.
void InsererA(int32_t Position, uint32_t Valeur, TypeEnsembleTrie& Ensemble) {
  GarantirPlace(Ensemble);
  uint32_t* Place = Ensemble.Elements + (Position - 1);
  std::memmove(Place + 1, Place, static_cast<size_t>(Ensemble.Nombre - (Position - 1)) * sizeof(uint32_t));
  *Place = Valeur;
  ++Ensemble.Nombre;
}

}  // namespace

void EnsembleInitialiser(TypeEnsembleTrie& Ensemble) {
  Ensemble.Nombre = 0;
  Ensemble.Capacite = PasCapacite;
  Ensemble.Elements = static_cast<uint32_t*>(AllouerMemoireZero(PasCapacite * sizeof(uint32_t)));
}

void EnsembleLiberer(TypeEnsembleTrie& Ensemble) {
  void* Bloc = Ensemble.Elements;
  LibererMemoire(Bloc);
  Ensemble.Elements = nullptr;
  Ensemble.Capacite = 0;
  Ensemble.Nombre = 0;
}

void EnsembleVider(TypeEnsembleTrie& Ensemble) {
  EnsembleLiberer(Ensemble);
  EnsembleInitialiser(Ensemble);
}

// Returns the position of an entry equal to Valeur, or else the one where it should be inserted,
// up to Nombre + 1. In {10, 20, 30}, 20 gives 2, 25 gives 3 and 40 gives 4. On equality both
// bounds land on Milieu, which ends the loop; among duplicates the result is whichever one the
// halving meets first.
int32_t EnsemblePositionValeur(uint32_t Valeur, const TypeEnsembleTrie& Ensemble) {
  // Positions lo and hi are 1-based; entry(p) is Elements[p - 1].
  int32_t Bas = 0;
  int32_t Haut = Ensemble.Nombre + 1;
  while (Haut > Bas + 1) {
    const int32_t Milieu = Bas + (Haut - Bas) / 2;
    const uint32_t Entree = Ensemble.Elements[Milieu - 1];
    if (Valeur <= Entree) Haut = Milieu;
    if (Entree <= Valeur) Bas = Milieu;
  }
  return Haut;
}

// Position is set even when the value is absent; EnsembleAjouter then uses it as the insertion
// point.
bool EnsembleChercher(uint32_t Valeur, const TypeEnsembleTrie& Ensemble, int32_t& Position) {
  Position = EnsemblePositionValeur(Valeur, Ensemble);
  return Position <= Ensemble.Nombre && Ensemble.Elements[Position - 1] == Valeur;
}

// Does not need ascending entries, so it also suits a set filled by EnsembleEmpiler. Position is
// left untouched when nothing matches.
bool EnsembleChercherLineaire(uint32_t Valeur, const TypeEnsembleTrie& Ensemble, int32_t& Position) {
  for (int32_t i = 0; i < Ensemble.Nombre; ++i) {
    if (Ensemble.Elements[i] == Valeur) {
      Position = i + 1;
      return true;
    }
  }
  return false;
}

bool EnsembleAjouter(uint32_t Valeur, TypeEnsembleTrie& Ensemble) {
  int32_t Position;
  if (EnsembleChercher(Valeur, Ensemble, Position)) return false;
  InsererA(Position, Valeur, Ensemble);
  return true;
}

bool EnsembleInsererDoublon(uint32_t Valeur, TypeEnsembleTrie& Ensemble) {
  InsererA(EnsemblePositionValeur(Valeur, Ensemble), Valeur, Ensemble);
  return true;
}

// Appends without comparing, so the caller must supply values in ascending order if the searches
// and merges are to work on the set.
bool EnsembleEmpiler(uint32_t Valeur, TypeEnsembleTrie& Ensemble) {
  InsererA(Ensemble.Nombre + 1, Valeur, Ensemble);
  return true;
}

// A position outside 1..Nombre is ignored. The entries behind it move down one place, then
// TerminerRetraits zeroes the old last slot and may shrink the block.
void EnsembleSupprimerPosition(int32_t Position, TypeEnsembleTrie& Ensemble) {
  if (Position < 1 || Position > Ensemble.Nombre) return;
  uint32_t* Place = Ensemble.Elements + (Position - 1);
  std::memmove(Place, Place + 1, static_cast<size_t>(Ensemble.Nombre - Position) * sizeof(uint32_t));
  TerminerRetraits(Ensemble, Ensemble.Nombre - 1);
}

bool EnsembleRetirer(uint32_t Valeur, TypeEnsembleTrie& Ensemble) {
  int32_t Position;
  if (!EnsembleChercher(Valeur, Ensemble, Position)) return false;
  EnsembleSupprimerPosition(Position, Ensemble);
  return true;
}

void EnsembleCopier(const TypeEnsembleTrie& Source, TypeEnsembleTrie& Destination) {
  if (&Source == &Destination) return;
  // Two sets may hold the same block after a plain structure copy. Freeing it here would destroy
  // the source, so the destination just takes a new block of its own.
  if (Destination.Elements != Source.Elements) EnsembleLiberer(Destination);
  const size_t Taille = static_cast<size_t>(Source.Capacite) * sizeof(uint32_t);
  Destination.Elements = static_cast<uint32_t*>(AllouerMemoireZero(Taille));
  if (Taille > 0) std::memcpy(Destination.Elements, Source.Elements, Taille);
  Destination.Capacite = Source.Capacite;
  Destination.Nombre = Source.Nombre;
}

void EnsembleUnir(const TypeEnsembleTrie& Source, TypeEnsembleTrie& Destination) {
  if (&Source == &Destination) return;
  if (Destination.Elements == nullptr) {
    EnsembleCopier(Source, Destination);
    return;
  }
  const int32_t NombreD = Destination.Nombre;
  const int32_t NombreS = Source.Nombre;
  if (NombreS == 0) return;
  int32_t Capacite = Destination.Capacite;
  while (Capacite < NombreD + NombreS) Capacite += PasCapacite;
  // Room is made for both counts before common values are known, so the capacity may end larger
  // than the result needs. D must be read after this call, which replaces the block.
  if (Capacite != Destination.Capacite) Redimensionner(Destination, Capacite);

  // Count the common values, then merge from the back so every entry moves once.
  int32_t Communs = 0;
  for (int32_t i = 0, j = 0; i < NombreD && j < NombreS;) {
    if (Destination.Elements[i] < Source.Elements[j]) ++i;
    else if (Source.Elements[j] < Destination.Elements[i]) ++j;
    else { ++Communs; ++i; ++j; }
  }
  int32_t Ecriture = NombreD + NombreS - Communs;
  int32_t i = NombreD - 1;
  int32_t j = NombreS - 1;
  uint32_t* D = Destination.Elements;
  const uint32_t* S = Source.Elements;
  // Merging {3, 4} into {1, 3, 5} finds one common value and starts writing at the fourth slot: 5,
  // 4, then 3 taken once. The loop ends with the source, since the destination entries still
  // unread, here 1, are already in place.
  while (j >= 0) {
    if (i >= 0 && D[i] > S[j]) D[--Ecriture] = D[i--];
    else if (i >= 0 && D[i] == S[j]) { D[--Ecriture] = D[i--]; --j; }
    else D[--Ecriture] = S[j--];
  }
  Destination.Nombre = NombreD + NombreS - Communs;
}

void EnsembleSoustraire(const TypeEnsembleTrie& Source, TypeEnsembleTrie& Destination) {
  if (Destination.Elements == nullptr) {
    EnsembleInitialiser(Destination);
    return;
  }
  if (&Source == &Destination) {
    TerminerRetraits(Destination, 0);
    return;
  }
  // Garde cannot pass i, so compacting in place overwrites no unread entry. j only moves forward,
  // which makes this a single pass, and it stays put on a match so that duplicates in the
  // destination are removed too.
  int32_t Garde = 0;
  int32_t j = 0;
  for (int32_t i = 0; i < Destination.Nombre; ++i) {
    const uint32_t Valeur = Destination.Elements[i];
    while (j < Source.Nombre && Source.Elements[j] < Valeur) ++j;
    if (j < Source.Nombre && Source.Elements[j] == Valeur) continue;
    Destination.Elements[Garde++] = Valeur;
  }
  TerminerRetraits(Destination, Garde);
}

// A keeps its values that are also in B, and the answer tells whether any remain. Intersecting a
// set with itself leaves it unchanged.
bool EnsembleIntersecter(TypeEnsembleTrie& A, const TypeEnsembleTrie& B) {
  if (&A == &B) return A.Nombre > 0;
  int32_t Garde = 0;
  int32_t j = 0;
  for (int32_t i = 0; i < A.Nombre; ++i) {
    const uint32_t Valeur = A.Elements[i];
    while (j < B.Nombre && B.Elements[j] < Valeur) ++j;
    if (j < B.Nombre && B.Elements[j] == Valeur) A.Elements[Garde++] = Valeur;
  }
  TerminerRetraits(A, Garde);
  return A.Nombre > 0;
}

// The count decides first, so {9} comes before {1, 2}; with equal counts, the first differing
// entry decides.
int EnsembleComparer(const TypeEnsembleTrie& A, const TypeEnsembleTrie& B) {
  if (A.Nombre != B.Nombre) return A.Nombre < B.Nombre ? -1 : 1;
  for (int32_t i = 0; i < A.Nombre; ++i)
    if (A.Elements[i] != B.Elements[i]) return A.Elements[i] < B.Elements[i] ? -1 : 1;
  return 0;
}

// Stops at the first entry for which Routine answers true and leaves its 1-based position in
// Position. When none does, the answer is false and Position is the count, 0 for an empty set.
bool EnsemblePourChaque(const TypeEnsembleTrie& Ensemble, TypeRoutineEnsemble Routine,
                        void* Argument, int32_t& Position) {
  Position = 0;
  bool Reponse = false;
  for (int32_t i = 0; i < Ensemble.Nombre; ++i) {
    Position = i + 1;
    Reponse = Routine(Ensemble.Elements[i], Argument);
    if (Reponse) break;
  }
  return Reponse;
}

// Writes a 4-byte count followed by 4 bytes per entry, so two entries take 12 bytes.
// EnsembleDepuisTampon reads the same layout.
std::vector<uint8_t> EnsembleVersTampon(const TypeEnsembleTrie& Ensemble) {
  std::vector<uint8_t> Tampon(4 * (static_cast<size_t>(Ensemble.Nombre) + 1));
  EcrireLE<int32_t>(Tampon.data(), Ensemble.Nombre);
  for (int32_t i = 0; i < Ensemble.Nombre; ++i)
    EcrireLE<uint32_t>(Tampon.data() + 4 * (i + 1), Ensemble.Elements[i]);
  return Tampon;
}

const uint8_t* EnsembleDepuisTampon(const uint8_t* Tampon, size_t Longueur,
                                    TypeEnsembleTrie& Ensemble) {
  // The previous block is not freed, so the set passed in must not own one. A refused buffer
  // leaves it empty and answers null.
  EnsembleInitialiser(Ensemble);
  if (Tampon == nullptr || Longueur < 4) return nullptr;
  const int32_t Nombre = LireLE<int32_t>(Tampon);
  // Dividing the remaining length, rather than multiplying the count, keeps a huge count from
  // overflowing the check.
  if (Nombre < 0 || static_cast<size_t>(Nombre) > (Longueur - 4) / 4) return nullptr;
  const uint8_t* Lecture = Tampon + 4;
  for (int32_t i = 0; i < Nombre; ++i, Lecture += 4) EnsembleEmpiler(LireLE<uint32_t>(Lecture), Ensemble);
  return Lecture;
}

// Null means a size of zero and not a failure, which throws std::bad_alloc.
void* AllouerMemoireZero(size_t Taille) {
  if (Taille == 0) return nullptr;
  void* Bloc = std::calloc(1, Taille);
  if (Bloc == nullptr) throw std::bad_alloc();
  return Bloc;
}

void* ReallouerMemoire(void*& Bloc, size_t AncienneTaille, size_t NouvelleTaille) {
  if (AncienneTaille == NouvelleTaille) return Bloc;
  // The new block is obtained before the old one is freed, so a failure loses nothing. Any growth
  // beyond the old size stays zero, and a new size of 0 frees the block and sets Bloc to null.
  void* Nouveau = AllouerMemoireZero(NouvelleTaille);
  if (Bloc != nullptr && Nouveau != nullptr)
    std::memcpy(Nouveau, Bloc, std::min(AncienneTaille, NouvelleTaille));
  std::free(Bloc);
  Bloc = Nouveau;
  return Bloc;
}

// Bloc is reset through the reference, so a second call frees null, which does nothing. The size
// is ignored.
void LibererMemoire(void*& Bloc, size_t) {
  std::free(Bloc);
  Bloc = nullptr;
}

void InitialiserUniteMemoire() { TracerModule("Initialisation du module Memoire."); }

void FinaliserUniteMemoire() { TracerModule("Finalisation du module Memoire."); }
