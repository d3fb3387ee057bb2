/*
 * Checks the entry and encoding of times of day. Typed text is validated and completed in place, a
 * blank entry is recognised and emptied, and an hour and minute become a fraction of a day. Tables
 * give each input with its expected result.
 */
#include "containers/CustomTime.h"

#include <gtest/gtest.h>

#include "runtime/DateHeure.h"
#include "runtime/ErreurConversion.h"

namespace {

TEST(CustomTime, ValiderSaisieHeure) {
  struct Cas {
    const char* Saisie;
    char Separateur;
    bool Valide;
    const char* Apres;
  };
  // A blank minute digit is filled with 0, so "9:5 " becomes 9:50 but "6 " would be 60 and is
  // refused. The separator is compared without regard to case.
  const Cas Table[] = {
      {" 9:5 ", ':', true, " 9:50"},    {"9 :30", ':', true, " 9:30"},  {"24:00", ':', false, "24:00"},
      {"23:59", ':', true, "23:59"},    {"12.30", ':', false, "12.30"}, {"  :  ", ':', false, "  :  "},
      {"30:00", ':', true, "30:00"},    {"31:00", ':', false, "31:00"}, {"12:60", ':', false, "12:60"},
      {"1 :6 ", ':', false, " 1:6 "},   {"12h30", 'H', true, "12h30"},  {"12:3x", ':', false, "12:3x"},
      {"12:30:", ':', false, "12:30:"}, {"", ':', false, ""},           {"2 :  ", ':', true, " 2:00"},
      {" 9:  ", ':', true, " 9:00"},    {"00:00", ':', true, "00:00"},  {"23:5 ", ':', true, "23:50"},
      {"12:3 ", ':', true, "12:30"},    {"12:6 ", ':', false, "12:6 "}, {"a5:00", ':', false, "a5:00"},
      {"1a:00", ':', false, "1a:00"},   {"12H30", 'h', true, "12H30"},  {"  : 5", ':', true, " 0:05"},
  };
  for (const Cas& C : Table) {
    // Validation edits its argument, even for a refused text: "1 :6 " comes back with its hour
    // moved right.
    std::string Texte = C.Saisie;
    EXPECT_EQ(TCustomTime::ValiderSaisieHeure(Texte, C.Separateur), C.Valide) << "«" << C.Saisie << "»";
    EXPECT_EQ(Texte, C.Apres) << "«" << C.Saisie << "»";
  }
}

TEST(CustomTime, HeureVide) {
  std::string Vide = "  :  ", Pleine = " 9:00", Courte = "";
  EXPECT_TRUE(TCustomTime::HeureVide(Vide));
  EXPECT_EQ(Vide, "");
  EXPECT_FALSE(TCustomTime::HeureVide(Pleine));
  EXPECT_EQ(Pleine, " 9:00");
  EXPECT_TRUE(TCustomTime::HeureVide(Courte));
}

TEST(CustomTime, EncoderHeure) {
  struct Cas {
    uint16_t Heure, Minute;
    double Fraction;
  };
  // Minutes are counted over 1440, so 6:30 is 390 / 1440.
  const Cas Table[] = {
      {24, 0, 1.0}, {0xFFFF, 0, 1.0}, {24, 60, 1.0},  // an hour past the day wins over the minute
      {12, 0, 0.5}, {0, 0, 0.0},      {6, 30, 390.0 / 1440}, {23, 59, 1439.0 / 1440},
  };
  for (const Cas& C : Table)
    EXPECT_EQ(TCustomTime::EncoderHeure(C.Heure, C.Minute), C.Fraction) << C.Heure << ":" << C.Minute;
  // Encoded as a date's time of day is.
  EXPECT_EQ(TCustomTime::EncoderHeure(14, 5), EncoderHeure(14, 5, 0, 0));
  // With an hour inside the day, a minute of 60 or more throws instead of carrying over.
  for (uint16_t Minute : {60, 0xFFFF}) EXPECT_THROW(TCustomTime::EncoderHeure(6, Minute), EErreurConversion);
}

}  // namespace
