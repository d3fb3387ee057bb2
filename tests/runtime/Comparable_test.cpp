/*
 * Checks the three-way comparison of objects and its fallback. TNombre supplies its own CompareTo,
 * and the static Comparer is called with pairs that are comparable, mixed or null. Two comparable
 * objects are ordered by value, the parameter being passed through to them; otherwise the order of
 * the addresses decides.
 */
#include "runtime/Comparable.h"

#include <gtest/gtest.h>

namespace {

// Ordered by its value; the parameter, when 1, reverses the order.
class TNombre : public TCustomComparable {
  KY_CLASSE(TNombre, TCustomComparable)

 public:
  explicit TNombre(int Valeur = 0) : FValeur(Valeur) {}
  int8_t CompareTo(const TObjetInterfacable* Autre, TypeParametreComparaison Parametre) const override {
    // The cast is unchecked: Autre must be a TNombre, which holds here because the tests compare
    // it only with another TNombre or with objects that are not comparable.
    const int V = static_cast<const TNombre*>(Autre)->FValeur;
    const int8_t Signe = FValeur < V ? -1 : (FValeur > V ? 1 : 0);
    return Parametre == 1 ? static_cast<int8_t>(-Signe) : Signe;
  }

 private:
  int FValeur;
};

TEST(Comparable, LesObjetsComparablesDecidentEuxMemes) {
  TNombre Petit(1), Grand(9);
  EXPECT_EQ(TCustomComparable::Comparer(&Petit, &Grand, 0), -1);
  EXPECT_EQ(TCustomComparable::Comparer(&Grand, &Petit, 0), 1);
  EXPECT_EQ(TCustomComparable::Comparer(&Grand, &Petit, 1), -1);
  TNombre AutreNeuf(9);
  EXPECT_EQ(TCustomComparable::Comparer(&Grand, &AutreNeuf, 0), 0);
}

TEST(Comparable, SinonLOrdreDesReferences) {
  TObjetInterfacable Simple;
  TNombre Nombre(3);
  EXPECT_EQ(TCustomComparable::Comparer(&Simple, &Simple, 0), 0);
  const int8_t Aller = TCustomComparable::Comparer(&Simple, &Nombre, 0);
  const int8_t Retour = TCustomComparable::Comparer(&Nombre, &Simple, 0);
  EXPECT_NE(Aller, 0);
  // The two directions must be opposite, or a sort using this comparison would have no consistent
  // order.
  EXPECT_EQ(Aller, -Retour);
  // The address order is not known in advance, so the expected sign is computed here. The cast
  // makes both sides pointers to the same base type.
  EXPECT_EQ(Aller, &Simple < static_cast<TObjetInterfacable*>(&Nombre) ? -1 : 1);
  // Null comes before any object, and two nulls are equal.
  EXPECT_EQ(TCustomComparable::Comparer(nullptr, &Nombre, 0), -1);
  EXPECT_EQ(TCustomComparable::Comparer(&Nombre, nullptr, 0), 1);
  EXPECT_EQ(TCustomComparable::Comparer(nullptr, nullptr, 0), 0);
}

TEST(Comparable, TrouveParSonIdentite) {
  TNombre Nombre;
  TObjetInterfacable Simple;
  EXPECT_NE(Nombre.QueryInterface(IComparable::IID), nullptr);
  EXPECT_EQ(Simple.QueryInterface(IComparable::IID), nullptr);
}

}  // namespace
