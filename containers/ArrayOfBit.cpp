/*
 * Packs bits into 32-bit words and answers counts, searches and shifts a word at a time with the
 * standard bit functions. Only SetTaille changes the size and the word count, together; the other
 * methods take their limits from both. Bits of the last word beyond the size are not masked when
 * resizing or inserting, and DernierBitAUn reads raw words, so callers must keep those bits clear.
 */
#include "containers/ArrayOfBit.h"

#include <algorithm>
#include <bit>

namespace {

constexpr uint32_t TousUns = 0xFFFFFFFFu;

int32_t NombreMots(int32_t Bits) {
  return Bits <= 0 ? 0 : (Bits + 31) / 32;
}

// The bits of a word below bit b (0 ≤ b ≤ 31).
uint32_t MasqueBas(uint32_t b) {
  // Zero is handled apart because shifting a 32-bit word by 32 is undefined; b = 3 gives binary
  // 111.
  return b == 0 ? 0u : TousUns >> (32 - b);
}

}  // namespace

TArrayOfBit::TArrayOfBit(int32_t Taille) {
  SetTaille(Taille);
}

void TArrayOfBit::SetTaille(int32_t N) {
  if (N < 0) N = 0;
  const size_t Mots = static_cast<size_t>(NombreMots(N));
  if (Mots != FMots.size()) FMots.resize(Mots, 0u);
  FTaille = N;
}

bool TArrayOfBit::GetBit(int32_t Indice) const {
  // Array loading passes indexes straight from the stream, so this test must come before the word
  // access.
  if (Indice < 0 || Indice >= FTaille) return false;
  return (FMots[Indice / 32] >> (Indice % 32)) & 1u;
}

void TArrayOfBit::SetBit(int32_t Indice, bool Valeur) {
  if (Indice < 0 || Indice >= FTaille) return;
  const uint32_t Masque = 1u << (Indice % 32);
  if (Valeur)
    FMots[Indice / 32] |= Masque;
  else
    FMots[Indice / 32] &= ~Masque;
}

int32_t TArrayOfBit::PremierBitAZero() const {
  // The minimum keeps the answer inside the array when stray bits are set past the size.
  for (size_t m = 0; m < FMots.size(); ++m)
    if (FMots[m] != TousUns)
      return std::min<int32_t>(static_cast<int32_t>(32 * m) + std::countr_one(FMots[m]), FTaille);
  return FTaille;
}

int32_t TArrayOfBit::DernierBitAUn() const {
  for (size_t m = FMots.size(); m-- > 0;)
    if (FMots[m] != 0) return static_cast<int32_t>(32 * m) + 31 - std::countl_zero(FMots[m]);
  return -1;
}

int32_t TArrayOfBit::IemeBitAUn(int32_t N) const {
  if (N < 1) return -1;
  // N drops by each skipped word's count: with words 5 and 6, N = 3 becomes 1 in the second word,
  // giving index 33.
  for (size_t m = 0; m < FMots.size(); ++m) {
    uint32_t Mot = FMots[m];
    const int32_t Uns = std::popcount(Mot);
    if (N > Uns) {
      N -= Uns;
      continue;
    }
    // Drop the N - 1 lowest set bits; the lowest one left is the N-th.
    for (int32_t i = 1; i < N; ++i) Mot &= Mot - 1;
    return std::min<int32_t>(static_cast<int32_t>(32 * m) + std::countr_zero(Mot), FTaille);
  }
  return FTaille;
}

int32_t TArrayOfBit::IemeBitAZeroApres(int32_t N, int32_t Depuis) const {
  // INT32_MAX is refused first since adding 1 would overflow; Depuis = -1 starts the search at bit
  // 0.
  if (N <= 0 || Depuis == INT32_MAX) return -1;
  const int32_t Debut = Depuis + 1;
  if (Debut < 0 || Debut >= FTaille) return -1;
  int32_t i = Debut;
  while (i < FTaille) {
    const int32_t m = i / 32;
    // Clear bits of this word from bit i on, cut at Taille.
    uint32_t Zeros = ~FMots[m] & (TousUns << (i % 32));
    const int32_t FinMot = std::min(32 * m + 32, FTaille);
    // With 40 bits, word 1 ends at 40 and keeps only its low 8 bits.
    if (FinMot - 32 * m < 32) Zeros &= (1u << (FinMot - 32 * m)) - 1;
    const int32_t Compte = std::popcount(Zeros);
    if (N <= Compte) {
      for (int32_t k = 1; k < N; ++k) Zeros &= Zeros - 1;
      return 32 * m + std::countr_zero(Zeros);
    }
    N -= Compte;
    i = FinMot;
  }
  return -1;
}

void TArrayOfBit::SupprimerBit(int32_t Indice) {
  if (Indice < 0 || Indice >= FTaille) return;
  const size_t w = static_cast<size_t>(Indice / 32);
  const uint32_t b = static_cast<uint32_t>(Indice % 32);
  const size_t Dernier = FMots.size() - 1;
  const uint32_t Entrant = w < Dernier ? (FMots[w + 1] & 1u) << 31 : 0u;
  const uint32_t SousIndice = MasqueBas(b);
  // Two shifts drop bit b itself: removing bit 2 from binary 11010 leaves 1110. At b = 31 nothing
  // lies above, and a shift by 32 would be undefined.
  const uint32_t Haut = b == 31 ? 0u : (FMots[w] >> (b + 1)) << b;
  FMots[w] = (FMots[w] & SousIndice) | Haut | Entrant;
  // Going upward, each word takes the low bit of the next before that one is shifted.
  for (size_t m = w + 1; m <= Dernier; ++m) {
    const uint32_t Suivant = m < Dernier ? (FMots[m + 1] & 1u) << 31 : 0u;
    FMots[m] = (FMots[m] >> 1) | Suivant;
  }
}

void TArrayOfBit::InsererBit(int32_t Indice) {
  if (Indice < 0 || Indice >= FTaille) return;
  const size_t w = static_cast<size_t>(Indice / 32);
  const uint32_t SousIndice = MasqueBas(static_cast<uint32_t>(Indice % 32));
  // From the top down, so each word still holds its old top bit when the word above takes it.
  for (size_t m = FMots.size() - 1; m > w; --m) FMots[m] = (FMots[m] << 1) | (FMots[m - 1] >> 31);
  // Inserting at bit 1 turns binary 1011 into 10101.
  FMots[w] = (FMots[w] & SousIndice) | ((FMots[w] & ~SousIndice) << 1);
}

int32_t TArrayOfBit::CompterBitsAUn(int32_t Debut, int32_t Fin) const {
  if (FMots.empty()) return 0;
  if (Debut == BorneOuverte || Debut < 0) Debut = 0;
  // The open bound is tested before Fin < Debut, which would otherwise count nothing for it.
  if (Fin == BorneOuverte || Fin >= FTaille) Fin = FTaille - 1;
  if (Fin < Debut) return 0;
  int32_t Compte = 0;
  for (int32_t m = Debut / 32; m <= Fin / 32; ++m) {
    uint32_t Mot = FMots[m];
    if (m == Debut / 32) Mot &= TousUns << (Debut % 32);
    // From 30 to 33, word 0 keeps bits 30 and 31, word 1 its low two.
    if (m == Fin / 32 && Fin % 32 != 31) Mot &= (1u << (Fin % 32 + 1)) - 1;
    Compte += std::popcount(Mot);
  }
  return Compte;
}

void TMethodesBitSet::AjouterBit(uint16_t Bit, std::span<uint32_t> Ensemble) {
  if (Bit / 32u < Ensemble.size()) Ensemble[Bit / 32u] |= 1u << (Bit % 32u);
}

bool TMethodesBitSet::BitPresent(uint16_t Bit, std::span<const uint32_t> Ensemble) {
  return Bit / 32u < Ensemble.size() && ((Ensemble[Bit / 32u] >> (Bit % 32u)) & 1u);
}
