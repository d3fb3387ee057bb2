/*
 * Checks a bit array stored in 32-bit words, and a companion set kept in a plain block of words,
 * mostly at word boundaries and at the array's ends. One helper builds an array from a list of
 * indices and another turns an array back into such a list, so whole contents can be compared
 * after an edit. The searches, shifts and counts run from tables of cases, each case on a fresh
 * array or on one that is only read.
 */
#include "containers/ArrayOfBit.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

TArrayOfBit Bits(int32_t Taille, std::initializer_list<int32_t> Uns) {
  TArrayOfBit A(Taille);
  for (int32_t i : Uns) A.SetBit(i, true);
  return A;
}

// Scans upwards, so the list is ascending and an expected list must be written in that order.
std::vector<int32_t> Uns(const TArrayOfBit& A) {
  std::vector<int32_t> Indices;
  for (int32_t i = 0; i < A.GetTaille(); ++i)
    if (A.GetBit(i)) Indices.push_back(i);
  return Indices;
}

constexpr int32_t Ouverte = TArrayOfBit::BorneOuverte;

TEST(ArrayOfBit, TableauNeuf) {
  TArrayOfBit A(40);
  EXPECT_EQ(A.Mots().size(), 2u);
  EXPECT_EQ(A.PremierBitAZero(), 0);
  EXPECT_EQ(A.DernierBitAUn(), -1);
  // A missing set bit is reported as the size, here 40, whereas a missing zero bit after a
  // position gives -1.
  EXPECT_EQ(A.IemeBitAUn(1), 40);
  EXPECT_EQ(A.CompterBitsAUn(Ouverte, Ouverte), 0);
  EXPECT_EQ(TArrayOfBit().CompterBitsAUn(Ouverte, Ouverte), 0);
}

TEST(ArrayOfBit, Recherches) {
  struct Cas {
    int32_t Taille;
    std::vector<int32_t> Uns;
    int32_t PremierZero, DernierUn, DeuxiemeUn, PremierZeroApres2, PremierZeroApres39, TroisiemeZeroApres30;
  };
  // The start position itself is excluded: with 3 and 35 set, the zeros after 30 are 31, 32 and
  // 33, so the third is 33. With size 33 only 31 remains, hence -1.
  const Cas Table[] = {
      {40, {3, 35}, 0, 35, 35, 4, -1, 33},
      {40, {0, 1, 2}, 3, 2, 1, 3, -1, 33},
      {64, {31, 32, 33}, 0, 33, 32, 3, 40, 36},
      {33, {32}, 0, 32, 33, 3, -1, -1},
  };
  for (const Cas& C : Table) {
    TArrayOfBit A(C.Taille);
    for (int32_t i : C.Uns) A.SetBit(i, true);
    SCOPED_TRACE(C.Taille);
    EXPECT_EQ(A.PremierBitAZero(), C.PremierZero);
    EXPECT_EQ(A.DernierBitAUn(), C.DernierUn);
    EXPECT_EQ(A.IemeBitAUn(2), C.DeuxiemeUn);
    EXPECT_EQ(A.IemeBitAZeroApres(1, 2), C.PremierZeroApres2);
    EXPECT_EQ(A.IemeBitAZeroApres(1, 39), C.PremierZeroApres39);
    EXPECT_EQ(A.IemeBitAZeroApres(3, 30), C.TroisiemeZeroApres30);
  }
}

TEST(ArrayOfBit, ArgumentsHorsLimites) {
  TArrayOfBit A = Bits(40, {3, 35});
  EXPECT_EQ(A.IemeBitAUn(0), -1);
  EXPECT_EQ(A.IemeBitAZeroApres(0, 2), -1);
  EXPECT_EQ(A.IemeBitAZeroApres(1, -2), -1);
  // -1 is the lowest start accepted, and it makes the search begin at bit 0.
  EXPECT_EQ(A.IemeBitAZeroApres(1, -1), 0);
  EXPECT_EQ(A.IemeBitAZeroApres(1, INT32_MAX), -1);
  EXPECT_FALSE(A.GetBit(40));
  EXPECT_FALSE(A.GetBit(-1));
  A.SetBit(40, true);
  A.SetBit(-1, true);
  A.SupprimerBit(40);
  A.InsererBit(-1);
  EXPECT_EQ(Uns(A), (std::vector<int32_t>{3, 35}));
  // Bit 35 is bit 3 of the second word, since 35 - 32 = 3, counting from the low end.
  EXPECT_EQ(A.Mots()[1], 1u << 3);
}

TEST(ArrayOfBit, SupprimerEtInsererDecalent) {
  struct Cas {
    int32_t Taille;
    std::vector<int32_t> Avant;
    bool Inserer;
    int32_t Indice;
    std::vector<int32_t> Apres;
  };
  // The size stays fixed: inserting pushes the last bit out, and deleting moves the higher bits
  // down by one.
  const Cas Table[] = {
      {40, {3, 35}, false, 3, {34}},
      {40, {3, 35}, true, 0, {4, 36}},
      {40, {3, 35}, false, 0, {2, 34}},
      {64, {31, 32, 63}, false, 31, {31, 62}},  // bit 32 passe sous la frontière de mot
      {64, {31, 32, 63}, true, 31, {32, 33}},   // 63 est perdu
      {96, {0, 31, 32, 64}, true, 5, {0, 32, 33, 65}},
      {96, {0, 31, 32, 64}, false, 95, {0, 31, 32, 64}},
      {32, {0, 31}, true, 31, {0}},
      {32, {0, 31}, false, 0, {30}},
  };
  for (const Cas& C : Table) {
    TArrayOfBit A(C.Taille);
    for (int32_t i : C.Avant) A.SetBit(i, true);
    if (C.Inserer)
      A.InsererBit(C.Indice);
    else
      A.SupprimerBit(C.Indice);
    EXPECT_EQ(Uns(A), C.Apres) << (C.Inserer ? "InsererBit " : "SupprimerBit ") << C.Indice << " / "
                               << C.Taille;
    EXPECT_EQ(A.GetTaille(), C.Taille);
  }
}

TEST(ArrayOfBit, CompterBitsAUn) {
  TArrayOfBit A = Bits(70, {0, 5, 31, 32, 63, 64, 69});
  struct Cas {
    int32_t Debut, Fin, Attendu;
  };
  // Both bounds are included, so 31..32 counts 2. A reversed range counts 0, and bounds beyond the
  // array are cut to it.
  const Cas Table[] = {
      {Ouverte, Ouverte, 7}, {0, 0, 1},        {1, 30, 1}, {31, 32, 2},   {32, 63, 2},
      {33, 62, 0},           {64, Ouverte, 2}, {10, 5, 0}, {-4, 1000, 7},
  };
  for (const Cas& C : Table)
    EXPECT_EQ(A.CompterBitsAUn(C.Debut, C.Fin), C.Attendu) << C.Debut << ".." << C.Fin;
}

TEST(ArrayOfBit, TailleEtTableauPlein) {
  TArrayOfBit A(40);
  for (int32_t i = 0; i < 40; ++i) A.SetBit(i, true);
  EXPECT_EQ(A.PremierBitAZero(), 40);
  EXPECT_EQ(A.IemeBitAUn(41), 40);
  A.SetTaille(32);
  EXPECT_EQ(A.Mots().size(), 1u);
  EXPECT_EQ(A.PremierBitAZero(), 32);
  A.SetTaille(100);
  EXPECT_EQ(A.Mots().size(), 4u);
  // Bits 32 to 39 were set before the shrink; growing again must bring them back as zeros.
  EXPECT_EQ(A.PremierBitAZero(), 32);
  EXPECT_EQ(A.CompterBitsAUn(Ouverte, Ouverte), 32);
  A.SetTaille(-5);
  EXPECT_EQ(A.GetTaille(), 0);
  EXPECT_EQ(A.PremierBitAZero(), 0);
}

TEST(MethodesBitSet, AjouterEtTesterDansLeBloc) {
  uint32_t Ensemble[2] = {};
  // The block holds 64 bits, so 64 and 1000 must be ignored rather than written past its two
  // words.
  for (uint16_t b : {0, 31, 32, 63, 64, 1000}) TMethodesBitSet::AjouterBit(b, Ensemble);
  EXPECT_EQ(Ensemble[0], 0x80000001u);
  EXPECT_EQ(Ensemble[1], 0x80000001u);
  EXPECT_TRUE(TMethodesBitSet::BitPresent(32, Ensemble));
  EXPECT_FALSE(TMethodesBitSet::BitPresent(33, Ensemble));
  EXPECT_FALSE(TMethodesBitSet::BitPresent(64, Ensemble));
}

}  // namespace
