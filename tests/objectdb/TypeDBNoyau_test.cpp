/*
 * Checks the basic types of the object database: the texts TChaineType gives for byte sets and
 * enumerations, and the rule that makes an article reference null. Sizes and some values of the
 * enumerations are held by static_assert, so changing them stops the compilation.
 */
#include "objectdb/TypeDBNoyau.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// Members must lie in 0..255, the range of the full set; duplicates have no effect.
TypeEnsembleOctets Ensemble(std::initializer_list<int> Membres) {
  TypeEnsembleOctets E;
  for (int m : Membres) E.set(static_cast<size_t>(m));
  return E;
}

}  // namespace

TEST(TypeDBNoyau, TexteEnsembleOctetsGroupeLesSuites) {
  // Two neighbours already make a run, so {0, 1, 255} gives "[0..1,255]", while 7 and 9 stay
  // apart.
  const struct {
    TypeEnsembleOctets Ensemble;
    const char* Texte;
  } Cas[] = {
      {Ensemble({1, 2, 3, 5}), "[1..3,5]"},
      {Ensemble({0}), "[0]"},
      {Ensemble({7, 9}), "[7,9]"},
      {Ensemble({254, 255}), "[254..255]"},  // a run ending at the last number
      {Ensemble({}), "[]"},
      {Ensemble({0, 1, 255}), "[0..1,255]"},
      {~TypeEnsembleOctets(), "[0..255]"},
  };
  for (const auto& C : Cas) EXPECT_EQ(TChaineType::TexteEnsembleOctets(C.Ensemble), C.Texte) << C.Texte;
}

TEST(TypeDBNoyau, TextesDesEnumerations) {
  EXPECT_EQ(TChaineType::TexteEtatInstance(EI_Valide), "EI_Valide");
  EXPECT_EQ(TChaineType::TexteEtatInstance(EI_EnChargement), "EI_EnChargement");
  EXPECT_EQ(TChaineType::TexteEtatInstance(EI_Detruite), "EI_Detruite");
  // EI_Detruite is 2, so 3 is the first value without a name; it must give a text all the same.
  EXPECT_EQ(TChaineType::TexteEtatInstance(3), "Inconnu");
  EXPECT_EQ(TChaineType::TexteRegleUnicite(ruiCleUniqueSiNonNulle), "ruiCleUniqueSiNonNulle");
  EXPECT_EQ(TChaineType::TexteRegleUnicite(255), "Inconnu");
  EXPECT_EQ(TChaineType::TexteRegleSuppression(RSR_SuppressionInterdite), "RSR_SuppressionInterdite");
  EXPECT_EQ(TChaineType::TexteRegleSuppression(3), "Inconnu");
  static_assert(sizeof(TypeEtatInstance) == 1 && sizeof(TypeRegleUniciteIndex) == 1 &&
                sizeof(TypeRegleSuppressionReference) == 1);
  static_assert(RSR_ValeurParDefaut == 2 && ruiCleUnique == 1 && EI_Detruite == 2);
}

TEST(TypeDBNoyau, ReferenceNulle) {
  static_assert(EstReferenceNulle(ReferenceArticleNulle));
  EXPECT_EQ(ReferenceArticleNulle.IndiceArticle, MaxInt);
  EXPECT_EQ(ReferenceArticleNulle.Table, nullptr);
  EXPECT_EQ(ReferenceArticleNulle.Interface, nullptr);
  // Without a table, whatever the index.
  EXPECT_TRUE(EstReferenceNulle(TypeReferenceArticle{nullptr, 0, nullptr}));
  // MaxInt, whatever the table.
  auto* UneTable = reinterpret_cast<TCustomTable*>(alignof(std::max_align_t));
  EXPECT_TRUE(EstReferenceNulle(TypeReferenceArticle{nullptr, MaxInt, UneTable}));
  EXPECT_FALSE(EstReferenceNulle(TypeReferenceArticle{nullptr, 0, UneTable}));
}
