// The evaluation of places per resource: the day's segments, the counters after `Preparer` and after
// busy spans, the costs worked by hand (directly and through `AjouterCouts`), the weights in 64 bits,
// the spans cut to the grid, and the memo that never answers for another kind or for counters changed
// since.
//
// The grid is 2 days of 10 places (20 places); one segment a day unless a case says otherwise.
#include "model/placement/EvaluationRessources.h"

#include <climits>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/DemiPension.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/OptionsPlacement.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/ValeursPlaces.h"
#include "tests/model/DomainesEssai.h"
#include "tests/model/ParametresGlobauxEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_evaluation_ressources {

namespace {

class TEssaiEvaluation : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DefinirDimensionsGrille(2, 5, 2));
    ActivationDemiPension = false;
    PlaceDemiJournee = 0;
    InitialiserOptions();
  }
  essai_tables::TParametresGlobauxSauves Sauves;
};

TEST_F(TEssaiEvaluation, LesBornesDesSegmentsDuJour) {
  struct TypeCas {
    const char* Nom;
    bool DemiPension;
    int32_t Debut, Fin, DemiJournee;
    std::array<int32_t, 7> Bornes;  // the longest, the boundaries, 0
  };
  const TypeCas Cas[] = {
      {"one segment", false, 0, 0, 0, {10, 0, 10, 0}},
      {"the half-day", false, 0, 0, 4, {6, 0, 4, 10, 0}},
      {"the half-board window", true, 3, 7, 4, {4, 0, 3, 7, 10, 0}},
      {"a window from the first place", true, 0, 5, 4, {5, 0, 5, 10, 0}},
      {"a window ending the day", true, 6, 10, 4, {6, 0, 6, 10, 0}},
      {"a half-day past the day", false, 0, 0, 12, {10, 0, 10, 0}},
      {"a negative half-day", false, 0, 0, -3, {10, 0, 10, 0}},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Nom);
    ActivationDemiPension = C.DemiPension;
    DebutDemiPension = C.Debut;
    FinDemiPension = C.Fin;
    PlaceDemiJournee = C.DemiJournee;
    const TEvalOldRess E(NombrePlaces);
    EXPECT_EQ(E.Bornes(), C.Bornes);
  }
}

// After `Preparer`, every place of every day and week counts the free places to its segment's ends.
TEST_F(TEssaiEvaluation, PreparerCompteLesPlacesLibresJusquAuxBornes) {
  for (const int32_t DemiJournee : {0, 4}) {
    SCOPED_TRACE(DemiJournee);
    PlaceDemiJournee = DemiJournee;
    TEvalOldRess E(NombrePlaces);
    E.Preparer(GR_Classe);
    for (int32_t p = 0; p < NombrePlaces; ++p) {
      const int32_t i = p % 10;
      const int32_t Debut = i < DemiJournee ? 0 : DemiJournee, Fin = i < DemiJournee ? DemiJournee : 10;
      const TypeBlocEvaluation& B = E.Bloc(p);
      EXPECT_EQ(B.X | B.Y, 0u);
      for (int w = 0; w < 52; ++w) {
        ASSERT_EQ(B.G[w], i - Debut) << p << " " << w;
        ASSERT_EQ(B.H[w], Fin - 1 - i) << p << " " << w;
        ASSERT_EQ(B.F[w], 0) << p << " " << w;
      }
    }
  }
}

// Costs worked by hand in week 5, the weights at their defaults (o1 30, a teacher's K −10, option 5
// 0) unless the case sets option 5; the resource's courses and unavailabilities are in week 5.
// v = B + (g² + m² − u² − o² − 100) × 30 div 100 on a day not worked;
// v = B + (f − D + 1) × K + (g² − u² − o²) × 30 div 100 on a day worked; B − D × K on a course.
TEST_F(TEssaiEvaluation, CoutsCalculesALaMain) {
  struct TypePlage {
    bool Cours;
    int32_t Premiere, Derniere;
  };
  struct TypeCas {
    const char* Nom;
    std::vector<TypePlage> Plages;
    int32_t Option5, Place, Duree;
    int16_t Cout;
  };
  const TypeCas Cas[] = {
      // g 0, h 9, m 9, u 10: (0 + 81 − 100 − 100) × 30 div 100 = −35.
      {"the first place of a free day", {}, 0, 0, 1, -35},
      // A course on day 1 only. g 3, h 6, m 5, u 10: (9 + 25 − 100 − 100) × 30 div 100 = −49.
      {"a day the resource does not work", {{true, 12, 13}}, 0, 3, 2, -49},
      {"option 5 on an odd start and an even duration", {}, 7, 3, 2, -42},
      {"option 5 on an even start", {}, 7, 4, 2, -50},
      {"option 5 with an odd duration", {}, 7, 3, 1, -46},
      // f 0, g 0, h 5, m 4, u 6: (0 − 2 + 1) × −10 + (0 − 36) × 30 div 100 = 10 − 10.
      {"a course touching another", {{true, 2, 3}}, 0, 4, 2, 0},
      // f 2, g 2, h 3, m 2, u 6: (2 − 2 + 1) × −10 + (4 − 36) × 30 div 100 = −10 − 9.
      {"one landing two places away", {{true, 2, 3}}, 0, 6, 2, -19},
      // 0 − 2 × −10.
      {"on the course", {{true, 2, 3}}, 0, 2, 2, 20},
      // f 1, g 0, h 1, m 1, u 2: (1 − 1 + 1) × −10 + (0 − 4) × 30 div 100 = −10 − 1.
      {"the first place before a course", {{true, 2, 3}}, 0, 0, 1, -11},
      // The unavailability 8 to 11 lowers F(12) from 4 by 2, its part on its last day (its whole
      // length would give 0 and a cost of 3): f 2, g 0, h 4, m 3, u 5:
      // (2 − 2 + 1) × −10 + (0 − 25) × 30 div 100 = −10 − 7.
      {"a span cut by an unavailability past its day", {{true, 17, 17}, {false, 8, 11}}, 0, 12, 2, -17},
      // 3 places from 15 do not fit before the course at 17 (h 1): m 0 and o 1 from place 17;
      // f 0, g 3, u 5: (0 − 3 + 1) × −10 + (9 − 25 − 1) × 30 div 100 = 20 − 5.
      {"a course running into another", {{true, 17, 17}, {false, 8, 11}}, 0, 15, 3, 15},
      // F(4) lowered from 0 stays 0; g 0, h 3, m 3, u 4: (0 − 1 + 1) × −10 + (0 − 16) × 30 div 100.
      {"between a course and an unavailability", {{true, 2, 3}, {false, 8, 11}}, 0, 4, 1, -4},
  };
  const TypeDomaineHebdomadaire S5 = DomaineDe({5});
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Nom);
    OptionsPlacement[5] = C.Option5;
    TEvalOldRess E(NombrePlaces);
    E.Preparer(GR_Professeur);
    for (const TypePlage& P : C.Plages) {
      if (P.Cours)
        E.EnregistrerCours(P.Premiere, P.Derniere - P.Premiere + 1, S5);
      else
        E.EnregistrerIndisponibilite(P.Premiere, P.Derniere, S5);
    }
    EXPECT_EQ(E.CoutPlace(C.Place, 5, C.Duree), C.Cout);
  }
}

// The counters around a course and an unavailability past its day: a course sets them outward along its day, an
// unavailability lowers F by its part on each day.
TEST_F(TEssaiEvaluation, LesCompteursAutourDesPlages) {
  const TypeDomaineHebdomadaire S5 = DomaineDe({5});
  TEvalOldRess E(NombrePlaces);
  E.Preparer(GR_Professeur);
  E.EnregistrerCours(17, 1, S5);
  E.EnregistrerIndisponibilite(8, 11, S5);
  const int w = 4;  // week 5
  // Day 1, places 10 to 19.
  const uint8_t F[] = {6, 5, 2, 1, 0, 0, 0, 0, 0, 1};
  const uint8_t G[] = {0, 0, 0, 1, 2, 3, 4, 0, 0, 1};
  const uint8_t H[] = {0, 0, 4, 3, 2, 1, 0, 0, 1, 0};
  for (int32_t p = 10; p < 20; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(E.Bloc(p).F[w], F[p - 10]);
    EXPECT_EQ(E.Bloc(p).G[w], G[p - 10]);
    EXPECT_EQ(E.Bloc(p).H[w], H[p - 10]);
    EXPECT_EQ(E.Bloc(p).Y >> 5 & 1, 1u);  // the day is worked in week 5
    EXPECT_EQ(E.Bloc(p).X >> 5 & 1, p == 17 ? 1u : 0u);
    EXPECT_EQ(E.Bloc(p).G[w + 1], p - 10);  // week 6 untouched
  }
  // Day 0 before the unavailability: H counts to it, no course that day.
  for (int32_t p = 0; p < 8; ++p) EXPECT_EQ(E.Bloc(p).H[w], 7 - p);
  EXPECT_EQ(E.Bloc(3).Y, 0u);
}

// The weeks keep separate counters: spans recorded over many weeks at once leave every block as the
// same spans recorded one week at a time, and a week's counters are those week 5 gets from the same
// span, whatever its place among the 52 (the first, those around a multiple of 8, the last).
TEST_F(TEssaiEvaluation, ChaqueSemaineGardeSesCompteurs) {
  uint64_t Alea = 0x9E3779B97F4A7C15;
  const auto Suivant = [&Alea] {
    Alea ^= Alea << 13;
    Alea ^= Alea >> 7;
    Alea ^= Alea << 17;
    return Alea;
  };
  struct TypePlage {
    int32_t Debut, Longueur;
    bool Cours;
    uint64_t Semaines;
  };
  std::vector<TypePlage> Plages;
  for (int i = 0; i < 60; ++i) {
    const uint64_t S = Suivant() & Suivant() & TypeDomaineHebdomadaire::MasqueSemaines;
    Plages.push_back({static_cast<int32_t>(Suivant() % 20), static_cast<int32_t>(1 + Suivant() % 4), Suivant() % 3 != 0,
                      i % 10 == 0 ? TypeDomaineHebdomadaire::MasqueSemaines : S});
  }
  const auto Enregistrer = [](TEvalOldRess& E, const TypePlage& P, uint64_t Semaines) {
    const TypeDomaineHebdomadaire D = TypeDomaineHebdomadaire::DepuisBits(Semaines);
    if (P.Cours)
      E.EnregistrerCours(P.Debut, P.Longueur, D);
    else
      E.EnregistrerIndisponibilite(P.Debut, P.Debut + P.Longueur - 1, D);
  };
  TEvalOldRess Ensemble(NombrePlaces), ParSemaine(NombrePlaces);
  Ensemble.Preparer(GR_Classe);
  ParSemaine.Preparer(GR_Classe);
  for (const TypePlage& P : Plages) {
    Enregistrer(Ensemble, P, P.Semaines);
    PourChaqueSemaine(P.Semaines, [&](int w) { Enregistrer(ParSemaine, P, uint64_t{1} << w); });
  }
  for (int32_t p = 0; p < NombrePlaces; ++p)
    ASSERT_EQ(std::memcmp(&Ensemble.Bloc(p), &ParSemaine.Bloc(p), sizeof(TypeBlocEvaluation)), 0) << p;

  const int Semaines[] = {1, 2, 8, 9, 16, 17, 48, 49, 51, 52};
  for (const TypePlage& P : {Plages[0], Plages[1], Plages[2]}) {
    uint64_t Toutes = 0;
    for (const int w : Semaines) Toutes |= uint64_t{1} << w;
    TEvalOldRess Plusieurs(NombrePlaces), Seule(NombrePlaces);
    Plusieurs.Preparer(GR_Classe);
    Seule.Preparer(GR_Classe);
    Enregistrer(Plusieurs, P, Toutes);
    Enregistrer(Seule, P, uint64_t{1} << 5);
    for (int32_t p = 0; p < NombrePlaces; ++p)
      for (int w = 1; w <= 52; ++w) {
        SCOPED_TRACE(testing::Message() << "place " << p << ", week " << w);
        const int Modele = (Toutes >> w & 1) ? 4 : 5;  // week 5 with the span, or week 6 without it
        ASSERT_EQ(Plusieurs.Bloc(p).F[w - 1], Seule.Bloc(p).F[Modele]);
        ASSERT_EQ(Plusieurs.Bloc(p).G[w - 1], Seule.Bloc(p).G[Modele]);
        ASSERT_EQ(Plusieurs.Bloc(p).H[w - 1], Seule.Bloc(p).H[Modele]);
        ASSERT_EQ(Plusieurs.Bloc(p).X >> w & 1, Seule.Bloc(p).X >> (Modele + 1) & 1);
        ASSERT_EQ(Plusieurs.Bloc(p).Y >> w & 1, Seule.Bloc(p).Y >> (Modele + 1) & 1);
      }
  }
}

// Spans outside the grid are cut to it or ignored: nothing is written past the blocks.
TEST_F(TEssaiEvaluation, LesPlagesHorsDeLaGrilleSontCoupeesOuIgnorees) {
  const TypeDomaineHebdomadaire S = DomaineDe({1, 52});
  TEvalOldRess Reference(NombrePlaces);
  Reference.Preparer(GR_Classe);
  TEvalOldRess E(NombrePlaces);
  E.Preparer(GR_Classe);
  E.EnregistrerIndisponibilite(9, 3, S);               // first after last
  E.EnregistrerIndisponibilite(20, 25, S);             // after the grid
  E.EnregistrerIndisponibilite(-9, -1, S);             // before it
  E.EnregistrerIndisponibilite(4294967295LL, 3, S);    // an unsigned place read back as huge
  E.EnregistrerCours(20, 2, S);                        // not placed
  E.EnregistrerCours(3, 0, S);
  E.EnregistrerCours(-1, 2, S);
  for (int32_t p = 0; p < NombrePlaces; ++p)
    ASSERT_EQ(std::memcmp(&E.Bloc(p), &Reference.Bloc(p), sizeof(TypeBlocEvaluation)), 0) << p;
  E.EnregistrerIndisponibilite(18, 40, S);  // cut at the last place
  E.EnregistrerCours(19, 5, S);             // cut at the last place
  EXPECT_EQ(E.Bloc(18).G[0] | E.Bloc(18).H[0] | E.Bloc(19).G[51] | E.Bloc(19).H[51], 0);
  EXPECT_EQ(E.Bloc(17).H[0], 0);
  EXPECT_EQ(E.Bloc(19).X, S.Bits());
  EXPECT_EQ(E.CoutPlace(20, 1, 1), 0);
  EXPECT_EQ(E.CoutPlace(0, 0, 1), 0);
  EXPECT_EQ(E.CoutPlace(0, 53, 1), 0);
  EXPECT_EQ(E.CoutPlace(0, 1, 0), 0);
}

// The two virtual recordings read the current rows: the resource's unavailability and the course.
TEST_F(TEssaiEvaluation, LesEnregistrementsVirtuelsLisentLesLignesCourantes) {
  struct TTables {
    TTables() : Indispos(TableIndisponibilitesRessources.Existe()), Cours(TableCours.Existe()) {
      if (!Indispos) CreerTableIndisponibilitesRessources();
      if (!Cours) CreerTableCours();
    }
    ~TTables() {
      if (!Indispos) LibererTableIndisponibilitesRessources();
      if (!Cours) LibererTableCours();
    }
    bool Indispos, Cours;
  } Tables;
  const TypeDomaineHebdomadaire S5 = DomaineDe({5});
  TEvalOldRess Attendu(NombrePlaces), E(NombrePlaces);
  Attendu.Preparer(GR_Classe);
  Attendu.EnregistrerCours(17, 1, S5);
  Attendu.EnregistrerIndisponibilite(8, 11, S5);
  E.Preparer(GR_Classe);
  TEvalRess& Virtuel = E;
  TableCours.Ligne().Place = 17;
  TableCours.Ligne().Duree = 1;
  Virtuel.EvaluerSemainesCoursCourant(S5);
  TableIndisponibilitesRessources.Ligne().PlaceDebut = 8;
  TableIndisponibilitesRessources.Ligne().PlaceFin = 11;
  Virtuel.EvaluerSemaines(S5);
  TableIndisponibilitesRessources.Ligne().PlaceDebut = 0xFFFFFFFF;  // past the grid: nothing
  Virtuel.EvaluerSemaines(S5);
  TableCours.Ligne().Place = NombrePlaces;  // not placed: nothing
  Virtuel.EvaluerSemainesCoursCourant(S5);
  for (int32_t p = 0; p < NombrePlaces; ++p)
    ASSERT_EQ(std::memcmp(&E.Bloc(p), &Attendu.Bloc(p), sizeof(TypeBlocEvaluation)), 0) << p;
  EXPECT_EQ(Virtuel.CoutPlace(12, 5, 2), -17);  // as worked by hand above (option 3 is −10 too)
}

// The weights multiply in 64 bits and the value is held within the finite 16-bit values.
TEST_F(TEssaiEvaluation, LesPoidsSontMultipliesSur64BitsPuisBornes) {
  struct TypeCas {
    int32_t Option1, Option2;
    int32_t Place, Duree;
    int16_t Cout;
  } Cas[] = {
      {100000, -10, 0, 1, -32766},    // −119 × 100000 div 100
      {INT32_MAX, -10, 0, 1, -32766},  // wraps to a positive value in 32 bits
      {INT32_MIN, -10, 0, 1, 32766},
      {300, -10, 0, 1, -357},
      {30, INT32_MIN, 2, 2, 32766},   // on the course: −2 × K
      {30, INT32_MAX, 2, 2, -32766},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Option1);
    OptionsPlacement[1] = C.Option1;
    OptionsPlacement[2] = C.Option2;
    TEvalOldRess E(NombrePlaces);
    E.Preparer(GR_Professeur);
    E.EnregistrerCours(2, 2, DomaineDe({5}));
    EXPECT_EQ(E.CoutPlace(C.Place, C.Place == 0 ? 6 : 5, C.Duree), C.Cout);
  }
}

// The memo answers a repeated call, but never for another kind (a process-wide memo would give the
// class the teacher's value) nor after the counters of the course's last place changed (a memo keyed
// on the first place's counters alone would give the value from before).
TEST_F(TEssaiEvaluation, LeMemoNeRendJamaisUneValeurPerimee) {
  const TypeDomaineHebdomadaire S5 = DomaineDe({5});
  OptionsPlacement[3] = -20;
  TEvalOldRess E(NombrePlaces);
  E.Preparer(GR_Professeur);
  E.EnregistrerCours(2, 2, S5);
  EXPECT_EQ(E.CoutPlace(6, 5, 2), -19);
  const int64_t Memo = E.ReponsesMemo();
  EXPECT_EQ(E.CoutPlace(6, 5, 2), -19);
  EXPECT_EQ(E.ReponsesMemo(), Memo + 1);
  E.Preparer(GR_Classe);
  E.EnregistrerCours(2, 2, S5);
  const int16_t Classe = E.CoutPlace(6, 5, 2);
  EXPECT_NE(Classe, -19);  // the teacher's value, stale
  EXPECT_EQ(Classe, -29);  // (2 − 2 + 1) × −20 − 9

  E.Preparer(GR_Classe);
  E.EnregistrerIndisponibilite(5, 5, S5);
  // Place 3: g 3, h 1; 4 places do not fit: at place 6, G 0 and H 3, so m 3 and o 4.
  // (9 + 9 − 25 − 16 − 100) × 30 div 100 = −36.
  EXPECT_EQ(E.CoutPlace(3, 5, 4), -36);
  E.EnregistrerIndisponibilite(8, 8, S5);  // place 3 unchanged, place 6's H now 1
  EXPECT_EQ(E.Bloc(3).G[4], 3);
  EXPECT_EQ(E.Bloc(3).H[4], 1);
  const int16_t Apres = E.CoutPlace(3, 5, 4);
  EXPECT_NE(Apres, -36);  // stale
  EXPECT_EQ(Apres, -35);  // m 1, o 2: (9 + 1 − 25 − 4 − 100) × 30 div 100
}

// Through the values per place: each free start place and week gets its cost, the weeks taken none.
TEST_F(TEssaiEvaluation, AjouterCoutsAjouteLesCoutsDeLEvaluateur) {
  TEvalOldRess E(NombrePlaces);
  E.Preparer(GR_Professeur);
  E.EnregistrerCours(2, 2, DomaineDe({5}));
  TValPlaces V(NombrePlaces, 2);
  V.Vider(0);
  V.Occuper(6, DomaineDe({7}));
  V.CelluleValeurs(4).ValeurSemaine[4] = 100;
  V.AjouterCouts(E, DomaineDe({5, 6, 7}), 2);
  EXPECT_EQ(V.CelluleValeurs(6).ValeurSemaine[4], -19);
  EXPECT_EQ(V.CelluleValeurs(6).ValeurSemaine[5], -48);  // g 6, h 3, m 2, u 10: −160 × 30 div 100
  EXPECT_EQ(V.CelluleValeurs(6).ValeurSemaine[6], 0);     // taken
  EXPECT_EQ(V.CelluleValeurs(4).ValeurSemaine[4], 100);   // 100 + 0
  EXPECT_EQ(V.CelluleValeurs(0).ValeurSemaine[5], -40);   // g 0, h 9, m 8: −136 × 30 div 100
  EXPECT_EQ(V.CelluleValeurs(19).ValeurSemaine[4], 0);    // no course of 2 places starts there
  EXPECT_EQ(V.CelluleValeurs(18).ValeurSemaine[4], -40);  // g 8, h 1, m 0, u 10: −136 × 30 div 100
  EXPECT_GT(E.ReponsesMemo(), 0);
}

}  // namespace

}  // namespace essai_evaluation_ressources
