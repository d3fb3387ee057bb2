#include "containers/Duree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "containers/ArrayOfDuree.h"
#include "runtime/Serialisation.h"

namespace {

TypeDureeStockee D(double Jours) {
  return {Jours, nullptr};
}

TEST(Duree, TexteDeDebogage) {
  const double Infini = std::numeric_limits<double>::infinity();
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
  };
  TFormateurDureePourDebogage Formateur;
  for (const auto& [Jours, Texte] : Table) EXPECT_EQ(Formateur.EnChaine(D(Jours)), Texte) << Jours;
}

TEST(Duree, ComparaisonsTolerantes) {
  const double NaN = std::nan("");
  const double Infini = std::numeric_limits<double>::infinity();
  struct Cas {
    double A, B;
    int8_t Attendu;
  };
  const Cas Table[] = {
      {1, 1 + 1e-13, 0}, {1e6, 1e6 * (1 + 5e-13), 0}, {1, 1 + 2e-12, -1}, {2, 1, 1},        {NaN, 5, 0},
      {5, NaN, 0},       {Infini, Infini, 0},         {Infini, 1e300, 1}, {-Infini, 0, -1}, {0, 1e-12, 0},
      {0, 1.1e-12, -1},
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
