// The values per place: the two cell layouts, what strikes a week, the choice of weeks within a place
// (levels, then the three passes) and the choice of a place (its two keys and its tie rules).
#include "model/tables/ValeursPlaces.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "containers/MethodesMathematique.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/ParametresGeneraux.h"
#include "tests/model/DomainesEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_valeurs_places {

namespace {

// Two widths of minus infinity are in play. A week's value is held on 16 bits, so a forbidden week
// carries MoinsInfini16; totals are on 32 bits, and ChoisirPlace answers MoinsInfini when no place
// has enough weeks.
constexpr int16_t MoinsInfini16 = TMethodesMathematique::MoinsInfiniSmallInt;
constexpr int32_t MoinsInfini = TMethodesMathematique::MoinsInfini;
constexpr TypeDomaineHebdomadaire ToutesSemaines = TypeDomaineHebdomadaire::Semaines(1, 52);

TypeDomaineHebdomadaire Plage(int Premiere, int Derniere) {
  return TypeDomaineHebdomadaire::Semaines(Premiere, Derniere);
}

// Diagnostics that note what they are told, registered for the object's life.
class TDiagnosticsNotes : public IDiagnosticsPlaces {
 public:
  // Registering hands back the diagnostics in force before, and the destructor registers them
  // again. Such objects must therefore be destroyed in the reverse order of their creation, as
  // locals are.
  TDiagnosticsNotes() : FAvant(EnregistrerDiagnosticsPlaces(this)) {}
  ~TDiagnosticsNotes() override { EnregistrerDiagnosticsPlaces(FAvant); }
  bool Actifs() override { return Actif; }
  // Notes without looking at Actif, so a test that finds no note while Actif is false shows that
  // TValPlaces asked Actifs first. Of the origin only Relation is kept.
  void Signaler(int32_t Place, const TypeDomaineHebdomadaire& Semaines, const TypeSignalementPlaces& Origine) override {
    Notes.push_back({Place, Semaines, Origine.Relation});
  }
  struct TypeNote {
    int32_t Place;
    TypeDomaineHebdomadaire Semaines;
    uint32_t Relation;
    bool operator==(const TypeNote&) const = default;
  };
  bool Actif = true;
  std::vector<TypeNote> Notes;

 private:
  IDiagnosticsPlaces* FAvant;
};

// An evaluator that answers one cost and notes the places and weeks it was asked.
class TEvaluateurFixe : public IEvaluateurPlaces {
 public:
  explicit TEvaluateurFixe(int16_t Cout) : FCout(Cout) {}
  // The third argument is ignored and the cost is the same everywhere, so differences between
  // cells come from which places and weeks were asked, not from the answer.
  int16_t CoutPlace(int32_t Place, int32_t Semaine, int32_t) override {
    Appels.emplace_back(Place, Semaine);
    return FCout;
  }
  std::vector<std::pair<int32_t, int32_t>> Appels;

 private:
  int16_t FCout;
};

// Masque narrows what DomaineOccupe reads, not what Occuper records or reports: weeks 8 to 14 are
// struck, 8 to 10 are read back under a mask of 1 to 10, and the note still holds 8 to 14.
TEST(ValeursPlaces, OccuperReporteAuxDiagnosticsEtDomaineOccupeSeLimiteAuMasque) {
  TDiagnosticsNotes Diagnostics;
  TValPlaces V(4, 2);
  V.Vider(0);
  V.Masque = Plage(1, 10);
  V.Occuper(2, Plage(8, 14), {7, 0, false, 0});
  EXPECT_EQ(V.DomaineOccupe(2), Plage(8, 10));
  EXPECT_TRUE(V.DomaineOccupe(1).EstVide());
  Diagnostics.Actif = false;
  V.Occuper(3, Plage(1, 2));
  EXPECT_EQ(Diagnostics.Notes, (std::vector<TDiagnosticsNotes::TypeNote>{{2, Plage(8, 14), 7}}));
}

// Week w lives at index w - 1. Week 5 starts at 2: the first withdrawal leaves 1 and blocks
// nothing, the second leaves 0 and strikes it. Bloquees is an output that is reset on each call,
// which is why the 40 put there beforehand disappears.
TEST(ValeursPlaces, UneCapaciteEpuiseeBloqueLaSemaineQuiNeSeRouvrePas) {
  TValPlaces V(3, 1);
  V.Vider(2);
  EXPECT_EQ(V.CelluleCapacite(1).Restant[4], 2);
  TypeDomaineHebdomadaire Bloquees = DomaineDe({40});
  V.RetirerValeur(1, DomaineDe({5}), 1, Bloquees);
  EXPECT_TRUE(Bloquees.EstVide());
  EXPECT_EQ(V.CelluleCapacite(1).Restant[4], 1);
  V.RetirerValeur(1, DomaineDe({5}), 1, Bloquees);
  EXPECT_EQ(Bloquees, DomaineDe({5}));
  EXPECT_EQ(V.CelluleCapacite(1).Restant[4], 0);
  V.AjouterValeur(1, DomaineDe({5, 6}), 1);
  EXPECT_EQ(V.CelluleCapacite(1).Restant[4], 0) << "a week taken is skipped";
  EXPECT_EQ(V.CelluleCapacite(1).Restant[5], 3);
  V.Masque = ToutesSemaines;
  EXPECT_EQ(V.DomaineOccupe(1), DomaineDe({5}));
  // Capacities wrap on 8 bits.
  V.AjouterValeur(0, DomaineDe({1}), 254);
  // 2 + 254 = 256, which is 0 on 8 bits.
  EXPECT_EQ(V.CelluleCapacite(0).Restant[0], 0);
}

// Writing minus infinity straight into a cell does not strike the week; the next calculation that
// touches it does, even one that withdraws or adds 0. Until then AjouterCouts still puts the
// question to the evaluator, hence the calls for week 3 at places 1 and 2.
TEST(ValeursPlaces, UneSemaineAMoinsLInfiniEstRayeeParLeCalculSuivantQuiLaTouche) {
  TDiagnosticsNotes Diagnostics;
  TValPlaces V(4, 2);
  V.Vider(0);
  V.Masque = ToutesSemaines;
  for (int32_t p = 0; p < 4; ++p) V.CelluleValeurs(p).ValeurSemaine[2] = MoinsInfini16;  // week 3
  TypeDomaineHebdomadaire Bloquees;
  V.RetirerValeur(0, Plage(1, 4), 0, Bloquees);
  EXPECT_EQ(Bloquees, DomaineDe({3}));
  EXPECT_EQ(V.DomaineOccupe(0), DomaineDe({3}));

  TEvaluateurFixe Eval(0);
  V.AjouterCouts(Eval, DomaineDe({3, 4}), 2);
  EXPECT_EQ(V.DomaineOccupe(1), DomaineDe({3}));
  EXPECT_EQ(V.DomaineOccupe(2), DomaineDe({3}));
  // Place 0 has week 3 taken already, place 3 cannot start a course of two places.
  EXPECT_EQ(Eval.Appels, (std::vector<std::pair<int32_t, int32_t>>{{0, 4}, {1, 3}, {1, 4}, {2, 3}, {2, 4}}));

  // A sum that falls to minus infinity strikes the week and tells the diagnostics.
  V.AjouterValeur(1, DomaineDe({4, 5}), -20000, {9, 0, false, 0});
  // The first addition leaves -20000, still finite, and no note. This one would give -40000, below
  // the 16-bit range: both weeks are struck, a single note covers them, and the cell is left at
  // the smallest finite value rather than at minus infinity.
  V.AjouterValeur(1, DomaineDe({4, 5}), -20000, {9, 0, false, 0});
  EXPECT_EQ(V.CelluleValeurs(1).ValeurSemaine[3], TMethodesMathematique::MinimumFiniSmallInt);
  EXPECT_EQ(V.DomaineOccupe(1), DomaineDe({3, 4, 5}));
  EXPECT_EQ(Diagnostics.Notes, (std::vector<TDiagnosticsNotes::TypeNote>{{1, DomaineDe({4, 5}), 9}}));
}

// Place 1 has no week left, so the evaluator is never asked about it. Elsewhere the cost is added
// to what the cell held, 5 + 3 = 8, and only in the weeks asked: week 9 keeps its 5.
TEST(ValeursPlaces, UnePlaceOccupeeToutesSemainesEstSauteeParAjouterCouts) {
  TValPlaces V(3, 2);
  V.Vider(5);
  V.Occuper(1, ToutesSemaines);
  TEvaluateurFixe Eval(3);
  V.AjouterCouts(Eval, DomaineDe({10}), 1);
  EXPECT_EQ(Eval.Appels, (std::vector<std::pair<int32_t, int32_t>>{{0, 10}, {2, 10}}));
  EXPECT_EQ(V.CelluleValeurs(2).ValeurSemaine[9], 8);
  EXPECT_EQ(V.CelluleValeurs(2).ValeurSemaine[8], 5);
}

// Unir works across the two cell layouts because it joins only the struck weeks: {9} and 1 to 3
// give {1, 2, 3, 9}. DupliquerPremierePlace replaces instead of joining, so place 2 ends with week
// 52 alone, along with the values of place 0.
TEST(ValeursPlaces, UnirEtDupliquerPremierePlaceCopientLesSemainesPrises) {
  TValPlaces Capacites(3, 1), Valeurs(3, 2);
  Capacites.Vider(1);
  Valeurs.Vider(0);
  Capacites.Occuper(2, Plage(1, 3));
  Valeurs.Occuper(2, DomaineDe({9}));
  Valeurs.Unir(Capacites);
  Valeurs.Masque = ToutesSemaines;
  EXPECT_EQ(Valeurs.DomaineOccupe(2), DomaineDe({1, 2, 3, 9}));
  EXPECT_TRUE(Valeurs.DomaineOccupe(1).EstVide());

  Valeurs.CelluleValeurs(0).ValeurSemaine[0] = 42;
  Valeurs.Occuper(0, DomaineDe({52}));
  Valeurs.DupliquerPremierePlace();
  for (int32_t p = 1; p < 3; ++p) {
    EXPECT_EQ(Valeurs.DomaineOccupe(p), DomaineDe({52}));
    EXPECT_EQ(Valeurs.CelluleValeurs(p).ValeurSemaine[0], 42);
  }
}

// A cell whose weeks 1, 2... have the values given, the others 0.
TypeCelluleValeurs Cellule(std::initializer_list<int16_t> Valeurs) {
  // The braces set the remaining weeks to 0. The index is not checked, so the list must not be
  // longer than the cell's array of weeks.
  TypeCelluleValeurs C{};
  int w = 0;
  for (int16_t v : Valeurs) C.ValeurSemaine[w++] = v;
  return C;
}

// Levels are taken from the highest value down. A level that fits in what is still wanted goes in
// whole; the passes only settle the level that has too many weeks. In the second case week 1 (5)
// goes in first, then two of weeks 2 to 4 are needed: the run grows to 2 and 3, for 5 + 1 + 1 = 7.
TEST(ValeursPlaces, ChoisirSemainesPrendLesNiveauxEntiersPuisLesVoisins) {
  struct TypeCas {
    const char* Nom;
    TypeCelluleValeurs Cellule;
    TypeDomaineHebdomadaire Libres, Preferees;
    int32_t Nombre;
    TypeDomaineHebdomadaire Choisies;
    int32_t Valeur, NombrePreferees;
  };
  // Two cases worth tracing: with weeks 3 and 5 preferred, both go in at value 0, and the third
  // week comes from the level of 9, where week 4 fills the gap, total 9. With three preferred
  // weeks for two wanted, weeks 1 and 5 are ignored despite their 9, and 3 + 2 = 5 comes from
  // weeks 3 and 4.
  const TypeCas Cas[] = {
      {"a level that fits is taken whole", Cellule({5, 5, 1, 5, 1, 1}), Plage(1, 6), {}, 3, DomaineDe({1, 2, 4}), 15, 0},
      {"pass b grows a run forward", Cellule({5, 1, 1, 1, 0, 0}), Plage(1, 6), {}, 3, DomaineDe({1, 2, 3}), 7, 0},
      {"pass a fills the gap between two weeks first", Cellule({0, 0, 1, 5, 1, 5, 1}), Plage(3, 7), {}, 3,
       DomaineDe({4, 5, 6}), 11, 0},
      {"week 1 needs only week 2 in pass a", Cellule({1, 5, 1, 0, 0, 0, 0, 0, 0, 1}), DomaineDe({1, 2, 3, 10}), {}, 2,
       DomaineDe({1, 2}), 6, 0},
      {"pass c in week order when nothing is chosen", Cellule({2, 2, 2, 2}), Plage(1, 4), {}, 2, DomaineDe({1, 2}), 4,
       0},
      {"a forbidden week is a level of its own, last", Cellule({MoinsInfini16, 0, MoinsInfini16}), Plage(1, 3), {}, 2,
       DomaineDe({1, 2}), MoinsInfini16, 0},
      {"preferred weeks come first, whatever their value; then the gap", Cellule({9, 9, 0, 9, 0}), Plage(1, 5),
       DomaineDe({3, 5}), 3, DomaineDe({3, 4, 5}), 9, 2},
      {"more preferred weeks than wanted: chosen among them", Cellule({9, 1, 3, 2, 9}), Plage(1, 5),
       DomaineDe({2, 3, 4}), 2, DomaineDe({3, 4}), 5, 2},
  };
  for (const TypeCas& C : Cas) {
    TypeDomaineHebdomadaire Choisies;
    // Starting at -1, which no case expects, makes an output left unwritten show up as a failure.
    int32_t Valeur = -1, NombrePreferees = -1;
    TValPlaces::ChoisirSemaines(C.Cellule, C.Libres, C.Preferees, C.Nombre, Choisies, Valeur, NombrePreferees);
    EXPECT_EQ(Choisies, C.Choisies) << C.Nom;
    EXPECT_EQ(Valeur, C.Valeur) << C.Nom;
    EXPECT_EQ(NombrePreferees, C.NombrePreferees) << C.Nom;
  }
  // Week 52 needs only week 51 in pass a.
  TypeCelluleValeurs C52{};
  // Week 51 goes in first on its value. Weeks 1, 50 and 52 then tie at 0, and week 52 has its only
  // neighbour chosen while week 50 still lacks week 49.
  C52.ValeurSemaine[50] = 5;
  TypeDomaineHebdomadaire Choisies;
  int32_t Valeur = 0, NombrePreferees = 0;
  TValPlaces::ChoisirSemaines(C52, DomaineDe({1, 50, 51, 52}), {}, 2, Choisies, Valeur, NombrePreferees);
  EXPECT_EQ(Choisies, DomaineDe({51, 52}));
}

// A grid of two days of four places, the half-day settings put back at the end.
class ChoisirPlace : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DefinirDimensionsGrille(2, 4, 1));
    // V is built with eight places before SetUp runs, so the grid has to come to the same number,
    // 2 x 4.
    ASSERT_EQ(NombrePlaces, 8);
    EnsembleInitialiser(Privilegiees);
    V.Vider(0);
  }
  void TearDown() override {
    EnsembleLiberer(Privilegiees);
    ReinitialiserDimensionsGrille();
    DepartagerParDemiJournee = FDepartager;
    PlaceDemiJournee = FDemiJournee;
  }

  TValPlaces V{8, 2};
  TypeEnsembleTrie Privilegiees{};

 private:
  // Read when the fixture is constructed, before a test body changes the globals, so TearDown has
  // the earlier settings to put back.
  TypeBooleen FDepartager = DepartagerParDemiJournee;
  int32_t FDemiJournee = PlaceDemiJournee;
};

// All values are 0 and a free place offers the four weeks wanted, so only the tie rules decide.
// With place 0 taken, place 4 wins because it opens the second day, whereas place 1 is second in
// its own. With the half-day at 3, the winners are the starts whose course stops just before it: 2
// + 1 and 1 + 2.
TEST_F(ChoisirPlace, LesEgalitesSeDepartagentParPrivilegeDistanceEtOrdre) {
  struct TypeCas {
    const char* Nom;
    std::vector<int32_t> Prises, Privilegiees;
    bool DemiJournee;
    int32_t PlaceDemiJournee, Duree, Attendue;
  };
  const TypeCas Cas[] = {
      {"at equal distance the first place", {}, {}, false, 0, 1, 0},
      {"the place earliest in its day", {0}, {}, false, 0, 1, 4},
      {"the last privileged place met", {}, {2, 6}, false, 0, 1, 6},
      {"a privileged place beats a nearer one", {0, 4}, {3}, false, 0, 1, 3},
      {"nearest the half-day by its start", {}, {}, true, 3, 1, 2},
      {"nearest the half-day by its end", {}, {}, true, 3, 2, 1},
  };
  for (const TypeCas& C : Cas) {
    // V and the privileged set are shared by the cases, so each one starts by emptying both.
    V.Vider(0);
    EnsembleVider(Privilegiees);
    for (int32_t p : C.Prises) V.Occuper(p, ToutesSemaines);
    for (int32_t p : C.Privilegiees) EnsembleAjouter(static_cast<uint32_t>(p), Privilegiees);
    DepartagerParDemiJournee = C.DemiJournee;
    PlaceDemiJournee = C.PlaceDemiJournee;
    const TypeChoixPlace Choix = V.ChoisirPlace(Plage(1, 4), 4, Privilegiees, C.Duree, {});
    EXPECT_EQ(Choix.PlaceChoisie, C.Attendue) << C.Nom;
    EXPECT_EQ(Choix.DomaineChoisi, Plage(1, 4)) << C.Nom;
  }
}

// A valid PlaceChoisie does not mean success. Four weeks are wanted; place 5 has three left and
// the others one, so place 5 comes back with its free weeks, and only NombrePossibles at 0 and the
// values at minus infinity tell that it falls short.
TEST_F(ChoisirPlace, SansPlaceSuffisanteLaPlusLibreSansValeur) {
  for (int32_t p = 0; p < 8; ++p) V.Occuper(p, p == 5 ? Plage(1, 1) : Plage(1, 3));
  const TypeChoixPlace Choix = V.ChoisirPlace(Plage(1, 4), 4, Privilegiees, 1, {});
  EXPECT_EQ(Choix.PlaceChoisie, 5);
  EXPECT_EQ(Choix.DomaineChoisi, Plage(2, 4));
  EXPECT_EQ(Choix.ValeurMeilleure, MoinsInfini);
  EXPECT_EQ(Choix.ValeurSuivante, MoinsInfini);
  EXPECT_EQ(Choix.NombrePossibles, 0);
  EXPECT_FALSE(V.CelluleValeurs(5).Suffisant);
  EXPECT_EQ(PlacesPossiblesParJour, (std::array<uint8_t, 7>{}));
}

TEST_F(ChoisirPlace, UnePlaceAvecPlusDeSemainesConcourtSurSesSemainesPreferees) {
  // Place 1 offers exactly the two weeks wanted, at a high value; place 6 offers three, at a low
  // value; the others none.
  for (int32_t p = 0; p < 8; ++p)
    if (p != 1 && p != 6) V.Occuper(p, ToutesSemaines);
  V.Occuper(1, DomaineDe({3}));
  for (int w = 1; w <= 3; ++w) {
    V.CelluleValeurs(1).ValeurSemaine[w - 1] = 10;
    V.CelluleValeurs(6).ValeurSemaine[w - 1] = static_cast<int16_t>(w);
  }
  TypeChoixPlace Choix = V.ChoisirPlace(Plage(1, 3), 2, Privilegiees, 1, {});
  EXPECT_EQ(Choix.PlaceChoisie, 1);
  // Place 1 totals 10 + 10 over weeks 1 and 2; the 10 in its week 3 does not count, that week
  // being taken. Place 6 takes its two best weeks, 3 + 2 = 5, and is the runner-up.
  EXPECT_EQ(Choix.ValeurMeilleure, 20);
  EXPECT_EQ(Choix.ValeurSuivante, 5);
  EXPECT_EQ(Choix.NombrePossibles, 2);
  EXPECT_EQ(PlacesPossiblesParJour, (std::array<uint8_t, 7>{1, 1}));
  // ChoisirPlace leaves its working result in the cells, so even a place that lost keeps its
  // chosen weeks, value and Suffisant.
  EXPECT_EQ(V.CelluleValeurs(6).Choisi, DomaineDe({2, 3}));
  EXPECT_EQ(V.CelluleValeurs(6).Valeur, 5);
  EXPECT_TRUE(V.CelluleValeurs(6).Suffisant);

  // A preferred week that only place 6 offers wins over the higher value.
  Choix = V.ChoisirPlace(Plage(1, 3), 2, Privilegiees, 1, DomaineDe({1}));
  // Place 1 has week 1 free as well, yet loses: preferred weeks count for a place with more weeks
  // than wanted, not for one offering exactly that number. Place 6 takes week 1 by preference,
  // then week 3 as its best remaining, 1 + 3 = 4. ValeurSuivante can thus exceed ValeurMeilleure.
  EXPECT_EQ(Choix.PlaceChoisie, 6);
  EXPECT_EQ(Choix.DomaineChoisi, DomaineDe({1, 3}));
  EXPECT_EQ(Choix.ValeurMeilleure, 4);
  EXPECT_EQ(Choix.ValeurSuivante, 20);
}

}  // namespace

}  // namespace essai_valeurs_places
