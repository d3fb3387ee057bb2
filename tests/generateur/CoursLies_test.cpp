// The store of linked courses: absent, every routine is inert; made, the links follow a course
// replaced on either side and a walk stops where its action answers True.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "model/resources/Cours.h"
#include "model/tables/CoursLies.h"
#include "tests/generateur/CommandesEssai.h"

namespace {

class TEssaiCoursLies : public essai_generateur::TEssaiCommandes {
 protected:
  void TearDown() override {
    LibererStoreCoursLies();
    TEssaiCommandes::TearDown();
  }
  // The courses each walk visits from course record Cours, which stays current.
  static std::vector<uint32_t> Visites(uint32_t Cours, bool Liant) {
    std::vector<uint32_t> V;
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
    auto Noter = [](void* A) {
      static_cast<std::vector<uint32_t>*>(A)->push_back(TableCours.NumeroCourant());
      return false;
    };
    EXPECT_FALSE(Liant ? ParcourirCoursLiant(Noter, &V) : ParcourirCoursLies(Noter, &V));
    EXPECT_EQ(TableCours.NumeroCourant(), Cours);
    return V;
  }
};

TEST_F(TEssaiCoursLies, SansMagasinRienNeSeFait) {
  const uint32_t A = NouveauCours(), B = NouveauCours();
  ASSERT_FALSE(StoreCoursLiesExiste());
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), A));
  LierCoursCourant(B);
  RemplacerCoursDansLiens(A, B);
  EXPECT_FALSE(StoreCoursLiesExiste());
  EXPECT_TRUE(Visites(A, false).empty());
  EXPECT_TRUE(Visites(B, true).empty());
}

TEST_F(TEssaiCoursLies, LesLiensSuiventLeCoursRemplace) {
  const uint32_t A = NouveauCours(), B = NouveauCours(), C = NouveauCours(), N = NouveauCours();
  CreerStoreCoursLies();
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), A));
  LierCoursCourant(C);
  LierCoursCourant(B);  // replaces A's link to C
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
  LierCoursCourant(A);
  EXPECT_EQ(Visites(A, false), std::vector<uint32_t>{B});
  EXPECT_EQ(Visites(A, true), std::vector<uint32_t>{C});

  RemplacerCoursDansLiens(A, N);
  EXPECT_TRUE(Visites(A, false).empty());
  EXPECT_TRUE(Visites(A, true).empty());
  EXPECT_EQ(Visites(N, false), std::vector<uint32_t>{B});
  EXPECT_EQ(Visites(N, true), std::vector<uint32_t>{C});
  EXPECT_EQ(Visites(C, false), std::vector<uint32_t>{N});

  // The walk stops at the first action that answers True.
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), N));
  std::vector<uint32_t> V;
  EXPECT_TRUE(ParcourirCoursLies(
      [](void* Arg) {
        static_cast<std::vector<uint32_t>*>(Arg)->push_back(TableCours.NumeroCourant());
        return true;
      },
      &V));
  EXPECT_EQ(V, std::vector<uint32_t>{B});
}

}  // namespace
