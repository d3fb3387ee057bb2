/*
 * Checks a container of 32-bit numbers that gives its values back last-in first-out or first-in
 * first-out, depending on a constructor flag. The tests follow the order of extraction, the
 * capacity as the count changes, extraction from an empty container and the appending of one
 * container to another.
 */
#include "runtime/Stockage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint32_t> ToutExtraire(TStockage& S) {
  std::vector<uint32_t> Valeurs;
  while (S.NonVide()) Valeurs.push_back(S.Extraire());
  return Valeurs;
}

TEST(Stockage, OrdreDeSortieSelonLeMode) {
  TPile Pile;
  TStockage File(false);
  for (uint32_t v : {1u, 2u, 3u}) {
    Pile.Ajouter(v);
    File.Ajouter(v);
  }
  EXPECT_EQ(ToutExtraire(Pile), (std::vector<uint32_t>{3, 2, 1}));
  EXPECT_EQ(ToutExtraire(File), (std::vector<uint32_t>{1, 2, 3}));
}

TEST(Stockage, GranditEtRetrecitParBlocsDeDix) {
  for (bool Lifo : {true, false}) {
    TStockage S(Lifo);
    for (uint32_t v = 1; v <= 10; ++v) S.Ajouter(v);
    // Ten values fill the first block exactly; the eleventh opens a second, and taking one out
    // again brings the capacity straight back to 10.
    EXPECT_EQ(S.Capacite(), 10);
    S.Ajouter(11);
    EXPECT_EQ(S.Capacite(), 20);
    S.Extraire();
    EXPECT_EQ(S.Nombre(), 10);
    EXPECT_EQ(S.Capacite(), 10);
    while (S.Nombre() > 1) S.Extraire();
    EXPECT_EQ(S.Capacite(), 10);
    EXPECT_EQ(S.Extraire(), Lifo ? 1u : 11u);
    EXPECT_EQ(S.Capacite(), 0);
  }
}

TEST(Stockage, ExtraireDuVideRendZeroSansRienChanger) {
  TPile Pile;
  EXPECT_EQ(Pile.Extraire(), 0u);
  EXPECT_FALSE(Pile.NonVide());
  EXPECT_EQ(Pile.Capacite(), 0);
}

TEST(Stockage, AjouterStockage) {
  TStockage A(false), B;
  A.Ajouter(1);
  for (uint32_t v : {2u, 3u}) B.Ajouter(v);
  A.AjouterStockage(&B);
  A.AjouterStockage(nullptr);
  // Appending A to itself must take just the three values held at the start, so 1, 2, 3 comes out
  // twice.
  A.AjouterStockage(&A);
  EXPECT_EQ(ToutExtraire(A), (std::vector<uint32_t>{1, 2, 3, 1, 2, 3}));
}

}  // namespace
