// The level of nested course treatments, which keeps compaction for the outermost operation.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "model/resources/Matieres.h"
#include "model/tables/CommandesRelationsCours.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/TypologiesCours.h"
#include "runtime/Memoire.h"
#include "runtime/Version.h"
#include "tests/generateur/CoursFractionnesEssai.h"

namespace {

TEST(NiveauTraitementCours, ChaqueSortieRabaisseLeNiveauMemeParException) {
  const uint32_t Avant = NiveauTraitementCours();
  {
    TTraitementCours Exterieur;
    EXPECT_EQ(NiveauTraitementCours(), Avant + 1);
    EXPECT_THROW(
        {
          TTraitementCours Interieur;
          EXPECT_EQ(NiveauTraitementCours(), Avant + 2);
          throw std::runtime_error("interrompu");
        },
        std::runtime_error);
    EXPECT_EQ(NiveauTraitementCours(), Avant + 1);
  }
  EXPECT_EQ(NiveauTraitementCours(), Avant);
  if (Avant == 0) {
    SortirTraitementCours();  // never below 0
    EXPECT_EQ(NiveauTraitementCours(), 0u);
  }
}

}  // namespace

// ---- Compaction of split courses on the generator's unit base -------------------------------------

namespace {

class TEssaiCompaction : public essai_generateur::TEssaiCoursFractionnes {
 protected:
  // Compacts course record C, the call's answers kept; the result.
  bool Compacter(uint32_t C) {
    Serveur.Ordres.clear();
    Serveur.Reponses.clear();
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), C));
    return CompacterCoursCourant(false, false);
  }
  // The course is simple again, over all its weeks, placed where it was, with its teacher.
  void AttendreCoursSimple() {
    const TypeCours C = Ligne(Cours);
    EXPECT_EQ(C.GenreCours, GC_Simple);
    EXPECT_EQ(C.Semaines, Semaines(1, 52));
    EXPECT_EQ(C.SemainesPlacees, Semaines(1, 52));
    EXPECT_EQ(C.NombreSemaines, 52);
    EXPECT_EQ(C.Place, 0);
    EXPECT_EQ(C.Etat, EC_Pose);
    EXPECT_EQ(C.Differences, 0);
    EXPECT_TRUE(PiecesDe(Cours).empty());
    EXPECT_EQ(RangeesDe(Cours, Prof), std::vector{Semaines(1, 52)});
  }
};

TEST_F(TEssaiCompaction, DeuxPiecesIdentiquesSeFusionnentEtLeFractionnementSeDissout) {
  const int32_t Cours0 = TableCours.NombreLignes(), Parentes0 = TableRelationsParenteCours.NombreLignes(),
                Relations0 = TableRelationsCours.NombreLignes();
  const TypeResultatFractionnement R = Scinder(Cours, 10);
  ASSERT_EQ(TableCours.NombreLignes(), Cours0 + 2);
  // A course that is gone compares as no difference, yet takes nothing.
  uint8_t D = 0xFF;
  EXPECT_FALSE(FusionnerCours(0xFFFFFF, R[0], D, false, false));
  EXPECT_TRUE(Existe(R[0]));
  EXPECT_TRUE(Compacter(Cours));
  EXPECT_FALSE(Existe(R[0]));
  EXPECT_FALSE(Existe(R[1]));
  AttendreCoursSimple();
  EXPECT_EQ(TableCours.NombreLignes(), Cours0);
  EXPECT_EQ(TableRelationsParenteCours.NombreLignes(), Parentes0);
  EXPECT_EQ(TableRelationsCours.NombreLignes(), Relations0);
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Code, CM_COMPACTER_COURS);
  EXPECT_EQ(Serveur.Reponses[0].Statut, 1);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, essai_tables::LE32(IdentCours(Cours)));
  EXPECT_EQ(TableCours.NumeroCourant(), Cours);
  EXPECT_EQ(NiveauTraitementCours(), 0u);
}

// Pieces that differ keep apart; the stored byte leaves the placement out.
TEST_F(TEssaiCompaction, LesPiecesQuiDifferentGardentLeurDifference) {
  const uint32_t AutreTypologie = [] {
    EXPECT_TRUE(CreerTypologieCours("AAA premiere", 0));
    return TableTypologiesCours.NumeroCourant();
  }();
  const uint32_t AutreMatiere = [] {
    EXPECT_TRUE(CreerMatiere("ZZZ", "Autre matiere"));
    return TableMatieres.NumeroCourant();
  }();
  const struct {
    const char* Quoi;
    void (*Changer)(TypeCours&, uint32_t, uint32_t);
    uint8_t Differences;
  } Cas[] = {
      {"place only", [](TypeCours& C, uint32_t, uint32_t) { C.Place = 5; }, 0},
      {"typology", [](TypeCours& C, uint32_t T, uint32_t) { C.Typologie = T; }, DifferenceReglages},
      {"subject", [](TypeCours& C, uint32_t, uint32_t M) { C.Matiere = M; }, DifferenceRessources},
  };
  for (const auto& Un : Cas) {
    SCOPED_TRACE(Un.Quoi);
    const TypeResultatFractionnement R = Scinder(Cours, 10);
    const TypeCours Avant = Ligne(R[0]);
    Changer(R[0], [&](TypeCours& C) { Un.Changer(C, AutreTypologie, AutreMatiere); });
    EXPECT_FALSE(Compacter(Cours));
    EXPECT_EQ(PiecesDe(Cours), (std::vector<uint32_t>{R[1], R[0]}));
    for (const uint32_t C : {Cours, R[0], R[1]}) EXPECT_EQ(Ligne(C).Differences, Un.Differences);
    // Back as it was, so that the next case starts from a simple course.
    Changer(R[0], [&](TypeCours& C) {
      C.Place = Avant.Place;
      C.Typologie = Avant.Typologie;
      C.Matiere = Avant.Matiere;
    });
    EXPECT_TRUE(Compacter(R[0]));
    AttendreCoursSimple();
  }
}

// The parent takes the settings of its pieces that come first: the typology first by name, the memo
// first without case.
TEST_F(TEssaiCompaction, LeParentPrendLaTypologieEtLeMemoQuiViennentEnPremier) {
  ASSERT_TRUE(CreerTypologieCours("AAA premiere", 0));
  const uint32_t Premiere = TableTypologiesCours.NumeroCourant();
  const TypeResultatFractionnement R = Scinder(Cours, 10);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), R[0]));
  ModifierMemoCoursCourant("beta");
  TableCours.Ligne().Typologie = Premiere;
  ASSERT_TRUE(TableCours.Modifier(static_cast<uint32_t>(TableCours.Ligne().Ident)));
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), R[1]));
  ModifierMemoCoursCourant("Alpha");
  ASSERT_TRUE(TableCours.Modifier(static_cast<uint32_t>(TableCours.Ligne().Ident)));
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), R[0]));
  RecalculerCoursParent();
  EXPECT_EQ(TableCours.NumeroCourant(), R[0]);
  EXPECT_EQ(MemoDe(Cours), "Alpha");
  EXPECT_EQ(Ligne(Cours).Typologie, Premiere);
  EXPECT_EQ(Ligne(Cours).Semaines, Semaines(1, 52));
  EXPECT_EQ(Ligne(Cours).NombreSemaines, 52);
  EXPECT_EQ(Ligne(Cours).Etat, EC_Pose);
  EXPECT_EQ(Ligne(Cours).Place, PlaceNonPlacee);
}

TEST_F(TEssaiCompaction, DansUnTraitementLaCompactionNeChangeRien) {
  const TypeResultatFractionnement R = Scinder(Cours, 10);
  {
    TTraitementCours Traitement;
    EXPECT_TRUE(Compacter(Cours));
  }
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_TRUE(Serveur.Reponses.empty());
  EXPECT_TRUE(Existe(R[0]) && Existe(R[1]));
  EXPECT_EQ(Ligne(Cours).GenreCours, GC_Parent);
}

TEST_F(TEssaiCompaction, UneListeRendLesCoursCompactes) {
  const TypeResultatFractionnement R = Scinder(Cours, 10);
  const uint32_t Simple = NouveauCours();
  TypeEnsembleTrie Liste;
  EnsembleInitialiser(Liste);
  EnsembleAjouter(Simple, Liste);
  EnsembleAjouter(R[0], Liste);
  Serveur.Reponses.clear();
  EXPECT_TRUE(CompacterCours(Liste));
  // The simple course is out; the piece compacted answers its former parent.
  ASSERT_EQ(Liste.Nombre, 1);
  EXPECT_EQ(Liste.Elements[0], Cours);
  EnsembleLiberer(Liste);
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  {
    using essai_tables::operator+;
    EXPECT_EQ(Serveur.Reponses[0].Donnees, essai_tables::LE32(1) + essai_tables::LE32(IdentCours(Cours)));
  }
  AttendreCoursSimple();
  // An empty list: nothing, no answer.
  Serveur.Reponses.clear();
  EXPECT_FALSE(CompacterCours(Liste));
  EXPECT_TRUE(Serveur.Reponses.empty());
}

TEST_F(TEssaiCompaction, LePlacementCompacteCeQuIlPose) {
  const TypeResultatFractionnement R = Scinder(Cours, 10);
  Changer(R[0], [](TypeCours& C) { C.Place = 7; });
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), R[0]));
  EXPECT_EQ(PoserCoursCourant(0, EC_Pose, 0, 0, Semaines(1, 10), false, nullptr, false), 1);
  AttendreCoursSimple();
  EXPECT_FALSE(OptionPlacementCours);
}

// Compacting every course, the upgrade of bases older than 3.1.0, compacts every split.
TEST_F(TEssaiCompaction, CompacterTousLesCoursCompacteLesFractionnements) {
  Scinder(Cours, 10);
  EXPECT_EQ(Ligne(Cours).GenreCours, GC_Parent);
  CompacterTousCours();
  AttendreCoursSimple();
}

// The parent follows its pieces: the unions of their weeks, the sum of their numbers of weeks, and
// its relation rows the unions of theirs.
TEST_F(TEssaiCompaction, LeParentSuitSesPieces) {
  const TypeResultatFractionnement R = Scinder(Cours, 10);
  Changer(R[1], [](TypeCours& C) {
    C.Semaines = C.SemainesPlacees = TypeDomaineHebdomadaire::Semaines(11, 40);
    C.NombreSemaines = 30;
  });
  ASSERT_TRUE(TrouverNiemeRelationCours(R[1], Prof, 1));
  ASSERT_TRUE(ModifierPresenceRessourceCours(Semaines(11, 30)));
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), R[0]));
  RecalculerSemainesCoursParent();
  EXPECT_EQ(TableCours.NumeroCourant(), R[0]);
  EXPECT_EQ(Ligne(Cours).Semaines, Semaines(1, 40));
  EXPECT_EQ(Ligne(Cours).SemainesPlacees, Semaines(1, 40));
  EXPECT_EQ(Ligne(Cours).NombreSemaines, 40);
  EXPECT_EQ(RangeesDe(Cours, Prof), std::vector{Semaines(1, 30)});
  // A resource of a piece the parent lacks is added to it.
  const uint32_t Autre = Ressource("PR002");
  ASSERT_NE(Joindre(R[1], Autre, Semaines(11, 20)), 0u);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
  ActualiserRelationsRessourcesCoursCourant();
  EXPECT_EQ(RangeesDe(Cours, Autre), std::vector{Semaines(11, 20)});
}

// Rows of the parent that no piece holds any more go, however many: each one deleted hands its rank
// to the next, which must be looked at too.
TEST_F(TEssaiCompaction, LeParentPerdToutesLesRangeesQueSesPiecesNOntPlus) {
  const TypeResultatFractionnement R = Scinder(Cours, 10);
  const uint32_t Salle = NouvelleRessource(GR_Salle, "GSA", 3);
  ASSERT_NE(Salle, 0u);
  for (const uint32_t C : {Cours, Cours, Cours}) ASSERT_NE(Joindre(C, Salle, Semaines(1, 52)), 0u);
  ASSERT_NE(Joindre(R[0], Salle, Semaines(1, 10)), 0u);
  ASSERT_EQ(RangeesDe(Cours, Salle).size(), 3u);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
  ActualiserRelationsRessourcesCoursCourant();
  EXPECT_EQ(RangeesDe(Cours, Salle), std::vector{Semaines(1, 10)});
}

}  // namespace

namespace {

// A floating split: each piece may take the parent's weeks that no placed piece holds.
TEST_F(TEssaiCompaction, LesPiecesFlottantesPrennentLesSemainesQueNulNOccupe) {
  const TypeResultatFractionnement R = Scinder(Cours, 10);
  for (const uint32_t C : {Cours, R[0], R[1]}) Changer(C, [](TypeCours& L) { L.Flottant = 1; });
  Changer(R[1], [](TypeCours& L) {
    L.Etat = EC_APoser;
    L.Place = PlaceNonPlacee;
    L.SemainesPlacees = {};
  });
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), R[1]));
  RecalculerSemainesPieces();
  EXPECT_EQ(TableCours.NumeroCourant(), R[1]);
  EXPECT_EQ(Ligne(R[0]).Semaines, Semaines(1, 52));
  EXPECT_EQ(Ligne(R[1]).Semaines, Semaines(11, 52));
  // A fixed course is left alone.
  Changer(R[1], [](TypeCours& L) { L.Flottant = 0; });
  Changer(R[0], [](TypeCours& L) { L.Semaines = TypeDomaineHebdomadaire::Semaines(1, 10); });
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), R[1]));
  RecalculerSemainesPieces();
  EXPECT_EQ(Ligne(R[0]).Semaines, Semaines(1, 10));
}

}  // namespace
