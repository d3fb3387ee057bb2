/*
 * Checks that asking for a locale's month and day names fills a structure with Windows-1252 bytes,
 * and that a language nobody knows is refused. Each test hands its own structure to the same call
 * and compares single entries, counting from 0.
 */
#include "platform/NomsCalendrier.h"

#include <gtest/gtest.h>

namespace {

TEST(NomsCalendrier, NomsFrancaisEnOctetsWindows1252) {
  plateforme::NomsCalendrier Noms;
  ASSERT_TRUE(plateforme::NomsCalendrierLocale("fr_FR", Noms));
  EXPECT_EQ(Noms.MoisLongs[0], "janvier");
  EXPECT_EQ(Noms.MoisLongs[1], "f\xE9vrier");
  EXPECT_EQ(Noms.MoisLongs[7], "ao\xFBt");
  // The literal is cut in two because a hex escape swallows the hex digits after it: uncut, the
  // "ce" of "cembre" would join \xE9.
  EXPECT_EQ(Noms.MoisLongs[11],
            "d\xE9"
            "cembre");
  EXPECT_EQ(Noms.MoisCourts[8], "sept.");
  EXPECT_EQ(Noms.MoisCourts[11],
            "d\xE9"
            "c.");
  // Monday first.
  EXPECT_EQ(Noms.JoursLongs[0], "lundi");
  EXPECT_EQ(Noms.JoursLongs[6], "dimanche");
  EXPECT_EQ(Noms.JoursCourts[0], "lun.");
  EXPECT_EQ(Noms.JoursCourts[6], "dim.");
}

TEST(NomsCalendrier, LocaleEnFormeDeBaliseAcceptee) {
  plateforme::NomsCalendrier Noms;
  ASSERT_TRUE(plateforme::NomsCalendrierLocale("de-DE", Noms));
  EXPECT_EQ(Noms.MoisLongs[2], "M\xE4rz");
  EXPECT_EQ(Noms.JoursLongs[0], "Montag");
}

TEST(NomsCalendrier, LangueInconnueRefuseeSansToucherAuxNoms) {
  // ICU would answer the machine's default locale: that must never reach a stored text.
  for (const char* Locale : {"xx_YY", "", "zz"}) {
    plateforme::NomsCalendrier Noms;
    Noms.MoisLongs[0] = "inchange";
    EXPECT_FALSE(plateforme::NomsCalendrierLocale(Locale, Noms)) << Locale;
    EXPECT_EQ(Noms.MoisLongs[0], "inchange");
  }
}

TEST(NomsCalendrier, CaracteresHorsWindows1252RemplacesParPointDInterrogation) {
  plateforme::NomsCalendrier Noms;
  ASSERT_TRUE(plateforme::NomsCalendrierLocale("ru", Noms));
  ASSERT_FALSE(Noms.JoursLongs[0].empty());
  // The expected length comes from the answer itself, so only the bytes are judged; the check
  // above keeps an empty name from passing.
  EXPECT_EQ(Noms.JoursLongs[0], std::string(Noms.JoursLongs[0].size(), '?'));
}

}  // namespace
