#include "model/tables/ValeursMensuelles.h"

#include <gtest/gtest.h>

#include <vector>

// Its own namespace: the units of this program are compiled in batches.
namespace essai_valeurs_mensuelles {

namespace {

std::vector<int32_t> Mois(const TFixedArrayOfValeurMensuelle& V) {
  std::vector<int32_t> Valeurs;
  for (int32_t m = 1; m <= 13; ++m) Valeurs.push_back(V.Valeur(m));
  return Valeurs;
}

const TypeDomaineHebdomadaire Annee = TypeDomaineHebdomadaire::Semaines(1, 52);

// Weeks fall in the month of their first day (plus the shift), month 1 being that of week 1.
TEST(ValeursMensuelles, RepartirSurMois) {
  struct Cas {
    const char* Nom;
    TypeDateHeure Debut;
    int32_t Decalage;
    std::vector<int32_t> Attendu;
  };
  const Cas Table[] = {
      // Monday 1 September 2025: September to August, nothing in month 13.
      {"1er septembre", EncoderDate(2025, 9, 1), 0, {5, 4, 4, 5, 4, 4, 5, 4, 4, 5, 4, 4, 0}},
      // Week 52 starts 357 days after 30 September: the next September.
      {"30 septembre", EncoderDate(2024, 9, 30), 0, {1, 4, 4, 5, 4, 4, 5, 4, 4, 5, 4, 4, 4}},
      // Sunday of the week of 25 August: week 1 falls on 31 August.
      {"dimanche", EncoderDate(2025, 8, 25), 6, {1, 4, 4, 5, 4, 4, 4, 5, 4, 5, 4, 4, 4}},
      {"aucun jour", EncoderDate(2025, 9, 1), -1, std::vector<int32_t>(13, 0)},
  };
  for (const Cas& C : Table) {
    TFixedArrayOfValeurMensuelle V;
    V.SetValeur(13, 99);  // cleared first
    V.RepartirSurMois(1, Annee, C.Debut, C.Decalage);
    EXPECT_EQ(Mois(V), C.Attendu) << C.Nom;
  }
  // Only the weeks of the set count.
  TFixedArrayOfValeurMensuelle V;
  V.RepartirSurMois(3, TypeDomaineHebdomadaire::Semaines(1, 2), EncoderDate(2025, 9, 1), 0);
  EXPECT_EQ(Mois(V), (std::vector<int32_t>{6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The months count from the given weekday of week 1: from Monday 29 September, week 5 starts in
// month 2 (27 October) while its Wednesday, 29 October, is in month 1 (week 1's Wednesday is 1 October).
TEST(ValeursMensuelles, DuJour) {
  const TypeDomaineHebdomadaire Semaine5 = TypeDomaineHebdomadaire::Semaines(5, 5);
  TFixedArrayOfValeurMensuelleKY V;
  V.RepartirSurMoisDuJour(2, Semaine5, EncoderDate(2025, 9, 29), 1, false);
  EXPECT_EQ(Mois(V), (std::vector<int32_t>{0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  V.RepartirSurMoisDuJour(2, Semaine5, EncoderDate(2025, 9, 29), 3, false);
  EXPECT_EQ(Mois(V), (std::vector<int32_t>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  V.RepartirSurMoisDuJour(2, Annee, EncoderDate(2025, 9, 1), 3, true);
  EXPECT_EQ(Mois(V), std::vector<int32_t>(13, 0));
}

TEST(ValeursMensuelles, AccesEtSommes) {
  TFixedArrayOfValeurMensuelle A, B;
  for (int32_t m = 1; m <= 13; ++m) {
    A.SetValeur(m, m);
    B.SetValeur(m, 100 * m);
  }
  A.SetValeur(0, 5);
  A.SetValeur(14, 5);
  EXPECT_EQ(A.Valeur(0), 0);
  EXPECT_EQ(A.Valeur(14), 0);
  EXPECT_EQ(A.GetNombreTotalElements(), 13);

  TFixedArrayOfValeurMensuelle Tous;
  Tous.Assigner(A);
  TFixedArrayOfValeurMensuelle::AjouterValeursMensuellesSurMois(Tous, B, 0x3FFE);
  for (int32_t m = 1; m <= 13; ++m) EXPECT_EQ(Tous.Valeur(m), 101 * m) << m;

  // Only the months of the set; bit 0 and bits above 13 name no month.
  TFixedArrayOfValeurMensuelle Certains;
  Certains.Assigner(A);
  TFixedArrayOfValeurMensuelle::AjouterValeursMensuellesSurMois(Certains, B, 0xC000 | 1u | 1u << 2 | 1u << 13);
  EXPECT_EQ(Mois(Certains), (std::vector<int32_t>{1, 202, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1313}));
}

}  // namespace

}  // namespace essai_valeurs_mensuelles
