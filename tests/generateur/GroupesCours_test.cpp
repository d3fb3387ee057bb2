// The group rows of courses on the generator's unit base: a group row agrees with the course's classes
// and parts or is repaired (its weeks narrowed, or removed), a split's parent is left alone, and the
// search of a group by its components.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/CommandesRelationsCours.h"
#include "model/tables/GroupesCours.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsRessources.h"
#include "tests/generateur/CommandesEssai.h"

namespace {

// Two new classes A and B, a group G of exactly them, and a new course; the course is current.
class TEssaiGroupesCours : public essai_generateur::TEssaiCommandes {
 protected:
  void SetUp() override {
    TEssaiCommandes::SetUp();
    A = NouvelleRessource(GR_Classe, "CLA");
    B = NouvelleRessource(GR_Classe, "CLB");
    G = NouvelleRessource(GR_Groupe, "GAB");
    ASSERT_TRUE(A != 0 && B != 0 && G != 0);
    ASSERT_TRUE(CreerRelationRessources(G, A) && CreerRelationRessources(G, B));
    Cours = NouveauCours();
    ASSERT_NE(Cours, 0u);
  }
  // The weeks of each row of the course for resource record R, in record order.
  std::vector<TypeDomaineHebdomadaire> SemainesDe(uint32_t R) const {
    std::vector<TypeDomaineHebdomadaire> S;
    for (uint32_t N = 1; TrouverNiemeRelationCours(Cours, R, N); ++N) S.push_back(TableRelationsCours.Ligne().Semaines);
    return S;
  }
  bool Compacter(bool Appliquer) {
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
    const bool R = CompacterRelationsCours(Appliquer);
    EXPECT_EQ(TableCours.NumeroCourant(), Cours);
    return R;
  }
  uint32_t A = 0, B = 0, G = 0, Cours = 0;
};

TEST_F(TEssaiGroupesCours, LesSemainesDuGroupeSontCellesDeToutesSesClasses) {
  ASSERT_NE(Joindre(Cours, A, Semaines(1, 30)), 0u);
  ASSERT_NE(Joindre(Cours, B, Semaines(10, 40)), 0u);
  ASSERT_NE(Joindre(Cours, G, Semaines(1, 40)), 0u);
  EXPECT_EQ(GroupeDesClassesDuCours(Cours), G);
  EXPECT_TRUE(Compacter(false));
  EXPECT_EQ(SemainesDe(G), std::vector{Semaines(1, 40)});  // only asked
  EXPECT_TRUE(Compacter(true));
  EXPECT_EQ(SemainesDe(G), std::vector{Semaines(10, 30)});
  EXPECT_FALSE(Compacter(true));  // they agree now

  // Without B the classes of the course form no group: G's row goes.
  ASSERT_TRUE(TrouverNiemeRelationCours(Cours, B, 1));
  RetirerRessourceDuCours(false);
  ASSERT_TRUE(SemainesDe(B).empty());
  EXPECT_EQ(GroupeDesClassesDuCours(Cours), 0u);
  EXPECT_TRUE(Compacter(true));
  EXPECT_TRUE(SemainesDe(G).empty());
  EXPECT_EQ(SemainesDe(A), std::vector{Semaines(1, 30)});
}

TEST_F(TEssaiGroupesCours, LesRangeesDeGroupeEnTropSontRetirees) {
  const uint32_t G2 = NouvelleRessource(GR_Groupe, "GAB2");
  ASSERT_TRUE(CreerRelationRessources(G2, A) && CreerRelationRessources(G2, B));
  ASSERT_NE(Joindre(Cours, A), 0u);
  ASSERT_NE(Joindre(Cours, B), 0u);
  ASSERT_NE(Joindre(Cours, G), 0u);
  ASSERT_NE(Joindre(Cours, G2), 0u);
  EXPECT_TRUE(Compacter(true));
  EXPECT_TRUE(SemainesDe(G).empty());
  EXPECT_TRUE(SemainesDe(G2).empty());
  EXPECT_EQ(SemainesDe(A).size(), 1u);
}

// With no class or part in the course every group row goes, one held beyond the course's weeks too.
TEST_F(TEssaiGroupesCours, UnGroupeSansClasseDansLeCoursEstRetire) {
  const uint32_t G2 = NouvelleRessource(GR_Groupe, "GAB2");
  ASSERT_NE(Joindre(Cours, G, Semaines(1, 20)), 0u);
  ASSERT_NE(Joindre(Cours, G2, Semaines(30, 40)), 0u);
  ModifierCours(Cours, [](TypeCours& L) { L.Semaines = L.SemainesPlacees = Semaines(1, 20); });
  EXPECT_TRUE(Compacter(false));
  EXPECT_EQ(SemainesDe(G2), std::vector{Semaines(30, 40)});  // only asked
  EXPECT_TRUE(Compacter(true));
  EXPECT_TRUE(SemainesDe(G).empty());
  EXPECT_TRUE(SemainesDe(G2).empty());
}

// Which courses are handled: (kind of course, group row weeks, expected answer). The course holds A
// and B over every week and G over the given weeks, which disagree with them when not empty.
TEST_F(TEssaiGroupesCours, LeParentNEstPasTraiteLaPieceLEst) {
  ASSERT_NE(Joindre(Cours, A, Semaines(1, 20)), 0u);
  ASSERT_NE(Joindre(Cours, B, Semaines(1, 20)), 0u);
  ASSERT_NE(Joindre(Cours, G, Semaines(1, 30)), 0u);
  struct TypeCas {
    const char* Quoi;
    uint8_t Genre;
    bool Attendu;
  };
  for (const TypeCas& C : {TypeCas{"parent", GC_Parent, false}, TypeCas{"piece", GC_Piece, true},
                           TypeCas{"simple", GC_Simple, true}}) {
    SCOPED_TRACE(C.Quoi);
    ModifierCours(Cours, [&](TypeCours& L) { L.GenreCours = C.Genre; });
    EXPECT_EQ(Compacter(false), C.Attendu);
  }
  // A group row held only outside the course's weeks is left alone.
  ModifierCours(Cours, [](TypeCours& L) { L.Semaines = L.SemainesPlacees = Semaines(35, 52); });
  EXPECT_FALSE(Compacter(true));
}

TEST_F(TEssaiGroupesCours, UnGroupeSeTrouveParSesComposantes) {
  std::vector<uint32_t> AB{A, B};
  std::sort(AB.begin(), AB.end());
  EXPECT_TRUE(ComposantesEgales(AB, G));
  EXPECT_FALSE(ComposantesEgales({A}, G));
  EXPECT_EQ(TrouverGroupeDeComposantes(AB, 0), G);
  EXPECT_EQ(TrouverGroupeDeComposantes(AB, G), 0u);
  // Of two groups of the same components, the first by name; the excluded one passed by.
  const uint32_t Avant = NouvelleRessource(GR_Groupe, "AAB");
  ASSERT_TRUE(CreerRelationRessources(Avant, A) && CreerRelationRessources(Avant, B));
  EXPECT_EQ(TrouverGroupeDeComposantes(AB, 0), Avant);
  EXPECT_EQ(TrouverGroupeDeComposantes(AB, Avant), G);
  EXPECT_TRUE(MemesRessourcesLiees(G, Avant));
  EXPECT_FALSE(MemesRessourcesLiees(G, A));

  // Groups that hold the first component but not exactly the set, a set whose first component no
  // group holds, a component that is no record.
  const uint32_t SeulA = NouvelleRessource(GR_Groupe, "GA");
  const uint32_t C = NouvelleRessource(GR_Classe, "CLC");
  const uint32_t ABC = NouvelleRessource(GR_Groupe, "GABC");
  ASSERT_TRUE(CreerRelationRessources(SeulA, A));
  for (const uint32_t N : {A, B, C}) ASSERT_TRUE(CreerRelationRessources(ABC, N));
  std::vector<uint32_t> Tous{A, B, C};
  std::sort(Tous.begin(), Tous.end());
  struct TypeCas {
    const char* Quoi;
    std::vector<uint32_t> Ensemble;
    uint32_t Exclu, Attendu;
  };
  for (const TypeCas& Cas : {TypeCas{"A alone", {A}, 0, SeulA}, TypeCas{"A alone, its group excluded", {A}, SeulA, 0},
                             TypeCas{"A, B and C", Tous, 0, ABC}, TypeCas{"C alone", {C}, 0, 0},
                             TypeCas{"no such record", {999999}, 0, 0},
                             TypeCas{"A and B, the first by name excluded", AB, Avant, G}}) {
    SCOPED_TRACE(Cas.Quoi);
    EXPECT_EQ(TrouverGroupeDeComposantes(Cas.Ensemble, Cas.Exclu), Cas.Attendu);
  }
  // The empty set: a group of no class nor part, the base's own.
  const uint32_t Vide = TrouverGroupeDeComposantes({}, 0);
  EXPECT_NE(Vide, 0u);
  EXPECT_TRUE(ComposantesEgales({}, Vide));

  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), A));
  EXPECT_TRUE(RessourceCouranteDansRelation(G));
  EXPECT_EQ(TableRessources.NumeroCourant(), A);
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Ressource("PR001")));
  EXPECT_FALSE(RessourceCouranteDansRelation(G));  // a teacher is no component
}

// The lookup read once answers as the search does, and a group it is told of joins it: a new set, or
// a set held already, which stays with the group first by name.
TEST_F(TEssaiGroupesCours, LesGroupesLusUneFoisRepondentCommeLaRecherche) {
  std::vector<uint32_t> AB{A, B};
  std::sort(AB.begin(), AB.end());
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), A));
  TGroupesParComposantes Groupes;
  EXPECT_EQ(TableRessources.NumeroCourant(), A);
  EXPECT_EQ(Groupes.Trouver(AB), G);
  EXPECT_EQ(Groupes.Trouver({A}), 0u);

  const uint32_t SeulA = NouvelleRessource(GR_Groupe, "ZA");
  ASSERT_TRUE(CreerRelationRessources(SeulA, A));
  const uint32_t Apres = NouvelleRessource(GR_Groupe, "ZAB");
  const uint32_t Avant = NouvelleRessource(GR_Groupe, "AAB");
  for (const uint32_t N : {Apres, Avant})
    ASSERT_TRUE(CreerRelationRessources(N, A) && CreerRelationRessources(N, B));
  for (const uint32_t N : {SeulA, Apres, Avant}) Groupes.Ajouter(N);
  for (const auto& Ensemble : {AB, std::vector<uint32_t>{A}, std::vector<uint32_t>{B}})
    EXPECT_EQ(Groupes.Trouver(Ensemble), TrouverGroupeDeComposantes(Ensemble, 0));
  EXPECT_EQ(Groupes.Trouver(AB), Avant);
  EXPECT_EQ(Groupes.Trouver({A}), SeulA);
}

}  // namespace
