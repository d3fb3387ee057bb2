/*
 * Checks week numbers against tables, counted from a start date when the first argument of
 * NumeroSemaine is false and by the ISO rule when it is true, plus the trace text of the calendar
 * object.
 */
#include "runtime/Calendrier.h"

#include <gtest/gtest.h>

#include "runtime/Tracable.h"

namespace {

TEST(Calendrier, SemaineDepuisLaDateDeDebut) {
  // Whole days count: the start's time of day plays no part, nor does the date's.
  const double Jour = EncoderDate(2023, 9, 4);
  const double Debut = Jour + 0.8;
  struct Cas {
    double Ecart;
    int32_t Semaine;
  };
  // The week is the difference in days divided by 7, rounded down, plus 1: 13 gives 1 + 1 = 2 and
  // -8 gives -2 + 1 = -1. Week 0 is thus the seven days before the start.
  for (const Cas& c :
       {Cas{0, 1}, Cas{0.3, 1}, Cas{6.9, 1}, Cas{7, 2}, Cas{13.5, 2}, Cas{14, 3}, Cas{-0.3, 0}, Cas{-1, 0},
        Cas{-7, 0}, Cas{-8, -1}, Cas{-14, -1}, Cas{-15, -2}, Cas{357, 52}, Cas{364, 53}}) {
    EXPECT_EQ(TMethodesCalendrier::NumeroSemaine(false, Jour + c.Ecart, Debut), c.Semaine) << c.Ecart;
  }
}

TEST(Calendrier, DatesHorsLimitesSansDebordement) {
  EXPECT_EQ(TMethodesCalendrier::NumeroSemaine(false, 1e300, -1e300), (JourDateMax - JourDateMin) / 7 + 1);
  // Adding 6 before the integer division rounds up, so the negated quotient rounds down, as for
  // small negative differences.
  EXPECT_EQ(TMethodesCalendrier::NumeroSemaine(false, -1e300, 1e300),
            -((JourDateMax - JourDateMin + 6) / 7) + 1);
}

TEST(Calendrier, SemaineIsoAutourDesFinsDAnnee) {
  struct Cas {
    int A, M, J;
    int Semaine, AnneeIso;
  };
  // An ISO week belongs to the year of its Thursday: 29 December 2008 is a Monday whose Thursday
  // is 1 January 2009, hence week 1 of 2009.
  for (const Cas& c : {Cas{2004, 12, 31, 53, 2004}, Cas{2005, 1, 1, 53, 2004}, Cas{2005, 1, 2, 53, 2004},
                       Cas{2005, 1, 3, 1, 2005}, Cas{2007, 12, 31, 1, 2008}, Cas{2008, 12, 29, 1, 2009},
                       Cas{2009, 12, 31, 53, 2009}, Cas{2010, 1, 3, 53, 2009}, Cas{2010, 1, 4, 1, 2010},
                       Cas{2021, 1, 3, 53, 2020}, Cas{2021, 1, 4, 1, 2021}, Cas{2023, 1, 1, 52, 2022},
                       Cas{2024, 12, 30, 1, 2025}, Cas{2026, 12, 31, 53, 2026}, Cas{2027, 1, 1, 53, 2026}}) {
    const double Date = EncoderDate(c.A, c.M, c.J) + 0.5;
    // The start date is not read for ISO weeks.
    EXPECT_EQ(TMethodesCalendrier::NumeroSemaine(true, Date, 12345), c.Semaine)
        << c.A << '-' << c.M << '-' << c.J;
    int AnneeIso = 0;
    SemaineIso(Date, &AnneeIso);
    EXPECT_EQ(AnneeIso, c.AnneeIso) << c.A << '-' << c.M << '-' << c.J;
  }
}

TEST(Calendrier, SeTraceCommeUnBlocDeClasse) {
  TMethodesCalendrier Methodes;
  TCustomTraceur Traceur;
  EXPECT_EQ(TCustomTracable::TracerObjet(&Methodes, true, &Traceur), "TMethodesCalendrier\r\n");
}

}  // namespace
