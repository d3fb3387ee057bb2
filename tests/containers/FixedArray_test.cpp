/*
 * Checks the fixed-size arrays, whose cells are all occupied from construction, unlike an array
 * that fills up as elements are added. The tests follow that rule through resizing, insertion,
 * deletion, emptying and a trip through a stream. Helpers show the contents in two ways: Elements
 * lists the values of occupied cells, and Cellules draws each cell as x or a dot. A typed suite
 * then repeats the save and reload for ten element types.
 */
#include "containers/FixedArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "containers/ArrayOfChaines.h"
#include "containers/ArrayOfDuree.h"
#include "containers/ArrayOfNombres.h"
#include "containers/ArrayOfReferences.h"
#include "runtime/Serialisation.h"
#include "tests/containers/OutilsTableaux.h"
#include "tests/runtime/FormeOctets.h"

namespace {

TEST(FixedArray, ToutesLesCellulesOccupees) {
  TFixedArrayOfCardinal T(7);
  EXPECT_EQ(T.GetNombreTotalElements(), 7);
  EXPECT_EQ(T.GetNombreElements(), 7);
  EXPECT_EQ(T.GetTailleMaximum(), 7);
  EXPECT_EQ(Elements(T), std::vector<uint32_t>(7, 0));
  int32_t Position;
  // New cells hold 0 and count as elements, so searching for 0 finds the first one.
  EXPECT_TRUE(T.Rechercher(0, Position));
  EXPECT_EQ(Position, 0);
  // With no free cell, the answer is the size itself, one past the last index.
  EXPECT_EQ(T.PremiereCelluleLibre(), 7);

  // Every change of size leaves each cell below it occupied and keeps the values that remain.
  T.SetElement(6, 66);
  T.SetNombreTotalElements(10);
  EXPECT_EQ(Cellules(T), "xxxxxxxxxx");
  EXPECT_EQ(T.GetElement(6), 66u);
  T.SetNombreTotalElements(3);
  EXPECT_EQ(T.GetNombreElements(), 3);
  T.SetCellule(9, 5);  // beyond the size: grows to exactly 6 cells
  EXPECT_EQ(Elements(T), (std::vector<uint32_t>{0, 0, 0, 0, 0, 9}));
  // Only an explicit Retirer empties a cell; the next change of size fills it again.
  T.Retirer(1, true);
  EXPECT_EQ(Cellules(T), "x.xxxx");
  EXPECT_EQ(T.GetNombreElements(), 5);
  T.SetNombreTotalElements(7);
  EXPECT_EQ(Cellules(T), "xxxxxxx");
  // Size 0 drops every cell.
  T.SetNombreTotalElements(0);
  EXPECT_EQ(T.GetNombreTotalElements(), 0);
  EXPECT_EQ(T.GetNombreElements(), 0);
  // With no cells left, even index 0 has no physical place.
  EXPECT_EQ(T.IndicePhysique(0), -1);
  // A negative size is taken as 0.
  EXPECT_EQ(TFixedArrayOfCardinal(-3).GetNombreTotalElements(), 0);
}

TEST(FixedArray, ViderSelonLaPossession) {
  TFixedArrayOfString T(7);
  T.SetElement(2, "abc");
  T.Retirer(4, true);
  // An array that does not own its elements keeps its size: all seven cells return to the default
  // value, including cell 4, which had been emptied.
  T.Vider();
  EXPECT_EQ(Elements(T), std::vector<std::string>(7, ""));

  // Declared before the arrays and Garde so that it outlives them, as each TCompte inserts its
  // number here while being destroyed.
  std::set<int> Detruits;
  class TCompte : public TObjetInterfacable {
   public:
    TCompte(std::set<int>& D, int N) : Detruits(D), Numero(N) {}
    ~TCompte() override { Detruits.insert(Numero); }
    std::set<int>& Detruits;
    int Numero;
  };
  TFixedArrayOfTObject Objets(3, true);
  Objets.SetElement(0, new TCompte(Detruits, 0));
  Objets.SetElement(2, new TCompte(Detruits, 2));
  Objets.Vider();
  // An owning array, by contrast, deletes its objects and drops to size 0. Cell 1 was never set,
  // so only 0 and 2 are recorded.
  EXPECT_EQ(Objets.GetNombreTotalElements(), 0);
  EXPECT_EQ(Detruits, (std::set<int>{0, 2}));

  TFixedArrayOfTObject NonPossedes(3);
  // A local object: the array below must forget its address without deleting it.
  TCompte Garde(Detruits, 9);
  NonPossedes.SetElement(1, &Garde);
  NonPossedes.Vider();
  EXPECT_EQ(Elements(NonPossedes), std::vector<TObjetInterfacable*>(3, nullptr));
}

// An insertion grows the vector by one, a deletion shrinks it by one; every cell stays occupied.
TEST(FixedArray, InsererEtSupprimer) {
  struct Cas {
    int32_t Position;
    std::vector<int32_t> Attendu;
  };
  for (const Cas& C : {Cas{0, {9, 1, 2, 3}}, Cas{1, {1, 9, 2, 3}}, Cas{2, {1, 2, 9, 3}}}) {
    TFixedArrayOfInteger T(3);
    for (int32_t i = 0; i < 3; ++i) T.SetElement(i, i + 1);
    T.Inserer(9, C.Position, false);
    EXPECT_EQ(Elements(T), C.Attendu) << C.Position;
    EXPECT_EQ(Cellules(T), "xxxx") << C.Position;
  }
  TFixedArrayOfInteger T(3);
  for (int32_t i = 0; i < 3; ++i) T.SetElement(i, i + 1);
  T.Inserer(9, 3, true);  // at the end
  EXPECT_EQ(Elements(T), (std::vector<int32_t>{1, 2, 3, 9}));
  EXPECT_TRUE(T.Supprimer(1, false));
  EXPECT_EQ(Elements(T), (std::vector<int32_t>{1, 3, 9}));
  EXPECT_EQ(Cellules(T), "xxx");
  T.Compacter();
  EXPECT_EQ(T.GetNombreTotalElements(), 3);
}

TEST(FixedArray, FormeSauveeDeTailleExacte) {
  TFixedArrayOfInteger T(3);
  T.SetElement(0, -1);
  T.SetElement(2, 5);
  T.Retirer(1, true);
  // After the header come one occupancy byte per cell (1, 0, 1), then an index and a value for
  // each occupied cell: 0 with -1, written 0xFFFFFFFF, and 2 with 5. The emptied cell 1 has no
  // value in the stream.
  const Octets Attendu = EnTete(false, 3, true, false, 32, false, 0, 3) + Int32(2) + Octets{1, 0, 1} + Int32(0) +
                         Int32(0xFFFFFFFF) + Int32(2) + Int32(5);
  EXPECT_EQ(Ecrire(T), Attendu);

  // Read back with its exact size (a plain array refuses a capacity outside whole pages) and the
  // emptied cell still empty.
  TFixedArrayOfInteger Relu(5);
  // The target starts with five cells, so the check below shows that reading replaces the size.
  Lire(Relu, Attendu);
  EXPECT_EQ(Cellules(Relu), "x.x");
  EXPECT_EQ(Elements(Relu), (std::vector<int32_t>{-1, 5}));
  EXPECT_EQ(Relu.GetTailleMaximum(), 3);
  TArrayOfInteger Plain;
  EXPECT_THROW(Lire(Plain, Attendu), EErreurLectureFlux);

  // The plain reader's checks hold: a size beyond the stream is refused, the array unchanged.
  TFixedArrayOfInteger Intact(2);
  // The header announces 0x7FFFFFF0 cells with almost nothing behind it. The read must fail before
  // touching the two existing cells.
  EXPECT_THROW(Lire(Intact, EnTete(false, 0x7FFFFFF0, true, false, 32, false, 0, 0) + Int32(0)), EErreurLectureFlux);
  EXPECT_EQ(Cellules(Intact), "xx");

  std::unique_ptr<TObjetInterfacable> Lu = ObjetRelu<TBinaryFormatterWithSize>(&T);
  auto* Objet = dynamic_cast<TFixedArrayOfInteger*>(Lu.get());
  ASSERT_NE(Objet, nullptr);
  EXPECT_EQ(Cellules(*Objet), "x.x");
}

template <class Tableau>
class FixesDeTousTypes : public testing::Test {
 protected:
  using M = typename Tableau::TypeMethodes;
  // Gives the i-th sample value of the element type. The test below relies on these values growing
  // with i.
  static auto V(int i) { return Valeurs<M>::V(i); }
};

using TypesFixes = testing::Types<TFixedArrayOfCardinal, TFixedArrayOfInteger, TFixedArrayOfInt64,
                                  TFixedArrayOfDouble, TFixedArrayOfReal, TFixedArrayOfSingle,
                                  TFixedArrayOfTDateTime, TFixedArrayOfDuree, TFixedArrayOfString,
                                  TFixedArrayOfWideString>;
TYPED_TEST_SUITE(FixesDeTousTypes, TypesFixes);

TYPED_TEST(FixesDeTousTypes, VecteurSauveEtRelu) {
  using M = typename TestFixture::M;
  TypeParam T(5);
  // Filled in descending order, V(4) to V(0), so that sorting has to reverse the whole array
  // before it is saved.
  for (int i = 0; i < 5; ++i) T.SetElement(i, this->V(4 - i));
  T.SetToujoursTrie(true);
  EXPECT_EQ(T.GetNombreTotalElements(), 5);
  std::unique_ptr<TObjetInterfacable> Lu = ObjetRelu(&T);
  auto* Relu = dynamic_cast<TypeParam*>(Lu.get());
  ASSERT_NE(Relu, nullptr);
  ASSERT_EQ(Relu->GetNombreTotalElements(), 5);
  // Uses the element type's own comparison, which serves numbers, dates, durations and strings
  // alike.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(M::Comparer(Relu->GetElement(i), this->V(i), 0, 0), 0) << i;
  int32_t Position;
  EXPECT_TRUE(Relu->Rechercher(this->V(3), Position));
  EXPECT_EQ(Position, 3);
}

// Looks up each class by name in the registry. The list includes the Booleen and TObject arrays,
// which the typed suite does not cover.
TEST(FixedArray, ClassesEnregistrees) {
  for (const char* Nom : {"TFixedArrayOfCardinal", "TFixedArrayOfInteger", "TFixedArrayOfInt64",
                          "TFixedArrayOfBooleen", "TFixedArrayOfDouble", "TFixedArrayOfReal", "TFixedArrayOfSingle",
                          "TFixedArrayOfTDateTime", "TFixedArrayOfDuree", "TFixedArrayOfString",
                          "TFixedArrayOfWideString", "TFixedArrayOfTObject"})
    EXPECT_NE(TGestionnaireNomsDeClasse::Chercher(Nom), nullptr) << Nom;
}

}  // namespace
