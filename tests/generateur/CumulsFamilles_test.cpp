// The family accumulations on the generator's unit base: a teacher's courses of a subject assigned to
// the family "CFA" summed in the row of its sub-family, those of sub-family "T1" also scaled into the
// row of sub-family 0, and nothing at all without a family "CFA".
#include "model/resources/CumulsFamilles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "model/resources/Charges.h"
#include "model/resources/Cours.h"
#include "model/resources/Matieres.h"
#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/Familles.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RelationsFamilles.h"
#include "model/tables/SousFamilles.h"
#include "model/tables/StatutsProfesseurs.h"
#include "model/tables/ToutesTables.h"
#include "tests/generateur/BaseUniteEssai.h"

namespace essai_cumulsfamilles {

class TEssaiCumulsFamilles : public essai_generateur::TEssaiBaseUnite {
 protected:
  void SetUp() override {
    TEssaiBaseUnite::SetUp();
    TRetourPosition Retour(TableFamilles);
    ASSERT_TRUE(TrouverFamilleParNom(NomFamilleProtegee, GenreFamilleMatieres));
    CFA = TableFamilles.NumeroCourant();
    Matiere = TableMatieres.Tous().back();
    Professeur = NouvelleRessource(GR_Professeur, "PCUM");
  }

  static uint32_t SousFamille(uint32_t Famille, std::string_view Nom) {
    TRetourPosition Retour(TableSousFamilles);
    for (const uint32_t S : TableSousFamilles.Tous())
      if (XiAllerA(TableSousFamilles.Magasin(), S) && TableSousFamilles.Ligne().Famille == Famille &&
          VueChaineCourte(TableSousFamilles.Ligne().Nom) == Nom)
        return S;
    ADD_FAILURE() << "no sub-family " << Nom;
    return 0;
  }
  static uint32_t Ponderation(uint32_t Valeur) {
    TRetourPosition Retour(TablePonderations);
    for (const uint32_t P : TablePonderations.Tous())
      if (XiAllerA(TablePonderations.Magasin(), P) && TablePonderations.Ligne().Valeur == Valeur) return P;
    ADD_FAILURE() << "no weighting " << Valeur;
    return 0;
  }
  // A course of the subject for the teacher: Duree places at place 0 on weeks A to B, weighted P1 then
  // P2; or, Places false, not placed and floating, one occurrence over those weeks.
  void CoursDuProfesseur(int32_t Duree, int A, int B, uint32_t P1, uint32_t P2, bool Place = true) {
    const uint32_t C = NouveauCours();
    const uint32_t Pond1 = Ponderation(P1), Pond2 = Ponderation(P2);
    ModifierCours(C, [&](TypeCours& L) {
      L.Matiere = Matiere;
      L.Duree = Duree;
      L.Semaines = L.SemainesPlacees = Semaines(A, B);
      L.NombreSemaines = Place ? B - A + 1 : 1;
      L.Ponderation = Pond1;
      L.Ponderation2 = Pond2;
      L.Flottant = Place ? 0 : 1;
    });
    ASSERT_NE(Joindre(C, Professeur, Semaines(A, B)), 0u);
    if (!Place)
      ModifierCours(C, [](TypeCours& L) {
        L.Place = PlaceNonPlacee;
        L.Etat = EC_APoser;
        L.SemainesPlacees = TypeDomaineHebdomadaire{};
      });
  }
  void Calculer() const {
    TRetourPosition Retour(TableRessources);
    ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Professeur));
    MettreAJourChargeRessourceCourante();
  }
  TypeCumulFamille Ligne(uint32_t S) const {
    TypeCumulFamille L{};
    EXPECT_TRUE(LireCumulFamille(GenreCumulProfesseur, Professeur, CFA, S, L)) << "sub-family " << S;
    return L;
  }
  static int64_t Somme(const std::array<int32_t, 13>& M) {
    return std::accumulate(M.begin(), M.end(), int64_t{0});
  }

  uint32_t CFA = 0, Matiere = 0, Professeur = 0;
};

TEST_F(TEssaiCumulsFamilles, LesStructuresParDefautListentLaFamilleCFA) {
  EXPECT_EQ(FamillesCumulees(), std::vector<uint32_t>{CFA});
  ListerFamillesCumulees();
  EXPECT_EQ(FamillesCumulees(), std::vector<uint32_t>{CFA});
}

// Two courses of a subject in "T2": one row holding both, nothing in sub-family 0.
TEST_F(TEssaiCumulsFamilles, DeuxCoursDUneSousFamilleFontUneLigne) {
  const uint32_t T2 = SousFamille(CFA, "T2");
  ASSERT_TRUE(CreerRelationFamille(T2, Matiere));
  CoursDuProfesseur(1, 1, 10, 36000, 36000);
  CoursDuProfesseur(1, 6, 10, 54000, 36000);
  Calculer();
  const TypeCumulFamille L = Ligne(T2);
  EXPECT_EQ(std::vector<int32_t>({L.Total1, L.Total2, L.Total3, L.Total4}),
            std::vector<int32_t>({900, 600 + 450, 900, 600 + 450}));
  EXPECT_EQ(L.Hebdo1[0], 60);
  EXPECT_EQ(L.Hebdo1[5], 60 + 90);
  EXPECT_EQ(L.Hebdo2[5], 60 + 90);
  EXPECT_EQ(L.Hebdo1[10], 0);
  EXPECT_EQ(Somme(L.Mensuel1), 600 + 450);
  EXPECT_EQ(NombreCumulsFamilles(), 1);

  // Computed again, the sums are the same, not doubled; a teacher with no course left keeps its row
  // emptied.
  Calculer();
  EXPECT_EQ(Ligne(T2).Total1, 900);
  for (const uint32_t C : TableCours.Tous()) {
    TRetourPosition Retour(TableCours);
    if (XiAllerA(TableCours.Magasin(), C) && TableCours.Ligne().Matiere == Matiere)
      ModifierCours(C, [](TypeCours& L) { L.Matiere = 1; });
  }
  Calculer();
  const TypeCumulFamille Vide = Ligne(T2);
  EXPECT_EQ(Vide.Total1, 0);
  EXPECT_EQ(Vide.Hebdo1[5], 0);
  EXPECT_EQ(Somme(Vide.Mensuel2), 0);
}

// A course of a subject in "T1" also adds its second weekly values, scaled by the larger of the
// subject's coefficient / 10000 and the status's ratio, to the row of sub-family 0; halves go to even.
TEST_F(TEssaiCumulsFamilles, LaSousFamilleT1SAjouteEchelonneeALaLigneZero) {
  const uint32_t T1 = SousFamille(CFA, "T1");
  ASSERT_TRUE(CreerRelationFamille(T1, Matiere));
  {
    TRetourPosition Retour(TableMatieres);
    ASSERT_TRUE(XiAllerA(TableMatieres.Magasin(), Matiere));
    TableMatieres.Ligne().CoefficientLUXO = 12500;
    ASSERT_TRUE(XiModifier(TableMatieres.Magasin()));
    TRetourPosition RetourStatuts(TableStatutsProfesseurs);
    TRetourPosition RetourRessources(TableRessources);
    ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Professeur));
    ASSERT_TRUE(XiAllerA(TableStatutsProfesseurs.Magasin(), TableRessources.Ligne().Statut));
    ASSERT_LT(RapportStatutProfesseur(), 1.25);
  }
  // A whole day in week 5, 480 minutes weighted 1.25 then 1: 600 in week 5, then 750 scaled.
  CoursDuProfesseur(8, 5, 5, 45000, 36000);
  Calculer();
  TypeCumulFamille Zero = Ligne(0);
  EXPECT_EQ(Zero.Hebdo1[4], 750);
  EXPECT_EQ(Zero.Hebdo2[4], 600);
  EXPECT_EQ(Somme(Zero.Mensuel1), 750);
  EXPECT_EQ(std::vector<int32_t>({Zero.Total1, Zero.Total2, Zero.Total3, Zero.Total4}),
            std::vector<int32_t>(4, 0));
  EXPECT_EQ(Ligne(T1).Hebdo2[4], 600);
  EXPECT_EQ(Ligne(T1).Total1, 480);

  // A second one: both added, the unscaled values too.
  CoursDuProfesseur(8, 5, 5, 45000, 36000);
  Calculer();
  Zero = Ligne(0);
  EXPECT_EQ(Zero.Hebdo1[4], 1500);
  EXPECT_EQ(Zero.Hebdo2[4], 1200);
  EXPECT_EQ(Somme(Zero.Mensuel2), 1200);

  // One hour over weeks 21 to 35 not placed: 4 minutes a week, halved to 2, scaled to 2.5: 2. Over
  // weeks 41 to 45: 12 minutes, halved to 6, scaled to 7.5: 8.
  CoursDuProfesseur(1, 21, 35, 36000, 18000, false);
  CoursDuProfesseur(1, 41, 45, 36000, 18000, false);
  Calculer();
  Zero = Ligne(0);
  EXPECT_EQ(Zero.Hebdo2[20], 2);
  EXPECT_EQ(Zero.Hebdo1[20], 2);
  EXPECT_EQ(Zero.Hebdo2[40], 6);
  EXPECT_EQ(Zero.Hebdo1[40], 8);
}

// Without a family named "CFA", no row is ever made.
TEST_F(TEssaiCumulsFamilles, SansFamilleCFAAucuneLigne) {
  ASSERT_TRUE(CreerRelationFamille(SousFamille(CFA, "T1"), Matiere));
  CoursDuProfesseur(1, 1, 10, 36000, 36000);
  {
    TRetourPosition Retour(TableFamilles);
    ASSERT_TRUE(XiAllerA(TableFamilles.Magasin(), CFA));
    EcrireChaineCourte(TableFamilles.Ligne().Nom, "LUXE");
    ASSERT_TRUE(XiModifier(TableFamilles.Magasin()));
  }
  CalculerChargesRessources();
  EXPECT_TRUE(FamillesCumulees().empty());
  EXPECT_EQ(NombreCumulsFamilles(), 0);
}

// The store goes with the tables and comes back empty with them.
TEST_F(TEssaiCumulsFamilles, LeMagasinSuitLesTables) {
  ASSERT_TRUE(CreerRelationFamille(SousFamille(CFA, "T3"), Matiere));
  CoursDuProfesseur(1, 1, 10, 36000, 36000);
  Calculer();
  EXPECT_EQ(NombreCumulsFamilles(), 1);
  LibererStructuresGrille();
  EXPECT_EQ(MagasinCumulsFamilles(), nullptr);
  EXPECT_TRUE(FamillesCumulees().empty());
  CreerStructuresGrille();
  EXPECT_NE(MagasinCumulsFamilles(), nullptr);
  EXPECT_EQ(NombreCumulsFamilles(), 0);
}

}  // namespace essai_cumulsfamilles
