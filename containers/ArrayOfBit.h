// Growable arrays of bits in 32-bit words, and class methods on a caller's bit set.
//
// Every plain array keeps a `TArrayOfBit` as its occupancy map (one bit per cell); its positions,
// free-cell searches, insertions and deletions are computed on it, so the scans skip whole words.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/Objet.h"

// An array of `Taille` bits; bit i is bit i mod 32 (least significant first) of word i div 32.
// Indexes outside 0..Taille-1 are refused: reads answer false, writes change nothing.
class TArrayOfBit {
 public:
  explicit TArrayOfBit(int32_t Taille = 0);

  int32_t GetTaille() const { return FTaille; }
  // Resizes to N bits (negative counts as 0); new words are clear, bits of a kept last word are
  // left as they were.
  void SetTaille(int32_t N);

  bool GetBit(int32_t Indice) const;
  void SetBit(int32_t Indice, bool Valeur);

  // Index of the first clear bit; Taille when every bit is set.
  int32_t PremierBitAZero() const;
  // Index of the last set bit; -1 when none.
  int32_t DernierBitAUn() const;
  // Index of the N-th set bit (N from 1); -1 for N < 1; Taille when fewer than N are set.
  int32_t IemeBitAUn(int32_t N) const;
  // Index of the N-th clear bit after Depuis (the search starts at Depuis + 1); -1 when N ≤ 0, when
  // the start is outside the array, or when there are fewer.
  int32_t IemeBitAZeroApres(int32_t N, int32_t Depuis) const;
  // Removes bit Indice, moving the later bits down one place; the size does not change and the
  // last bit of the last word becomes clear.
  void SupprimerBit(int32_t Indice);
  // Opens a clear bit at Indice, moving the later bits up one place; the top bit of the last word
  // is lost and the size does not change.
  void InsererBit(int32_t Indice);
  // Set bits from Debut to Fin inclusive, both clamped to the array. `BorneOuverte` (the smallest
  // Int32) as Debut stands for 0, as Fin for Taille - 1.
  int32_t CompterBitsAUn(int32_t Debut, int32_t Fin) const;

  static constexpr int32_t BorneOuverte = INT32_MIN;

  const std::vector<uint32_t>& Mots() const { return FMots; }

 private:
  std::vector<uint32_t> FMots;
  int32_t FTaille = 0;
};

// Class methods on a bit set held by the caller as a block of 32-bit words. A bit beyond the block
// is refused: AjouterBit does nothing, BitPresent answers false.
class TMethodesBitSet : public TClasseNonInstanciable {
 public:
  static void AjouterBit(uint16_t Bit, std::span<uint32_t> Ensemble);
  static bool BitPresent(uint16_t Bit, std::span<const uint32_t> Ensemble);
};
