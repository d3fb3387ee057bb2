/*
 * Runs a set of working days held in one byte, and the weekday and date arithmetic beside it,
 * through tables of expected results. Ranks, nth days and grid places are checked against one
 * another, then ranges of days are narrowed to the working days inside them. The place tests
 * depend on the shared grid dimensions, which must be set before any place is converted. The last
 * tests need no set: they cover dates, shifts within a week and day names.
 */
#include "model/tables/JoursOuvres.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/tables/DimensionsGrille.h"
#include "runtime/DateHeure.h"
#include "tests/objectdb/ModuleLangueEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_jours_ouvres {

namespace {

// Bit n stands for day n, from 1 for Monday to 7 for Sunday, so 0b01111110 is days 1 to 6. Bit 0
// is clear in these sets.
constexpr uint8_t LundiASamedi = 0b01111110, MardiASamedi = 0b01111100, Aucun = 0, Dimanche = 0b10000000;

// A set of working days without the command machinery: the queries only read the byte.
struct TJoursEssai {
  explicit TJoursEssai(uint8_t Jours) { Ensemble.SetJours(Jours); }
  TJoursOuvres Ensemble;
};

TEST(JoursOuvres, RequetesSurLEnsemble) {
  struct Cas {
    const char* Nom;
    uint8_t Jours;
    int32_t Nombre, Premier, Dernier;
    std::vector<int32_t> Niemes;  // NiemeJourOuvre(0 .. 7)
    std::vector<int32_t> Rangs;   // RangJourOuvre(1 .. 7, 1)
  };
  // NiemeJourOuvre counts from 0 and answers 1 once the set runs out, so a 1 may be Monday or the
  // fallback. RangJourOuvre counts the working days before the given one: with Tuesday to
  // Saturday, day 4 has 2 and 3 before it, hence rank 2.
  const Cas Tous[] = {
      {"lundi a samedi", LundiASamedi, 6, 1, 6, {1, 2, 3, 4, 5, 6, 1, 1}, {0, 1, 2, 3, 4, 5, 6}},
      {"mardi a samedi", MardiASamedi, 5, 2, 6, {2, 3, 4, 5, 6, 1, 1, 1}, {0, 0, 1, 2, 3, 4, 5}},
      {"dimanche seul", Dimanche, 1, 7, 7, {7, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0}},
      {"aucun", Aucun, 0, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    const TJoursEssai J(C.Jours);
    EXPECT_EQ(J.Ensemble.NombreJoursOuvres(), C.Nombre);
    EXPECT_EQ(J.Ensemble.PremierJourOuvre(), C.Premier);
    EXPECT_EQ(J.Ensemble.DernierJourOuvre(), C.Dernier);
    for (int32_t N = 0; N < 8; ++N) EXPECT_EQ(J.Ensemble.NiemeJourOuvre(N), C.Niemes[static_cast<size_t>(N)]) << N;
    EXPECT_EQ(J.Ensemble.NiemeJourOuvre(-1), 1);
    for (int32_t Jour = 1; Jour <= 7; ++Jour)
      EXPECT_EQ(J.Ensemble.RangJourOuvre(Jour, 1), C.Rangs[static_cast<size_t>(Jour - 1)]) << Jour;
    // Only the days 1 to 7 are days at all.
    for (int32_t Jour : {-1, 0, 8, 255}) EXPECT_FALSE(J.Ensemble.EstJourOuvre(Jour)) << Jour;
  }
  // Up to Depuis the rank is the difference.
  const TJoursEssai J(LundiASamedi);
  // Past Depuis, working days are counted instead: from 3 up to 1000 these are 3, 4, 5 and 6,
  // hence 4.
  EXPECT_EQ(J.Ensemble.RangJourOuvre(4, 4), 0);
  EXPECT_EQ(J.Ensemble.RangJourOuvre(2, 4), -2);
  EXPECT_EQ(J.Ensemble.RangJourOuvre(1000, 3), 4);  // days past Sunday are not working days
}

TEST(JoursOuvres, LaPlaceEtLeRangSontInverses) {
  // Sets the global grid that JourDePlace and NombrePlacesParJour rely on; a day has 10 x 2 = 20
  // places.
  ASSERT_TRUE(DefinirDimensionsGrille(5, 10, 2));
  for (const uint8_t Jours : {LundiASamedi, MardiASamedi, uint8_t{0b10100100}}) {
    const TJoursEssai J(Jours);
    for (int32_t Jour = 1; Jour <= 7; ++Jour) {
      // A day off shares its rank with the next working day, so it has no inverse. In 0b10100100
      // (days 2, 5 and 7) Wednesday has rank 1, and place 20 leads to Friday.
      if (!J.Ensemble.EstJourOuvre(Jour)) continue;
      EXPECT_EQ(J.Ensemble.JourDePlace(J.Ensemble.RangJourOuvre(Jour, 1) * NombrePlacesParJour), Jour)
          << int{Jours} << " " << Jour;
    }
  }
  const TJoursEssai J(MardiASamedi);
  // Places 0 to 19 belong to Tuesday, the first working day, and place 20 opens Wednesday. A
  // negative place gives 1, although Monday is not in this set.
  EXPECT_EQ(J.Ensemble.JourDePlace(0), 2);
  EXPECT_EQ(J.Ensemble.JourDePlace(NombrePlacesParJour - 1), 2);
  EXPECT_EQ(J.Ensemble.JourDePlace(NombrePlacesParJour), 3);
  EXPECT_EQ(J.Ensemble.JourDePlace(-1), 1);
  // The dimensions outlive this test, so they are put back for the tests that follow.
  ReinitialiserDimensionsGrille();
}

TEST(JoursOuvres, BornesDesJoursEtDesFenetres) {
  struct Cas {
    const char* Nom;
    uint8_t Jours;
    int32_t Debut, Fin, Depuis;
    bool Resultat;
    int32_t RangDebut, RangFin;  // checked when Resultat
  };
  // The start moves forward and the end backward to a working day, then both become ranks from
  // Depuis. Saturday to Sunday shrinks to Saturday, rank 5 twice. In the row past Sunday, days 1
  // and 6 lie before Depuis 7, so the ranks are 1 - 7 = -6 and 6 - 7 = -1.
  const Cas Tous[] = {
      {"samedi et dimanche", LundiASamedi, 6, 7, 1, true, 5, 5},
      {"dimanche seul", LundiASamedi, 7, 7, 1, false, 0, 0},
      {"mardi a jeudi depuis mardi", LundiASamedi, 2, 4, 2, true, 0, 2},
      {"par-dela dimanche", LundiASamedi, 7, 9, 7, true, -6, -1},  // forward to Monday, backward to Saturday
      {"ensemble vide", Aucun, 1, 7, 1, false, 0, 0},
      {"ensemble vide, fin au-dela de 7", Aucun, 5, 11, 5, false, 0, 0},
      {"debut au-dela de 7, fin avant", LundiASamedi, 9, 3, 1, false, 0, 0},
      {"fin avant le lundi", LundiASamedi, 1, 0, 1, false, 0, 0},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    const TJoursEssai J(C.Jours);
    int32_t RangDebut = 0, RangFin = 0;
    EXPECT_EQ(J.Ensemble.BornesJoursOuvres(C.Debut, C.Fin, RangDebut, RangFin, C.Depuis), C.Resultat);
    if (C.Resultat) {
      EXPECT_EQ(RangDebut, C.RangDebut);
      EXPECT_EQ(RangFin, C.RangFin);
    }
  }

  struct CasFenetre {
    int32_t Nombre;
    bool Sens;
    int32_t Jour;
    bool Resultat;
    int32_t RangDebut, RangFin;
  };
  // With Sens true the window is the first Nombre days from Jour, otherwise the last Nombre of the
  // seven days starting there. Ranks count from Jour, so Friday has rank 0 when the window starts
  // on day 5.
  const CasFenetre Fenetres[] = {
      {0, true, 1, false, 0, 0},
      {-3, false, 1, false, 0, 0},
      {3, true, 5, true, 0, 1},   // Friday to Sunday: Friday and Saturday
      {2, false, 1, true, 5, 5},  // the last two of Monday .. Sunday: Saturday only
      {1, false, 1, false, 0, 0}, // Sunday alone
      {9, true, 1, true, 0, 5},   // cut to seven days
  };
  const TJoursEssai J(LundiASamedi);
  for (const CasFenetre& C : Fenetres) {
    SCOPED_TRACE(testing::Message() << C.Nombre << " " << C.Sens << " " << C.Jour);
    int32_t RangDebut = 0, RangFin = 0;
    EXPECT_EQ(J.Ensemble.BornesJoursOuvresFenetre(C.Nombre, C.Sens, RangDebut, RangFin, C.Jour), C.Resultat);
    if (C.Resultat) {
      EXPECT_EQ(RangDebut, C.RangDebut);
      EXPECT_EQ(RangFin, C.RangFin);
    }
  }
}

TEST(JourKY, JoursEtDatesDesSemaines) {
  const TypeDateHeure Lundi = EncoderDate(2026, 12, 14);
  struct Cas {
    TypeDateHeure Date;
    int32_t Jour;
  };
  // Day 0 is a Saturday and the cycle must also hold for negative dates: 0001-01-01 is day
  // -693593, which is 99084 weeks and 5 days earlier, a Monday. NaN gives the same answer as day
  // 0.
  const Cas Tous[] = {
      {0, 6},                   // 1899-12-30, a Saturday
      {-0.5, 6},                // its noon: the day is truncated toward zero
      {-1, 5},
      {Lundi, 1},
      {Lundi + 6.99, 7},
      {EncoderDate(1, 1, 1), 1},  // the first day of the calendar, a Monday
      {std::nan(""), 6},
  };
  for (const Cas& C : Tous) EXPECT_EQ(TJourKY::JourDeDate(C.Date), C.Jour) << C.Date;
  EXPECT_EQ(TJourKY::IndiceJour(1), 0);
  EXPECT_EQ(TJourKY::DateDuJour(1, Lundi + 2.25), Lundi + 0.25);  // the time of day stays
  // Weeks run from Monday to Sunday, so from a Sunday the answer lies in the days before it.
  EXPECT_EQ(TJourKY::DateDuJour(7, Lundi), Lundi + 6);
  EXPECT_EQ(TJourKY::DateDuJour(3, Lundi + 6), Lundi + 2);
  // The second argument numbers weeks from 1, the week of the given date: Wednesday of week 2 is 2
  // + 7 = 9 days after Monday.
  EXPECT_EQ(TJourKY::DateJourSemaine(3, 1, Lundi + 4), Lundi + 2);
  EXPECT_EQ(TJourKY::DateJourSemaine(3, 2, Lundi), Lundi + 9);
}

TEST(JourKY, DecalerUnJourSansQuitterLaSemaine) {
  struct Cas {
    int32_t Jour, Decalage, Premier, Resultat, Applique;
  };
  // The week spans Premier to Premier + 6 and the result stops at its ends without wrapping. For 4
  // shifted by 9 from Premier 3, 13 is cut to 9 and the applied shift is 5.
  const Cas Tous[] = {
      {3, 5, 1, 7, 4}, {3, -5, 1, 1, -2}, {3, 0, 1, 3, 0}, {3, 2, 1, 5, 2}, {2, -1, 2, 2, 0}, {4, 9, 3, 9, 5},
  };
  for (const Cas& C : Tous) {
    // No case expects 99, so an output left unwritten shows up.
    int32_t Applique = 99;
    EXPECT_EQ(TJourKY::DecalerJour(C.Jour, C.Decalage, Applique, C.Premier), C.Resultat) << C.Jour << " " << C.Decalage;
    EXPECT_EQ(Applique, C.Applique);
  }
}

TEST(JourKY, NomsDesJoursDansLaLangueCourante) {
  // The module text is UTF-8 while the names come back in Windows-1252, so each two-byte letter of
  // Sunday's text must become one byte. Tuesday is left out on purpose.
  TModuleLangueEssai Langue(
      "<?xml version=\"1.0\"?>\n<chaines>\n"
      "<chaine cle=\"SupConstLundi\">lundi</chaine>\n"
      "<chaine cle=\"SupConstLun.4\">lun.</chaine>\n"
      "<chaine cle=\"SupConstMercredi\">mercredi</chaine>\n"
      "<chaine cle=\"SupConstDimanche\">\xC3\xA9t\xC3\xA9</chaine>\n"
      "<chaine cle=\"SupConstDim.4\">dim.</chaine>\n"
      "</chaines>\n");
  struct Cas {
    int32_t Jour;
    bool Complet, ToutMajuscules, PremiereMajuscule;
    const char* Nom;
  };
  // ToutMajuscules prevails when both capital flags are set. A day outside 1 to 7 gives an empty
  // name, as a missing text does.
  const Cas Tous[] = {
      {1, false, false, true, "Lun."},
      {1, true, false, false, "lundi"},
      {3, true, true, false, "MERCREDI"},
      {3, true, true, true, "MERCREDI"},
      {7, true, false, true, "\xC9t\xE9"},  // an accented first letter, in Windows-1252
      {7, true, true, false, "\xC9T\xC9"},
      {7, false, false, false, "dim."},
      {2, true, false, true, ""},  // no text in the module
      {0, true, false, false, ""},
      {8, false, true, false, ""},
  };
  for (const Cas& C : Tous)
    EXPECT_EQ(TJourKY::NomJour(C.Jour, C.Complet, C.ToutMajuscules, C.PremiereMajuscule), C.Nom)
        << C.Jour << C.Complet << C.ToutMajuscules << C.PremiereMajuscule;
}

}  // namespace

}  // namespace essai_jours_ouvres
