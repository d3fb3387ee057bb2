/*
 * Checks the grid's global dimensions, then the arrays of weekly values and of week sets. The
 * dimensions are set by one call that either accepts days, hours and steps and derives all the
 * other sizes, or refuses them and changes nothing. As they are globals, their fixture resets them
 * after its test; the array tests use local objects and need no fixture.
 */
#include "model/tables/DimensionsGrille.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "model/tables/ValeursHebdomadaires.h"
#include "tests/model/DomainesEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_dimensions_grille {

namespace {

class DimensionsGrille : public testing::Test {
 protected:
  void TearDown() override { ReinitialiserDimensionsGrille(); }
};

// The fields are in the order of the braces in Actuelles and in the cases; all are int32_t, so a
// swapped pair would still compile.
struct TypeDimensions {
  int32_t Jours, DernierJour, Heures, Pas, PlacesParJour, DernierePlaceDuJour, Places, DernierePlace, DernierMot, Mots;
  bool operator==(const TypeDimensions&) const = default;
};
TypeDimensions Actuelles() {
  EXPECT_EQ(NombrePasParHeureSaisi, NombrePasParHeure);
  return {NombreJours,   DernierJour,         NombreHeuresParJour, NombrePasParHeure, NombrePlacesParJour,
          DernierePlaceDuJour, NombrePlaces, DernierePlace,      DernierMotPlaces,  NombreMotsPlaces};
}

}  // namespace

TEST_F(DimensionsGrille, LesValeursDeriveesSuiventLesJoursLesHeuresEtLesPas) {
  EXPECT_EQ(Actuelles(), (TypeDimensions{1, 0, 10, 2, 20, 19, 20, 19, 0, 1}));  // at start
  struct Cas {
    int32_t Jours, Heures, Pas;
    bool Accepte;
    TypeDimensions Apres;
  };
  // Places = days x hours x steps, and the last word is Places / 32: 5 x 10 x 2 gives 100 places,
  // last place 99, last word 3, so 4 words.
  const TypeDimensions Depart{1, 0, 10, 2, 20, 19, 20, 19, 0, 1};
  const Cas Tous[] = {
      {5, 10, 2, true, {5, 4, 10, 2, 20, 19, 100, 99, 3, 4}},
      {2, 16, 2, true, {2, 1, 16, 2, 32, 31, 64, 63, 2, 3}},  // a multiple of 32: one word more
      {7, 24, 6, true, {7, 6, 24, 6, 144, 143, 1008, 1007, 31, 32}},
      {1, 145, 1, true, {1, 0, 145, 1, 145, 144, 145, 144, 4, 5}},
      {1, 25, 6, false, Depart},  // 150 places a day
      {5, 10, 3, false, Depart},  // 20 minutes is not a step
      {0, 10, 2, false, Depart},
      {8, 10, 2, false, Depart},
      {5, 0, 2, false, Depart},
      {5, -1, 4, false, Depart},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(testing::Message() << C.Jours << " jours, " << C.Heures << " h, " << C.Pas << " pas");
    // Without this reset a refused case would show the dimensions of the case before it instead of
    // Depart.
    ReinitialiserDimensionsGrille();
    EXPECT_EQ(DefinirDimensionsGrille(C.Jours, C.Heures, C.Pas), C.Accepte);
    EXPECT_EQ(Actuelles(), C.Apres);
  }
}

TEST(ValeursHebdomadaires, SemainesEtDomaines) {
  TFixedArrayOfValeurHebdomadaire V;
  ASSERT_EQ(V.GetNombreTotalElements(), 52);
  V.SetValeurSemaine(1, 5);
  V.SetValeurSemaine(52, -3);
  V.SetValeurSemaine(0, 9);   // outside: not written
  V.SetValeurSemaine(53, 9);
  EXPECT_EQ(V.GetValeurSemaine(1), 5);
  EXPECT_EQ(V.GetValeurSemaine(0x80 | 1), 5);  // the top bit is ignored
  EXPECT_EQ(V.GetValeurSemaine(52), -3);
  EXPECT_EQ(V.GetValeurSemaine(0), 0);
  EXPECT_EQ(V.GetValeurSemaine(53), 0);
  // Cells count from 0 and weeks from 1, so week 52 is cell 51.
  EXPECT_EQ(V.GetCellule(51), -3);

  // Positive values of the filter's weeks only.
  V.SetValeurSemaine(10, 1);
  V.SetValeurSemaine(11, 0);
  TypeDomaineHebdomadaire Positives;
  // Week 11 holds 0 and week 52 holds -3, so neither counts as positive.
  TFixedArrayOfValeurHebdomadaire::DomaineDesValeursPositives(V, TypeDomaineHebdomadaire::Semaines(1, 52), Positives);
  EXPECT_EQ(Positives, DomaineDe({1, 10}));
  // Positives still holds week 1 from the call before; the result replaces it rather than adding
  // to it.
  TFixedArrayOfValeurHebdomadaire::DomaineDesValeursPositives(V, DomaineDe({10, 11, 52}), Positives);
  EXPECT_EQ(Positives, DomaineDe({10}));

  // Adding B's values over a domain; A's other weeks unchanged.
  TFixedArrayOfValeurHebdomadaire B;
  B.AffecterSurDomaine(7, DomaineDe({1, 2, 52}));
  EXPECT_EQ(B.GetValeurSemaine(2), 7);
  EXPECT_EQ(B.GetValeurSemaine(3), 0);
  // Week 1 becomes 5 + 7 = 12 and week 52 becomes -3 + 7 = 4. Week 2 stays 0 although B holds 7
  // there, being outside the domain.
  TFixedArrayOfValeurHebdomadaire::AjouterValeursHebdomadairesSurDomaine(V, B, DomaineDe({1, 52}));
  EXPECT_EQ(V.GetValeurSemaine(1), 12);
  EXPECT_EQ(V.GetValeurSemaine(2), 0);
  EXPECT_EQ(V.GetValeurSemaine(52), 4);

  TFixedArrayOfValeurHebdomadaire C;
  C.Assigner(V);
  EXPECT_EQ(C.GetValeurSemaine(52), 4);

  // Assigning over a domain also sets the weeks outside it to 0, so an empty domain clears the
  // whole array, whatever the value.
  V.AffecterSurDomaine(7, TypeDomaineHebdomadaire{});
  for (int w = 1; w <= 52; ++w) EXPECT_EQ(V.GetValeurSemaine(static_cast<uint8_t>(w)), 0) << w;

  // An array cut short reads 0 for the weeks it lacks.
  V.SetNombreTotalElements(10);
  EXPECT_EQ(V.GetValeurSemaine(52), 0);
}

TEST(ValeursHebdomadaires, TableauDomaine) {
  TTableauDomaine Vide(0);
  EXPECT_EQ(Vide.Taille(), 0);
  // Filling an array without elements does nothing, while reading its element 0 throws.
  Vide.Remplir(DomaineDe({3}));
  TypeDomaineHebdomadaire D;
  EXPECT_THROW(Vide.Lire(0, D), std::out_of_range);

  TTableauDomaine T(3);
  // Elements start as empty sets, before any fill.
  T.Lire(2, D);
  EXPECT_EQ(D, TypeDomaineHebdomadaire{});
  T.Remplir(DomaineDe({1, 52}));
  T.Ecrire(1, DomaineDe({5}));
  T.Lire(0, D);
  EXPECT_EQ(D, DomaineDe({1, 52}));
  T.Lire(1, D);
  EXPECT_EQ(D, DomaineDe({5}));
  // Indexes run from 0 to 2 here; a write or a read outside them throws instead of being ignored,
  // unlike the weeks above.
  EXPECT_THROW(T.Ecrire(3, D), std::out_of_range);
  EXPECT_THROW(T.Lire(-1, D), std::out_of_range);
  // A negative size gives an empty array.
  EXPECT_EQ(TTableauDomaine(-4).Taille(), 0);
}

}  // namespace essai_dimensions_grille
