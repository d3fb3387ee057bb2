#include "containers/Duree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "containers/ArrayOfDuree.h"
#include "runtime/RamasseMiettes.h"
#include "runtime/Serialisation.h"
#include "tests/runtime/FormeOctets.h"

namespace {

TypeDureeStockee D(double Jours) {
  return {Jours, nullptr};
}

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Infini = std::numeric_limits<double>::infinity();

// The message of a text that is not a duration, in Windows-1252.
std::string MessageErreur(std::string_view Chaine) {
  return "Impossible de convertir en dur\xE9"
         "e la cha\xEE"
         "ne \"" +
         std::string(Chaine) + "\".";
}

// The errors of failed parses are left to the collector: each test ends with a collection.
class DureeTexte : public testing::Test {
 protected:
  void TearDown() override { TRamasseMiettes::Finaliser(); }
  TFormateurDureePourDebogage Formateur;
};

// Parsing keeps the leading number of the text only, compares the special texts byte for byte,
// knows "." alone as the decimal separator, and leaves the reserved reference alone.
TEST_F(DureeTexte, Lecture) {
  struct Cas {
    const char* Texte;
    double Jours;  // NaN for a refused text, unless Valide
    bool Valide;
  };
  const Cas Table[] = {
      {"NAN", NaN, true},
      {"+ infini", Infini, true},
      {"- infini", -Infini, true},
      {"1.5 soit 1 jour 12 heures", 1.5, true},
      {"-0.5 soit-  12 heures", -0.5, true},
      {"1E-6 soit 86 milli-secondes", 1e-6, true},
      {"1.5", 1.5, true},
      {"0", 0, true},
      {"+2", 2, true},
      {"-2.5e1", -25, true},
      {"1E+3 jours", 1000, true},
      {".5", 0.5, true},
      {"5.", 5, true},
      {"2147483648", 2147483648.0, true},
      {"1,5", NaN, false},
      {" 1.5", NaN, false},
      {"", NaN, false},
      {"nan", NaN, false},
      {"NAN ", NaN, false},
      {"+ Infini", NaN, false},
      {"+infini", NaN, false},
      {"inf", NaN, false},
      {"-infinity", NaN, false},
      {"1.5x soit", NaN, false},
      {"0x10", NaN, false},
      {"+-1", NaN, false},
      {"--1", NaN, false},
      {"1e", NaN, false},
      {".", NaN, false},
      {"1e400", NaN, false},
      {"\t1", NaN, false},
      {"%s", NaN, false},
  };
  int Marque = 0;
  for (const Cas& C : Table) {
    TypeDureeStockee Duree{7, &Marque};
    TErreurChaineEnDuree* Erreur = Formateur.DepuisChaine(C.Texte, Duree);
    EXPECT_EQ(Erreur == nullptr, C.Valide) << "\"" << C.Texte << "\"";
    if (std::isnan(C.Jours))
      EXPECT_TRUE(std::isnan(Duree.Jours)) << "\"" << C.Texte << "\"";
    else
      EXPECT_EQ(Duree.Jours, C.Jours) << "\"" << C.Texte << "\"";
    EXPECT_EQ(Duree.Reserve, &Marque);
    if (Erreur) {
      // The whole text is named, and a "%s" in it is not taken for a place to fill.
      EXPECT_EQ(Erreur->Message(), MessageErreur(C.Texte));
      EXPECT_TRUE(Erreur->EstTemporaire());
    }
  }
}

// The text of a duration reads back as the duration to 15 significant digits.
TEST_F(DureeTexte, AllerRetour) {
  const double Table[] = {1.5,    0.1,    -0.5, 1e-6,   1.0 / 3, -2.75, 123456.789, 1e10,        1e300,
                          -1e-20, 5e-324, NaN,  Infini, -Infini, 0,     1e-13,      2147483647.5};
  for (double Jours : Table) {
    const std::string Texte = Formateur.EnChaine(D(Jours));
    TypeDureeStockee Relue{42, nullptr};
    EXPECT_EQ(Formateur.DepuisChaine(Texte, Relue), nullptr) << Texte;
    if (std::isnan(Jours))
      EXPECT_TRUE(std::isnan(Relue.Jours)) << Texte;
    else if (std::fabs(Jours) < 1e-12)
      EXPECT_EQ(Relue.Jours, 0) << Texte;  // within the tolerance of 0, written "0"
    else
      EXPECT_EQ(ComparerDurees(Relue, D(Jours)), 0) << Texte;
    // The number is already rounded: a second pass writes it again as it was.
    const std::string Nombre = Texte.substr(0, Texte.find(' '));
    EXPECT_EQ(Formateur.EnChaine(Relue).substr(0, Nombre.size() + 1), Texte.substr(0, Nombre.size() + 1));
  }
  TypeDureeStockee Relue;
  ASSERT_EQ(Formateur.DepuisChaine(Formateur.EnChaine(D(1.0 / 3)), Relue), nullptr);
  EXPECT_EQ(Relue.Jours, 0.333333333333333);
}

TEST_F(DureeTexte, ErreurAvecComplementEtFormeSauvegardee) {
  EXPECT_EQ(TErreurChaineEnDuree("abc").Message(), MessageErreur("abc"));
  EXPECT_EQ(TErreurChaineEnDuree("abc", "").Message(), MessageErreur("abc"));
  EXPECT_EQ(TErreurChaineEnDuree("abc", "ligne 3").Message(), MessageErreur("abc") + " ligne 3");
  EXPECT_EQ(FormateurDuree_RS_ErreurChaineEnDuree_S.Symbole, "FormateurDuree_RS_ErreurChaineEnDuree_S");
  // The text given is an argument: a percent sign in it is no specifier.
  EXPECT_EQ(TErreurChaineEnDuree("%d %s").Message(), MessageErreur("%d %s"));

  // Written under its class name like any error, and read back by it, owned by its reader.
  auto* Erreur = new TErreurChaineEnDuree("1,5");
  const Octets Forme = Ch("TErreurChaineEnDuree") + Ch("NIL") + Ch(MessageErreur("1,5")) + Int32(0);
  EXPECT_EQ(ObjetEcrit(Erreur), Forme);
  const std::unique_ptr<TObjetInterfacable> Lue = ObjetLu(Forme);
  const auto* Relue = dynamic_cast<const TErreurChaineEnDuree*>(Lue.get());
  ASSERT_NE(Relue, nullptr);
  EXPECT_EQ(Relue->Message(), MessageErreur("1,5"));
  EXPECT_FALSE(Relue->EstTemporaire());
}

TEST(Duree, TexteDeDebogage) {
  const std::pair<double, std::string> Table[] = {
      {0, "0"},
      {5e-13, "0"},
      {-5e-13, "0"},
      {std::nan(""), "NAN"},
      {Infini, "+ infini"},
      {-Infini, "- infini"},
      {1, "1 soit 1 jour"},
      {2, "2 soit 2 jours"},
      {1.5, "1.5 soit 1 jour 12 heures"},
      {0.25, "0.25 soit 6 heures"},
      {0.1, "0.1 soit 2 heures 24 minutes"},
      {0.000001, "1E-6 soit 86 milli-secondes"},
      {-0.5, "-0.5 soit-  12 heures"},
      {1.0 / 24 / 60 / 60, "1.15740740740741E-5 soit 1 seconde"},
      {-2.75, "-2.75 soit-  2 jours 18 heures"},
      {1 + 1.0 / 24 + 1.0 / 1440 + 1.0 / 86400 + 1.5 / 86400000,
       "1.0423727025463 soit 1 jour 1 heure 1 minute 1 seconde 1 milli-seconde"},
      // The largest days the parts can count, and beyond: the number alone.
      {2147483647.5, "2147483647.5 soit 2147483647 jours 12 heures"},
      {2147483648.0, "2147483648"},
      {-1e10, "-10000000000"},
      {1e300, "1E300"},
  };
  TFormateurDureePourDebogage Formateur;
  for (const auto& [Jours, Texte] : Table) EXPECT_EQ(Formateur.EnChaine(D(Jours)), Texte) << Jours;
}

TEST(Duree, ComparaisonsTolerantes) {
  struct Cas {
    double A, B;
    int8_t Attendu;
  };
  const Cas Table[] = {
      {1, 1 + 1e-13, 0},
      {1e6, 1e6 * (1 + 5e-13), 0},
      {1, 1 + 2e-12, -1},
      {2, 1, 1},
      {NaN, 5, 0},
      {5, NaN, 0},
      {Infini, Infini, 0},
      {Infini, 1e300, 1},
      {-Infini, 0, -1},
      {0, 1e-12, 0},
      {0, 1.1e-12, -1},
      // Opposite infinities are as far apart as can be, though each tolerance is infinite.
      {Infini, -Infini, 1},
      {-Infini, Infini, -1},
  };
  for (const Cas& C : Table) {
    EXPECT_EQ(ComparerDurees(D(C.A), D(C.B)), C.Attendu) << C.A << " " << C.B;
    EXPECT_EQ(ComparerDureeReel(D(C.A), C.B), C.Attendu);
    EXPECT_EQ(DureeEgaleReel(D(C.A), C.B), C.Attendu == 0);
    EXPECT_EQ(DureeSuperieureReel(D(C.A), C.B), C.Attendu == 1);
  }
  EXPECT_TRUE(DureeEstNan(D(NaN)));
  EXPECT_TRUE(DureeEstInfinie(D(-Infini)));
  EXPECT_FALSE(DureeEstInfinie(D(1e308)));
  EXPECT_EQ(MultiplierDuree(D(0.5), 3), 1.5);
}

TEST(Duree, CopiesEtReferenceReservee) {
  int Marque = 0;
  TypeDureeStockee Destination{0, &Marque};
  DureeDepuisReel(2.5, Destination);
  EXPECT_EQ(DureeEnReel(Destination), 2.5);
  EXPECT_EQ(Destination.Reserve, &Marque);
  CopierJours(D(3), Destination);
  EXPECT_EQ(Destination.Jours, 3);
  EXPECT_EQ(Destination.Reserve, &Marque);
  CopierDuree(D(4), Destination);
  EXPECT_EQ(Destination.Jours, 4);
  EXPECT_EQ(Destination.Reserve, nullptr);
}

// An element travels as its days, bit for bit, and comes back with a null reserved reference.
TEST(Duree, ElementSauveEtRelu) {
  int Marque = 0;
  const double Valeurs[] = {1.5, -0.1, std::nan(""), -std::numeric_limits<double>::infinity(), 5e-324};
  TArrayOfDuree T(2);
  for (double v : Valeurs) T.Ajouter({v, &Marque});
  TBinaryFormatter F;
  T.Ecrire(F, nullptr);
  F.SetPosition(0);
  TArrayOfDuree Relu;
  Relu.Lire(F, nullptr);
  ASSERT_EQ(Relu.GetNombreElements(), 5);
  for (int32_t i = 0; i < 5; ++i) {
    const TypeDureeStockee Duree = Relu.GetElement(i);
    EXPECT_EQ(std::memcmp(&Duree.Jours, &Valeurs[i], sizeof(double)), 0) << i;
    EXPECT_EQ(Duree.Reserve, nullptr);
  }
  EXPECT_EQ(TMethodesDuree::EnChaine(D(0.25)), "0.25 soit 6 heures");
}

}  // namespace
