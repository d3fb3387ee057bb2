// The texts of weightings in every display mode, of a number of places as hours in every grid step,
// and of week domains with the timetable's weekdays.
#include "model/resources/AffichagePonderation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "model/placement/HeuresPlaces.h"
#include "model/resources/MethodesDomaineKY.h"
#include "model/tables/DimensionsGrille.h"
#include "runtime/TexteReel.h"
#include "tests/objectdb/ModuleLangueEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_AffichagePonderation {

// The French formats of the language module.
const std::string ModuleFormats =
    "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<chaines>\n"
    "<chaine cle=\"SupConstH\">h</chaine>\n"
    "<chaine cle=\"SupAffPonderationFormatH\">%dh</chaine>\n"
    "<chaine cle=\"SupAffPonderationFormatHM\">%dh%.2d</chaine>\n"
    "<chaine cle=\"SupAffPonderationFormatHMS\">%dh%.2dmn%.2ds</chaine>\n"
    "<chaine cle=\"SupAffPonderationFormatHMSD\">%dh%.2dmn%.2d,%ds</chaine>\n"
    "</chaines>\n";

class TEssaiTextesValeurs : public testing::Test {
 protected:
  void SetUp() override { DefinirSeparateurDecimal(','); }
  void TearDown() override {
    DefinirSeparateurDecimal(FSeparateurAvant);
    DefinirDimensionsGrille(FGrille[0], FGrille[1], FGrille[2]);
  }

  TModuleLangueEssai Langue{ModuleFormats};

 private:
  char FSeparateurAvant = SeparateurDecimal();
  int32_t FGrille[3] = {NombreJours, NombreHeuresParJour, NombrePasParHeure};
};

std::string Texte(uint32_t Valeur, uint8_t Mode) {
  std::string T = "avant";
  TexteValeurPonderation(TypePonderation{0, Valeur}, Mode, T);
  return T;
}

TEST_F(TEssaiTextesValeurs, ChaqueModeEcritLaValeur) {
  const struct {
    uint32_t Valeur;
    uint8_t Mode;
    const char* Attendu;
  } Cas[] = {
      // An hour and a half.
      {54000, 1, "54000"},
      {54000, 2, "90"},
      {54000, 3, "1h30"},
      {54000, 4, "1h30"},
      {54000, 5, "54000/36000"},
      {54000, 6, "3/2"},
      {54000, 7, "3"},
      {54000, 8, "2"},
      {54000, 9, "1,500"},
      {54000, 10, "1,500"},  // exact: no suffix
      {54000, 0, "3/2"},     // the default mode, 6
      // One hour: the neutral weighting.
      {36000, 6, "1"},
      {36000, 3, "1h"},
      // Twenty minutes: a third, shown rounded.
      {12000, 6, "1/3"},
      {12000, 9, "0,333"},
      {12000, 10, "0,333\x85"},
      {12000, 4, "0h20"},
      // An hour and half a second: tenths shown by mode 3 only.
      {36005, 3, "1h00mn00,5s"},
      {36005, 4, "1h"},
      {36005, 6, "7201/7200"},
      {36450, 3, "1h00mn45s"},
      // Nothing: the denominator reduces to 1.
      {0, 6, "0"},
      {0, 8, "1"},
      {0, 3, "0h"},
      {0, 10, "0,000"},
      // Not divisible by 2, 3 or 5: the fraction stays.
      {7, 6, "7/36000"},
      {7, 7, "7"},
      {7, 3, "0h00mn00,7s"},
      // The largest value: its minutes need more than 32 bits on the way.
      {4294967295u, 1, "4294967295"},
      {4294967295u, 2, "7158278"},
      // Modes past 10 leave the text.
      {54000, 11, "avant"},
      {54000, 12, "avant"},
      {54000, 255, "avant"},
  };
  for (const auto& K : Cas)
    EXPECT_EQ(Texte(K.Valeur, K.Mode), K.Attendu) << K.Valeur << " in mode " << int(K.Mode);
}

TEST_F(TEssaiTextesValeurs, LeModeParDefautEstCeluiDeLUnite) {
  ASSERT_EQ(ModeAffichagePonderationParDefaut, 6);
  ModeAffichagePonderationParDefaut = 2;
  EXPECT_EQ(Texte(54000, 0), "90");
  ModeAffichagePonderationParDefaut = ModeAffichagePonderationInitial;
}

// Every step the grid allows: a place lasts 60, 30, 15 or 10 minutes.
TEST_F(TEssaiTextesValeurs, LesPlacesSEcriventEnHeuresPourChaquePas) {
  const struct {
    int32_t Pas, Places;
    const char* Attendu;
  } Cas[] = {
      {1, 3, "3h00"}, {1, 0, "0h00"}, {2, 3, "1h30"}, {2, 20, "10h00"},
      {4, 3, "0h45"}, {4, 9, "2h15"}, {6, 1, "0h10"}, {6, 13, "2h10"},
  };
  for (const auto& K : Cas) {
    ASSERT_TRUE(DefinirDimensionsGrille(5, 10, K.Pas));
    EXPECT_EQ(TexteHeurePlace(K.Places), K.Attendu) << K.Places << " places of " << K.Pas << " an hour";
  }
  ASSERT_TRUE(DefinirDimensionsGrille(5, 10, 4));
  EXPECT_EQ(TexteHeurePlace(9, ":"), "2:15");
  EXPECT_EQ(TexteHeurePlace(-1), "");
}

// Weekdays 1 to 7 are the offsets 0 to 6 of the domain texts; a day outside is the nearest one.
TEST_F(TEssaiTextesValeurs, LesJoursDuDomaineSontCeuxDeLEmploiDuTemps) {
  const TypeDateHeure W1 = EncoderDate(2023, 9, 4);  // a Monday
  const TypeDomaineHebdomadaire D =
      TypeDomaineHebdomadaire::Semaines(3, 5) | TypeDomaineHebdomadaire::Semaines(10, 10);
  EXPECT_EQ(TMethodesDomaineKY::TexteDomaineAvecJours(D, 1, "duau dd mmmm", 5, W1),
            "du 18 septembre au 06 octobre du 06 au 10 novembre");
  EXPECT_EQ(TMethodesDomaineKY::TexteDomaineAvecJours(D, 3, "au dd mmm", 3, W1),
            TMethodesDomaine::TexteDomaine(D, 2, W1, 2, "au dd mmm"));
  EXPECT_EQ(TMethodesDomaineKY::TexteDomaineAvecJours(D, 0, "au dd mmm", 9, W1),
            TMethodesDomaine::TexteDomaine(D, 0, W1, 6, "au dd mmm"));
}

}  // namespace essai_AffichagePonderation
