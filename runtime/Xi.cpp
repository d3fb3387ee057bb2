#include "runtime/Xi.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/XiInterne.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KY_XI_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(KY_XI_ASAN)
#define KY_XI_ASAN 1
#endif
#ifdef KY_XI_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include "platform/Collation.h"
#include "runtime/Unites.h"

thread_local constinit int32_t XiResultat = XiReussi;
thread_local constinit int32_t XiIndexEnDoublon = 0;
thread_local constinit TypeEnteteTableXi* XiTableCourante = nullptr;

namespace {

constexpr int32_t MaximumParDefaut = 1024;
// Index descriptors a table may hold; far above any real table, far below overflow.
constexpr int32_t NombreIndexMaximal = 65535;

thread_local constinit TypeAllocationXi AllocationXi = nullptr;
thread_local constinit TypeSurChangementXi SurChangementXi = nullptr;

void* Allouer(size_t Taille) {
  if (Taille == 0) Taille = 1;
  return AllocationXi != nullptr ? AllocationXi(Taille) : std::malloc(Taille);
}

// A zero-filled block of Nombre × Taille bytes through the table allocation; null when exhausted.
// Without a routine of the caller's, calloc: memory fresh from the system is zero already, and a
// table's new pages are not written twice.
template <typename T>
T* AllouerZero(size_t Nombre) {
  if (AllocationXi == nullptr) return static_cast<T*>(std::calloc(std::max<size_t>(Nombre, 1), sizeof(T)));
  void* Bloc = Allouer(Nombre * sizeof(T));
  if (Bloc != nullptr) std::memset(Bloc, 0, Nombre * sizeof(T));
  return static_cast<T*>(Bloc);
}

// The blocks of freed tables, kept for the next block of the same size: a base loaded again takes
// back the pages and index blocks of the one it replaces instead of asking the system for fresh
// memory, whose every 4 KB faults on first touch (under AddressSanitizer, which hands freed memory
// back late, every block would be fresh and filled). Bounded in blocks and bytes; shared by the
// threads (a table may be freed by another thread than its maker's). Kept blocks are poisoned for
// AddressSanitizer, so that a stale pointer into a freed table is still caught.
class TReserveBlocs {
 public:
  constexpr TReserveBlocs(size_t BlocsMaximum, size_t OctetsMaximum)
      : FBlocsMaximum(std::min(BlocsMaximum, Capacite)), FOctetsMaximum(OctetsMaximum) {}
  // A block of Taille bytes, as Garder was given it; null when none has that size or a test's
  // allocation routine is in place (it sees every block asked for).
  void* Prendre(size_t Taille) {
    if (AllocationXi != nullptr) return nullptr;
    const std::lock_guard<std::mutex> Verrou(FVerrou);
    for (size_t b = FNombre; b-- > 0;) {
      if (FBlocs[b].Taille != Taille) continue;
      void* Octets = FBlocs[b].Octets;
      FBlocs[b] = FBlocs[--FNombre];
      FOctets -= Taille;
#ifdef KY_XI_ASAN
      ASAN_UNPOISON_MEMORY_REGION(Octets, Taille);
#endif
      return Octets;
    }
    return nullptr;
  }
  // Keeps Octets (Taille bytes from malloc; null: nothing), or frees it when the reserve is full.
  void Garder(void* Octets, size_t Taille) {
    if (Octets == nullptr) return;
    {
      const std::lock_guard<std::mutex> Verrou(FVerrou);
      if (FNombre < FBlocsMaximum && FOctets + Taille <= FOctetsMaximum) {
#ifdef KY_XI_ASAN
        ASAN_POISON_MEMORY_REGION(Octets, Taille);
#endif
        FBlocs[FNombre++] = {Octets, Taille};
        FOctets += Taille;
        return;
      }
    }
    std::free(Octets);
  }

 private:
  static constexpr size_t Capacite = 512;
  struct TypeBloc {
    void* Octets;
    size_t Taille;
  };
  const size_t FBlocsMaximum, FOctetsMaximum;
  std::mutex FVerrou;
  std::array<TypeBloc, Capacite> FBlocs{};
  size_t FNombre = 0;
  size_t FOctets = 0;
};
// Pages, kept zero-filled (a page is at most 256 KB): about the small tables of two bases. Never
// destroyed, so that tables freed by static destructors at exit still give their blocks back.
TReserveBlocs& ReservePages() {
  static TReserveBlocs* Reserve = new TReserveBlocs(192, size_t{32} << 20);
  return *Reserve;
}
// Index blocks (at most about 8 KB each, contents undefined).
TReserveBlocs& ReserveBlocsIndex() {
  static TReserveBlocs* Reserve = new TReserveBlocs(512, size_t{4} << 20);
  return *Reserve;
}

// Grows Tableau (Ancien entries) to Nouveau zero-filled entries; False and nothing changed when
// memory is exhausted.
template <typename T>
bool Agrandir(T*& Tableau, size_t Ancien, size_t Nouveau) {
  T* Nouvel = AllouerZero<T>(Nouveau);
  if (Nouvel == nullptr) return false;
  if (Tableau != nullptr) std::memcpy(Nouvel, Tableau, std::min(Ancien, Nouveau) * sizeof(T));
  std::free(Tableau);
  Tableau = Nouvel;
  return true;
}

TypeEnteteTableXi* Entete(const void* Table) {
  return reinterpret_cast<TypeEnteteTableXi*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(Table)) -
                                              sizeof(TypeEnteteTableXi));
}

// Page and slot of record N.
struct TypePlace {
  TypePageXi* Page;
  uint32_t Case;
};

// Every access to a record divides its number by the records per page: by a multiplication with the
// inverse kept in the control record, exact for every 32-bit number.
TypePlace PlaceDe(const TypeEnteteTableXi* E, uint32_t N) {
  const uint32_t Rang = N - 1;
  const uint32_t Page = E->EnregistrementsParPage == 1
                            ? Rang
                            : static_cast<uint32_t>((static_cast<unsigned __int128>(E->InverseParPage) * Rang) >> 64);
  return {&E->Pages[Page], Rang - Page * static_cast<uint32_t>(E->EnregistrementsParPage)};
}

// The number of slot Case of page p: PlaceDe the other way round.
uint32_t NumeroEn(const TypeEnteteTableXi* E, ptrdiff_t p, size_t Case) {
  return static_cast<uint32_t>(p) * static_cast<uint32_t>(E->EnregistrementsParPage) +
         static_cast<uint32_t>(Case) + 1;
}

uint8_t* Adresse(const TypeEnteteTableXi* E, uint32_t N) {
  const TypePlace Place = PlaceDe(E, N);
  return Place.Page->Octets + static_cast<size_t>(Place.Case) * static_cast<size_t>(E->TailleEnregistrement);
}

// Starts fetching record N (its first 256 bytes: a load copies it whole); nothing past the capacity.
// Always inlined: a routine whose only effect is a prefetch looks free of effects to the compiler's
// analysis of routines (GCC 12), which then drops every call to it.
[[gnu::always_inline]] inline void PrelireEnregistrement(const TypeEnteteTableXi* E, uint32_t N) {
  if (N == 0 || N > static_cast<uint32_t>(E->Capacite)) return;
  const uint8_t* Debut = Adresse(E, N);
  const int32_t Lus = std::min(E->TailleEnregistrement, 256);
  for (int32_t Decalage = 0; Decalage < Lus; Decalage += 64) __builtin_prefetch(Debut + Decalage);
  __builtin_prefetch(Debut + Lus - 1);
}

// The one check of an index number (0 .. NombreIndex): every entry point that takes one asks it
// before any other use of the number, and the routines under them take it as an index of the table.
// A walk's step above all: it compares the number with IndexCourant, whose -1 means "the position
// means nothing", and would read the descriptor before the array.
bool IndexValide(const TypeEnteteTableXi* E, int32_t I) {
  return I >= 0 && I < E->NombreDescripteurs;
}

// True when the n bytes at a and b are the same. Whole words, the last one overlapping the one
// before when the width is not a multiple: a walk checks a name field of the working record at
// every step.
inline bool ChampsEgaux(const uint8_t* a, const uint8_t* b, int32_t n) {
#if defined(__SSE2__)
  if (n >= 16) {
    auto Egaux16 = [&](int32_t i) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
      return _mm_movemask_epi8(_mm_cmpeq_epi8(x, y));
    };
    if (n <= 32) return (Egaux16(0) & Egaux16(n - 16)) == 0xFFFF;  // a name field: one test
    for (int32_t i = 0; i + 16 < n; i += 16)
      if (Egaux16(i) != 0xFFFF) return false;
    return Egaux16(n - 16) == 0xFFFF;
  }
#endif
  if (n >= 4 && n <= 8) {  // a number
    uint32_t x0, y0, x1, y1;
    std::memcpy(&x0, a, 4);
    std::memcpy(&y0, b, 4);
    std::memcpy(&x1, a + n - 4, 4);
    std::memcpy(&y1, b + n - 4, 4);
    return ((x0 ^ y0) | (x1 ^ y1)) == 0;
  }
  if (n >= 8) {
    auto Egaux8 = [&](int32_t i) {
      uint64_t x, y;
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      return x == y;
    };
    for (int32_t i = 0; i + 8 < n; i += 8)
      if (!Egaux8(i)) return false;
    return Egaux8(n - 8);
  }
  for (int32_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// True when every byte that the key's compare routines read is the same in both records: then the
// keys compare equal, without calling a routine.
inline bool OctetsDeCleEgaux(const TypeIndexXi& Index, const uint8_t* A, const uint8_t* B) {
  const TypePartieCleXi* Partie = Index.Parties;
  if (Index.NombreParties == 1) return ChampsEgaux(A + Partie->Place, B + Partie->Place, Partie->Largeur);
  for (int32_t p = 0; p < Index.NombreParties; ++p, ++Partie)
    if (!ChampsEgaux(A + Partie->Place, B + Partie->Place, Partie->Largeur)) return false;
  return true;
}

// The order of two records in the index from part Debut on (the parts before it known equal).
int ComparerDansIndex(const TypeIndexXi& Index, const uint8_t* A, const uint8_t* B, int32_t Debut = 0) {
  for (int32_t p = Debut; p < Index.NombreParties; ++p) {
    const TypePartieCleXi& Partie = Index.Parties[p];
    const int Reponse = Partie.Comparer(A + Partie.Place, B + Partie.Place, Partie.Taille);
    if (Reponse != 0) return Reponse < 0 ? -1 : 1;
  }
  return 0;
}

// A valid current record: a number in use. The numbers in use are 1 .. record count + free numbers
// less the free numbers; the pages keep one bit per slot so that this costs no search.
bool NumeroValide(const TypeEnteteTableXi* E, uint32_t N) {
  if (N == 0 || N > static_cast<uint32_t>(E->Capacite)) return false;
  const TypePlace Place = PlaceDe(E, N);
  return (Place.Page->Occupes[Place.Case / 64] >> (Place.Case % 64)) & 1;
}

void MarquerOccupe(TypeEnteteTableXi* E, uint32_t N, bool Occupe) {
  const TypePlace Place = PlaceDe(E, N);
  const uint64_t Bit = uint64_t{1} << (Place.Case % 64);
  if (Occupe) {
    Place.Page->Occupes[Place.Case / 64] |= Bit;
  } else {
    Place.Page->Occupes[Place.Case / 64] &= ~Bit;
    E->PremierePageLibre = std::min(E->PremierePageLibre, static_cast<int32_t>(Place.Page - E->Pages));
  }
  Place.Page->EnUsage += Occupe ? 1 : -1;
}

// The smallest number not in use: the first clear bit of the first page that is not full, or the
// number after the last page. Below it every number is in use, so it is also the smallest of the
// numbers below the highest in use that are not in use, when there is one, and the highest + 1
// otherwise.
uint32_t PlusPetitLibre(TypeEnteteTableXi* E) {
  const int32_t ParPage = E->EnregistrementsParPage;
  int32_t p = E->PremierePageLibre;
  while (p < E->NombrePages && E->Pages[p].EnUsage == ParPage) ++p;
  E->PremierePageLibre = p;
  if (p == E->NombrePages) return static_cast<uint32_t>(E->Capacite) + 1;
  const uint64_t* Mots = E->Pages[p].Occupes;
  size_t m = 0;
  while (Mots[m] == ~uint64_t{0}) ++m;
  const uint32_t Case = static_cast<uint32_t>(m * 64 + static_cast<size_t>(std::countr_one(Mots[m])));
  return NumeroEn(E, p, Case);
}

// The bits set in Nombre words. The build targets processors without a count instruction, where
// std::popcount calls a library routine many times slower: nearly all have one, and use it.
template <bool Instruction>
uint32_t CompterBitsAvec(const uint64_t* Mots, uint32_t Nombre) {
  uint32_t Bits = 0;
  for (uint32_t m = 0; m < Nombre; ++m) Bits += static_cast<uint32_t>(std::popcount(Mots[m]));
  return Bits;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
template <>
__attribute__((target("popcnt"))) uint32_t CompterBitsAvec<true>(const uint64_t* Mots, uint32_t Nombre) {
  uint32_t Bits = 0;
  for (uint32_t m = 0; m < Nombre; ++m) Bits += static_cast<uint32_t>(__builtin_popcountll(Mots[m]));
  return Bits;
}
// Reads the processor's features noted by the compiler's runtime at start: one load and a test.
bool ProcesseurCompteBits() {
  return __builtin_cpu_supports("popcnt");
}
#else
bool ProcesseurCompteBits() {
  return false;
}
#endif

uint32_t CompterBits(const uint64_t* Mots, uint32_t Nombre) {
  return ProcesseurCompteBits() ? CompterBitsAvec<true>(Mots, Nombre) : CompterBitsAvec<false>(Mots, Nombre);
}

// Words of in-use bits of a page.
size_t MotsOccupation(const TypeEnteteTableXi* E) {
  return (static_cast<size_t>(E->EnregistrementsParPage) + 63) / 64;
}

// How many numbers up to N (in use, 1 ≤ N ≤ capacity) are in use: its position in index 0.
uint32_t RangNumero(const TypeEnteteTableXi* E, uint32_t N) {
  const TypePlace Place = PlaceDe(E, N);
  // The pages before N's counted from whichever end of the table is nearer.
  const TypePageXi* Fin = E->Pages + E->NombrePages;
  uint32_t Rang = 0;
  if (Place.Page - E->Pages <= Fin - Place.Page) {
    for (const TypePageXi* Page = E->Pages; Page < Place.Page; ++Page) Rang += static_cast<uint32_t>(Page->EnUsage);
  } else {
    Rang = static_cast<uint32_t>(E->NombreEnregistrements);
    for (const TypePageXi* Page = Place.Page; Page < Fin; ++Page) Rang -= static_cast<uint32_t>(Page->EnUsage);
  }
  const uint64_t* Mots = Place.Page->Occupes;
  const uint64_t Masque = ~uint64_t{0} >> (63 - Place.Case % 64);  // slots up to N's, included
  const uint64_t Dernier = Mots[Place.Case / 64] & Masque;
  return Rang + CompterBits(Mots, Place.Case / 64) + CompterBits(&Dernier, 1);
}

// Index 0 is the pages' in-use bits themselves: it keeps no blocks, so that an insertion or a
// deletion has no entry of it to move. Its walks and positionings count bits.

// The number at position P of index 0 (1 ≤ P ≤ record count): the P-th number in use.
uint32_t NumeroDeRang(const TypeEnteteTableXi* E, uint32_t P) {
  // The page holding it, counted from whichever end of the table is nearer; Avant: the numbers in
  // use in the pages before it.
  int32_t p = 0;
  uint32_t Avant = 0;
  if (P <= static_cast<uint32_t>(E->NombreEnregistrements) / 2) {
    for (uint32_t Dans; Avant + (Dans = static_cast<uint32_t>(E->Pages[p].EnUsage)) < P; ++p) Avant += Dans;
  } else {
    p = E->NombrePages - 1;
    Avant = static_cast<uint32_t>(E->NombreEnregistrements - E->Pages[p].EnUsage);
    while (Avant >= P) Avant -= static_cast<uint32_t>(E->Pages[--p].EnUsage);
  }
  const uint64_t* Mots = E->Pages[p].Occupes;
  uint32_t Reste = P - Avant;  // its rank among the page's numbers in use, from 1
  size_t m = 0;
  for (uint32_t Bits; (Bits = CompterBits(Mots + m, 1)) < Reste; ++m) Reste -= Bits;
  uint64_t Mot = Mots[m];
  for (; Reste > 1; --Reste) Mot &= Mot - 1;
  return NumeroEn(E, p, m * 64 + static_cast<size_t>(std::countr_zero(Mot)));
}

// The first number in use after N (N may be 0), 0 when none.
uint32_t OccupeApres(const TypeEnteteTableXi* E, uint32_t N) {
  if (N >= static_cast<uint32_t>(E->Capacite)) return 0;
  const TypePlace Place = PlaceDe(E, N + 1);
  const size_t Mots = MotsOccupation(E);
  size_t m = Place.Case / 64;
  uint64_t Mot = Place.Page->Occupes[m] & (~uint64_t{0} << (Place.Case % 64));
  for (const TypePageXi *Page = Place.Page, *Fin = E->Pages + E->NombrePages;;) {
    while (Mot == 0 && ++m < Mots) Mot = Page->Occupes[m];
    if (Mot != 0)
      return NumeroEn(E, Page - E->Pages, m * 64 + static_cast<size_t>(std::countr_zero(Mot)));
    do {
      if (++Page == Fin) return 0;
    } while (Page->EnUsage == 0);
    m = 0;
    Mot = Page->Occupes[0];
  }
}

// The last number in use before N (N ≤ capacity + 1), 0 when none.
uint32_t OccupeAvant(const TypeEnteteTableXi* E, uint32_t N) {
  if (N <= 1) return 0;
  const TypePlace Place = PlaceDe(E, N - 1);
  size_t m = Place.Case / 64;
  uint64_t Mot = Place.Page->Occupes[m] & (~uint64_t{0} >> (63 - Place.Case % 64));
  for (const TypePageXi* Page = Place.Page;;) {
    while (Mot == 0 && m > 0) Mot = Page->Occupes[--m];
    if (Mot != 0)
      return NumeroEn(E, Page - E->Pages, m * 64 + 63 - static_cast<size_t>(std::countl_zero(Mot)));
    do {
      if (Page == E->Pages) return 0;
    } while ((--Page)->EnUsage == 0);
    m = MotsOccupation(E) - 1;
    Mot = Page->Occupes[m];
  }
}

// The numbers in use, in increasing order, into Numeros: the entries of index 0.
void LireNumerosEnUsage(const TypeEnteteTableXi* E, std::vector<uint32_t>& Numeros) {
  Numeros.resize(static_cast<size_t>(std::max(E->NombreEnregistrements, 0)));
  uint32_t* Suite = Numeros.data();
  const size_t Mots = MotsOccupation(E);
  for (int32_t p = 0; p < E->NombrePages; ++p) {
    if (E->Pages[p].EnUsage == 0) continue;
    for (size_t m = 0; m < Mots; ++m)
      for (uint64_t Mot = E->Pages[p].Occupes[m]; Mot != 0; Mot &= Mot - 1)
        *Suite++ = NumeroEn(E, p, m * 64 + static_cast<size_t>(std::countr_zero(Mot)));
  }
  Numeros.resize(static_cast<size_t>(Suite - Numeros.data()));
}

}  // namespace

// ---- The entries of an index, in blocks; positions 1-based ------------------------------------------

// A block: how many entries it holds and the slot of the first, then in the same allocation its
// samples (see Echantillons) and room for the index's CapaciteBloc entries (inline key, record
// number). The entries fill the slots Premier .. Premier + Nombre − 1, so that an insertion or a
// deletion shifts the entries on the shorter side of its place, toward whichever end has room: half
// of what shifting always toward the end moves, in a block that is mostly far from the processor's
// cache.
struct TypeBlocXi {
  int32_t Nombre;
  int32_t Premier;
};

namespace {

// Entries of a block: 512 without inline keys, fewer with long ones, so that an insertion or a
// deletion moves a few kilobytes at most. Blocks of up to 8 KB measured best: larger ones make every
// insertion, change and deletion move more bytes that are not in cache; smaller ones slow a walk,
// which waits at each new block.
int32_t CapaciteBlocPour(int32_t LargeurCle) {
  int32_t Capacite = 512;
  while (Capacite > 64 && static_cast<size_t>(Capacite) * static_cast<size_t>(4 + LargeurCle) > 8192) Capacite /= 2;
  return Capacite;
}

// Bytes read as a big-endian number.
template <typename T>
T MotGrosBoutiste(const uint8_t* Octets) {
  T Valeur;
  std::memcpy(&Valeur, Octets, sizeof Valeur);
  if constexpr (sizeof(T) == 8)
    return __builtin_bswap64(Valeur);
  else
    return __builtin_bswap32(Valeur);
}

// The first bytes of an inline key of W bytes as a number that orders as they do, its flag left
// out: most probes of a search differ from the key sought there and need no more.
inline uint64_t PremierMot(const uint8_t* Cle, size_t W) {
  if (W >= 12) return MotGrosBoutiste<uint64_t>(Cle);
  if (W == 8) return MotGrosBoutiste<uint64_t>(Cle) >> 8;
  return MotGrosBoutiste<uint32_t>(Cle) >> 8;
}

// A block of inline keys keeps the first word (PremierMot) of the key in every EntreesParSegment-th
// slot, the last of each segment of slots: a search inside the block first reads those few lines,
// which name the one or two segments that can hold the key, and then halves its range over those
// entries only, instead of probing a new line at each of its eight or nine steps. A move of entries
// refreshes the samples of the slots it wrote, from lines it has just written.
constexpr int32_t EntreesParSegment = 16;

size_t OctetsEchantillons(const TypeIndexXi& X) {
  return X.LargeurCle > 0 ? static_cast<size_t>(X.CapaciteBloc / EntreesParSegment) * sizeof(uint64_t) : 0;
}

size_t TailleBloc(const TypeIndexXi& X) {
  return static_cast<size_t>(X.OctetsAvantEntrees) +
         static_cast<size_t>(X.CapaciteBloc) * (static_cast<size_t>(X.LargeurCle) + sizeof(uint32_t));
}

// Sample s is the first word of the key in slot s × EntreesParSegment + EntreesParSegment − 1.
uint64_t* Echantillons(const TypeBlocXi* Bloc) {
  return const_cast<uint64_t*>(reinterpret_cast<const uint64_t*>(Bloc + 1));
}

// Bytes of one entry: its inline key, then its record number, so that a search reads the number of
// the entry it stops on from the line that held its key.
size_t LargeurEntree(const TypeIndexXi& X) {
  return static_cast<size_t>(X.LargeurCle) + sizeof(uint32_t);
}

// Gives an index the inline keys of LargeurCle bytes (0: none) and the blocks that suit them.
void FixerDisposition(TypeIndexXi& X, int32_t LargeurCle) {
  X.LargeurCle = LargeurCle;
  X.CapaciteBloc = CapaciteBlocPour(LargeurCle);
  X.OctetsAvantEntrees = static_cast<int32_t>(sizeof(TypeBlocXi) + OctetsEchantillons(X));
}

// Slot s of a block: an inline key (nothing when the index has none), then a number.
uint8_t* Emplacement(const TypeIndexXi& X, const TypeBlocXi* Bloc, int32_t s) {
  return const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(Bloc)) + X.OctetsAvantEntrees +
         static_cast<size_t>(s) * LargeurEntree(X);
}

// Entry k of a block: its inline key, then its number.
uint8_t* CleBloc(const TypeIndexXi& X, const TypeBlocXi* Bloc, int32_t k) {
  return Emplacement(X, Bloc, Bloc->Premier + k);
}

// The record number of the entry at Entree, after its inline key.
uint32_t NumeroDEntree(const TypeIndexXi& X, const uint8_t* Entree) {
  uint32_t Numero;
  std::memcpy(&Numero, Entree + X.LargeurCle, sizeof Numero);
  return Numero;
}

uint32_t NumeroBloc(const TypeIndexXi& X, const TypeBlocXi* Bloc, int32_t k) {
  return NumeroDEntree(X, CleBloc(X, Bloc, k));
}

// Refreshes the samples of the slots Premier .. Dernier of a block after they were written. Out of
// line: the moves that call it are inlined into insertions and deletions, which measured leaner so.
[[gnu::noinline]] void Echantillonner(const TypeIndexXi& X, TypeBlocXi* Bloc, int32_t Premier, int32_t Dernier) {
  if (X.LargeurCle == 0) return;
  const auto W = static_cast<size_t>(X.LargeurCle);
  // Segment Premier / EntreesParSegment is the first whose sample slot is not before Premier.
  const int32_t Debut = Premier / EntreesParSegment, Fin = (Dernier + 1) / EntreesParSegment;
  if (Debut >= Fin) return;
  uint64_t* Mots = Echantillons(Bloc);
  const uint8_t* Cle = Emplacement(X, Bloc, Debut * EntreesParSegment + EntreesParSegment - 1);
  const size_t Pas = static_cast<size_t>(EntreesParSegment) * LargeurEntree(X);
  // The key's width chosen once for the whole run of samples (PremierMot's three cases).
  auto Remplir = [&](auto Largeur) {
    for (int32_t s = Debut; s < Fin; ++s, Cle += Pas) Mots[s] = PremierMot(Cle, Largeur);
  };
  if (W >= 12)
    Remplir(std::integral_constant<size_t, 12>{});
  else if (W == 8)
    Remplir(std::integral_constant<size_t, 8>{});
  else
    Remplir(std::integral_constant<size_t, 4>{});
}

// Moves the entries of Nombre slots from slot j of block De to slot k of block Vers.
void DeplacerEmplacements(const TypeIndexXi& X, TypeBlocXi* Vers, int32_t k, const TypeBlocXi* De, int32_t j,
                          int32_t Nombre) {
  if (Nombre <= 0) return;
  std::memmove(Emplacement(X, Vers, k), Emplacement(X, De, j), static_cast<size_t>(Nombre) * LargeurEntree(X));
  Echantillonner(X, Vers, k, k + Nombre - 1);
}

// Makes room for a new entry k in a block of Nombre entries (fewer than its capacity): the entries
// before k shift one slot down when there are fewer of them and a slot is free below, else the
// entries from k shift one slot up.
void OuvrirPlace(const TypeIndexXi& X, TypeBlocXi* Bloc, int32_t k, int32_t Nombre) {
  const int32_t Premier = Bloc->Premier;
  if (Premier > 0 && (k < Nombre - k || Premier + Nombre == X.CapaciteBloc)) {
    DeplacerEmplacements(X, Bloc, Premier - 1, Bloc, Premier, k);
    Bloc->Premier = Premier - 1;
  } else {
    DeplacerEmplacements(X, Bloc, Premier + k + 1, Bloc, Premier + k, Nombre - k);
  }
}

// Takes entry k out of a block of Nombre entries, shifting the shorter side of it.
void FermerPlace(const TypeIndexXi& X, TypeBlocXi* Bloc, int32_t k, int32_t Nombre) {
  const int32_t Premier = Bloc->Premier;
  if (k < Nombre - 1 - k) {
    DeplacerEmplacements(X, Bloc, Premier + 1, Bloc, Premier, k);
    Bloc->Premier = Premier + 1;
  } else {
    DeplacerEmplacements(X, Bloc, Premier + k, Bloc, Premier + k + 1, Nombre - 1 - k);
  }
}

void EcrireEntree(const TypeIndexXi& X, TypeBlocXi* Bloc, int32_t k, uint32_t Numero, const uint8_t* Cle) {
  uint8_t* Entree = CleBloc(X, Bloc, k);
  if (X.LargeurCle > 0) std::memcpy(Entree, Cle, static_cast<size_t>(X.LargeurCle));
  std::memcpy(Entree + X.LargeurCle, &Numero, sizeof Numero);
  Echantillonner(X, Bloc, Bloc->Premier + k, Bloc->Premier + k);
}

// Blocks of one group share the start that DebutsGroupes keeps (see runtime/XiInterne.h).
constexpr int32_t BlocsParGroupe = 32;

int32_t GroupeDe(int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(b) / BlocsParGroupe);
}

// Groups the directory has room for when it has room for Blocs blocks.
size_t GroupesPour(int32_t Blocs) {
  return static_cast<size_t>(Blocs) / BlocsParGroupe + 1;
}

// Groups holding the index's blocks.
int32_t GroupesEnUsage(const TypeIndexXi& X) {
  return static_cast<int32_t>((static_cast<uint32_t>(X.NombreBlocs) + BlocsParGroupe - 1) / BlocsParGroupe);
}

// The entries before block b: from the directory, so that finding a block opens none (a block's
// own count lies in a line that a search may not otherwise fetch).
uint32_t DebutBloc(const TypeIndexXi& X, int32_t b) {
  return X.DebutsGroupes[GroupeDe(b)] + X.Debuts[b];
}

// The entries before block b + 1.
uint32_t FinBloc(const TypeIndexXi& X, int32_t b) {
  return b + 1 < X.NombreBlocs ? DebutBloc(X, b + 1) : X.NombreEntrees;
}

// The block holding position P (1 ≤ P ≤ entries): the block of the last lookup or one of its
// neighbours when a walk steps, else a binary search over the starts of the blocks.
bool BlocContient(const TypeIndexXi& X, int32_t b, uint32_t P) {
  return b >= 0 && b < X.NombreBlocs && DebutBloc(X, b) < P && P <= FinBloc(X, b);
}

// The first of the items Debut .. Debut + Reste − 1 that is not Avant(k), Debut + Reste when none,
// the items being ordered so that those Avant come first: by halvings without branches, since which
// half holds the answer is a toss-up the processor would mispredict at every step.
template <typename FAvant>
int32_t PremierSansBranche(int32_t Debut, int32_t Reste, FAvant Avant) {
  if (Reste <= 0) return Debut;
  while (Reste > 1) {
    const int32_t Moitie = Reste / 2;
    Debut = Avant(Debut + Moitie - 1) ? Debut + Moitie : Debut;
    Reste -= Moitie;
  }
  return Debut + (Avant(Debut) ? 1 : 0);
}

[[gnu::noinline]] int32_t TrouverBlocAilleurs(TypeIndexXi& X, uint32_t P) {
  for (int32_t b : {X.BlocCurseur + 1, X.BlocCurseur - 1})
    if (BlocContient(X, b, P)) return X.BlocCurseur = b;
  // The last group, then the last block in it, starting before P (block 0 starts before every position).
  const int32_t g = PremierSansBranche(0, GroupesEnUsage(X),
                                       [&](int32_t k) { return X.DebutsGroupes[k] < P; }) - 1;
  const uint32_t Dans = P - X.DebutsGroupes[g];
  const int32_t Premier = g * BlocsParGroupe;
  return X.BlocCurseur = PremierSansBranche(Premier, std::min(BlocsParGroupe, X.NombreBlocs - Premier),
                                            [&](int32_t b) { return X.Debuts[b] < Dans; }) - 1;
}

// A walk steps inside one block hundreds of times for each step into the next: that check comes
// first and costs a few instructions.
inline int32_t TrouverBloc(TypeIndexXi& X, uint32_t P) {
  if (BlocContient(X, X.BlocCurseur, P)) return X.BlocCurseur;
  return TrouverBlocAilleurs(X, P);
}

uint32_t Entree(TypeIndexXi& X, uint32_t P) {
  const int32_t b = TrouverBloc(X, P);
  return NumeroBloc(X, X.Blocs[b], static_cast<int32_t>(P - 1 - DebutBloc(X, b)));
}

// Whether a search of X for record N will answer the position the index remembers (Rechercher's
// first check, for a search ParNumero).
bool PositionRetenueEst(TypeIndexXi& X, uint32_t Nombre, uint32_t N) {
  return X.PositionRetenue >= 1 && X.PositionRetenue <= Nombre && Entree(X, X.PositionRetenue) == N;
}

// The inline key of the entry at position P; the index has inline keys.
const uint8_t* CleEntree(TypeIndexXi& X, uint32_t P) {
  const int32_t b = TrouverBloc(X, P);
  return CleBloc(X, X.Blocs[b], static_cast<int32_t>(P - 1 - DebutBloc(X, b)));
}

// Gives X the directory's arrays of De (none when De has none), without freeing X's.
void PrendreRepertoire(TypeIndexXi& X, const TypeIndexXi& De) {
  X.Blocs = De.Blocs;
  X.Debuts = De.Debuts;
  X.DebutsGroupes = De.DebutsGroupes;
  X.Derniers = De.Derniers;
  X.ClesDernieres = De.ClesDernieres;
  X.MotsDerniers = De.MotsDerniers;
}

// Frees the directory's arrays (not the blocks) and forgets them.
void LibererRepertoire(TypeIndexXi& X) {
  for (void* Tableau : {static_cast<void*>(X.Blocs), static_cast<void*>(X.Debuts), static_cast<void*>(X.DebutsGroupes),
                        static_cast<void*>(X.Derniers), static_cast<void*>(X.ClesDernieres),
                        static_cast<void*>(X.MotsDerniers)})
    std::free(Tableau);
  PrendreRepertoire(X, TypeIndexXi{});
}

// Makes sure that one insertion into the index will not need memory: a spare block for a split and
// room for one more block in the directory. False when memory is exhausted; nothing is lost then.
[[gnu::noinline]] bool PreparerIndexAvecMemoire(TypeIndexXi& X) {
  if (X.BlocDeReserve == nullptr) {
    void* Bloc = ReserveBlocsIndex().Prendre(TailleBloc(X));
    X.BlocDeReserve = static_cast<TypeBlocXi*>(Bloc != nullptr ? Bloc : Allouer(TailleBloc(X)));
    if (X.BlocDeReserve == nullptr) return false;
  }
  if (X.BlocsAlloues > X.NombreBlocs) return true;
  const int32_t Alloues = std::max(8, X.BlocsAlloues * 2);
  const size_t W = static_cast<size_t>(X.LargeurCle);
  const auto Blocs = static_cast<size_t>(X.NombreBlocs);
  TypeIndexXi Nouvel{};
  Nouvel.Blocs = AllouerZero<TypeBlocXi*>(static_cast<size_t>(Alloues));
  Nouvel.Debuts = AllouerZero<uint32_t>(static_cast<size_t>(Alloues));
  Nouvel.DebutsGroupes = AllouerZero<uint32_t>(GroupesPour(Alloues));
  Nouvel.Derniers = AllouerZero<uint32_t>(static_cast<size_t>(Alloues));
  Nouvel.ClesDernieres = AllouerZero<uint8_t>(static_cast<size_t>(Alloues) * W);
  Nouvel.MotsDerniers = AllouerZero<uint64_t>(W > 0 ? static_cast<size_t>(Alloues) : 0);
  if (Nouvel.Blocs == nullptr || Nouvel.Debuts == nullptr || Nouvel.DebutsGroupes == nullptr ||
      Nouvel.Derniers == nullptr || Nouvel.ClesDernieres == nullptr || Nouvel.MotsDerniers == nullptr) {
    LibererRepertoire(Nouvel);
    return false;
  }
  if (Blocs > 0) {
    std::memcpy(Nouvel.Blocs, X.Blocs, Blocs * sizeof *X.Blocs);
    std::memcpy(Nouvel.Debuts, X.Debuts, Blocs * sizeof *X.Debuts);
    std::memcpy(Nouvel.DebutsGroupes, X.DebutsGroupes, GroupesPour(X.NombreBlocs) * sizeof *X.DebutsGroupes);
    std::memcpy(Nouvel.Derniers, X.Derniers, Blocs * sizeof *X.Derniers);
    if (W > 0) {
      std::memcpy(Nouvel.ClesDernieres, X.ClesDernieres, Blocs * W);
      std::memcpy(Nouvel.MotsDerniers, X.MotsDerniers, Blocs * sizeof *X.MotsDerniers);
    }
  }
  LibererRepertoire(X);
  PrendreRepertoire(X, Nouvel);
  X.BlocsAlloues = Alloues;
  return true;
}

// Nearly always the spare block and the room are there already: that check is inlined.
inline bool PreparerIndex(TypeIndexXi& X) {
  return (X.BlocDeReserve != nullptr && X.BlocsAlloues > X.NombreBlocs) || PreparerIndexAvecMemoire(X);
}

// Refreshes the last entries of blocks Premier .. Dernier in the directory after they changed. Only
// those: each other block's last entry lies in a line the change did not fetch.
void NoterDerniers(TypeIndexXi& X, int32_t Premier, int32_t Dernier) {
  const size_t W = static_cast<size_t>(X.LargeurCle);
  for (int32_t k = std::max(0, Premier); k <= Dernier && k < X.NombreBlocs; ++k) {
    const TypeBlocXi* Bloc = X.Blocs[k];
    if (Bloc->Nombre == 0) {
      X.Derniers[k] = 0;
      continue;
    }
    X.Derniers[k] = NumeroBloc(X, Bloc, Bloc->Nombre - 1);
    if (W > 0) {
      const uint8_t* Cle = CleBloc(X, Bloc, Bloc->Nombre - 1);
      std::memcpy(X.ClesDernieres + static_cast<size_t>(k) * W, Cle, W);
      X.MotsDerniers[k] = PremierMot(Cle, W);
    }
  }
}

// A block coming in or going out of the directory moves the blocks after it from group to group:
// their starts are made whole for the move (DebutsEntiers), then counted again from their new
// groups' (DebutsDansGroupes). A split or a merge happens once in many insertions or deletions.
void DebutsEntiers(TypeIndexXi& X, int32_t Premier) {
  for (int32_t k = Premier; k < X.NombreBlocs; ++k) X.Debuts[k] += X.DebutsGroupes[GroupeDe(k)];
}

void DebutsDansGroupes(TypeIndexXi& X, int32_t Premier) {
  if (Premier >= X.NombreBlocs) return;
  // The groups that begin at Premier or after take their first block's start; one that begins
  // before keeps its own, its blocks before Premier unmoved.
  for (int32_t g = GroupeDe(Premier); g < GroupesEnUsage(X); ++g)
    if (g * BlocsParGroupe >= Premier) X.DebutsGroupes[g] = X.Debuts[g * BlocsParGroupe];
  for (int32_t k = Premier; k < X.NombreBlocs; ++k) X.Debuts[k] -= X.DebutsGroupes[GroupeDe(k)];
}

// Moves the directory's entries of blocks De .. end to Vers (one place up or down).
void DecalerRepertoire(TypeIndexXi& X, int32_t Vers, int32_t De) {
  const size_t Suivants = static_cast<size_t>(X.NombreBlocs - De);
  const size_t W = static_cast<size_t>(X.LargeurCle);
  std::memmove(X.Blocs + Vers, X.Blocs + De, Suivants * sizeof *X.Blocs);
  std::memmove(X.Debuts + Vers, X.Debuts + De, Suivants * sizeof *X.Debuts);
  std::memmove(X.Derniers + Vers, X.Derniers + De, Suivants * sizeof *X.Derniers);
  if (W > 0) {
    std::memmove(X.ClesDernieres + Vers * W, X.ClesDernieres + De * W, Suivants * W);
    std::memmove(X.MotsDerniers + Vers, X.MotsDerniers + De, Suivants * sizeof *X.MotsDerniers);
  }
}

// Puts block Bloc in the directory at place b, Debut entries before it.
void PlacerBloc(TypeIndexXi& X, int32_t b, TypeBlocXi* Bloc, uint32_t Debut) {
  DebutsEntiers(X, b);
  DecalerRepertoire(X, b + 1, b);
  X.Blocs[b] = Bloc;
  X.Debuts[b] = Debut;
  ++X.NombreBlocs;
  DebutsDansGroupes(X, b);
}

// Takes block b out of the directory and keeps it as the spare, or frees it.
void EnleverBloc(TypeIndexXi& X, int32_t b) {
  TypeBlocXi* Bloc = X.Blocs[b];
  DebutsEntiers(X, b);
  DecalerRepertoire(X, b, b + 1);
  --X.NombreBlocs;
  DebutsDansGroupes(X, b);
  if (X.BlocDeReserve == nullptr)
    X.BlocDeReserve = Bloc;
  else
    ReserveBlocsIndex().Garder(Bloc, TailleBloc(X));
}

// Adds Pas (1, or ~0u for -1) to the starts of blocks Premier and after: to those of the blocks
// after it in its group, and to those of the groups after it.
void DecalerDebuts(TypeIndexXi& X, int32_t Premier, uint32_t Pas) {
  if (Premier >= X.NombreBlocs) return;
  int32_t g = GroupeDe(Premier);
  if (Premier % BlocsParGroupe != 0) {
    const int32_t Fin = std::min(X.NombreBlocs, (g + 1) * BlocsParGroupe);
    for (int32_t k = Premier; k < Fin; ++k) X.Debuts[k] += Pas;
    ++g;
  }
  for (const int32_t Groupes = GroupesEnUsage(X); g < Groupes; ++g) X.DebutsGroupes[g] += Pas;
}

TypeBlocXi* PrendreReserve(TypeIndexXi& X) {
  TypeBlocXi* Bloc = X.BlocDeReserve;
  X.BlocDeReserve = nullptr;
  Bloc->Nombre = 0;
  Bloc->Premier = 0;
  return Bloc;
}

// Inserts Numero with its inline key Cle at position P of an index holding Nombre entries
// (1 ≤ P ≤ Nombre + 1). The index must have been prepared (PreparerIndex): this allocates nothing.
void InsererNumero(TypeIndexXi& X, uint32_t P, uint32_t Numero, const uint8_t* Cle, uint32_t Nombre) {
  X.NombrePas = 0;
  if (X.NombreBlocs == 0) PlacerBloc(X, 0, PrendreReserve(X), 0);
  int32_t b = P > Nombre ? X.NombreBlocs - 1 : TrouverBloc(X, P);
  TypeBlocXi* Bloc = X.Blocs[b];
  const int32_t Capacite = X.CapaciteBloc;
  int32_t Coupe = -1;  // the lower half of a block split in two, whose last entry changed
  // Counts from the directory: the moves need not wait for the block's own count.
  auto NombreDans = [&](int32_t k) { return static_cast<int32_t>(FinBloc(X, k) - DebutBloc(X, k)); };
  if (NombreDans(b) == Capacite) {
    const uint32_t Decalage = P - 1 - DebutBloc(X, b);
    if (Decalage == static_cast<uint32_t>(Capacite)) {
      // Past the end of a full block: start the next one, so that filling in order leaves full blocks.
      PlacerBloc(X, b + 1, PrendreReserve(X), DebutBloc(X, b) + static_cast<uint32_t>(Capacite));
      ++b;
    } else {
      // The upper half goes to the middle of a new block, with room on both sides.
      const int32_t Moitie = Capacite / 2;
      TypeBlocXi* Haut = PrendreReserve(X);
      Haut->Nombre = Capacite - Moitie;
      Haut->Premier = Moitie / 2;
      DeplacerEmplacements(X, Haut, Haut->Premier, Bloc, Bloc->Premier + Moitie, Haut->Nombre);
      Bloc->Nombre = Moitie;
      // The lower half moves to the middle of its block too: with room on one side only, the
      // insertions into it would shift the longer side half the time.
      const int32_t Milieu = (Capacite - Moitie) / 2;
      DeplacerEmplacements(X, Bloc, Milieu, Bloc, Bloc->Premier, Moitie);
      Bloc->Premier = Milieu;
      PlacerBloc(X, b + 1, Haut, DebutBloc(X, b) + Moitie);
      Coupe = b;
      if (Decalage > static_cast<uint32_t>(Moitie)) ++b;
    }
    Bloc = X.Blocs[b];
  }
  const auto Decalage = static_cast<int32_t>(P - 1 - DebutBloc(X, b));
  const bool EnFin = Decalage == NombreDans(b);
  OuvrirPlace(X, Bloc, Decalage, NombreDans(b));
  EcrireEntree(X, Bloc, Decalage, Numero, Cle);
  ++Bloc->Nombre;
  ++X.NombreEntrees;
  DecalerDebuts(X, b + 1, 1);
  // The directory keeps each block's last entry: it changes with a split or an entry put last.
  if (Coupe >= 0)
    NoterDerniers(X, Coupe, Coupe + 1);
  else if (EnFin)
    NoterDerniers(X, b, b);
  X.BlocCurseur = b;
}

// Removes the entry at position P. A block left empty leaves the directory; two neighbours that fit
// together in half a block are merged, so that deletions do not leave a trail of small blocks.
void RetirerNumero(TypeIndexXi& X, uint32_t P) {
  X.NombrePas = 0;
  int32_t b = TrouverBloc(X, P);
  TypeBlocXi* Bloc = X.Blocs[b];
  const auto Decalage = static_cast<int32_t>(P - 1 - DebutBloc(X, b));
  bool Dernier = Decalage == Bloc->Nombre - 1;
  FermerPlace(X, Bloc, Decalage, Bloc->Nombre);
  --Bloc->Nombre;
  --X.NombreEntrees;
  DecalerDebuts(X, b + 1, ~0u);
  // The neighbours' counts come from the directory: their blocks are opened only to be merged.
  auto NombreDans = [&](int32_t k) { return FinBloc(X, k) - DebutBloc(X, k); };
  if (Bloc->Nombre == 0) {
    EnleverBloc(X, b);  // the blocks after it keep their last entries
  } else {
    auto Fusionner = [&](int32_t Gauche) {  // moves block Gauche + 1 to the end of block Gauche
      TypeBlocXi* A = X.Blocs[Gauche];
      TypeBlocXi* B = X.Blocs[Gauche + 1];
      if (NombreDans(Gauche) + NombreDans(Gauche + 1) > static_cast<uint32_t>(X.CapaciteBloc / 2)) return false;
      if (A->Premier + A->Nombre + B->Nombre > X.CapaciteBloc) {
        DeplacerEmplacements(X, A, 0, A, A->Premier, A->Nombre);
        A->Premier = 0;
      }
      DeplacerEmplacements(X, A, A->Premier + A->Nombre, B, B->Premier, B->Nombre);
      A->Nombre += B->Nombre;
      EnleverBloc(X, Gauche + 1);
      Dernier = true;
      return true;
    };
    if (!(b + 1 < X.NombreBlocs && Fusionner(b)) && b > 0 && Fusionner(b - 1)) --b;
    if (Dernier) NoterDerniers(X, b, b);
  }
  // The next lookup is likely near: the cursor stays on the block (TrouverBloc checks it).
  X.BlocCurseur = std::max(0, std::min(b, X.NombreBlocs - 1));
}

// Moves the entry at Ancienne so that it lands, with its new inline key Cle, where a search answered
// Nouvelle (a position counted with the entry still at Ancienne). The index must have been prepared.
void DeplacerNumero(TypeIndexXi& X, uint32_t Ancienne, uint32_t Nouvelle, const uint8_t* Cle, uint32_t Nombre) {
  X.NombrePas = 0;
  const int32_t b = TrouverBloc(X, Ancienne);
  TypeBlocXi* Bloc = X.Blocs[b];
  const uint32_t Cible = Nouvelle > Ancienne ? Nouvelle - 1 : Nouvelle;
  const uint32_t Debut = DebutBloc(X, b);
  const uint32_t Numero = NumeroBloc(X, Bloc, static_cast<int32_t>(Ancienne - 1 - Debut));
  if (Cible > Debut && Cible <= FinBloc(X, b)) {
    // Within one block: one move of the entries between.
    const auto a = static_cast<int32_t>(Ancienne - 1 - Debut), c = static_cast<int32_t>(Cible - 1 - Debut);
    const int32_t Premier = Bloc->Premier;
    if (c > a)
      DeplacerEmplacements(X, Bloc, Premier + a, Bloc, Premier + a + 1, c - a);
    else
      DeplacerEmplacements(X, Bloc, Premier + c + 1, Bloc, Premier + c, a - c);
    EcrireEntree(X, Bloc, c, Numero, Cle);
    if (std::max(a, c) == Bloc->Nombre - 1) NoterDerniers(X, b, b);
    return;
  }
  RetirerNumero(X, Ancienne);
  InsererNumero(X, Cible, Numero, Cle, Nombre - 1);
}

template <typename F>
void PourChaqueNumero(const TypeIndexXi& X, F Faire) {
  for (int32_t b = 0; b < X.NombreBlocs; ++b)
    for (int32_t k = 0; k < X.Blocs[b]->Nombre; ++k) Faire(NumeroBloc(X, X.Blocs[b], k));
}

void LibererNumeros(TypeIndexXi& X) {
  for (int32_t b = 0; b < X.NombreBlocs; ++b) ReserveBlocsIndex().Garder(X.Blocs[b], TailleBloc(X));
  LibererRepertoire(X);
  ReserveBlocsIndex().Garder(X.BlocDeReserve, TailleBloc(X));
  X.BlocDeReserve = nullptr;
  X.NombreBlocs = X.BlocsAlloues = X.BlocCurseur = 0;
  X.NombreEntrees = 0;
  X.NombrePas = 0;
}

// Fills an empty index with Nombre entries, in that order, in full blocks: Entree(k, Cle) answers the
// number of entry k and its inline key, which it may write into Cle. False when memory is exhausted
// (the index stays empty).
// The blocks are written whole, one after the other, as the insertions one at a time at the end
// would leave them (each full but the last, its entries from slot 0), with their samples and the
// directory's entry written once a block rather than once an entry.
template <typename FEntree>
bool Remplir(TypeIndexXi& X, size_t Nombre, FEntree Entree) {
  uint8_t Cle[XiLargeurCleMaximale];
  const auto W = static_cast<size_t>(X.LargeurCle);
  for (size_t k = 0; k < Nombre;) {
    if (!PreparerIndex(X)) {
      LibererNumeros(X);
      return false;
    }
    X.NombrePas = 0;
    TypeBlocXi* Bloc = PrendreReserve(X);
    const auto Dans = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(X.CapaciteBloc), Nombre - k));
    for (int32_t s = 0; s < Dans; ++s, ++k) {
      const auto [Numero, CleK] = Entree(k, Cle);
      uint8_t* Place = Emplacement(X, Bloc, s);
      if (W > 0) std::memcpy(Place, CleK, W);
      std::memcpy(Place + W, &Numero, sizeof Numero);
    }
    Bloc->Nombre = Dans;
    Echantillonner(X, Bloc, 0, Dans - 1);
    const int32_t b = X.NombreBlocs;
    PlacerBloc(X, b, Bloc, X.NombreEntrees);
    X.NombreEntrees += static_cast<uint32_t>(Dans);
    NoterDerniers(X, b, b);
    X.BlocCurseur = b;
  }
  return true;
}

// Fills an empty index with Numeros, in that order, their inline keys read from the records of Source.
bool RemplirNumeros(TypeIndexXi& X, const std::vector<uint32_t>& Numeros, const TypeEnteteTableXi* Source) {
  return Remplir(X, Numeros.size(), [&](size_t k, uint8_t* Cle) {
    if (X.LargeurCle > 0) XiEncoderCle(X, Adresse(Source, Numeros[k]), Cle);
    return std::pair<uint32_t, const uint8_t*>{Numeros[k], Cle};
  });
}

// ---- Search -------------------------------------------------------------------------------------

// The order of two inline keys of W bytes (a multiple of 4) on all their bytes but the last, the
// flag: -1, 0 or 1. Eight bytes at a time, as big-endian words.
inline int OrdreCles(const uint8_t* A, const uint8_t* B, size_t W) {
  size_t i = 0;
  for (; i + 8 < W; i += 8) {
    const auto a = MotGrosBoutiste<uint64_t>(A + i), b = MotGrosBoutiste<uint64_t>(B + i);
    if (a != b) return a < b ? -1 : 1;
  }
  // The last word ends with the flag, which does not order.
  auto Dernier = [&](const uint8_t* Cle) -> uint64_t {
    return W - i == 8 ? MotGrosBoutiste<uint64_t>(Cle + i) >> 8 : MotGrosBoutiste<uint32_t>(Cle + i) >> 8;
  };
  const uint64_t a = Dernier(A), b = Dernier(B);
  return a == b ? 0 : (a < b ? -1 : 1);
}

// What two inline keys of W bytes tell of their keys: XiCleDifferente when their bytes differ,
// XiCleEgale when they are the same and both whole, -1 when only the records can tell. Without a
// branch on the bytes: along an index of repeated keys, whether the next entry has a new key is a
// toss-up that the processor would mispredict at every other step of a walk.
inline int32_t ConnuParClesVoisines(const uint8_t* A, const uint8_t* B, size_t W) {
  // Key bytes 0 .. W − 2 in two overlapping loads on each side, the flag left out; the width, the
  // same at every step of a walk, is the only branch.
  auto Lire8 = [](const uint8_t* Octets) {
    uint64_t Mot;
    std::memcpy(&Mot, Octets, 8);
    return Mot;
  };
  bool Egales;
#if defined(__SSE2__)
  if (W > 16 && W <= 33)
    Egales = ChampsEgaux(A, B, static_cast<int32_t>(W - 1));  // two 16-byte compares, one test
  else
#endif
  if (W > 8 && W <= 17) {
    Egales = ((Lire8(A) ^ Lire8(B)) | (Lire8(A + W - 9) ^ Lire8(B + W - 9))) == 0;
  } else if (W == 8) {
    // The flag is the highest byte as the processor reads the word.
    Egales = ((Lire8(A) ^ Lire8(B)) << 8) == 0;
  } else if (W < 8) {
    uint32_t a, b;
    std::memcpy(&a, A, 4);
    std::memcpy(&b, B, 4);
    Egales = static_cast<uint32_t>((a ^ b) << 8) == 0;
  } else {
    uint64_t Difference = 0;
    size_t i = 0;
    for (; i + 8 < W - 1; i += 8) Difference |= Lire8(A + i) ^ Lire8(B + i);
    Difference |= Lire8(A + W - 9) ^ Lire8(B + W - 9);
    Egales = Difference == 0;
  }
  static_assert(XiCleDifferente == XiCleEgale + 1 && std::endian::native == std::endian::little);
  const bool Entieres = (A[W - 1] != 0) & (B[W - 1] != 0);
  // XiCleDifferente, less 1 (XiCleEgale) for equal whole keys, less 3 (-1) for equal cut ones.
  return XiCleDifferente - static_cast<int32_t>(Egales) * (Entieres ? 1 : 3);
}

// The order of two keys given by their inline keys and their records: the inline keys decide unless
// they tie and one of them was cut, then the records do (EnregistrementB answers B's record, only
// then: it may lie anywhere in the pages).
template <typename FEnregistrement>
inline int ComparerClesLues(const TypeIndexXi& X, const uint8_t* CleA, const uint8_t* A, const uint8_t* CleB,
                            FEnregistrement EnregistrementB) {
  if (X.LargeurCle > 0) {
    const auto W = static_cast<size_t>(X.LargeurCle);
    const int Reponse = OrdreCles(CleA, CleB, W);
    if (Reponse != 0) return Reponse;
    if (CleA[W - 1] != 0 && CleB[W - 1] != 0) return 0;
    // The parts the tied bytes hold whole are equal in both: the records are compared from the first
    // other one (a name shared by many rows is not collated again at each of their comparisons).
    return ComparerDansIndex(X, A, EnregistrementB(), XiPartiesEntieres(X, CleA));
  }
  return ComparerDansIndex(X, A, EnregistrementB());
}

inline int ComparerCles(const TypeIndexXi& X, const uint8_t* CleA, const uint8_t* A, const uint8_t* CleB,
                        const uint8_t* B) {
  return ComparerClesLues(X, CleA, A, CleB, [B] { return B; });
}

// The order of an entry (its inline key CleEntree, record Numero) against a sought key (its inline
// key Cherche, the record or working record Enregistrement holding it).
inline int ComparerEntree(const TypeEnteteTableXi* E, const TypeIndexXi& X, const uint8_t* CleEntree,
                          uint32_t Numero, const uint8_t* Cherche, const uint8_t* Enregistrement) {
  return -ComparerClesLues(X, Cherche, Enregistrement, CleEntree, [E, Numero] { return Adresse(E, Numero); });
}

// The first of the entries 0 .. Nombre − 1 that is not before the key sought, Nombre when none.
// Situer(k): 1 when entry k is not before the key, 0 when it is, 2 when it is the record sought
// itself (then Exact becomes True and k is the answer). Each round fetches its Sondes − 1 probes
// together (Prelire(k)) before comparing them: a search waits for memory a few times, not once per
// halving of the range.
template <typename FSituer, typename FPrelire>
int32_t PremierPasAvant(int32_t Nombre, int32_t Sondes, FSituer Situer, FPrelire Prelire, bool& Exact) {
  int32_t Avant = -1, Apres = Nombre;  // Avant is before the key, Apres is not (or the end)
  while (Apres - Avant > 1) {
    const int32_t Pas = (Apres - Avant + Sondes - 1) / Sondes;
    for (int32_t k = Avant + Pas; k < Apres; k += Pas) Prelire(k);
    for (int32_t k = Avant + Pas; k < Apres; k += Pas) {
      const int Ordre = Situer(k);
      if (Ordre == 2) {
        Exact = true;
        return k;
      }
      if (Ordre == 1) {
        Apres = k;
        break;
      }
      Avant = k;
    }
  }
  return Apres;
}

// PremierPasAvant for a total order (inline keys): a halving search that compares one entry a step
// and, while it waits for it, fetches the entries the next two steps may compare (two, then four),
// so that each entry was asked for two steps before it is read: the search waits for memory about
// once every two steps and spends a few instructions on each.
// Fetches the entries that the next Profondeur steps of a halving search may compare, from the
// range of Reste entries at Base: 2^Profondeur − 1 of them.
template <int Profondeur, typename FPrelire>
[[gnu::always_inline]] inline void PrelireSondes(int32_t Base, int32_t Reste, FPrelire& Prelire) {
  const int32_t Moitie = Reste / 2;
  Prelire(Base + Moitie);
  if constexpr (Profondeur > 1) {
    PrelireSondes<Profondeur - 1>(Base, Reste - Moitie, Prelire);
    PrelireSondes<Profondeur - 1>(Base + Moitie, Reste - Moitie, Prelire);
  }
}

constexpr int ProfondeurPrelue = 2;

template <typename FSituer, typename FPrelire>
int32_t PremierPasAvantParMoities(int32_t Nombre, FSituer Situer, FPrelire Prelire, bool& Exact) {
  if (Nombre <= 0) return 0;
  int32_t Base = 0, Reste = Nombre;  // the answer lies in Base .. Base + Reste
  while (Reste > 1) {
    const int32_t Moitie = Reste / 2;
    Reste -= Moitie;
    PrelireSondes<ProfondeurPrelue>(Base, Reste, Prelire);
    PrelireSondes<ProfondeurPrelue>(Base + Moitie, Reste, Prelire);
    const int Ordre = Situer(Base + Moitie);
    if (Ordre == 2) {
      Exact = true;
      return Base + Moitie;
    }
    Base = Ordre == 0 ? Base + Moitie : Base;
  }
  const int Ordre = Situer(Base);
  if (Ordre == 2) Exact = true;
  return Ordre == 0 ? Base + 1 : Base;
}

// The first of Nombre items ordered by their first words (Mot(k), PremierMot of their keys) that is
// not before the key sought, whose first word is Premier: PremierPasAvantParMoities for items in
// cache. The first words decide nearly every probe: they are halved without branches, and only the
// run of items whose word ties with the key's is searched with Situer.
template <typename FMot, typename FSituer>
int32_t PremierParMots(int32_t Nombre, uint64_t Premier, FMot Mot, FSituer Situer, bool& Exact) {
  const int32_t Bas = PremierSansBranche(0, Nombre, [&](int32_t k) { return Mot(k) < Premier; });
  if (Bas == Nombre || Mot(Bas) != Premier) return Bas;
  const int32_t Haut = PremierSansBranche(Bas, Nombre - Bas, [&](int32_t k) { return Mot(k) <= Premier; });
  return Bas + PremierPasAvantParMoities(
                   Haut - Bas, [&](int32_t k) { return Situer(Bas + k); }, [](int32_t) {}, Exact);
}

// The position of record N in index X found by a scan, or Sinon when N is not there: for an index
// whose order no longer matches its keys (a changed locale, NaN keys), rather than answer another
// record's place.
uint32_t PositionParParcours(const TypeIndexXi& X, uint32_t N, uint32_t Sinon) {
  uint32_t p = 0, Position = Sinon;
  PourChaqueNumero(X, [&](uint32_t Numero) {
    ++p;
    if (Numero == N) Position = p;
  });
  return Position;
}

// Where a search with inline keys starts (Rechercher): the block the directory names, and in it the
// range of entries Debut .. Fin that its samples leave, whose lines have been asked for when Demandee.
// Bloc -1: not known, the search finds it.
struct TDepart {
  int32_t Bloc;
  int32_t Debut, Fin;
  bool Demandee;
};
constexpr TDepart SansDepart{-1, 0, 0, false};

// PremierSansBranche over two ranges at once, a step of each in turn: two searches that are
// independent (an insertion's, a deletion's, the old and new places of a change) each wait for the
// lines they read while the other works, instead of one after the other.
template <typename FAvantA, typename FAvantB>
void PremiersSansBranche(int32_t& DebutA, int32_t ResteA, FAvantA AvantA, int32_t& DebutB, int32_t ResteB,
                         FAvantB AvantB) {
  const bool AvecA = ResteA > 0, AvecB = ResteB > 0;
  auto Pas = [](int32_t& Debut, int32_t& Reste, auto& Avant) {
    const int32_t Moitie = Reste / 2;
    Debut = Avant(Debut + Moitie - 1) ? Debut + Moitie : Debut;
    Reste -= Moitie;
  };
  // Steps of both while both last, then of the longer one alone.
  while (ResteA > 1 && ResteB > 1) {
    Pas(DebutA, ResteA, AvantA);
    Pas(DebutB, ResteB, AvantB);
  }
  while (ResteA > 1) Pas(DebutA, ResteA, AvantA);
  while (ResteB > 1) Pas(DebutB, ResteB, AvantB);
  if (AvecA) DebutA += AvantA(DebutA) ? 1 : 0;
  if (AvecB) DebutB += AvantB(DebutB) ? 1 : 0;
}

// The samples of block b of X for a search whose key's first word is Premier, in two steps around
// the halving of its segments (Segment0 .. Segments − 1), which a caller may run for two searches
// at once: making it asks for the header and sample lines; Fermer, given the first segment whose
// sample is not below the key, answers the entries that can hold it and asks for their lines when
// they are one or two segments.
struct TEchantillons {
  const TypeIndexXi* X = nullptr;
  const TypeBlocXi* Bloc = nullptr;
  const uint64_t* Mots = nullptr;
  uint64_t Premier = 0;
  int32_t Place = 0, Segment0 = 0, Segments = 0, Dernier = 0;

  TEchantillons() = default;
  TEchantillons(const TypeIndexXi& Index, int32_t b, uint64_t PremierCherche)
      : X(&Index), Bloc(Index.Blocs[b]), Mots(Echantillons(Bloc)), Premier(PremierCherche) {
    // The header and every sample are asked for at once: which samples the search reads depends on
    // the header's first slot, and waiting for it before asking for them would wait twice.
    const auto* Debut = reinterpret_cast<const uint8_t*>(Bloc);
    for (int32_t Octet = 0; Octet < Index.OctetsAvantEntrees; Octet += 64) __builtin_prefetch(Debut + Octet);
    __builtin_prefetch(Debut + Index.OctetsAvantEntrees - 1);
    // The block's last entry is not before the key: the search runs over the entries before it.
    Dernier = static_cast<int32_t>(FinBloc(Index, b) - DebutBloc(Index, b)) - 1;
    Place = Bloc->Premier;
    Segment0 = Place / EntreesParSegment;
    Segments = (Place + Dernier) / EntreesParSegment;
  }
  bool Avant(int32_t s) const { return Mots[s] < Premier; }
  // Dessous: the first segment from Segment0 whose sample is not below the key.
  TDepart Fermer(int32_t b, int32_t Dessous) const {
    TDepart Depart{b, 0, Dernier, false};
    // The rare samples equal to the key's first word widen the range to the segments they end.
    int32_t Jusque = Dessous;
    while (Jusque < Segments && Mots[Jusque] == Premier) ++Jusque;
    if (Dessous > Segment0) Depart.Debut = Dessous * EntreesParSegment - Place;
    if (Jusque < Segments) Depart.Fin = Jusque * EntreesParSegment + EntreesParSegment - 1 - Place;
    // One or two segments: every line of them is asked for at once, and the halving that follows
    // waits for memory once rather than at every other step, fetching nothing more itself.
    Depart.Demandee = Depart.Fin - Depart.Debut <= 2 * EntreesParSegment;
    if (Depart.Demandee) {
      const size_t Pas = LargeurEntree(*X);
      const uint8_t* Entree0 = CleBloc(*X, Bloc, 0);
      for (const uint8_t *Ligne = Entree0 + static_cast<size_t>(Depart.Debut) * Pas,
                         *Fin = Entree0 + static_cast<size_t>(Depart.Fin) * Pas;
           Ligne <= Fin; Ligne += 64)
        __builtin_prefetch(Ligne);
    }
    return Depart;
  }
};

// Where two searches with inline keys start (Cle: the inline key each seeks in its index, which
// may be the same index), their halvings of the directory and then of the samples made together
// (PremiersSansBranche). A search that its key's first word does not settle (it ties with a block's
// last key; its index has no inline keys, no block) keeps Bloc -1 and is left to Rechercher; one
// past every block keeps only its Bloc.
void DepartsDeDeux(const TypeIndexXi& A, const uint8_t* CleA, const TypeIndexXi& B, const uint8_t* CleB,
                   TDepart& DepartA, TDepart& DepartB) {
  auto Premier = [](const TypeIndexXi& X, const uint8_t* Cle) {
    return X.LargeurCle > 0 ? PremierMot(Cle, static_cast<size_t>(X.LargeurCle)) : 0;
  };
  const uint64_t PremierA = Premier(A, CleA), PremierB = Premier(B, CleB);
  int32_t BasA = 0, BasB = 0;
  PremiersSansBranche(
      BasA, A.LargeurCle > 0 ? A.NombreBlocs : 0, [&](int32_t b) { return A.MotsDerniers[b] < PremierA; },
      BasB, B.LargeurCle > 0 ? B.NombreBlocs : 0, [&](int32_t b) { return B.MotsDerniers[b] < PremierB; });
  // As PremierParMots: a block whose last key's first word ties with the key's needs whole keys.
  auto Regle = [](const TypeIndexXi& X, int32_t Bas, uint64_t Premier) {
    return X.LargeurCle > 0 && X.NombreBlocs > 0 && (Bas == X.NombreBlocs || X.MotsDerniers[Bas] != Premier);
  };
  const bool AvecA = Regle(A, BasA, PremierA), AvecB = Regle(B, BasB, PremierB);
  DepartA = TDepart{AvecA ? BasA : -1, 0, 0, false};
  DepartB = TDepart{AvecB ? BasB : -1, 0, 0, false};
  const bool DansA = AvecA && BasA < A.NombreBlocs, DansB = AvecB && BasB < B.NombreBlocs;
  if (!DansA && !DansB) return;
  const TEchantillons EA = DansA ? TEchantillons(A, BasA, PremierA) : TEchantillons();
  const TEchantillons EB = DansB ? TEchantillons(B, BasB, PremierB) : TEchantillons();
  int32_t DessousA = EA.Segment0, DessousB = EB.Segment0;
  PremiersSansBranche(
      DessousA, EA.Segments - EA.Segment0, [&](int32_t s) { return EA.Avant(s); }, DessousB,
      EB.Segments - EB.Segment0, [&](int32_t s) { return EB.Avant(s); });
  if (DansA) DepartA = EA.Fermer(BasA, DessousA);
  if (DansB) DepartB = EB.Fermer(BasB, DessousB);
}

// The first position of index I whose entry is not before (Cle, N) in the index's order, from 1 to
// record count + 1; it is remembered by the index. CleEncodee: the inline key of Cle when the caller
// has it (null: made here). ParNumero: the sought entry is record N itself, so the remembered
// position is tried first and meeting N ends the search. Depart: where the search starts when the
// caller found it for the inline key CleEncodee (DepartsDeDeux), null or Bloc -1 when not. On index
// 0 a record's position is the count of numbers in use up to it, counted in the pages' bits; a
// search of index 0 for number 0 finds nothing and answers 0.
uint32_t Rechercher(TypeEnteteTableXi* E, int32_t I, const uint8_t* Cle, uint32_t N, bool ParNumero,
                    const uint8_t* CleEncodee = nullptr, const TDepart* Depart = nullptr) {
  TypeIndexXi& X = E->Index[I];
  const uint32_t Nombre = static_cast<uint32_t>(E->NombreEnregistrements);
  auto Trouve = [&](uint32_t Position) {
    X.PositionRetenue = Position;
    return Position;
  };
  if (I == 0) {
    // A number not in use sought ParNumero answers the place it would take, after those below it.
    if (N == 0) return Trouve(0);
    if (N > static_cast<uint32_t>(E->Capacite)) return Trouve(ParNumero ? Nombre + 1 : 0);
    return Trouve(RangNumero(E, N) + (ParNumero && !NumeroValide(E, N) ? 1 : 0));
  }
  if (ParNumero && PositionRetenueEst(X, Nombre, N)) return X.PositionRetenue;

  uint8_t Tampon[XiLargeurCleMaximale];
  const uint8_t* Cherche = CleEncodee;
  if (X.LargeurCle > 0 && Cherche == nullptr) {
    XiEncoderCle(X, Cle, Tampon);
    Cherche = Tampon;
  }
  const size_t W = static_cast<size_t>(X.LargeurCle);
  // The order of an entry (its inline key CleEntree, its record Numero) against (Cle, N): 1 when the
  // entry is not before (Cle, N), 0 when it is, 2 when it is record N itself of a search ParNumero.
  auto Situer = [&](const uint8_t* CleEntree, uint32_t Numero) {
    if (ParNumero && Numero == N) return 2;
    const int Reponse = ComparerEntree(E, X, CleEntree, Numero, Cherche, Cle);
    return Reponse > 0 || (Reponse == 0 && Numero >= N) ? 1 : 0;
  };
  // With inline keys a probe whose first word differs from the key sought's is decided by it, and
  // the first word's line is the one to fetch; without them a probe reads the record, scattered over
  // the pages, and each round of the search fetches its probes' records before comparing them.
  const uint64_t PremierCherche = W > 0 ? PremierMot(Cherche, W) : 0;
  // The entry's number is read only when its first word ties (entries keep it unaligned).
  auto Lu = [](const uint8_t* Numero) {
    uint32_t Valeur;
    std::memcpy(&Valeur, Numero, sizeof Valeur);
    return Valeur;
  };
  auto SituerEntree = [&](const uint8_t* CleEntree, const uint8_t* Numero) {
    if (W > 0) {
      const uint64_t Premier = PremierMot(CleEntree, W);
      if (Premier != PremierCherche) return Premier < PremierCherche ? 0 : 1;
    }
    return Situer(CleEntree, Lu(Numero));
  };
  const int32_t PlaceCle = X.NombreParties > 0 ? X.Parties[0].Place : 0;
  auto Prelire = [&](const uint8_t* CleEntree, const uint8_t* Numero) {
    if (W > 0)
      __builtin_prefetch(CleEntree);
    else
      __builtin_prefetch(Adresse(E, Lu(Numero)) + PlaceCle);
  };
  bool Exact = false;
  auto PremierNonAvant = [&](int32_t Nombre, auto SituerK, auto PrelireK) {
    return W > 0 ? PremierPasAvantParMoities(Nombre, SituerK, PrelireK, Exact)
                 : PremierPasAvant(Nombre, 16, SituerK, PrelireK, Exact);
  };
  // The first block whose last entry is not before the key, then the first such entry in it.
  auto CleDerniere = [&](int32_t b) { return X.ClesDernieres + static_cast<size_t>(b) * W; };
  auto DernierNumero = [&](int32_t b) { return reinterpret_cast<const uint8_t*>(X.Derniers + b); };
  auto SituerBloc = [&](int32_t b) { return SituerEntree(CleDerniere(b), DernierNumero(b)); };
  // With inline keys the directory is halved on the first words of its keys, kept side by side.
  if (Depart != nullptr && Depart->Bloc < 0) Depart = nullptr;
  int32_t Bas;
  if (Depart != nullptr)
    Bas = Depart->Bloc;
  else if (W > 0)
    Bas = PremierParMots(
        X.NombreBlocs, PremierCherche, [&](int32_t b) { return X.MotsDerniers[b]; }, SituerBloc, Exact);
  else
    Bas = PremierNonAvant(X.NombreBlocs, SituerBloc,
                          [&](int32_t b) { Prelire(CleDerniere(b), DernierNumero(b)); });
  if (Exact) return Trouve(FinBloc(X, Bas));
  uint32_t Position = Nombre + 1;
  if (Bas < X.NombreBlocs) {
    const TypeBlocXi* Bloc = X.Blocs[Bas];
    // Entry j of the block, from its slot 0 worked out once: the halving below reaches entries only.
    const uint8_t* Entree0 = CleBloc(X, Bloc, 0);
    const size_t PasEntree = LargeurEntree(X);
    auto CleJ = [&](int32_t j) { return Entree0 + static_cast<size_t>(j) * PasEntree; };
    auto NumeroEntree = [&](int32_t j) { return CleJ(j) + W; };
    TDepart Tranche;
    if (Depart != nullptr) {
      Tranche = *Depart;
    } else if (W > 0) {
      // The samples of the slots of entries 0 .. Fin − 1: those whose first word is below the key's
      // end segments that lie wholly before it; the first one above it is an entry that is not
      // before it. Halvings without branches over a few lines.
      const TEchantillons Jalons(X, Bas, PremierCherche);
      Tranche = Jalons.Fermer(Bas, PremierSansBranche(Jalons.Segment0, Jalons.Segments - Jalons.Segment0,
                                                      [&](int32_t s) { return Jalons.Avant(s); }));
    } else {
      // The block's last entry is not before the key: the search runs over the entries before it.
      Tranche = {Bas, 0, static_cast<int32_t>(FinBloc(X, Bas) - DebutBloc(X, Bas)) - 1, false};
    }
    const int32_t Debut = Tranche.Debut, Fin = Tranche.Fin;
    const bool SegmentsDemandes = Tranche.Demandee;
    auto SituerJ = [&](int32_t j) { return SituerEntree(CleJ(Debut + j), NumeroEntree(Debut + j)); };
    const int32_t k =
        Debut + (SegmentsDemandes ? PremierPasAvantParMoities(Fin - Debut, SituerJ, [](int32_t) {}, Exact)
                                  : PremierNonAvant(Fin - Debut, SituerJ, [&](int32_t j) {
                                      Prelire(CleJ(Debut + j), NumeroEntree(Debut + j));
                                    }));
    Position = DebutBloc(X, Bas) + static_cast<uint32_t>(k) + 1;
    X.BlocCurseur = Bas;
  }
  if (ParNumero && (Position > Nombre || Entree(X, Position) != N)) Position = PositionParParcours(X, N, Position);
  return Trouve(Position);
}

// ---- Deferred indexes ----------------------------------------------------------------------------

// True for the strings' routine and the callers' own, which may cost more than reading inline keys.
bool RoutineLente(TypeComparaisonXi C) {
  for (TypeComparaisonXi Rapide :
       {ComparerCardinal, ComparerCardinalDecroissant, ComparerEntier, ComparerOctet, ComparerOctetDecroissant,
        ComparerOctets, ComparerReels, ComparerReelsDecroissant, ComparerTableauCardinaux, XiComparerPartieVide})
    if (C == Rapide) return false;
  return true;
}

void LibererClesDifferees(TypeIndexXi& X) {
  std::free(X.CasesDifferees);
  X.CasesDifferees = nullptr;
  X.CapaciteDifferees = X.NombreDifferees = 0;
  std::free(X.ClesInserees);
  X.ClesInserees = nullptr;
  X.CapaciteClesInserees = 0;
}

// Records whose keys a deferred unique index has room for at first; the room doubles as it fills.
constexpr uint32_t CapaciteClesInitiale = 256;

// Room in the kept keys of the deferred unique index X for record Numero. Without memory for it, no
// key is kept any more: the build encodes them all.
void PreparerClesInserees(TypeIndexXi& X, uint32_t Numero) {
  if (X.ClesInserees == nullptr || Numero <= X.CapaciteClesInserees) return;
  const auto W = static_cast<size_t>(X.LargeurCle);
  const uint32_t Capacite = std::max(Numero, X.CapaciteClesInserees * 2);
  auto* Cles = static_cast<uint8_t*>(Allouer(size_t{Capacite} * W));
  if (Cles != nullptr) std::memcpy(Cles, X.ClesInserees, size_t{X.CapaciteClesInserees} * W);
  std::free(X.ClesInserees);
  X.ClesInserees = Cles;
  X.CapaciteClesInserees = Cles != nullptr ? Capacite : 0;
}

// The hash of an inline key of W bytes (all of them: two equal keys have the same bytes, the flag
// included).
uint64_t HacherCle(const uint8_t* Cle, size_t W) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ W;
  size_t i = 0;
  for (; i + 8 <= W; i += 8) {
    uint64_t Mot;
    std::memcpy(&Mot, Cle + i, 8);
    h = (h ^ Mot) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  uint64_t Reste = 0;
  std::memcpy(&Reste, Cle + i, W - i);
  h = (h ^ Reste) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

// The class of a double for the hash of a deferred unique index: doubles that compare equal
// (OrdreReels) fall in the same class or in two neighbouring ones. Below 4 in magnitude (and NaN),
// one class; above, the double's bits in the order of the values, cut by 2^20 units of the last
// place, wide beside the tolerance (about 2^14 of them).
uint64_t ClasseReel(double x) {
  if (!(std::fabs(x) >= 4)) return 0;
  const auto Bits = std::bit_cast<uint64_t>(x);
  return ((Bits >> 63) != 0 ? ~Bits : Bits | uint64_t{1} << 63) >> 20;
}

// The hash of a deferred unique index's key: its inline key's hash and the class of the double of
// its first part without inline form, when that part compares doubles (a birth date after a name:
// the rows that share a name are told apart by it).
uint64_t HacherAvecClasse(uint64_t HacheCle, uint64_t Classe) {
  uint64_t h = HacheCle ^ (Classe * 0x9E3779B97F4A7C15ull);
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 29);
}

// The double the hash of index X classes in Enregistrement: its address, null when none.
const uint8_t* ReelHache(const TypeIndexXi& X, const uint8_t* Enregistrement) {
  const int32_t p = XiPremierePartieHorsCle(X);
  if (p < 0) return nullptr;
  const TypePartieCleXi& Partie = X.Parties[p];
  if ((Partie.Comparer != ComparerReels && Partie.Comparer != ComparerReelsDecroissant) || Partie.Taille < 8)
    return nullptr;
  return Enregistrement + Partie.Place;
}

// Room in the hash table of the deferred unique index X for one more record. False when memory is
// exhausted (nothing changed).
bool PreparerClesDifferees(TypeIndexXi& X) {
  if ((X.NombreDifferees + 1) * 2 <= X.CapaciteDifferees) return true;
  const uint32_t Capacite = std::max<uint32_t>(64, X.CapaciteDifferees * 2);
  uint64_t* Cases = AllouerZero<uint64_t>(Capacite);
  if (Cases == nullptr) return false;
  for (uint32_t c = 0; c < X.CapaciteDifferees; ++c) {
    if (X.CasesDifferees[c] == 0) continue;
    uint32_t k = static_cast<uint32_t>(X.CasesDifferees[c] >> 32) & (Capacite - 1);
    while (Cases[k] != 0) k = (k + 1) & (Capacite - 1);
    Cases[k] = X.CasesDifferees[c];
  }
  std::free(X.CasesDifferees);
  X.CasesDifferees = Cases;
  X.CapaciteDifferees = Capacite;
  return true;
}

// True when A and B have equal keys in index X: every part equal, those of the engine's number and
// double routines tried first (a birth date tells apart most of the rows sharing a name), strings and
// callers' routines last.
bool ClesEgalesDansIndex(const TypeIndexXi& X, const uint8_t* A, const uint8_t* B) {
  for (const bool Lentes : {false, true})
    for (int32_t p = 0; p < X.NombreParties; ++p) {
      const TypePartieCleXi& Partie = X.Parties[p];
      if (RoutineLente(Partie.Comparer) == Lentes &&
          Partie.Comparer(A + Partie.Place, B + Partie.Place, Partie.Taille) != 0)
        return false;
    }
  return true;
}

// The record other than Numero whose key in the deferred unique index X equals the one of
// Enregistrement (hash Hache); 0 when none. A record's case is found from the high half of its
// hash, which it keeps: the table grows without encoding a key again.
uint32_t ChercherCleDifferee(const TypeEnteteTableXi* E, const TypeIndexXi& X, const uint8_t* Enregistrement,
                             uint64_t Hache, uint32_t Numero) {
  if (X.CapaciteDifferees == 0) return 0;
  const uint32_t Masque = X.CapaciteDifferees - 1;
  const uint32_t Etiquette = static_cast<uint32_t>(Hache >> 32);
  for (uint32_t k = Etiquette & Masque; X.CasesDifferees[k] != 0; k = (k + 1) & Masque) {
    const uint64_t Case = X.CasesDifferees[k];
    const auto Autre = static_cast<uint32_t>(Case);
    if (static_cast<uint32_t>(Case >> 32) != Etiquette || Autre == Numero) continue;
    // Equal hashes: the keys compared by their routines, without encoding the other one.
    if (ClesEgalesDansIndex(X, Enregistrement, Adresse(E, Autre))) return Autre;
  }
  return 0;
}

void AjouterCleDifferee(TypeIndexXi& X, uint64_t Hache, uint32_t Numero) {
  const uint32_t Masque = X.CapaciteDifferees - 1;
  uint32_t k = static_cast<uint32_t>(Hache >> 32) & Masque;
  while (X.CasesDifferees[k] != 0) k = (k + 1) & Masque;
  X.CasesDifferees[k] = (Hache >> 32 << 32) | Numero;
  ++X.NombreDifferees;
}

// The bits of the double at Octets as a number that orders as the doubles do (the negative ones
// reversed, NaNs past the infinities), a strict order.
inline uint64_t OrdreTotalReel(const uint8_t* Octets) {
  uint64_t Bits;
  std::memcpy(&Bits, Octets, sizeof Bits);
  return (Bits >> 63) != 0 ? ~Bits : Bits | uint64_t{1} << 63;
}

// An entry of a deferred index's build: the first two words of its key, and its place among the
// records.
struct TypeRang {
  uint64_t Mot;
  uint64_t Mot2;
  uint32_t k;
};

// The bytes of an inline key of W bytes that follow those of PremierMot, up to the sixteenth, its
// flag left out, as a number that orders as they do: what OrdreCles compares second (0 when the
// first word holds the whole key). Names sharing their first eight bytes (a surname) are mostly told
// apart there.
inline uint64_t SecondMot(const uint8_t* Cle, size_t W) {
  if (W < 12) return 0;
  if (W > 16) return MotGrosBoutiste<uint64_t>(Cle + 8);
  if (W == 16) return MotGrosBoutiste<uint64_t>(Cle + 8) >> 8;
  return MotGrosBoutiste<uint32_t>(Cle + 8) >> 8;
}

// The bytes o to o + 7 of an inline key of W bytes (o a multiple of 8) as a number that orders as
// they do, the flag left out; 0 past the key. PremierMot and SecondMot are its first two.
inline uint64_t MotDeCle(const uint8_t* Cle, size_t W, size_t o) {
  if (o + 8 < W) return MotGrosBoutiste<uint64_t>(Cle + o);
  if (o + 8 == W) return MotGrosBoutiste<uint64_t>(Cle + o) >> 8;
  if (o + 4 == W) return MotGrosBoutiste<uint32_t>(Cle + o) >> 8;
  return 0;
}

// Sorts the entries [A, B), whose inline keys (Cles, W bytes each) are equal on their bytes before
// o and which stand in record order, by the rest of those bytes, ties in record order: the next
// sixteen bytes of each key are copied into its entry and the entries sorted on them, then each run
// still equal sorted on the sixteen after. Rows sharing a surname (hundreds in a large base) are
// thus ordered by a few sorts of 24-byte entries side by side, where comparing their whole keys
// would read keys scattered over the build's megabytes at every comparison. Departager receives
// each run of two entries or more whose keys have the same bytes, in record order.
template <typename F>
void TrierSuiteCles(TypeRang* A, TypeRang* B, const uint8_t* Cles, size_t W, size_t o, F& Departager) {
  if (o >= W) {
    Departager(A, B);
    return;
  }
  for (TypeRang* R = A; R != B; ++R) {
    const uint8_t* Cle = Cles + size_t{R->k} * W;
    R->Mot = MotDeCle(Cle, W, o);
    R->Mot2 = MotDeCle(Cle, W, o + 8);
  }
  const auto Avant = [](const TypeRang& X, const TypeRang& Y) {
    if (X.Mot != Y.Mot) return X.Mot < Y.Mot;
    if (X.Mot2 != Y.Mot2) return X.Mot2 < Y.Mot2;
    return X.k < Y.k;
  };
  if (!std::is_sorted(A, B, Avant)) std::sort(A, B, Avant);
  for (TypeRang *Debut = A, *Fin = A; Debut != B; Debut = Fin) {
    for (Fin = Debut + 1; Fin != B && Fin->Mot == Debut->Mot && Fin->Mot2 == Debut->Mot2;) ++Fin;
    if (Fin - Debut >= 2) TrierSuiteCles(Debut, Fin, Cles, W, o + 16, Departager);
  }
}

// Room a deferred build reuses from one index to the next, never zeroed: a load builds dozens of
// indexes, and fresh memory costs a page fault a page at its first touch, which weighed more than the
// build's own work on it. A room past GardeTampon bytes is given back after the build.
constexpr size_t GardeTampon = size_t{8} << 20;

template <typename T>
class TTamponConstruction {
 public:
  // Room for n items, their values left as they are. Throws std::bad_alloc.
  T* Prendre(size_t n) {
    if (n > FCapacite) {
      FItems.reset();
      FCapacite = 0;
      FItems = std::make_unique_for_overwrite<T[]>(n);
      FCapacite = n;
    }
    return FItems.get();
  }
  void Rendre() {
    if (FCapacite * sizeof(T) > GardeTampon) {
      FItems.reset();
      FCapacite = 0;
    }
  }

 private:
  std::unique_ptr<T[]> FItems;
  size_t FCapacite = 0;
};

// Sorts the n entries of Rangs by Mot then Mot2, those equal on both kept in the order they come: a
// radix sort a byte at a time from the lowest, the bytes every entry shares skipped (a record
// number's high bytes, a kind's). Nearly every comparison of a build is settled by the first two
// words; this settles them all at a few passes over the entries, and the sort by the whole keys is
// left with the runs of equal words. Autre is room for n more; the answer is whichever of the two
// holds the sorted entries.
TypeRang* TrierParMot(TypeRang* Rangs, TypeRang* Autre, size_t n) {
  // Byte o of the pair: 0 to 7 in Mot2, 8 to 15 in Mot, from the lowest.
  const auto Octet = [](const TypeRang& R, size_t o) {
    return static_cast<size_t>(((o < 8 ? R.Mot2 : R.Mot) >> (8 * (o & 7))) & 0xFF);
  };
  std::array<std::array<uint32_t, 256>, 16> Comptes{};
  for (size_t i = 0; i < n; ++i)
    for (size_t o = 0; o < 16; ++o) ++Comptes[o][Octet(Rangs[i], o)];
  for (size_t o = 0; o < 16; ++o) {
    std::array<uint32_t, 256>& C = Comptes[o];
    if (C[Octet(Rangs[0], o)] == n) continue;  // the same byte everywhere
    uint32_t Debut = 0;
    for (uint32_t& Compte : C) Debut += std::exchange(Compte, Debut);
    for (size_t i = 0; i < n; ++i) Autre[C[Octet(Rangs[i], o)]++] = Rangs[i];
    std::swap(Rangs, Autre);
  }
  return Rangs;
}

// Builds the deferred index I from the records in use: their inline keys sorted, ties by record
// number, which is where the insertions one at a time would have put them. With Doublons, a unique
// index whose sorted keys hold two equal neighbours is not built: *Doublons becomes True and the
// index stays deferred. False when memory is exhausted: the index stays deferred, empty.
// Chaines, when given, holds the sort keys of string fields for the records in use, in increasing
// order.
[[gnu::noinline]] bool ConstruireDiffere(TypeEnteteTableXi* E, int32_t I, bool* Doublons = nullptr,
                                         const std::vector<TypeClesChaineXi>* Chaines = nullptr) {
  TypeIndexXi& X = E->Index[I];
  thread_local std::vector<uint32_t> Numeros;
  thread_local std::vector<const uint8_t*> Adresses;  // of the records whose keys are encoded
  thread_local TTamponConstruction<uint8_t> TamponCles, TamponChamps;
  thread_local TTamponConstruction<TypeRang> TamponRangs, TamponAutre;
  struct TRendre {
    ~TRendre() {
      if (Numeros.capacity() * sizeof(uint32_t) > GardeTampon) std::vector<uint32_t>().swap(Numeros);
      if (Adresses.capacity() * sizeof(const uint8_t*) > GardeTampon) std::vector<const uint8_t*>().swap(Adresses);
      TamponCles.Rendre();
      TamponChamps.Rendre();
      TamponRangs.Rendre();
      TamponAutre.Rendre();
    }
  } Rendre;
  try {
    LireNumerosEnUsage(E, Numeros);  // in increasing order
    const size_t n = Numeros.size();
    const auto W = static_cast<size_t>(X.LargeurCle);
    // A unique index kept the keys its insertions encoded, record N's in place N − 1: every record in
    // use was inserted while the index waited (a change or a deletion builds it first), numbered from
    // 1 without a gap (only a deletion leaves one).
    const uint8_t* Cles = nullptr;
    if (X.ClesInserees != nullptr && n > 0 && Numeros.back() == n && n <= X.CapaciteClesInserees) {
      Cles = X.ClesInserees;
    } else {
      Adresses.resize(n);
      for (size_t k = 0; k < n; ++k) Adresses[k] = Adresse(E, Numeros[k]);
      uint8_t* const Encodees = TamponCles.Prendre(n * W);
      if (Chaines != nullptr)
        XiEncoderClesAvec(X, Adresses.data(), n, Encodees, *Chaines);
      else
        XiEncoderCles(X, Adresses.data(), n, Encodees);
      Cles = Encodees;
    }
    // Sorted on the first two words of each key, side by side with its entry: nearly every comparison
    // is settled there without reading the keys, scattered over a few megabytes.
    TypeRang* Rangs = TamponRangs.Prendre(n);
    bool Coupees = false;
    for (size_t k = 0; k < n; ++k) {
      Rangs[k] = {PremierMot(Cles + k * W, W), SecondMot(Cles + k * W, W), static_cast<uint32_t>(k)};
      Coupees = Coupees || Cles[k * W + W - 1] == 0;
    }
    // Where keys were cut, their ties are settled by the fields of the key: those are copied side by
    // side, a few dozen bytes a record, so that the sort does not read records scattered over the
    // pages (a name shared by hundreds of rows, then their dates).
    std::vector<int32_t> Decalages(static_cast<size_t>(X.NombreParties) + 1, 0);
    for (int32_t p = 0; p < X.NombreParties; ++p) Decalages[p + 1] = Decalages[p] + X.Parties[p].Largeur;
    const auto L = static_cast<size_t>(Coupees ? Decalages[X.NombreParties] : 0);
    uint8_t* const Champs = TamponChamps.Prendre(n * L);
    for (size_t k = 0; k < n && L > 0; ++k) {
      const uint8_t* Enregistrement = Adresse(E, Numeros[k]);
      for (int32_t p = 0; p < X.NombreParties; ++p)
        std::memcpy(Champs + k * L + Decalages[p], Enregistrement + X.Parties[p].Place,
                    static_cast<size_t>(X.Parties[p].Largeur));
    }
    const auto Avant = [&](const TypeRang& A, const TypeRang& B) {
      if (A.Mot != B.Mot) return A.Mot < B.Mot;
      if (A.Mot2 != B.Mot2) return A.Mot2 < B.Mot2;
      const uint8_t *CleA = Cles + A.k * W, *CleB = Cles + B.k * W;
      int Reponse = OrdreCles(CleA, CleB, W);
      if (Reponse == 0 && (CleA[W - 1] == 0 || CleB[W - 1] == 0)) {
        const uint8_t *ChampsA = Champs + A.k * L, *ChampsB = Champs + B.k * L;
        for (int32_t p = XiPartiesEntieres(X, CleA); p < X.NombreParties && Reponse == 0; ++p)
          Reponse = X.Parties[p].Comparer(ChampsA + Decalages[p], ChampsB + Decalages[p], X.Parties[p].Taille);
      }
      return Reponse != 0 ? Reponse < 0 : A.k < B.k;
    };
    const auto AvantExact = [&](const TypeRang& A, const TypeRang& B) {
      const uint8_t *CleA = Cles + A.k * W, *CleB = Cles + B.k * W;
      const int Reponse = OrdreCles(CleA, CleB, W);
      if (Reponse != 0) return Reponse < 0;
      if (CleA[W - 1] != 0 && CleB[W - 1] != 0) return A.k < B.k;
      const uint8_t *ChampsA = Champs + A.k * L, *ChampsB = Champs + B.k * L;
      for (int32_t p = XiPartiesEntieres(X, CleA); p < X.NombreParties; ++p) {
        const TypePartieCleXi& Partie = X.Parties[p];
        const uint8_t *a = ChampsA + Decalages[p], *b = ChampsB + Decalages[p];
        int Ordre = 0;
        if (Partie.Comparer == ComparerReels || Partie.Comparer == ComparerReelsDecroissant) {
          for (int32_t i = 0; i + 8 <= Partie.Taille && Ordre == 0; i += 8) {
            const uint64_t x = OrdreTotalReel(a + i), y = OrdreTotalReel(b + i);
            Ordre = x == y ? 0 : (x < y ? -1 : 1);
          }
          if (Partie.Comparer == ComparerReelsDecroissant) Ordre = -Ordre;
        } else {
          Ordre = Partie.Comparer(a, b, Partie.Taille);
        }
        if (Ordre != 0) return Ordre < 0;
      }
      return A.k < B.k;
    };
    // Doubles compared with a tolerance are no strict order in theory: a merge sort stays within its
    // ranges whatever the answers, where a quick sort's unguarded scans need one.
    const bool Strict = XiClesEnLigneSeules(X);
    // When the parts of the key that the keys of the run [A, B) leave out (their bytes the same) are
    // at most two doubles, each entry gets their exact order (OrdreTotalReel, reversed for a
    // decreasing part) in Mot and Mot2, 0 for none, and the answer is True; False otherwise, nothing
    // changed.
    const auto ReelsHorsCle = [&](TypeRang* A, TypeRang* B) {
      std::array<int32_t, 2> Reels{-1, -1};
      size_t NombreReels = 0;
      for (int32_t p = XiPartiesEntieres(X, Cles + size_t{A->k} * W); p < X.NombreParties; ++p) {
        const TypePartieCleXi& Partie = X.Parties[p];
        if (Partie.Comparer == XiComparerPartieVide) continue;
        if ((Partie.Comparer != ComparerReels && Partie.Comparer != ComparerReelsDecroissant) || Partie.Taille != 8 ||
            NombreReels == Reels.size())
          return false;
        Reels[NombreReels++] = p;
      }
      if (NombreReels == 0) return false;
      // From the fields copied side by side (a key left out of a part is a cut key: Champs holds them).
      const auto Ordre = [&](const TypeRang& R, int32_t p) -> uint64_t {
        if (p < 0) return 0;
        const uint64_t Valeur = OrdreTotalReel(Champs + size_t{R.k} * L + static_cast<size_t>(Decalages[p]));
        return X.Parties[p].Comparer == ComparerReelsDecroissant ? ~Valeur : Valeur;
      };
      for (TypeRang* R = A; R != B; ++R) {
        R->Mot = Ordre(*R, Reels[0]);
        R->Mot2 = Ordre(*R, Reels[1]);
      }
      return true;
    };
    // A run of keys with the same bytes is in record order, its place when none was cut (a kind
    // shared by many rows); where one was, the fields decide.
    const auto Departager = [&](TypeRang* A, TypeRang* B) {
      bool Coupee = false;
      for (const TypeRang* R = A; R != B && !Coupee; ++R) Coupee = Cles[size_t{R->k} * W + W - 1] == 0;
      if (!Coupee || std::is_sorted(A, B, Avant)) return;
      if (Strict) {
        std::sort(A, B, Avant);
        return;
      }
      // Mostly a date left out of the keys (a surname shared by hundreds of rows, then their birth
      // dates): when the parts the keys leave out are one or two doubles, their exact values go into
      // the entries and are sorted there, the order AvantExact gives without a call per comparison.
      if (ReelsHorsCle(A, B)) {
        std::sort(A, B, [](const TypeRang& P, const TypeRang& Q) {
          if (P.Mot != Q.Mot) return P.Mot < Q.Mot;
          if (P.Mot2 != Q.Mot2) return P.Mot2 < Q.Mot2;
          return P.k < Q.k;
        });
        // Avant compares the words first: equal again, the doubles' tolerance decides.
        for (TypeRang* R = A; R != B; ++R) R->Mot = R->Mot2 = 0;
        if (!std::is_sorted(A, B, Avant)) std::stable_sort(A, B, Avant);
        return;
      }
      // Doubles compared with a tolerance (rows sharing a name, told apart by a date): sorted by
      // their exact values, a strict order that a quick sort may use and that agrees with the
      // tolerance wherever two doubles lie outside it; the merge sort by Avant only where two lie
      // within it (a run then left out of Avant's order).
      std::sort(A, B, AvantExact);
      if (!std::is_sorted(A, B, Avant)) std::stable_sort(A, B, Avant);
    };
    // By the first two words, then each run of equal words by the rest of the keys, then by the
    // fields where keys were cut: the order Avant gives, which compares the keys' bytes first.
    if (n > 0) Rangs = TrierParMot(Rangs, TamponAutre.Prendre(n), n);
    for (size_t Debut = 0, Fin = 0; Debut < n; Debut = Fin) {
      for (Fin = Debut + 1; Fin < n && Rangs[Fin].Mot == Rangs[Debut].Mot && Rangs[Fin].Mot2 == Rangs[Debut].Mot2;)
        ++Fin;
      if (Fin - Debut >= 2) TrierSuiteCles(Rangs + Debut, Rangs + Fin, Cles, W, 16, Departager);
    }
    // Equal keys lie side by side once sorted (doubles within the tolerance of two keys lie between
    // them): one pass over the neighbours tells whether any two records share a key.
    if (Doublons != nullptr && X.Unique) {
      for (size_t k = 1; k < n; ++k) {
        const uint8_t *CleA = Cles + Rangs[k - 1].k * W, *CleB = Cles + Rangs[k].k * W;
        const int32_t Connu = ConnuParClesVoisines(CleA, CleB, W);
        if (Connu == XiCleDifferente) continue;
        if (Connu == XiCleEgale || ClesEgalesDansIndex(X, Adresse(E, Numeros[Rangs[k - 1].k]),
                                                       Adresse(E, Numeros[Rangs[k].k]))) {
          *Doublons = true;
          return true;
        }
      }
    }
    X.Differe = false;
    const bool Rempli = Remplir(X, n, [&](size_t k, uint8_t*) {
      const uint32_t j = Rangs[k].k;
      return std::pair<uint32_t, const uint8_t*>{Numeros[j], Cles + j * W};
    });
    if (Rempli) {
      // Built, a unique index answers duplicates by its own search again.
      LibererClesDifferees(X);
      return true;
    }
  } catch (const std::bad_alloc&) {
    LibererNumeros(X);
  }
  X.Differe = true;
  return false;
}

void RetirerDernierePage(TypeEnteteTableXi* E);

// The records of E (numbered from 1, in the order of their insertions) whose key in a unique index
// equals that of a record before them that is kept: the records the insertions one at a time would
// have refused, in increasing order. Every unique index is sorted by its compare routines, ties by
// number: the records equal to one lie in the run of equal neighbours around it, and only the runs
// of two or more are looked at, record by record in increasing order, each against the records its
// runs kept so far (a record is kept only when it equals none of them, so they stay few).
std::vector<uint32_t> RecordsEnDouble(TypeEnteteTableXi* E, const std::vector<uint32_t>& Numeros) {
  struct TypeMembre {
    uint32_t Numero;
    int32_t Index;
    uint32_t Serie;
  };
  std::vector<TypeMembre> Membres;
  uint32_t Series = 0;
  std::vector<uint32_t> Ordre;
  for (int32_t i = 1; i < E->NombreDescripteurs; ++i) {
    const TypeIndexXi& X = E->Index[i];
    if (!X.Unique) continue;
    Ordre = Numeros;
    std::stable_sort(Ordre.begin(), Ordre.end(), [E, &X](uint32_t a, uint32_t b) {
      return ComparerDansIndex(X, Adresse(E, a), Adresse(E, b)) < 0;
    });
    for (size_t p = 0, q = 0; p < Ordre.size(); p = q) {
      for (q = p + 1; q < Ordre.size() && ClesEgalesDansIndex(X, Adresse(E, Ordre[q - 1]), Adresse(E, Ordre[q]));)
        ++q;
      if (q - p < 2) continue;
      for (size_t t = p; t < q; ++t) Membres.push_back({Ordre[t], i, Series});
      ++Series;
    }
  }
  std::stable_sort(Membres.begin(), Membres.end(),
                   [](const TypeMembre& A, const TypeMembre& B) { return A.Numero < B.Numero; });
  std::vector<std::vector<uint32_t>> Gardes(Series);
  std::vector<uint32_t> Ecartes;
  for (size_t p = 0, q = 0; p < Membres.size(); p = q) {
    const uint32_t r = Membres[p].Numero;
    for (q = p + 1; q < Membres.size() && Membres[q].Numero == r;) ++q;
    bool Ecarte = false;
    for (size_t t = p; t < q && !Ecarte; ++t)
      for (const uint32_t Garde : Gardes[Membres[t].Serie])
        if (ClesEgalesDansIndex(E->Index[Membres[t].Index], Adresse(E, Garde), Adresse(E, r))) {
          Ecarte = true;
          break;
        }
    if (Ecarte)
      Ecartes.push_back(r);
    else
      for (size_t t = p; t < q; ++t) Gardes[Membres[t].Serie].push_back(r);
  }
  return Ecartes;
}

// Deletes the records RecordsEnDouble finds, every index waiting, and moves the records after each
// down so that the numbers are those the insertions one at a time would have given; the deleted ones
// join E->Ecartes by their former numbers.
void EcarterDoublons(TypeEnteteTableXi* E) {
  std::vector<uint32_t> Numeros;
  LireNumerosEnUsage(E, Numeros);
  const std::vector<uint32_t> Ecartes = RecordsEnDouble(E, Numeros);
  if (Ecartes.empty()) return;
  const auto Taille = static_cast<size_t>(E->TailleEnregistrement);
  const auto n = static_cast<uint32_t>(Numeros.size());
  // Numbered from 1 without a gap, as insertions into an empty table leave them: each kept record
  // takes the number less the deleted ones before it. Otherwise they are only deleted.
  const bool SansTrou = n == 0 || Numeros.back() == n;
  uint32_t Courant = E->NumeroCourant;
  if (SansTrou) {
    uint32_t Vers = 0;
    size_t j = 0;
    for (const uint32_t r : Numeros) {
      if (j < Ecartes.size() && Ecartes[j] == r) {
        ++j;
        if (Courant == r) Courant = 0;
        continue;
      }
      if (++Vers != r) std::memcpy(Adresse(E, Vers), Adresse(E, r), Taille);
      if (Courant == r) Courant = Vers;
    }
    for (uint32_t r = Vers + 1; r <= n; ++r) {
      std::memset(Adresse(E, r), 0, Taille);
      MarquerOccupe(E, r, false);
    }
  } else {
    for (const uint32_t r : Ecartes) {
      std::memset(Adresse(E, r), 0, Taille);
      MarquerOccupe(E, r, false);
      if (Courant == r) Courant = 0;
    }
  }
  E->NombreEnregistrements -= static_cast<int32_t>(Ecartes.size());
  while (E->NombrePages > 0 && E->Pages[E->NombrePages - 1].EnUsage == 0) RetirerDernierePage(E);
  E->NumeroCourant = Courant;
  E->EnregistrementStocke = Courant != 0 ? Adresse(E, Courant) : nullptr;
  E->IndexCourant = -1;
  E->Ecartes.insert(E->Ecartes.end(), Ecartes.begin(), Ecartes.end());
}

// The sort keys of the string fields in the keys of two deferred indexes or more (a name, in a table
// of people), encoded once for all of them: collating a name costs more than the rest of a build.
struct TClesPartagees {
  std::vector<TypeClesChaineXi> Chaines;
  std::vector<std::unique_ptr<uint8_t[]>> Octets;
  const std::vector<TypeClesChaineXi>* Liste() const { return Chaines.empty() ? nullptr : &Chaines; }
};

// Fills Partagees for the records in use of E; left empty without memory (each build then encodes
// its own keys).
void PartagerClesChaines(const TypeEnteteTableXi* E, TClesPartagees& Partagees) {
  std::vector<std::pair<int32_t, int32_t>> Champs, Communs;
  for (int32_t i = 1; i < E->NombreDescripteurs; ++i) {
    const TypeIndexXi& X = E->Index[i];
    if (!X.Differe || X.ClesInserees != nullptr) continue;
    for (int32_t p = 0; p < X.NombreParties; ++p) {
      if (X.Parties[p].Comparer != ComparerChainesCourtes) continue;
      const std::pair<int32_t, int32_t> Champ{X.Parties[p].Place, X.Parties[p].Taille};
      if (std::find(Champs.begin(), Champs.end(), Champ) == Champs.end())
        Champs.push_back(Champ);
      else if (std::find(Communs.begin(), Communs.end(), Champ) == Communs.end())
        Communs.push_back(Champ);
    }
  }
  if (Communs.empty()) return;
  try {
    std::vector<uint32_t> Numeros;
    LireNumerosEnUsage(E, Numeros);
    std::vector<const uint8_t*> Adresses(Numeros.size());
    for (size_t k = 0; k < Numeros.size(); ++k) Adresses[k] = Adresse(E, Numeros[k]);
    for (const auto& [Place, Taille] : Communs) {
      Partagees.Octets.push_back(
          std::make_unique_for_overwrite<uint8_t[]>(std::max<size_t>(Numeros.size(), 1) * XiPasCleChaine));
      XiEncoderClesChaine(Place, Taille, Adresses.data(), Adresses.size(), Partagees.Octets.back().get());
      Partagees.Chaines.push_back({Place, Taille, Partagees.Octets.back().get()});
    }
  } catch (const std::bad_alloc&) {
    Partagees = {};
  }
}

// Builds every deferred index of E. False when memory is exhausted (those not built stay deferred).
bool ConstruireDifferes(TypeEnteteTableXi* E, const TClesPartagees& Partagees) {
  for (int32_t i = 1; i < E->NombreDescripteurs; ++i)
    if (E->Index[i].Differe && !ConstruireDiffere(E, i, nullptr, Partagees.Liste())) return false;
  return true;
}

// Builds every deferred index of a table filled after XiDifererDoublons: the unique ones first, each
// checked for equal neighbours; when one has them, the records in double are deleted (EcarterDoublons)
// and every index is built from the records left. The table then answers duplicates at each
// insertion again. False when memory is exhausted: the indexes not built wait, and the table stays
// as it was filled.
[[gnu::noinline]] bool ConstruireTousEnFin(TypeEnteteTableXi* E) {
  TClesPartagees Partagees;
  PartagerClesChaines(E, Partagees);
  bool Doublons = false;
  for (int32_t i = 1; i < E->NombreDescripteurs && !Doublons; ++i) {
    TypeIndexXi& X = E->Index[i];
    if (X.Differe && X.Unique && !ConstruireDiffere(E, i, &Doublons, Partagees.Liste())) return false;
  }
  if (Doublons) {
    try {
      // Every index waits again (those built hold the old numbers), and their kept keys, which follow
      // the old numbers, go: the builds encode the keys again.
      for (int32_t i = 1; i < E->NombreDescripteurs; ++i) {
        TypeIndexXi& X = E->Index[i];
        if (!X.Differe) LibererNumeros(X);
        X.Differe = true;
        X.PositionRetenue = 0;
        std::free(X.ClesInserees);
        X.ClesInserees = nullptr;
        X.CapaciteClesInserees = 0;
      }
      EcarterDoublons(E);
    } catch (const std::bad_alloc&) {
      return false;
    }
    Partagees = {};
    PartagerClesChaines(E, Partagees);  // the records moved
  }
  // The flag goes back on when a build finds no memory: the next try starts again from here.
  E->DoublonsEnFin = false;
  if (ConstruireDifferes(E, Partagees)) return true;
  E->DoublonsEnFin = true;
  return false;
}

// Index I can be read: built, when it was deferred. False when its build found no memory.
inline bool IndexConstruit(TypeEnteteTableXi* E, int32_t I) {
  if (E->DoublonsEnFin) [[unlikely]]
    return ConstruireTousEnFin(E);
  return I < 1 || I >= E->NombreDescripteurs || !E->Index[I].Differe || ConstruireDiffere(E, I);
}

bool IndexTousConstruits(TypeEnteteTableXi* E) {
  if (E->DoublonsEnFin) return ConstruireTousEnFin(E);
  TClesPartagees Partagees;
  PartagerClesChaines(E, Partagees);
  return ConstruireDifferes(E, Partagees);
}

// ---- Loading and positioning ---------------------------------------------------------------------

// Copies record N (1 ≤ N ≤ capacity) into the working record and makes it current; XiResultat
// tells whether its key is the one the working record held for Index (Connu when the caller knows
// it; equal when there is no index). Without Copie the record is made current and compared but the
// working record is not written: a search whose caller reads the record in place.
[[gnu::always_inline]] inline void Copier(TypeEnteteTableXi* E, const TypeIndexXi* Index, uint32_t N,
                                          int32_t Connu, bool Copie = true) {
  uint8_t* Enregistrement = Adresse(E, N);
  E->NumeroCourant = N;
  E->EnregistrementStocke = Enregistrement;
  if (Connu >= 0)
    XiResultat = Connu;
  else
    XiResultat = Index == nullptr || ComparerDansIndex(*Index, E->EnregistrementTravail, Enregistrement) == 0
                     ? XiCleEgale
                     : XiCleDifferente;
  if (Copie) std::memcpy(E->EnregistrementTravail, Enregistrement, static_cast<size_t>(E->TailleEnregistrement));
}

// Loads record N into the working record. A strict load fails when N is not a valid current record;
// a failure leaves no current record, a zero-filled working record (untouched without Copie) and
// XiResultat 0.
[[gnu::always_inline]] inline bool Charger(TypeEnteteTableXi* E, uint32_t N, bool Strict, int32_t Connu = -1,
                                           bool Copie = true) {
  if (N != 0 && N <= static_cast<uint32_t>(E->Capacite)) {
    Copier(E, E->IndexCourant == -1 ? nullptr : &E->Index[E->IndexCourant], N, Connu, Copie);
    if (!Strict || NumeroValide(E, N)) return true;
  }
  E->EnregistrementStocke = nullptr;
  E->NumeroCourant = 0;
  XiResultat = XiAucunEnregistrement;
  if (Copie) std::memset(E->EnregistrementTravail, 0, static_cast<size_t>(E->TailleEnregistrement));
  return false;
}

// A walk that steps forward meets the records in index order, not in page order: the one AvanceDuPas
// steps ahead of entry k of block b (at Entree) is fetched now, in the next block when this one ends
// before it.
constexpr int32_t AvanceDuPas = 16;

// Entry j of block b + 1, when there is one: out of line, so that the commonest step keeps few
// registers, and out of the compiler's analysis of routines, which would find it free of effects
// (as PrelireEnregistrement says) and drop every call to it. Clang has no noipa and keeps such
// calls: it counts a prefetch as an effect.
#if __has_cpp_attribute(gnu::noipa)
#define KY_HORS_ANALYSE gnu::noipa
#else
#define KY_HORS_ANALYSE gnu::noinline
#endif
[[KY_HORS_ANALYSE]] void PrelireDansLeSuivant(const TypeEnteteTableXi* E, const TypeIndexXi& X, int32_t b,
                                         int32_t j) {
  if (b + 1 < X.NombreBlocs && j < X.Blocs[b + 1]->Nombre)
    PrelireEnregistrement(E, NumeroBloc(X, X.Blocs[b + 1], j));
}

// Nombre: the entries of block b.
[[gnu::always_inline]] inline void PrelireEnAvant(const TypeEnteteTableXi* E, const TypeIndexXi& X, int32_t b,
                                                  int32_t k, const uint8_t* Entree, int32_t Nombre) {
  if (k + AvanceDuPas < Nombre)
    PrelireEnregistrement(E, NumeroDEntree(X, Entree + AvanceDuPas * LargeurEntree(X)));
  else
    PrelireDansLeSuivant(E, X, b, k + AvanceDuPas - Nombre);
}

// Remembers that position P of index X is entry k of block b, at Entree: the next step starts there.
void PoserPas(TypeIndexXi& X, int32_t b, const TypeBlocXi* Bloc, int32_t k, const uint8_t* Entree,
              uint32_t P) {
  X.EntreePas = Entree;
  X.PositionPas = P;
  X.BlocPas = b;
  X.KPas = k;
  X.NombrePas = Bloc->Nombre;
}

// A step forward along index 0: to the next bit set after the current record's (see PasSuivantDirect).
int32_t PasSuivantParNumero(TypeEnteteTableXi* E) {
  const uint32_t Avant = E->PositionCourante;
  if (Avant < 1 || Avant >= static_cast<uint32_t>(E->NombreEnregistrements)) return -1;
  const uint32_t Numero = OccupeApres(E, E->NumeroCourant);
  if (Numero == 0) return -1;
  E->PositionCourante = Avant + 1;
  E->Index[0].PositionRetenue = Avant + 1;
  Copier(E, nullptr, Numero, -1);  // index 0 has no key: every record has the one sought
  return 1;
}

[[gnu::noinline]] int32_t ChargerHorsTable(TypeEnteteTableXi* E, uint32_t Numero, int32_t Connu) {
  return Charger(E, Numero, false, Connu) ? 1 : 0;
}

// The end of a step forward along index X, its cursor (PoserPas) already on the new entry: the record
// loaded, the one AvanceDuPas ahead fetched. Precedente: the entry stepped from. Positionner's result.
// The rare branches are out of line, so that the commonest step keeps few registers.
[[gnu::always_inline]] inline int32_t Avancer(TypeEnteteTableXi* E, TypeIndexXi& X,
                                              const uint8_t* Precedente) {
  const uint8_t* Entree = X.EntreePas;
  int32_t Connu = -1;
  if (X.ComparaisonLente && OctetsDeCleEgaux(X, E->EnregistrementTravail, E->EnregistrementStocke))
    Connu = ConnuParClesVoisines(Precedente, Entree, static_cast<size_t>(X.LargeurCle));
  const uint32_t Numero = NumeroDEntree(X, Entree);
  PrelireEnAvant(E, X, X.BlocPas, X.KPas, Entree, X.NombrePas);
  X.PositionRetenue = X.PositionPas;
  E->PositionCourante = X.PositionPas;
  if (Numero == 0 || Numero > static_cast<uint32_t>(E->Capacite)) return ChargerHorsTable(E, Numero, Connu);
  Copier(E, &X, Numero, Connu);
  return 1;
}

// A step forward from the current position to the next entry, in its block or first in the next one,
// made from those blocks alone when PasDansLeBloc cannot (the walk crosses into the next block, or a
// search left the position): Positionner's answer, without the checks that this case settles. -1 when
// the step is another case (nothing changed then), else Positionner's result.
int32_t PasSuivantDirect(TypeEnteteTableXi* E, int32_t I) {
  // I is an index (the entry point checked it): when it is the current index, the position stands on it.
  if (I != E->IndexCourant || E->EnregistrementStocke == nullptr) return -1;
  if (I == 0) return PasSuivantParNumero(E);
  TypeIndexXi& X = E->Index[I];
  const uint32_t Avant = E->PositionCourante;
  int32_t b = X.BlocCurseur;
  if (b < 0 || b >= X.NombreBlocs || Avant >= static_cast<uint32_t>(E->NombreEnregistrements)) return -1;
  // The block is being walked: its own count is at hand, and saves finding the next block's start.
  const TypeBlocXi* Bloc = X.Blocs[b];
  const uint32_t Debut = DebutBloc(X, b);
  if (Avant <= Debut) return -1;
  auto k = static_cast<int32_t>(Avant - Debut);  // the entry of Avant + 1, the one of Avant before it
  const uint8_t* Entree;
  const uint8_t* Precedente;
  if (k < Bloc->Nombre) {
    Entree = CleBloc(X, Bloc, k);
    Precedente = Entree - LargeurEntree(X);
  } else {
    // Avant is the block's last entry: the step goes to the first of the next block.
    if (k != Bloc->Nombre || b + 1 >= X.NombreBlocs || X.Blocs[b + 1]->Nombre == 0) return -1;
    Precedente = CleBloc(X, Bloc, k - 1);
    Bloc = X.Blocs[++b];
    k = 0;
    Entree = CleBloc(X, Bloc, 0);
    X.BlocCurseur = b;
    // The block after lies elsewhere in memory: its first lines are asked for a block ahead.
    if (b + 1 < X.NombreBlocs) {
      const auto* Suivant = reinterpret_cast<const uint8_t*>(X.Blocs[b + 1]);
      for (int Ligne = 0; Ligne < 4; ++Ligne) __builtin_prefetch(Suivant + 64 * Ligne);
    }
  }
  PoserPas(X, b, Bloc, k, Entree, Avant + 1);
  return Avancer(E, X, Precedente);
}

// The commonest step of a walk: to the next entry of the block it stands in, from the entry the last
// step or positioning left (PoserPas), with no lookup of the block or of the position. -1 when the
// step is another case (nothing changed then), else Positionner's result.
[[gnu::always_inline]] inline int32_t PasDansLeBloc(TypeEnteteTableXi* E, int32_t I) {
  // I is an index (the entry point checked it): when it is the current index, the position stands on it.
  if (I != E->IndexCourant || E->EnregistrementStocke == nullptr) return -1;
  TypeIndexXi& X = E->Index[I];
  const int32_t k = X.KPas + 1;
  const uint32_t Avant = E->PositionCourante;
  if (Avant != X.PositionPas || k >= X.NombrePas) return -1;
  const uint8_t* Precedente = X.EntreePas;
  X.EntreePas = Precedente + LargeurEntree(X);
  X.KPas = k;
  X.PositionPas = Avant + 1;
  return Avancer(E, X, Precedente);
}

// A positioning on a number that is no index: no current record, the working record zero-filled,
// XiResultat XiAucunEnregistrement.
bool SansIndex(TypeEnteteTableXi* E) {
  E->IndexCourant = -1;
  return Charger(E, 0, false);
}

// I is an index of the table (IndexValide). Connu: the XiResultat of the positioning when the caller
// knows it from the inline keys; -1 when not. Without Copie the working record is left as it is.
bool Positionner(TypeEnteteTableXi* E, int32_t I, uint32_t P, int32_t Connu = -1, bool Copie = true) {
  if (!IndexConstruit(E, I)) {
    E->IndexCourant = -1;
    Charger(E, 0, false, -1, Copie);
    XiResultat = XiMemoireEpuisee;
    return false;
  }
  TypeIndexXi& Index = E->Index[I];
  const uint32_t Nombre = static_cast<uint32_t>(E->NombreEnregistrements);
  uint32_t Numero = 0;
  if (I == 0 && P >= 1 && P <= Nombre) {
    // A step from the current record looks for the next bit set or the one before; any other
    // position counts bits from the nearer end of the table.
    const uint32_t Avant = E->PositionCourante;
    const bool Pas =
        E->IndexCourant == 0 && E->EnregistrementStocke != nullptr && Avant >= 1 && Avant <= Nombre;
    Numero = Pas && P == Avant + 1   ? OccupeApres(E, E->NumeroCourant)
             : Pas && P + 1 == Avant ? OccupeAvant(E, E->NumeroCourant)
                                     : NumeroDeRang(E, P);
    E->PositionCourante = P;
    Index.PositionRetenue = P;
  } else if (P >= 1 && P <= Nombre) {
    const uint32_t Avant = E->PositionCourante;
    const bool Pas = E->IndexCourant == I && E->EnregistrementStocke != nullptr && Avant >= 1 && Avant <= Nombre;
    const int32_t b = TrouverBloc(Index, P);
    const TypeBlocXi* Bloc = Index.Blocs[b];
    const auto k = static_cast<int32_t>(P - 1 - DebutBloc(Index, b));
    // A walk that steps from the current record, the working record still holding its key: the
    // inline keys of the two positions tell whether the key changes, without reading a record.
    if (Connu < 0 && Pas && Index.ComparaisonLente &&
        OctetsDeCleEgaux(Index, E->EnregistrementTravail, E->EnregistrementStocke)) {
      const auto W = static_cast<size_t>(Index.LargeurCle);
      const int32_t j = k + static_cast<int32_t>(Avant) - static_cast<int32_t>(P);  // Avant in this block
      const uint8_t* CleAvant = j >= 0 && j < Bloc->Nombre ? CleBloc(Index, Bloc, j) : CleEntree(Index, Avant);
      Connu = ConnuParClesVoisines(CleAvant, CleBloc(Index, Index.Blocs[b], k), W);
      Index.BlocCurseur = b;
    }
    E->PositionCourante = P;
    const uint8_t* Entree = CleBloc(Index, Bloc, k);
    Numero = NumeroDEntree(Index, Entree);
    if (Pas && P == Avant + 1) PrelireEnAvant(E, Index, b, k, Entree, Bloc->Nombre);
    Index.PositionRetenue = P;
    PoserPas(Index, b, Bloc, k, Entree, P);
  } else {
    E->PositionCourante = 0;
    Index.PositionRetenue = 0;
  }
  E->IndexCourant = I;
  return Charger(E, Numero, false, Connu, Copie);
}

// I is an index of the table (IndexValide).
uint32_t PositionDansIndex(TypeEnteteTableXi* E, int32_t I) {
  if (!IndexConstruit(E, I)) {
    XiResultat = XiMemoireEpuisee;
    return 0;
  }
  if (I == E->IndexCourant) return E->PositionCourante;
  E->PositionCourante = E->EnregistrementStocke != nullptr
                            ? Rechercher(E, I, E->EnregistrementStocke, E->NumeroCourant, true)
                            : 0;
  E->IndexCourant = I;
  return E->PositionCourante;
}

// ---- Pages ----------------------------------------------------------------------------------------

// Offset of the occupancy bits in a page's block, after the records.
size_t DebutOccupation(const TypeEnteteTableXi* E) {
  return (static_cast<size_t>(E->TaillePage) + 7) & ~size_t{7};
}

// Adds one zero-filled page at the end. False when memory is exhausted, the table unchanged.
bool AjouterPage(TypeEnteteTableXi* E) {
  const int64_t Capacite = static_cast<int64_t>(E->Capacite) + E->EnregistrementsParPage;
  if (Capacite > std::numeric_limits<int32_t>::max()) return false;
  if (E->PagesAllouees <= E->NombrePages) {
    const int32_t Pages = std::max(4, E->PagesAllouees * 2);
    if (!Agrandir(E->Pages, static_cast<size_t>(E->PagesAllouees), static_cast<size_t>(Pages))) return false;
    E->PagesAllouees = Pages;
  }
  const size_t Debut = DebutOccupation(E);
  const size_t Taille = Debut + MotsOccupation(E) * sizeof(uint64_t);
  // A test's allocation routine sees every page asked for.
  auto* Octets = static_cast<uint8_t*>(ReservePages().Prendre(Taille));
  if (Octets == nullptr) Octets = AllouerZero<uint8_t>(Taille);
  if (Octets == nullptr) return false;
  E->Pages[E->NombrePages] = {0, Octets, reinterpret_cast<uint64_t*>(Octets + Debut)};
  ++E->NombrePages;
  E->Capacite = static_cast<int32_t>(Capacite);
  return true;
}

// Gives page p's block to the reserve, its records zeroed first: the slots not in use are zero
// already, as the in-use bits of a page without records.
void RendrePage(const TypeEnteteTableXi* E, const TypePageXi& Page) {
  if (Page.Octets == nullptr) return;
  const size_t Mots = MotsOccupation(E), Taille = static_cast<size_t>(E->TailleEnregistrement);
  if (Page.EnUsage > 0) {
    for (size_t m = 0; m < Mots; ++m)
      for (uint64_t Bits = Page.Occupes[m]; Bits != 0; Bits &= Bits - 1)
        std::memset(Page.Octets + (m * 64 + static_cast<size_t>(std::countr_zero(Bits))) * Taille, 0, Taille);
    std::memset(Page.Occupes, 0, Mots * sizeof(uint64_t));
  }
  ReservePages().Garder(Page.Octets, DebutOccupation(E) + Mots * sizeof(uint64_t));
}

void RetirerDernierePage(TypeEnteteTableXi* E) {
  --E->NombrePages;
  E->PremierePageLibre = std::min(E->PremierePageLibre, E->NombrePages);
  RendrePage(E, E->Pages[E->NombrePages]);
  E->Pages[E->NombrePages] = {0, nullptr, nullptr};
  E->Capacite -= E->EnregistrementsParPage;
  if (E->NombrePages == 0) {
    std::free(E->Pages);
    E->Pages = nullptr;
    E->PagesAllouees = 0;
  }
}

// ---- Duplicates and index upkeep ----------------------------------------------------------------

// Room for one value, one inline key and one start of a search (none known at first) per index:
// on the stack for every table of a base (the largest has nine indexes counting index 0), so that
// insertions and changes allocate nothing.
class TParIndex {
 public:
  explicit TParIndex(int32_t Nombre) {
    if (Nombre > EnPile) {
      FTas.resize(static_cast<size_t>(Nombre));
      FValeurs = FTas.data();
      FClesTas.resize(static_cast<size_t>(Nombre) * XiLargeurCleMaximale);
      FCles = FClesTas.data();
      FDepartsTas.resize(static_cast<size_t>(Nombre));
      FDeparts = FDepartsTas.data();
      FHachesTas.resize(static_cast<size_t>(Nombre));
      FHaches = FHachesTas.data();
    }
    std::fill_n(FDeparts, std::max(Nombre, 0), SansDepart);
  }
  uint32_t& operator[](int32_t i) { return FValeurs[i]; }
  uint32_t* Donnees() { return FValeurs; }
  uint8_t* Cle(int32_t i) { return FCles + static_cast<size_t>(i) * XiLargeurCleMaximale; }
  TDepart& Depart(int32_t i) { return FDeparts[i]; }
  // The hash of the key of a deferred unique index.
  uint64_t& Hache(int32_t i) { return FHaches[i]; }

 private:
  static constexpr int32_t EnPile = 16;
  uint32_t FPile[EnPile];
  uint8_t FClesPile[EnPile * XiLargeurCleMaximale];
  TDepart FDepartsPile[EnPile];
  uint64_t FHachesPile[EnPile];
  std::vector<uint32_t> FTas;
  std::vector<uint8_t> FClesTas;
  std::vector<TDepart> FDepartsTas;
  std::vector<uint64_t> FHachesTas;
  uint32_t* FValeurs = FPile;
  uint8_t* FCles = FClesPile;
  TDepart* FDeparts = FDepartsPile;
  uint64_t* FHaches = FHachesPile;
};

// The inline keys of the working record in every index i ≥ 1 that has them, into Cles.
void EncoderCles(const TypeEnteteTableXi* E, TParIndex& Cles) {
  for (int32_t i = 1; i < E->NombreDescripteurs; ++i)
    if (E->Index[i].LargeurCle > 0 && !E->Index[i].Differe)
      XiEncoderCle(E->Index[i], E->EnregistrementTravail, Cles.Cle(i));
}

// Where the searches of the indexes i ≥ 1 for the keys in Cles start, two indexes at a time
// (DepartsDeDeux), for an insertion or a deletion, which searches every index. A deletion's
// searches for record N (not 0) that the remembered position answers are left out.
void TrouverDeparts(TypeEnteteTableXi* E, TParIndex& Cles, uint32_t N) {
  const uint32_t Nombre = static_cast<uint32_t>(E->NombreEnregistrements);
  int32_t Seul = 0;  // an index whose search waits for another to go with
  for (int32_t i = 1; i < E->NombreDescripteurs; ++i) {
    if (E->Index[i].Differe || (N != 0 && PositionRetenueEst(E->Index[i], Nombre, N))) continue;
    if (Seul == 0) {
      Seul = i;
      continue;
    }
    DepartsDeDeux(E->Index[Seul], Cles.Cle(Seul), E->Index[i], Cles.Cle(i), Cles.Depart(Seul),
                  Cles.Depart(i));
    Seul = 0;
  }
}

// The first unique index in which a record other than Numero has the working record's key (whose
// inline keys are in Cles, with where their searches start when known); 0 when none. Positions[i]
// receives the position the search found in each unique index i searched. Ancien, the record's
// stored bytes in a modification: an index whose key bytes did not change holds no duplicate that it
// did not hold before, and is not searched.
int32_t ChercherDoublon(TypeEnteteTableXi* E, uint32_t Numero, TParIndex& Positions, const uint8_t* Ancien) {
  const uint32_t Nombre = static_cast<uint32_t>(E->NombreEnregistrements);
  for (int32_t i = 1; i < E->NombreDescripteurs; ++i) {
    TypeIndexXi& Index = E->Index[i];
    if (!Index.Unique) continue;
    if (Index.Differe) {
      // Its hash table answers; Positions[i] keeps the key's hash for the insertion. A key whose
      // double lies near the edge of its class is sought in the neighbouring class too.
      if (E->DoublonsEnFin) continue;  // told by the build, which encodes every key
      XiEncoderCle(Index, E->EnregistrementTravail, Positions.Cle(i));
      const uint64_t HacheCle = HacherCle(Positions.Cle(i), static_cast<size_t>(Index.LargeurCle));
      uint64_t Classes[2] = {0, 0};
      if (const uint8_t* Reel = ReelHache(Index, E->EnregistrementTravail)) {
        double y;
        std::memcpy(&y, Reel, sizeof y);
        Classes[0] = Classes[1] = ClasseReel(y);
        if (std::isfinite(y)) {
          const double Marge = 2e-12 * std::max(std::fabs(y), 1.0);
          Classes[0] = ClasseReel(y - Marge);
          Classes[1] = ClasseReel(y + Marge);
        }
        Positions.Hache(i) = HacherAvecClasse(HacheCle, ClasseReel(y));
      } else {
        Positions.Hache(i) = HacherAvecClasse(HacheCle, 0);
      }
      for (int32_t c = 0; c < (Classes[1] != Classes[0] ? 2 : 1); ++c)
        if (ChercherCleDifferee(E, Index, E->EnregistrementTravail, HacherAvecClasse(HacheCle, Classes[c]), Numero) != 0)
          return i;
      continue;
    }
    if (Ancien != nullptr && OctetsDeCleEgaux(Index, Ancien, E->EnregistrementTravail)) continue;
    const uint32_t Position =
        Rechercher(E, i, E->EnregistrementTravail, 0, false, Positions.Cle(i), &Positions.Depart(i));
    Positions[i] = Position;
    if (Position > Nombre) continue;
    const uint32_t Autre = Entree(Index, Position);
    const uint8_t* CleAutre = Index.LargeurCle > 0 ? CleEntree(Index, Position) : nullptr;
    if (Autre != Numero &&
        ComparerEntree(E, Index, CleAutre, Autre, Positions.Cle(i), E->EnregistrementTravail) == 0)
      return i;
  }
  return 0;
}

// The numbers of index X in order, into Numeros.
void LireNumeros(const TypeIndexXi& X, int32_t Nombre, std::vector<uint32_t>& Numeros) {
  // Written straight from each block, whose next block is fetched while it is read: a walk's
  // snapshot costs a pass over the entries and no test per number.
  Numeros.resize(std::max<size_t>(static_cast<size_t>(std::max(Nombre, 0)), X.NombreEntrees));
  uint32_t* Suite = Numeros.data();
  const size_t Pas = LargeurEntree(X);
  for (int32_t b = 0; b < X.NombreBlocs; ++b) {
    if (b + 1 < X.NombreBlocs) __builtin_prefetch(X.Blocs[b + 1]);
    const TypeBlocXi* Bloc = X.Blocs[b];
    const uint8_t* Numero = CleBloc(X, Bloc, 0) + X.LargeurCle;
    const int32_t Dans = Bloc->Nombre;
    for (int32_t k = 0; k < Dans; ++k, Numero += Pas) std::memcpy(Suite++, Numero, sizeof *Suite);
  }
  Numeros.resize(static_cast<size_t>(Suite - Numeros.data()));
}

std::vector<uint32_t> NumerosDe(const TypeIndexXi& X, int32_t Nombre) {
  std::vector<uint32_t> Numeros;
  LireNumeros(X, Nombre, Numeros);
  return Numeros;
}

// The room of the last walk's snapshot, kept by each thread for its next walk: a snapshot of a large
// table would otherwise be mapped, faulted in and unmapped by every walk, which costs about as much
// as the walk. A walk inside a walk takes room of its own.
std::vector<uint32_t>& InstantaneLibre() {
  thread_local std::vector<uint32_t> Libre;
  return Libre;
}

// Builds index I anew after a change of its key: its entries in the order of the key, with inline
// keys of the width the key now has. False when memory is exhausted: the index is left as it was.
bool Reconstruire(TypeEnteteTableXi* E, int32_t I) {
  TypeIndexXi& X = E->Index[I];
  std::vector<uint32_t> Numeros = NumerosDe(X, E->NombreEnregistrements);
  std::sort(Numeros.begin(), Numeros.end(), [E, &X](uint32_t a, uint32_t b) {
    const int Reponse = ComparerDansIndex(X, Adresse(E, a), Adresse(E, b));
    return Reponse != 0 ? Reponse < 0 : a < b;
  });
  TypeIndexXi Nouvel = X;
  PrendreRepertoire(Nouvel, TypeIndexXi{});
  Nouvel.BlocDeReserve = nullptr;
  Nouvel.NombreBlocs = Nouvel.BlocsAlloues = Nouvel.BlocCurseur = Nouvel.NombrePas = 0;
  Nouvel.NombreEntrees = 0;
  FixerDisposition(Nouvel, XiLargeurCle(X));
  Nouvel.ComparaisonLente = false;
  for (int32_t p = 0; p < X.NombreParties; ++p)
    Nouvel.ComparaisonLente = Nouvel.ComparaisonLente || RoutineLente(X.Parties[p].Comparer);
  Nouvel.ComparaisonLente = Nouvel.ComparaisonLente && Nouvel.LargeurCle > 0;
  if (!RemplirNumeros(Nouvel, Numeros, E)) return false;
  LibererNumeros(X);
  X = Nouvel;
  X.PositionRetenue = 0;
  if (E->IndexCourant == I) E->IndexCourant = -1;
  return true;
}

// Width a built-in compare routine reads whatever the size it is given.
int32_t LargeurLue(TypeComparaisonXi Comparer) {
  if (Comparer == ComparerCardinal || Comparer == ComparerCardinalDecroissant || Comparer == ComparerEntier)
    return 4;
  if (Comparer == ComparerOctet || Comparer == ComparerOctetDecroissant || Comparer == ComparerChainesCourtes)
    return 1;
  return 0;
}


// ---- Freeing --------------------------------------------------------------------------------------

// Frees whatever a table holds; copes with a table half built by a creation or a copy that ran out
// of memory.
void LibererTout(TypeEnteteTableXi* E) {
  if (E->Index != nullptr) {
    for (int32_t i = 0; i < E->NombreDescripteurs; ++i) {
      LibererNumeros(E->Index[i]);
      LibererClesDifferees(E->Index[i]);
      std::free(E->Index[i].Parties);
    }
    std::free(E->Index);
  }
  if (E->Pages != nullptr) {
    for (int32_t p = 0; p < E->NombrePages; ++p) RendrePage(E, E->Pages[p]);
    std::free(E->Pages);
  }
  delete E->NumerosSauves;
  E->~TypeEnteteTableXi();
  std::free(E);
}

TypeEnteteTableXi* NouveauBloc(int32_t TailleEnregistrement) {
  void* Bloc = Allouer(sizeof(TypeEnteteTableXi) + static_cast<size_t>(TailleEnregistrement));
  if (Bloc == nullptr) return nullptr;
  std::memset(Bloc, 0, sizeof(TypeEnteteTableXi) + static_cast<size_t>(TailleEnregistrement));
  auto* E = new (Bloc) TypeEnteteTableXi{};
  E->EnregistrementTravail = static_cast<uint8_t*>(Bloc) + sizeof(TypeEnteteTableXi);
  return E;
}

// ---- Walks ----------------------------------------------------------------------------------------

template <typename FAction, typename FFiltre>
bool Parcourir(void* Table, int32_t I, FAction Action, FFiltre Filtre, bool AvecFiltre, bool Sauver) {
  if (Table == nullptr) return false;
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  if (!IndexValide(E, I)) return false;
  if (!IndexConstruit(E, I)) {
    XiResultat = XiMemoireEpuisee;
    return false;
  }
  if (Sauver) XiEmpiler(Table);

  std::vector<uint32_t> Numeros = std::move(InstantaneLibre());
  Numeros.clear();
  if (AvecFiltre) {
    Numeros.reserve(static_cast<size_t>(E->NombreEnregistrements));
    for (bool Charge = Positionner(E, I, 1); Charge; Charge = Positionner(E, I, PositionDansIndex(E, I) + 1))
      if (Filtre()) Numeros.push_back(E->NumeroCourant);
  } else {
    // Without a filter the snapshot is the index itself; the table is left as stepping past its end
    // would leave it.
    if (I == 0)
      LireNumerosEnUsage(E, Numeros);
    else
      LireNumeros(E->Index[I], E->NombreEnregistrements, Numeros);
    Positionner(E, I, 0);
  }

  bool Reponse = false;
  constexpr size_t Avance = 32;  // records fetched ahead of the visit: the snapshot's order is not theirs
  for (size_t k = 0; k < Numeros.size() && !Reponse; ++k) {
    if (k + Avance < Numeros.size()) PrelireEnregistrement(E, Numeros[k + Avance]);
    if (XiAllerA(Table, Numeros[k]) && (!AvecFiltre || Filtre())) Reponse = Action();
  }
  if (Sauver) XiDepiler(Table);
  XiTableCourante = E;
  if (Numeros.capacity() > InstantaneLibre().capacity()) InstantaneLibre() = std::move(Numeros);
  return Reponse;
}

bool AppelerMethode(void* Objet, void* Argument) {
  return static_cast<TAppelRoutine*>(Objet)->Appeler(Argument);
}

template <typename T>
T Lire(const void* Adresse) {
  T Valeur;
  std::memcpy(&Valeur, Adresse, sizeof(T));
  return Valeur;
}

template <typename T>
int Ordre(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int OrdreReels(double a, double b) {
  // Equal infinities differ by NaN, which no tolerance holds; opposite ones would fall within an
  // infinite tolerance.
  if (a == b) return 0;
  if (std::isinf(a) || std::isinf(b)) return a < b ? -1 : 1;
  const double Tolerance = std::max(1e-12 * std::min(std::fabs(a), std::fabs(b)), 1e-12);
  if (std::fabs(a - b) <= Tolerance) return 0;
  return a < b ? -1 : 1;
}

}  // namespace

// ---- Creation, definition, freeing, duplication ---------------------------------------------------

void XiCreer(void*& Table, int32_t Maximum, int32_t TailleEnregistrement, int32_t NombreIndex) {
  Table = nullptr;
  if (TailleEnregistrement < 1 || TailleEnregistrement > XiTaillePageMaximale || Maximum < -1 ||
      NombreIndex < 0 || NombreIndex > NombreIndexMaximal) {
    XiResultat = XiDefinitionRefusee;
    return;
  }
  const int32_t Taille = TailleEnregistrement + (TailleEnregistrement & 1);
  const bool Illimite = Maximum == 0 || Maximum == -1;
  const int64_t Nombre = Illimite ? MaximumParDefaut : Maximum;
  const int32_t TaillePage = static_cast<int32_t>(std::min<int64_t>(Nombre * Taille, XiTaillePageMaximale));
  const int32_t ParPage = TaillePage / Taille;
  // The capacity that holds the maximum is a whole number of pages; it must stay a 32-bit count.
  if (!Illimite && (Nombre + ParPage - 1) / ParPage * ParPage > std::numeric_limits<int32_t>::max()) {
    XiResultat = XiDefinitionRefusee;
    return;
  }

  TypeEnteteTableXi* E = NouveauBloc(Taille);
  if (E == nullptr) {
    XiResultat = XiMemoireEpuisee;
    return;
  }
  XiTableCourante = E;
  E->TaillePage = TaillePage;
  E->Maximum = Illimite ? -1 : Maximum;
  E->TailleEnregistrement = Taille;
  E->EnregistrementsParPage = ParPage;
  E->InverseParPage = ~uint64_t{0} / static_cast<uint64_t>(ParPage) + 1;
  E->NombreDescripteurs = NombreIndex + 1;
  E->IndexCourant = -1;
  E->Index = AllouerZero<TypeIndexXi>(static_cast<size_t>(E->NombreDescripteurs));
  E->NumerosSauves = new (std::nothrow) TPile;
  if (E->Index != nullptr)
    for (int32_t i = 0; i < E->NombreDescripteurs; ++i) FixerDisposition(E->Index[i], 0);
  if (E->Index == nullptr || E->NumerosSauves == nullptr) {
    LibererTout(E);
    XiTableCourante = nullptr;
    XiResultat = XiMemoireEpuisee;
    return;
  }
  Table = E->EnregistrementTravail;
  XiResultat = XiReussi;
}

void XiDefinirIndex(void* Table, int32_t I, int32_t NombreParties, bool Unique) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  if (I < 1 || I >= E->NombreDescripteurs || NombreParties < 0 || NombreParties > XiPartiesMaximales) {
    XiResultat = XiDefinitionRefusee;
    return;
  }
  TypeIndexXi Index{};
  Index.NombreParties = NombreParties;
  Index.Parties = AllouerZero<TypePartieCleXi>(static_cast<size_t>(NombreParties));
  Index.Unique = Unique;
  FixerDisposition(Index, 0);
  // Records already in the table go into the new index, in number order until a key is defined.
  std::vector<uint32_t> Numeros;
  LireNumerosEnUsage(E, Numeros);
  if (Index.Parties == nullptr || !RemplirNumeros(Index, Numeros, E)) {
    std::free(Index.Parties);
    XiResultat = XiMemoireEpuisee;
    return;
  }
  for (int32_t p = 0; p < NombreParties; ++p) Index.Parties[p] = {XiComparerPartieVide, 0, 0, 0};
  LibererNumeros(E->Index[I]);
  std::free(E->Index[I].Parties);
  E->Index[I] = Index;
  if (E->IndexCourant == I) E->IndexCourant = -1;
  XiResultat = XiReussi;
}

void XiDefinirPartieCle(void* Table, int32_t I, int32_t P, const void* Champ, int32_t Taille,
                        TypeComparaisonXi Comparer) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  const int64_t Place = static_cast<const uint8_t*>(Champ) - E->EnregistrementTravail;
  if (I < 1 || I >= E->NombreDescripteurs || P < 1 || P > E->Index[I].NombreParties || Comparer == nullptr ||
      Taille < 0 || Place < 0 || Place + std::max(Taille, LargeurLue(Comparer)) > E->TailleEnregistrement) {
    XiResultat = XiDefinitionRefusee;
    return;
  }
  if (!IndexConstruit(E, I)) {
    XiResultat = XiMemoireEpuisee;
    return;
  }
  TypePartieCleXi& Partie = E->Index[I].Parties[P - 1];
  const TypePartieCleXi Ancienne = Partie;
  Partie = {Comparer, static_cast<int32_t>(Place), Taille, std::max(Taille, LargeurLue(Comparer))};
  if (!Reconstruire(E, I)) {
    Partie = Ancienne;
    XiResultat = XiMemoireEpuisee;
    return;
  }
  XiResultat = XiReussi;
}

void XiLiberer(void*& Table) {
  if (Table == nullptr) return;
  if (SurChangementXi != nullptr) SurChangementXi(Table, TypeChangementXi::CX_Liberation, 0, nullptr);
  TypeEnteteTableXi* E = Entete(Table);
  if (XiTableCourante == E) XiTableCourante = nullptr;
  LibererTout(E);
  Table = nullptr;
}

void XiDupliquer(const void* Source, void*& Copie) {
  if (Source == nullptr) return;
  const TypeEnteteTableXi* S = Entete(Source);
  XiTableCourante = const_cast<TypeEnteteTableXi*>(S);
  Copie = nullptr;
  // The copy is of the whole table: the source's deferred indexes are built first.
  if (!IndexTousConstruits(const_cast<TypeEnteteTableXi*>(S))) {
    XiResultat = XiMemoireEpuisee;
    return;
  }
  TypeEnteteTableXi* C = NouveauBloc(S->TailleEnregistrement);
  if (C == nullptr) {
    XiResultat = XiMemoireEpuisee;
    return;
  }
  uint8_t* Travail = C->EnregistrementTravail;
  // Scalars first; every owned block is then made anew, and the copy stays freeable throughout.
  *C = *S;
  C->EnregistrementTravail = Travail;
  C->EnregistrementStocke = nullptr;
  C->Index = nullptr;
  C->Pages = nullptr;
  C->NombrePages = C->PagesAllouees = 0;
  C->NumerosSauves = nullptr;
  std::memcpy(Travail, S->EnregistrementTravail, static_cast<size_t>(S->TailleEnregistrement));

  bool Complet = false;
  try {
    C->Index = AllouerZero<TypeIndexXi>(static_cast<size_t>(S->NombreDescripteurs));
    C->Pages = AllouerZero<TypePageXi>(static_cast<size_t>(S->PagesAllouees));
    C->NumerosSauves = new (std::nothrow) TPile;
    Complet =
        C->Index != nullptr && (C->Pages != nullptr || S->PagesAllouees == 0) && C->NumerosSauves != nullptr;
    if (C->Pages != nullptr) C->PagesAllouees = S->PagesAllouees;
    for (int32_t i = 0; Complet && i < S->NombreDescripteurs; ++i) {
      const TypeIndexXi& Origine = S->Index[i];
      TypeIndexXi& Index = C->Index[i];
      Index.NombreParties = Origine.NombreParties;
      Index.PositionRetenue = Origine.PositionRetenue;
      Index.Unique = Origine.Unique;
      FixerDisposition(Index, Origine.LargeurCle);
      Index.ComparaisonLente = Origine.ComparaisonLente;
      Index.Parties = AllouerZero<TypePartieCleXi>(static_cast<size_t>(Origine.NombreParties));
      if (Index.Parties != nullptr && Origine.NombreParties > 0)
        std::memcpy(Index.Parties, Origine.Parties,
                    static_cast<size_t>(Origine.NombreParties) * sizeof(TypePartieCleXi));
      // The inline keys are read from the source's records, which the copy's pages will repeat; index
      // 0 is the pages' bits, copied with them.
      Complet = Index.Parties != nullptr &&
                (i == 0 || RemplirNumeros(Index, NumerosDe(Origine, S->NombreEnregistrements), S));
    }
    const size_t TaillePage = DebutOccupation(S) + MotsOccupation(S) * sizeof(uint64_t);
    for (int32_t p = 0; Complet && p < S->NombrePages; ++p) {
      auto* Octets = static_cast<uint8_t*>(ReservePages().Prendre(TaillePage));
      if (Octets == nullptr) Octets = AllouerZero<uint8_t>(TaillePage);
      if (Octets == nullptr) {
        Complet = false;
        break;
      }
      std::memcpy(Octets, S->Pages[p].Octets, TaillePage);
      C->Pages[p] = {S->Pages[p].EnUsage, Octets, reinterpret_cast<uint64_t*>(Octets + DebutOccupation(S))};
      C->NombrePages = p + 1;
    }
    if (Complet) {
      C->NumerosSauves->AjouterStockage(S->NumerosSauves);
    }
  } catch (const std::bad_alloc&) {
    Complet = false;
  }
  if (!Complet) {
    LibererTout(C);
    XiTableCourante = nullptr;
    XiResultat = XiMemoireEpuisee;
    return;
  }
  XiTableCourante = C;
  C->IndexCourant = -1;
  Charger(C, C->NumeroCourant, false);
  Copie = Travail;
  XiResultat = XiReussi;
}

// ---- Positioning --------------------------------------------------------------------------------

bool XiAllerA(void* Table, uint32_t N) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  E->IndexCourant = -1;
  return Charger(E, N, true);
}

bool XiPositionner(void* Table, int32_t I, uint32_t P) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  if (!IndexValide(E, I)) return SansIndex(E);
  return Positionner(E, I, P);
}

bool XiAllerAuPremier(void* Table, int32_t I) {
  return XiPositionner(Table, I, 1);
}

bool XiAllerAuDernier(void* Table, int32_t I) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  if (!IndexValide(E, I)) return SansIndex(E);
  return Positionner(E, I, static_cast<uint32_t>(E->NombreEnregistrements));
}

namespace {
// Every step of a walk but those PasDansLeBloc makes: out of line, so that those keep few registers.
[[gnu::noinline]] bool AllerAuSuivantAutrement(TypeEnteteTableXi* E, int32_t I) {
  if (const int32_t Resultat = PasSuivantDirect(E, I); Resultat >= 0) return Resultat != 0;
  return Positionner(E, I, PositionDansIndex(E, I) + 1);
}
}  // namespace

bool XiAllerAuSuivant(void* Table, int32_t I) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  if (!IndexValide(E, I)) return SansIndex(E);
  if (const int32_t Resultat = PasDansLeBloc(E, I); Resultat >= 0) return Resultat != 0;
  return AllerAuSuivantAutrement(E, I);
}

bool XiAllerAuPrecedent(void* Table, int32_t I) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  if (!IndexValide(E, I)) return SansIndex(E);
  const uint32_t Position = PositionDansIndex(E, I);
  if (Position > 0) return Positionner(E, I, Position - 1);
  return Positionner(E, I, static_cast<uint32_t>(E->NombreEnregistrements));
}

namespace {
// XiChercher, the record found copied into the working record when Copie.
uint32_t Chercher(void* Table, int32_t I, bool Copie) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  if (!IndexValide(E, I)) {
    E->IndexCourant = -1;
    Charger(E, 0, false, -1, Copie);
    return 0;
  }
  if (!IndexConstruit(E, I)) {
    Positionner(E, I, 0, -1, Copie);
    return 0;
  }
  TypeIndexXi& X = E->Index[I];
  uint8_t Cle[XiLargeurCleMaximale];
  const auto W = static_cast<size_t>(X.LargeurCle);
  if (W > 0) XiEncoderCle(X, E->EnregistrementTravail, Cle);
  const uint32_t Position = Rechercher(E, I, E->EnregistrementTravail, 0, false, W > 0 ? Cle : nullptr);
  // Whether the record found has the key sought: its inline key says so unless both are cut.
  int32_t Connu = -1;
  if (W > 0 && Position >= 1 && Position <= static_cast<uint32_t>(E->NombreEnregistrements))
    Connu = ConnuParClesVoisines(CleEntree(X, Position), Cle, W);
  Positionner(E, I, Position, Connu, Copie);
  return Position;
}
}  // namespace

uint32_t XiChercher(void* Table, int32_t I) {
  return Chercher(Table, I, true);
}

uint32_t XiChercherSansCharger(void* Table, int32_t I) {
  return Chercher(Table, I, false);
}

const void* XiEnregistrementCourant(const void* Table) {
  return Entete(Table)->EnregistrementStocke;
}

bool XiChargerCourant(void* Table) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  if (E->EnregistrementStocke == nullptr || !NumeroValide(E, E->NumeroCourant)) return false;
  std::memcpy(E->EnregistrementTravail, E->EnregistrementStocke, static_cast<size_t>(E->TailleEnregistrement));
  return true;
}

uint32_t XiPositionDansIndex(void* Table, int32_t I) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  if (!IndexValide(E, I)) return 0;
  return PositionDansIndex(E, I);
}

uint32_t XiPositionEnregistrement(void* Table, uint32_t N, int32_t I) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  if (!IndexValide(E, I)) return 0;
  XiEmpiler(Table);
  const uint32_t Position = XiAllerA(Table, N) ? PositionDansIndex(E, I) : 0;
  XiDepiler(Table);
  return Position;
}

// ---- Insertion, modification, deletion ------------------------------------------------------------

namespace {
// Inserts the working record under Numero, a number not in use.
bool InsererSous(void* Table, TypeEnteteTableXi* E, uint32_t Numero) {
  const uint32_t Nombre = static_cast<uint32_t>(E->NombreEnregistrements);

  // Where each index takes the new number. In a unique index the duplicate search has found it: with
  // no record of that key, the first place not before (key, 0) is also the place of (key, Numero).
  TParIndex Positions(E->NombreDescripteurs);
  EncoderCles(E, Positions);
  TrouverDeparts(E, Positions, 0);
  XiIndexEnDoublon = ChercherDoublon(E, Numero, Positions, nullptr);
  if (XiIndexEnDoublon != 0) {
    XiResultat = XiDoublonInsertion;
    return false;
  }
  for (int32_t i = 1; i < E->NombreDescripteurs; ++i)
    if (!E->Index[i].Unique && !E->Index[i].Differe)
      Positions[i] =
          Rechercher(E, i, E->EnregistrementTravail, Numero, false, Positions.Cle(i), &Positions.Depart(i));

  // All the memory the insertion needs, before anything changes.
  for (int32_t i = 1; i < E->NombreDescripteurs; ++i) {
    TypeIndexXi& X = E->Index[i];
    if (X.Differe ? X.Unique && !E->DoublonsEnFin && !PreparerClesDifferees(X) : !PreparerIndex(X)) {
      XiResultat = XiMemoireEpuisee;
      return false;
    }
    if (X.Differe && X.Unique) PreparerClesInserees(X, Numero);
  }
  while (Numero > static_cast<uint32_t>(E->Capacite)) {
    if (!AjouterPage(E)) {
      XiResultat = XiMemoireEpuisee;
      return false;
    }
  }
  if (SurChangementXi != nullptr) SurChangementXi(Table, TypeChangementXi::CX_Insertion, Numero, nullptr);

  uint8_t* Enregistrement = Adresse(E, Numero);
  std::memcpy(Enregistrement, E->EnregistrementTravail, static_cast<size_t>(E->TailleEnregistrement));
  MarquerOccupe(E, Numero, true);
  for (int32_t i = 1; i < E->NombreDescripteurs; ++i) {
    TypeIndexXi& X = E->Index[i];
    if (!X.Differe)
      InsererNumero(X, Positions[i], Numero, Positions.Cle(i), Nombre);
    else if (X.Unique) {
      if (!E->DoublonsEnFin) AjouterCleDifferee(X, Positions.Hache(i), Numero);
      if (X.ClesInserees != nullptr)
        std::memcpy(X.ClesInserees + size_t{Numero - 1} * static_cast<size_t>(X.LargeurCle), Positions.Cle(i),
                    static_cast<size_t>(X.LargeurCle));
    }
  }
  ++E->NombreEnregistrements;
  E->NumeroCourant = Numero;
  E->EnregistrementStocke = Enregistrement;
  E->IndexCourant = -1;
  XiResultat = XiInsere;
  return true;
}
}  // namespace

bool XiInserer(void* Table) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  if (E->NombreEnregistrements == E->Maximum) {
    XiResultat = XiTablePleine;
    return false;
  }
  return InsererSous(Table, E, PlusPetitLibre(E));
}

bool XiInsererSous(void* Table, uint32_t N) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  if (N == 0 || N > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) || NumeroValide(E, N)) {
    XiResultat = XiNumeroRefuse;
    return false;
  }
  if (E->Maximum > 0 && N > static_cast<uint32_t>(E->Maximum)) {
    XiResultat = XiNumeroRefuse;
    return false;
  }
  if (E->NombreEnregistrements == E->Maximum) {
    XiResultat = XiTablePleine;
    return false;
  }
  return InsererSous(Table, E, N);
}

bool XiModifier(void* Table) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  const uint32_t Numero = E->NumeroCourant;
  if (!NumeroValide(E, Numero)) {
    XiResultat = XiModificationSansCourant;
    return false;
  }
  if (!IndexTousConstruits(E)) {
    XiResultat = XiMemoireEpuisee;
    return false;
  }
  uint8_t* Stocke = Adresse(E, Numero);
  // The moves are worked out and their memory found before any index changes.
  TParIndex Anciennes(E->NombreDescripteurs), Nouvelles(E->NombreDescripteurs);
  EncoderCles(E, Nouvelles);
  XiIndexEnDoublon = ChercherDoublon(E, Numero, Nouvelles, Stocke);
  if (XiIndexEnDoublon != 0) {
    XiResultat = XiDoublonModification;
    return false;
  }
  E->EnregistrementStocke = Stocke;
  for (int32_t i = 1; i < E->NombreDescripteurs; ++i) {
    TypeIndexXi& Index = E->Index[i];
    Anciennes[i] = 0;
    if (OctetsDeCleEgaux(Index, Stocke, E->EnregistrementTravail)) continue;
    uint8_t* Ancienne = Anciennes.Cle(i);
    if (Index.LargeurCle > 0) XiEncoderCle(Index, Stocke, Ancienne);
    if (ComparerCles(Index, Ancienne, Stocke, Nouvelles.Cle(i), E->EnregistrementTravail) == 0) continue;
    // In a unique index the duplicate search found the new place: no other record has the new key,
    // so the first place not before (key, 0) is also the place of (key, Numero). Otherwise both
    // places are searched, their halvings of the directory and the samples together.
    TDepart DepartAncien = SansDepart;
    if (!Index.Unique) {
      DepartsDeDeux(Index, Nouvelles.Cle(i), Index, Ancienne, Nouvelles.Depart(i), DepartAncien);
      Nouvelles[i] =
          Rechercher(E, i, E->EnregistrementTravail, Numero, false, Nouvelles.Cle(i), &Nouvelles.Depart(i));
    }
    // The old place last: the index's cursor is then on the block the move starts from.
    Anciennes[i] = Rechercher(E, i, Stocke, Numero, true, Ancienne, &DepartAncien);
    if (!PreparerIndex(Index)) {
      XiResultat = XiMemoireEpuisee;
      return false;
    }
  }
  if (SurChangementXi != nullptr) SurChangementXi(Table, TypeChangementXi::CX_Modification, Numero, Stocke);
  const uint32_t Nombre = static_cast<uint32_t>(E->NombreEnregistrements);
  for (int32_t i = 1; i < E->NombreDescripteurs; ++i)
    if (Anciennes[i] != 0) DeplacerNumero(E->Index[i], Anciennes[i], Nouvelles[i], Nouvelles.Cle(i), Nombre);
  std::memcpy(Stocke, E->EnregistrementTravail, static_cast<size_t>(E->TailleEnregistrement));
  E->IndexCourant = -1;
  XiResultat = XiReussi;
  return true;
}

bool XiSupprimer(void* Table) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  const uint32_t Numero = E->NumeroCourant;
  if (!NumeroValide(E, Numero)) {
    XiResultat = XiSuppressionSansCourant;
    return false;
  }
  if (!IndexTousConstruits(E)) {
    XiResultat = XiMemoireEpuisee;
    return false;
  }
  uint8_t* Stocke = Adresse(E, Numero);
  if (SurChangementXi != nullptr) SurChangementXi(Table, TypeChangementXi::CX_Suppression, Numero, Stocke);
  std::memcpy(E->EnregistrementTravail, Stocke, static_cast<size_t>(E->TailleEnregistrement));
  // Index 0 is the in-use bits, cleared below. When two indexes or more do not remember the
  // record's place (it was not found through them), their searches start two at a time; removing
  // the entry of one index leaves the others' directories, where their searches start, as they were.
  int32_t Recherches = 0;
  for (int32_t i = 1; i < E->NombreDescripteurs; ++i)
    Recherches +=
        PositionRetenueEst(E->Index[i], static_cast<uint32_t>(E->NombreEnregistrements), Numero) ? 0 : 1;
  if (Recherches < 2) {
    for (int32_t i = 1; i < E->NombreDescripteurs; ++i)
      RetirerNumero(E->Index[i], Rechercher(E, i, Stocke, Numero, true));
  } else {
    TParIndex Cles(E->NombreDescripteurs);
    EncoderCles(E, Cles);
    TrouverDeparts(E, Cles, Numero);
    for (int32_t i = 1; i < E->NombreDescripteurs; ++i)
      RetirerNumero(E->Index[i], Rechercher(E, i, Stocke, Numero, true, Cles.Cle(i), &Cles.Depart(i)));
  }
  --E->NombreEnregistrements;

  std::memset(Stocke, 0, static_cast<size_t>(E->TailleEnregistrement));
  MarquerOccupe(E, Numero, false);
  while (E->NombrePages > 0 && E->Pages[E->NombrePages - 1].EnUsage == 0) RetirerDernierePage(E);

  E->NumeroCourant = 0;
  E->EnregistrementStocke = nullptr;
  std::memset(E->EnregistrementTravail, 0, static_cast<size_t>(E->TailleEnregistrement));
  XiResultat = XiReussi;
  return true;
}

void XiDifererIndex(void* Table, bool Differer) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  XiResultat = XiReussi;
  if (!Differer) {
    if (!IndexTousConstruits(E)) XiResultat = XiMemoireEpuisee;
    return;
  }
  if (E->NombreEnregistrements != 0) return;
  for (int32_t i = 1; i < E->NombreDescripteurs; ++i) {
    TypeIndexXi& X = E->Index[i];
    if (X.Differe || !XiTriableEnBloc(X)) continue;
    // A unique index answers at each insertion whether the key is already there: from a hash table
    // of its keys while it waits.
    if (X.Unique && !PreparerClesDifferees(X)) continue;
    if (X.Unique && X.ClesInserees == nullptr) {
      X.ClesInserees = static_cast<uint8_t*>(Allouer(CapaciteClesInitiale * static_cast<size_t>(X.LargeurCle)));
      X.CapaciteClesInserees = X.ClesInserees != nullptr ? CapaciteClesInitiale : 0;
    }
    LibererNumeros(X);
    X.Differe = true;
    X.PositionRetenue = 0;
    if (E->IndexCourant == i) E->IndexCourant = -1;
  }
}

void XiDifererDoublons(void* Table) {
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  XiResultat = XiReussi;
  if (E->NombreEnregistrements != 0) return;
  // A unique index that answers each insertion, or an index that holds the numbers the build would
  // change, would not give the answers of the insertions one at a time.
  bool Tous = true;
  for (int32_t i = 1; i < E->NombreDescripteurs; ++i) Tous = Tous && XiTriableEnBloc(E->Index[i]);
  if (!Tous) {
    XiDifererIndex(Table, true);
    return;
  }
  // No key is encoded at the insertions: the build encodes them all at once, a string field that
  // several indexes share once (IndexTousConstruits).
  for (int32_t i = 1; i < E->NombreDescripteurs; ++i) {
    TypeIndexXi& X = E->Index[i];
    LibererNumeros(X);
    LibererClesDifferees(X);
    X.Differe = true;
    X.PositionRetenue = 0;
  }
  E->IndexCourant = -1;
  E->DoublonsEnFin = E->NombreDescripteurs > 1;
}

std::vector<uint32_t> XiDoublonsEcartes(void* Table) {
  TypeEnteteTableXi* E = Entete(Table);
  return std::exchange(E->Ecartes, {});
}

// ---- Current record and saved numbers -----------------------------------------------------------

bool XiLireChamp(const void* Table, uint32_t N, const void* Champ, int32_t Taille, void* Destination) {
  const TypeEnteteTableXi* E = Entete(Table);
  const ptrdiff_t Place = static_cast<const uint8_t*>(Champ) - E->EnregistrementTravail;
  if (Taille < 0 || Place < 0 || Place + Taille > E->TailleEnregistrement || !NumeroValide(E, N))
    return false;
  std::memcpy(Destination, Adresse(E, N) + Place, static_cast<size_t>(Taille));
  return true;
}

const void* XiEnregistrementStocke(const void* Table, uint32_t N) {
  const TypeEnteteTableXi* E = Entete(Table);
  return NumeroValide(E, N) ? Adresse(E, N) : nullptr;
}

uint32_t XiNumeroCourant(const void* Table) {
  return Entete(Table)->NumeroCourant;
}

int32_t XiNombreEnregistrements(const void* Table) {
  return Table == nullptr ? 0 : Entete(Table)->NombreEnregistrements;
}

void XiEmpiler(void* Table) {
  if (Table == nullptr) return;
  TypeEnteteTableXi* E = Entete(Table);
  E->NumerosSauves->Ajouter(E->NumeroCourant);
}

bool XiDepiler(void* Table) {
  if (Table == nullptr) return false;
  TypeEnteteTableXi* E = Entete(Table);
  XiTableCourante = E;
  if (!E->NumerosSauves->NonVide()) return false;
  E->IndexCourant = -1;
  return Charger(E, E->NumerosSauves->Extraire(), true);
}

// ---- Walks ----------------------------------------------------------------------------------------

bool XiParcourir(void* Table, int32_t I, TypeRoutineXi Action, void* ArgumentAction, TypeRoutineXi Filtre,
                 void* ArgumentFiltre, bool Sauver) {
  return Parcourir(
      Table, I, [&] { return Action(ArgumentAction); }, [&] { return Filtre(ArgumentFiltre); },
      Filtre != nullptr, Sauver);
}

bool XiParcourirMethode(void* Table, int32_t I, TypeMethodeXi Action, void* ArgumentAction,
                        TypeMethodeXi Filtre, void* ArgumentFiltre, bool Sauver) {
  return Parcourir(
      Table, I, [&] { return Action.Routine(Action.Objet, ArgumentAction); },
      [&] { return Filtre.Routine(Filtre.Objet, ArgumentFiltre); }, Filtre.Routine != nullptr, Sauver);
}

bool ToujoursVrai(void*) {
  return true;
}

bool CompterAppel(void* Compteur) {
  int32_t Valeur;
  std::memcpy(&Valeur, Compteur, sizeof Valeur);
  ++Valeur;
  std::memcpy(Compteur, &Valeur, sizeof Valeur);
  return false;
}

void TAppelRoutine::CommeMethode(TypeMethodeXi& Methode) {
  Methode.Objet = this;
  Methode.Routine = AppelerMethode;
}

// ---- Compare routines ---------------------------------------------------------------------------

int ComparerOctets(const void* A, const void* B, int32_t Taille) {
  if (Taille <= 0) return 0;
  const int Reponse = std::memcmp(A, B, static_cast<size_t>(Taille));
  return (Reponse > 0) - (Reponse < 0);
}

int ComparerChainesCourtes(const void* A, const void* B, int32_t Taille) {
  const auto* a = static_cast<const uint8_t*>(A);
  const auto* b = static_cast<const uint8_t*>(B);
  // A corrupt length byte must not read past the field.
  const size_t Place = Taille > 1 ? static_cast<size_t>(Taille - 1) : 0;
  return plateforme::ComparerChaines1252(a + 1, std::min<size_t>(a[0], Place), b + 1,
                                         std::min<size_t>(b[0], Place));
}

int ComparerOctet(const void* A, const void* B, int32_t) {
  return Ordre(Lire<uint8_t>(A), Lire<uint8_t>(B));
}

int ComparerOctetDecroissant(const void* A, const void* B, int32_t) {
  return Ordre(Lire<uint8_t>(B), Lire<uint8_t>(A));
}

int ComparerCardinal(const void* A, const void* B, int32_t) {
  return Ordre(Lire<uint32_t>(A), Lire<uint32_t>(B));
}

int ComparerCardinalDecroissant(const void* A, const void* B, int32_t) {
  return Ordre(Lire<uint32_t>(B), Lire<uint32_t>(A));
}

int ComparerEntier(const void* A, const void* B, int32_t) {
  return Ordre(Lire<int32_t>(A), Lire<int32_t>(B));
}

int ComparerReels(const void* A, const void* B, int32_t Taille) {
  const auto* a = static_cast<const uint8_t*>(A);
  const auto* b = static_cast<const uint8_t*>(B);
  for (int32_t i = 0; i + 8 <= Taille; i += 8) {
    const int Reponse = OrdreReels(Lire<double>(a + i), Lire<double>(b + i));
    if (Reponse != 0) return Reponse;
  }
  return 0;
}

int ComparerReelsDecroissant(const void* A, const void* B, int32_t Taille) {
  return ComparerReels(B, A, Taille);
}

int ComparerTableauCardinaux(const void* A, const void* B, int32_t Taille) {
  const auto* a = static_cast<const uint8_t*>(A);
  const auto* b = static_cast<const uint8_t*>(B);
  for (int32_t i = 0; i + 4 <= Taille; i += 4) {
    const int Reponse = Ordre(Lire<uint32_t>(a + i), Lire<uint32_t>(b + i));
    if (Reponse != 0) return Reponse;
  }
  return 0;
}

int XiComparerPartieVide(const void*, const void*, int32_t) {
  return 0;
}

// ---- Diagnostics and unit ------------------------------------------------------------------------

const TypeEnteteTableXi* XiEntete(const void* Table) {
  return Entete(Table);
}

size_t XiOctetsIndex(const void* Table, int32_t I) {
  const TypeEnteteTableXi* E = Entete(Table);
  if (!IndexValide(E, I)) return 0;
  if (I == 0) return static_cast<size_t>(E->NombrePages) * MotsOccupation(E) * sizeof(uint64_t);  // the bits
  const TypeIndexXi& X = E->Index[I];
  const size_t Blocs = static_cast<size_t>(X.NombreBlocs) + (X.BlocDeReserve != nullptr ? 1 : 0);
  const size_t Mot = X.LargeurCle > 0 ? sizeof(uint64_t) : 0;
  const size_t Repertoire = static_cast<size_t>(X.BlocsAlloues) *
                                (sizeof(TypeBlocXi*) + 2 * sizeof(uint32_t) + static_cast<size_t>(X.LargeurCle) + Mot) +
                            (X.BlocsAlloues > 0 ? GroupesPour(X.BlocsAlloues) * sizeof(uint32_t) : 0);
  return Blocs * TailleBloc(X) + Repertoire;
}

std::vector<uint32_t> XiNumerosLibres(const void* Table) {
  const TypeEnteteTableXi* E = Entete(Table);
  std::vector<uint32_t> Libres;
  const uint32_t PlusHaut = OccupeAvant(E, static_cast<uint32_t>(E->Capacite) + 1);
  for (uint32_t N = 1; N < PlusHaut; ++N)
    if (!NumeroValide(E, N)) Libres.push_back(N);
  return Libres;
}

int32_t XiTailleEnregistrement(const void* Table) {
  return Entete(Table)->TailleEnregistrement;
}

TypeSurChangementXi XiDefinirSurChangement(TypeSurChangementXi SurChangement) {
  return std::exchange(SurChangementXi, SurChangement);
}

void XiDefinirAllocation(TypeAllocationXi Allocation) {
  AllocationXi = Allocation;
}

void InitialiserUniteXi() {
  TracerModule("Initialisation du module Xi.");
  XiResultat = XiReussi;
  XiIndexEnDoublon = 0;
  XiTableCourante = nullptr;
}

void FinaliserUniteXi() {
  TracerModule("Finalisation du module Xi.");
}
