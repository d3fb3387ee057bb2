#include "containers/CustomTime.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(CustomTime, ValiderSaisieHeure) {
  struct Cas {
    const char* Saisie;
    char Separateur;
    bool Valide;
    const char* Apres;
  };
  const Cas Table[] = {
      {" 9:5 ", ':', true, " 9:50"}, {"9 :30", ':', true, " 9:30"}, {"24:00", ':', false, "24:00"},
      {"23:59", ':', true, "23:59"}, {"12.30", ':', false, "12.30"}, {"  :  ", ':', false, "  :  "},
      {"30:00", ':', true, "30:00"}, {"31:00", ':', false, "31:00"}, {"12:60", ':', false, "12:60"},
      {"1 :6 ", ':', false, " 1:6 "}, {"12h30", 'H', true, "12h30"}, {"12:3x", ':', false, "12:3x"},
      {"12:30:", ':', false, "12:30:"}, {"", ':', false, ""},
  };
  for (const Cas& C : Table) {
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
  EXPECT_EQ(TCustomTime::EncoderHeure(24, 0), 1.0);
  EXPECT_EQ(TCustomTime::EncoderHeure(0xFFFF, 0), 1.0);
  EXPECT_EQ(TCustomTime::EncoderHeure(12, 0), 0.5);
  EXPECT_DOUBLE_EQ(TCustomTime::EncoderHeure(6, 30), 390.0 / 1440.0);
  EXPECT_THROW(TCustomTime::EncoderHeure(6, 60), std::invalid_argument);
}

}  // namespace
