// The clock hook of the placement's computation, which a benchmark sets to learn where an attempt's
// time goes: on a small base (a teacher with a course placed at place 10 and the course to evaluate,
// both of 2 places), with a clock that advances one tick a reading.
#include <gtest/gtest.h>

#include <memory>

#include "model/placement/Contraintes.h"
#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/ValeursPlaces.h"
#include "tests/model/CoursEssai.h"
#include "tests/model/TablesReferenceEssai.h"

namespace essai_MesureContraintes {

using namespace essai_tables;

namespace {

double Tics = 0;
double Horloge() {
  return Tics += 1;
}

class TEssaiMesureContraintes : public TEssaiTablesReference {
 protected:
  void SetUp() override {
    TEssaiTablesReference::SetUp();
    FListesVides = ContraintesCours.empty();
    if (FListesVides) EnregistrerContraintes();
    ASSERT_TRUE(DefinirDimensionsGrille(6, 8, 2));
    Charger();
    ASSERT_TRUE(ValPlaces);
    ASSERT_TRUE(CreerRessource(GR_Professeur, "", "Prof", true, 0, ""));
    const uint32_t Professeur = TableRessources.NumeroCourant();
    const uint32_t Autre = CreerCoursEssai(S(1, 10));
    ChangerCoursEssai(Autre, [](TypeCours& L) {
      L.Duree = 2;
      L.Place = 10;
      L.Etat = EC_Pose;
    });
    ASSERT_TRUE(AjouterRessourceAuCours(Autre, Professeur, S(1, 10)));
    Cours = CreerCoursEssai(S(1, 10));
    ChangerCoursEssai(Cours, [](TypeCours& L) { L.Duree = 2; });
    ASSERT_TRUE(AjouterRessourceAuCours(Cours, Professeur, S(1, 10)));
    Oublier();
  }
  void TearDown() override {
    MesureContraintes = nullptr;
    TEssaiTablesReference::TearDown();
    ReinitialiserDimensionsGrille();
    if (FListesVides) LibererContraintes();
  }

  // One computation for the course; the resources it visited.
  int32_t Calculer(bool Evaluer) {
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
    int32_t N = 0;
    AppliquerContraintes(S(1, 10), false, Evaluer, false, false, N);
    return N;
  }

  uint32_t Cours = 0;
  bool FListesVides = false;
};

TEST_F(TEssaiMesureContraintes, LeCrochetMesureLesCalculsEtLesCoutsDansLeTempsDuCalcul) {
  struct TypeCas {
    const char* Nom;
    bool Evaluer;
    bool AvecHorloge;
    bool CoutsMesures;
  };
  for (const TypeCas& Cas :
       {TypeCas{"evaluated", true, true, true}, TypeCas{"not evaluated", false, true, false},
        TypeCas{"counted without a clock", true, false, false}}) {
    SCOPED_TRACE(Cas.Nom);
    TypeMesureContraintes Mesure{Cas.AvecHorloge ? Horloge : nullptr};
    MesureContraintes = &Mesure;
    EXPECT_EQ(Calculer(Cas.Evaluer), 1);
    EXPECT_EQ(Calculer(Cas.Evaluer), 1);
    MesureContraintes = nullptr;
    EXPECT_EQ(Mesure.Calculs, 2);
    EXPECT_EQ(Mesure.Contraintes > 0, Cas.AvecHorloge);
    EXPECT_EQ(Mesure.Couts > 0, Cas.CoutsMesures);
    // The costs are taken inside the computation, between two readings of its own.
    if (Cas.AvecHorloge) {
      EXPECT_LE(Mesure.Couts + 2, Mesure.Contraintes);
    }
  }
}

TEST_F(TEssaiMesureContraintes, SansCrochetLeCalculNeLitAucuneHorloge) {
  const double Avant = Tics;
  ASSERT_EQ(MesureContraintes, nullptr);
  EXPECT_EQ(Calculer(true), 1);
  // The computation's result is the same with and without the hook.
  const TypeCelluleValeurs Sans = ValPlaces->CelluleValeurs(10);
  TypeMesureContraintes Mesure{Horloge};
  MesureContraintes = &Mesure;
  Calculer(true);
  MesureContraintes = nullptr;
  // Every reading falls within the measured computation: none came from the first.
  EXPECT_EQ(Tics - Avant, Mesure.Contraintes + 1);
  EXPECT_EQ(ValPlaces->CelluleValeurs(10).Occupe, Sans.Occupe);
  for (int32_t w = 0; w < NombreSemainesValeurs; ++w)
    EXPECT_EQ(ValPlaces->CelluleValeurs(10).ValeurSemaine[w], Sans.ValeurSemaine[w]) << w;
}

}  // namespace
}  // namespace essai_MesureContraintes
