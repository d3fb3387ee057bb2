// The level of nested course treatments, which keeps compaction for the outermost operation.
#include <gtest/gtest.h>

#include <stdexcept>

#include "model/tables/CompactionCours.h"

namespace {

TEST(NiveauTraitementCours, ChaqueSortieRabaisseLeNiveauMemeParException) {
  const uint32_t Avant = NiveauTraitementCours();
  {
    TTraitementCours Exterieur;
    EXPECT_EQ(NiveauTraitementCours(), Avant + 1);
    EXPECT_THROW(
        {
          TTraitementCours Interieur;
          EXPECT_EQ(NiveauTraitementCours(), Avant + 2);
          throw std::runtime_error("interrompu");
        },
        std::runtime_error);
    EXPECT_EQ(NiveauTraitementCours(), Avant + 1);
  }
  EXPECT_EQ(NiveauTraitementCours(), Avant);
  if (Avant == 0) {
    SortirTraitementCours();  // never below 0
    EXPECT_EQ(NiveauTraitementCours(), 0u);
  }
}

}  // namespace
