/*
 * Checks the conversion between calendar dates and day numbers counted from 1899-12-30, where the
 * fraction is the time of day, then the formatting of such numbers as text. Encoding, decoding,
 * range limits and weekdays come first, and most formatting tests build their dates with the
 * encoders. Formatting uses either the shared settings or a copy passed by the caller. The shared
 * locale outlives a test, so the one that changes it ends by choosing French again.
 */
#include "runtime/DateHeure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/NomsCalendrier.h"

namespace {

TEST(DateHeure, EncoderEtDecoderDepuisLe30Decembre1899) {
  struct Cas {
    int A, M, J;
    double Date;
  };
  for (const Cas& c : {Cas{1899, 12, 30, 0}, Cas{1900, 1, 1, 2}, Cas{2000, 1, 1, 36526},
                       Cas{2024, 2, 29, 45351}, Cas{1, 1, 1, -693593}, Cas{9999, 12, 31, 2958465}}) {
    EXPECT_EQ(EncoderDate(c.A, c.M, c.J), c.Date) << c.A << '-' << c.M << '-' << c.J;
    // The time of day moves away from zero: 18:00 of a day before 1899-12-30 is its day - 0.75.
    int A, M, J;
    DecoderDate(c.Date + (c.Date < 0 ? -0.75 : 0.75), A, M, J);
    // Packs the three parts into one number so that a single comparison covers them: 2024-02-29
    // becomes 20240229.
    EXPECT_EQ(A * 10000 + M * 100 + J, c.A * 10000 + c.M * 100 + c.J) << c.Date;
  }
}

TEST(DateHeure, JoursInexistantsRefuses) {
  struct Cas {
    int A, M, J;
  };
  // 1900 is divisible by 100 but not by 400, so it has no February 29. The other cases step just
  // outside the ranges of month, day and year, whose limits are 1 and 9999.
  for (const Cas& c : {Cas{2023, 2, 29}, Cas{1900, 2, 29}, Cas{2023, 13, 1}, Cas{2023, 0, 1},
                       Cas{2023, 4, 31}, Cas{0, 1, 1}, Cas{10000, 1, 1}, Cas{2023, 1, 0}}) {
    // An arbitrary starting value: finding 123 afterwards proves that a refused date leaves the
    // output untouched.
    double Date = 123;
    EXPECT_FALSE(EssayerEncoderDate(c.A, c.M, c.J, Date)) << c.A << '-' << c.M << '-' << c.J;
    EXPECT_EQ(Date, 123);
    EXPECT_THROW(EncoderDate(c.A, c.M, c.J), EErreurConversion);
  }
  EXPECT_THROW(EncoderHeure(24, 0, 0, 0), EErreurConversion);
}

TEST(DateHeure, JourTronqueVersZeroEtBorne) {
  // A date before 1899-12-30 keeps its day by truncation and its time counts forward from midnight.
  int A, M, J, H, Mi, S, Ms;
  // -1.25 truncates to day -1, which is 1899-12-29, and the remaining 0.25 of a day is 06:00,
  // packed below as 600.
  DecoderDate(-1.25, A, M, J);
  DecoderHeure(-1.25, H, Mi, S, Ms);
  EXPECT_EQ(A * 10000 + M * 100 + J, 18991229);
  EXPECT_EQ(H * 100 + Mi, 600);

  const double Inf = std::numeric_limits<double>::infinity();
  // Truncation goes towards zero, so -0.5 falls on day 0 and not on day -1. Not-a-number also
  // gives 0, and values out of range are brought to the nearest limit.
  EXPECT_EQ(JourDeDate(-0.5), 0);
  EXPECT_EQ(JourDeDate(std::nan("")), 0);
  EXPECT_EQ(JourDeDate(1e300), JourDateMax);
  EXPECT_EQ(JourDeDate(-Inf), JourDateMin);
  DecoderDate(Inf, A, M, J);
  EXPECT_EQ(A * 10000 + M * 100 + J, 99991231);
}

TEST(DateHeure, HeureAuMillisecondePres) {
  const double Date = EncoderDate(2023, 9, 18) + EncoderHeure(23, 59, 59, 999);
  int H, Mi, S, Ms;
  DecoderHeure(Date, H, Mi, S, Ms);
  EXPECT_EQ((std::array{H, Mi, S, Ms}), (std::array{23, 59, 59, 999}));
  // A fraction a hair below a whole day stays on its day.
  DecoderHeure(std::nextafter(1.0, 0.0), H, Mi, S, Ms);
  EXPECT_EQ((std::array{H, Mi, S, Ms}), (std::array{23, 59, 59, 999}));
}

TEST(DateHeure, JourDeLaSemaineLundiUn) {
  EXPECT_EQ(JourSemaine(EncoderDate(2023, 9, 4)), 1);
  // A late hour must not push Sunday into Monday: only the whole day counts.
  EXPECT_EQ(JourSemaine(EncoderDate(2023, 9, 10) + 0.9), 7);
  EXPECT_EQ(JourSemaine(0), 6);  // 1899-12-30, a Saturday
}

TEST(DateHeure, AujourdhuiEstLeJourDeMaintenant) {
  const double Jour = Aujourdhui();
  EXPECT_EQ(Jour, std::trunc(Jour));
  // The day is read before the time, so the check holds even if midnight passes between the two
  // calls.
  EXPECT_GE(Maintenant(), Jour);
  EXPECT_GT(Jour, EncoderDate(2020, 1, 1));
}

TEST(DateHeure, FormaterAvecLesNomsFrancais) {
  const double Date = EncoderDate(2023, 9, 18) + EncoderHeure(14, 5, 7, 89);
  struct Cas {
    const char* Modele;
    const char* Texte;
  };
  // The table covers repeated letters, whose number selects the form, and mm, which is the month
  // after dd but the minutes after h. Quoted text is copied as it is, and a quote left open runs
  // to the end of the format.
  for (const Cas& c :
       {Cas{"dd mmmm yy", "18 septembre 23"}, Cas{"d/m/yyyy", "18/9/2023"},
        Cas{"DDDD D MMM", "lundi 18 sept."}, Cas{"ddd dd/mm", "lun. 18/09"}, Cas{"ddddd", "18/09/2023"},
        Cas{"dddddd", "lundi 18 septembre 2023"}, Cas{"y yyy", "23 2023"},
        Cas{"dd/mm/yy hh:nn:ss", "18/09/23 14:05:07"}, Cas{"h:mm s.zzz z", "14:05 7.089 89"},
        Cas{"tt", "14:05:07"}, Cas{"c", "18/09/2023 14:05:07"},
        Cas{"'le' dd \"de\" mmmm", "le 18 de septembre"}, Cas{"dd 'sans fin", "18 sans fin"}}) {
    EXPECT_EQ(FormaterDateHeure(c.Modele, Date), c.Texte) << c.Modele;
  }
  // At exactly midnight the general format leaves the time out, unlike the "c" case in the table.
  EXPECT_EQ(FormaterDateHeure("c", EncoderDate(2024, 2, 5)), "05/02/2024");
  EXPECT_EQ(FormaterDateHeure("d mmmm", EncoderDate(2024, 8, 1)), "1 ao\xFBt");
}

TEST(DateHeure, ReglagesExplicitesSansRienChangerDAutre) {
  // A copy of the shared settings: the changes below reach only the calls that receive it, as the
  // last check confirms.
  TypeReglagesDates Reglages = ReglagesDates();
  plateforme::NomsCalendrier Noms;
  ASSERT_TRUE(plateforme::NomsCalendrierLocale("de", Noms));
  Reglages.MoisLongs = Noms.MoisLongs;
  Reglages.SeparateurDate = '.';
  // Formats that name each other stop expanding instead of recursing forever.
  Reglages.FormatDateCourt = "ddddd";
  const double Date = EncoderDate(2023, 3, 6);
  // The slash in the format stands for the date separator, so it comes out as the dot set above.
  EXPECT_EQ(FormaterDateHeure("dd/mm mmmm", Date, Reglages), "06.03 M\xE4rz");
  // The short date format refers to itself here, so the expansion ends with nothing to write.
  EXPECT_EQ(FormaterDateHeure("ddddd", Date, Reglages), "");
  EXPECT_EQ(FormaterDateHeure("dd/mm mmmm", Date), "06/03 mars");
}

TEST(DateHeure, LocaleConfigurable) {
  EXPECT_FALSE(DefinirLocaleDates("xx_YY"));
  // An unknown locale is refused and the French names stay. The literal is split because the c of
  // "cembre" is a hexadecimal digit and would otherwise be read as part of the escape.
  EXPECT_EQ(FormaterDateHeure("mmmm", EncoderDate(2023, 12, 1)),
            "d\xE9"
            "cembre");
  ASSERT_TRUE(DefinirLocaleDates("de_DE"));
  EXPECT_EQ(FormaterDateHeure("mmmm", EncoderDate(2023, 12, 1)), "Dezember");
  // The locale is shared by the whole process; without this call later tests would see German
  // names.
  ASSERT_TRUE(DefinirLocaleDates("fr_FR"));
  EXPECT_EQ(FormaterDateHeure("mmmm", EncoderDate(2023, 12, 1)),
            "d\xE9"
            "cembre");
}

}  // namespace
