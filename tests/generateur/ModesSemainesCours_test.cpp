// The week modes of courses on the generator's unit base: what a piece may not change, the mobilities
// each mode allows, the weeks a course keeps when it stops floating, the compaction on leaving mode 2,
// and the set forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "model/resources/ModesSemainesCours.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/DroitsRequete.h"
#include "runtime/Memoire.h"
#include "tests/generateur/CoursFractionnesEssai.h"

namespace {

using TEssaiModesSemaines = essai_generateur::TEssaiCoursFractionnes;

TEST_F(TEssaiModesSemaines, UnePieceNeChangeNiSaMobiliteNiSonFractionnement) {
  const TypeResultatFractionnement R = Scinder(Cours, 10);
  Serveur.Ordres.clear();
  for (const uint32_t P : R) {
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), P));
    EXPECT_FALSE(ModifierMobilite(1));
    EXPECT_FALSE(ModifierFractionnement(0));
    EXPECT_FALSE(ModifierFractionnement(1));
    EXPECT_FALSE(ModifierStatutPlace(false, 0));
    EXPECT_FALSE(ModifierStatutPlace(true, 1));
  }
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_EQ(ProfondeurCommandes(), 0u);
}

TEST_F(TEssaiModesSemaines, LesMobilitesPermisesDependentDuMode) {
  const struct {
    const char* Quoi;
    uint8_t ModeSemaines;
    uint8_t Flottant;
    int32_t NombreSemaines;
    uint8_t Permises;
  } Cas[] = {
      {"fixed, mode 0: floating only, never 2", 0, 0, 52, 0b010},
      {"fixed, mode 1", 1, 0, 52, 0b110},
      {"floating, mode 1, all its weeks", 1, 1, 52, 0b101},
      {"floating, mode 1, fewer weeks than it has: not fixed", 1, 1, 10, 0b100},
      {"mode 2, more weeks wanted than it has: nothing", 2, 1, 60, 0},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Quoi);
    Changer(Cours, [&](TypeCours& L) {
      L.ModeSemaines = C.ModeSemaines;
      L.Flottant = C.Flottant;
      L.NombreSemaines = C.NombreSemaines;
    });
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
    EXPECT_EQ(ValeursMobilitePermises(), C.Permises);
  }
  Changer(Cours, [](TypeCours& L) {
    L.ModeSemaines = 0;
    L.Flottant = 0;
    L.NombreSemaines = 52;
  });
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
  EXPECT_FALSE(ModifierMobilite(2));
  EXPECT_FALSE(PeutModifierStatutPlace(false, 2));
  EXPECT_TRUE(PeutModifierStatutPlace(true, 2));
  // Both at once: the splitting flag first, then the mobility.
  EXPECT_TRUE(ModifierStatutPlace(true, 2));
  EXPECT_EQ(Mobilite(Ligne(Cours)), 2);
  EXPECT_TRUE(Fractionne(Ligne(Cours)));
}

// A floating simple course made fixed keeps its placed weeks when placed, else the first of its
// weeks.
TEST_F(TEssaiModesSemaines, UnCoursQuiNeFlottePlusGardeSesSemaines) {
  const struct {
    const char* Quoi;
    uint8_t Etat;
    TypeDomaineHebdomadaire SemainesPlacees;
    TypeDomaineHebdomadaire Attendues;
  } Cas[] = {
      {"placed", EC_Pose, Semaines(20, 24), Semaines(20, 24)},
      {"not placed", EC_APoser, {}, Semaines(5, 9)},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Quoi);
    Changer(Cours, [&](TypeCours& L) {
      L.Flottant = 1;
      L.Etat = C.Etat;
      L.Semaines = TypeDomaineHebdomadaire::Semaines(5, 52);
      L.SemainesPlacees = C.SemainesPlacees;
      L.NombreSemaines = 5;
    });
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
    EXPECT_TRUE(ChangerFlottant(false));
    const TypeCours L = Ligne(Cours);
    EXPECT_EQ(L.Flottant, 0);
    EXPECT_EQ(L.Semaines, C.Attendues);
    EXPECT_EQ(L.SemainesPlacees, C.Attendues);
  }
}

// A course of mode 2 whose two pieces are alike but for their weeks: leaving mode 2 merges them and
// the course is simple again.
TEST_F(TEssaiModesSemaines, QuitterLeMode2CompacteLeCours) {
  const TypeResultatFractionnement R = Scinder(Cours, 10);
  for (const uint32_t C : {Cours, R[0], R[1]}) {
    Changer(C, [](TypeCours& L) {
      L.Flottant = 1;
      L.ModeSemaines = 2;
      L.Semaines = TypeDomaineHebdomadaire::Semaines(1, 52);
    });
    // Floating pieces compare their resources: both over every week.
    if (C != Cours) {
      ASSERT_TRUE(TrouverNiemeRelationCours(C, Prof, 1));
      ModifierRelation(TableRelationsCours.NumeroCourant(),
                       [](TypeRelationCours& L) { L.Semaines = TypeDomaineHebdomadaire::Semaines(1, 52); });
    }
  }
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
  EXPECT_EQ(Mobilite(Ligne(Cours)), 2);
  EXPECT_TRUE(ModifierMobilite(1));
  const TypeCours L = Ligne(Cours);
  EXPECT_EQ(L.GenreCours, GC_Simple);
  EXPECT_EQ(L.ModeSemaines, 1);
  EXPECT_EQ(L.Flottant, 1);
  EXPECT_EQ(L.SemainesPlacees, Semaines(1, 52));
  EXPECT_FALSE(Existe(R[0]) || Existe(R[1]));
  EXPECT_EQ(ProfondeurCommandes(), 0u);
}

// A parent's setting reaches its pieces, and their weeks follow.
TEST_F(TEssaiModesSemaines, LeParentPorteSesReglagesASesPieces) {
  const TypeResultatFractionnement R = Scinder(Cours, 10);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
  EXPECT_TRUE(ModifierMobilite(1));
  for (const uint32_t P : R) {
    const TypeCours L = Ligne(P);
    EXPECT_EQ(L.Flottant, 1);
    EXPECT_EQ(L.Semaines, L.SemainesPlacees);  // placed pieces keep their weeks
  }
  EXPECT_EQ(Ligne(Cours).SemainesPlacees, Semaines(1, 52));
}

TEST_F(TEssaiModesSemaines, LesFormesEnsemblistesRendentLesCoursChanges) {
  const TypeResultatFractionnement R = Scinder(Cours, 10);
  const uint32_t Autre = NouveauCours();
  TypeEnsembleTrie Ensemble;
  EnsembleInitialiser(Ensemble);
  Serveur.Reponses.clear();
  EXPECT_FALSE(ModifierMobiliteListe(Ensemble, 1));  // empty: nothing, no answer
  EXPECT_TRUE(Serveur.Reponses.empty());
  EnsembleAjouter(Autre, Ensemble);
  EnsembleAjouter(R[0], Ensemble);  // a piece is refused
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
  EXPECT_TRUE(ModifierMobiliteListe(Ensemble, 1));
  EXPECT_EQ(TableCours.NumeroCourant(), Cours);
  ASSERT_EQ(Ensemble.Nombre, 1);
  EXPECT_EQ(Ensemble.Elements[0], Autre);
  EnsembleLiberer(Ensemble);
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Code, CM_MODIFIER_MOBILITE_LISTE_COURS);
  {
    using essai_tables::operator+;
    EXPECT_EQ(Serveur.Reponses[0].Donnees, essai_tables::LE32(1) + essai_tables::LE32(IdentCours(Autre)));
  }
  EXPECT_EQ(Ligne(Autre).Flottant, 1);
  EXPECT_EQ(Ligne(R[0]).Flottant, 0);
}

// Without the right to modify courses both settings stay; the single operations, which the course
// operations nest, do not ask.
TEST_F(TEssaiModesSemaines, SansDroitLeStatutDePlaceNeChangePas) {
  class TDroitsSansCours final : public TDroitsServeur {
   public:
    bool PeutModifierCours() override { return false; }
  } Droits;
  IDroitsRequete* const Avant = EnregistrerDroitsRequete(&Droits);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
  EXPECT_FALSE(ModifierStatutPlace(true, 1));
  EXPECT_EQ(Ligne(Cours).ModeSemaines, 0);
  EXPECT_TRUE(ModifierFractionnement(1));
  EnregistrerDroitsRequete(Avant);
  EXPECT_EQ(Ligne(Cours).ModeSemaines, 1);
}

// An unplaced floating split course cannot be made fixed while two or more of its pieces are unplaced,
// or in mode 2: there is no one set of weeks to fix it on. A placed one, or one with a single unplaced
// piece, can.
TEST_F(TEssaiModesSemaines, UnCoursFractionneFlottantNonPlaceNeDevientPasFixe) {
  const TypeResultatFractionnement R = Scinder(Cours, 10);
  const struct {
    const char* Quoi;
    uint8_t ModeSemaines, EtatParent, EtatPremiere, EtatSeconde;
    bool Fixe;
  } Cas[] = {
      {"two unplaced pieces", 1, EC_APoser, EC_APoser, EC_APoser, false},
      {"two pieces, one failed", 1, EC_Echec, EC_Pose, EC_Echec, true},
      {"two pieces out of placement", 1, EC_NonPlacable, EC_NonPlacable, EC_Echec, false},
      {"one unplaced piece", 1, EC_APoser, EC_Pose, EC_APoser, true},
      {"one unplaced piece, mode 2", 2, EC_APoser, EC_Pose, EC_APoser, false},
      {"a placed parent, mode 2", 2, EC_Pose, EC_Pose, EC_APoser, true},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Quoi);
    for (const auto& [N, Etat] : {std::pair{Cours, C.EtatParent}, std::pair{R[0], C.EtatPremiere},
                                  std::pair{R[1], C.EtatSeconde}})
      Changer(N, [&, N = N, Etat = Etat](TypeCours& L) {
        L.Flottant = 1;
        L.ModeSemaines = C.ModeSemaines;
        L.Etat = Etat;
        L.Semaines = TypeDomaineHebdomadaire::Semaines(1, 52);
        L.SemainesPlacees = N == R[0] ? TypeDomaineHebdomadaire::Semaines(1, 10) : TypeDomaineHebdomadaire{};
        L.NombreSemaines = N == Cours ? 52 : 26;
      });
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
    EXPECT_EQ((ValeursMobilitePermises() & 1u) != 0, C.Fixe);
    if (C.Fixe) continue;
    Serveur.Ordres.clear();
    EXPECT_FALSE(ModifierMobilite(0));
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_EQ(Ligne(Cours).Flottant, 1);
  }
}

// In mode 2 each piece holds all the weeks: two placed pieces on one week leave no mobility to choose,
// nor a way out of mode 2.
TEST_F(TEssaiModesSemaines, DesPiecesPlaceesSurUneMemeSemaineBloquentLeMode2) {
  const TypeResultatFractionnement R = Scinder(Cours, 10);
  for (const uint32_t C : {Cours, R[0], R[1]})
    Changer(C, [](TypeCours& L) {
      L.Flottant = 1;
      L.ModeSemaines = 2;
      L.Semaines = TypeDomaineHebdomadaire::Semaines(1, 52);
    });
  Changer(R[1], [](TypeCours& L) { L.SemainesPlacees = L.SemainesPlacees | TypeDomaineHebdomadaire::Semaines(10, 10); });
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
  EXPECT_EQ(ValeursMobilitePermises(), 0);
  EXPECT_FALSE(PeutModifierStatutPlace(true, 1));
  EXPECT_FALSE(ModifierFractionnement(0));
  EXPECT_EQ(Ligne(Cours).ModeSemaines, 2);
  Changer(R[1], [](TypeCours& L) { L.SemainesPlacees = TypeDomaineHebdomadaire::Semaines(11, 52); });
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
  EXPECT_EQ(ValeursMobilitePermises(), 0b011);
  EXPECT_TRUE(PeutModifierStatutPlace(true, 1));
}

// A request that makes a split course's parent splittable, when a fixed piece is placed on fewer
// weeks than it has: the piece keeps its placed weeks and the parent the unions of its pieces' weeks.
TEST_F(TEssaiModesSemaines, UnParentRenduFractionnableGardeLesSemainesDeSesPieces) {
  const TypeResultatFractionnement R = Scinder(Cours, 10);
  Changer(R[1], [](TypeCours& L) { L.SemainesPlacees = TypeDomaineHebdomadaire::Semaines(11, 30); });
  ASSERT_TRUE(Executer(CM_MODIFIER_FRACTIONNEMENT_COURS, static_cast<uint32_t>(IdentCours(Cours)), {1}));
  EXPECT_EQ(Ligne(R[1]).Semaines, Semaines(11, 30));
  TypeDomaineHebdomadaire S{}, P{};
  for (const uint32_t Piece : R) {
    S = S | Ligne(Piece).Semaines;
    P = P | Ligne(Piece).SemainesPlacees;
  }
  const TypeCours L = Ligne(Cours);
  EXPECT_EQ(L.ModeSemaines, 1);
  EXPECT_EQ(L.Semaines, S);
  EXPECT_EQ(L.SemainesPlacees, P);
  EXPECT_EQ(L.SemainesPlacees, Semaines(1, 30));
}

}  // namespace
