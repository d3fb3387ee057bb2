// What the tests of split courses share: the command fixture on the unit base with the placement fake,
// a course of their own (placed at place 0 over weeks 1 to 52, teacher PR001, a memo, an
// unavailability), and small readers of the courses, pieces and rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/resources/Cours.h"
#include "model/resources/FractionnementCours.h"
#include "model/resources/MemosCours.h"
#include "model/tables/CommandesRelationsCours.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "tests/generateur/CommandesEssai.h"

namespace essai_generateur {

class TEssaiCoursFractionnes : public TEssaiCommandes {
 protected:
  void SetUp() override {
    TEssaiCommandes::SetUp();
    Prof = Ressource("PR001");
    ASSERT_NE(Prof, 0u);
    Cours = NouveauCours();
    ASSERT_NE(Cours, 0u);
    ASSERT_NE(Joindre(Cours, Prof), 0u);
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
    ModifierMemoCoursCourant("Latin");
    ASSERT_TRUE(TableCours.Modifier(static_cast<uint32_t>(TableCours.Ligne().Ident)));
    ASSERT_TRUE(SaisirIndisponibilite(Cours, CT_ICR, 2, GenreIndispoStricte, Semaines(1, 52), 3));
  }

  // The row of course record N (zeros when it is gone); positions kept.
  static TypeCours Ligne(uint32_t N) {
    TRetourPosition Retour(TableCours);
    return XiAllerA(TableCours.Magasin(), N) ? TableCours.Ligne() : TypeCours{};
  }
  static bool Existe(uint32_t N) {
    TRetourPosition Retour(TableCours);
    return XiAllerA(TableCours.Magasin(), N);
  }
  // The pieces of course record Parent, in the parent relations' order.
  static std::vector<uint32_t> PiecesDe(uint32_t Parent) {
    TRetourPosition Retour(TableCours);
    std::vector<uint32_t> Pieces;
    if (!XiAllerA(TableCours.Magasin(), Parent)) return Pieces;
    ParcourirCoursEtFils(
        [](void* L) {
          static_cast<std::vector<uint32_t>*>(L)->push_back(TableCours.NumeroCourant());
          return false;
        },
        &Pieces, false);
    return Pieces;
  }
  // The weeks of the rows joining resource record R to course record C, in rank order.
  static std::vector<TypeDomaineHebdomadaire> RangeesDe(uint32_t C, uint32_t R) {
    TRetourPosition Retour(TableRelationsCours);
    std::vector<TypeDomaineHebdomadaire> S;
    for (uint32_t N = 1; TrouverNiemeRelationCours(C, R, N); ++N) S.push_back(TableRelationsCours.Ligne().Semaines);
    return S;
  }
  static int32_t IndisponibilitesDe(uint32_t C) {
    TRetourPosition Retour(TableIndisponibilitesICR);
    int32_t N = 0;
    for (const uint32_t I : TableIndisponibilitesICR.Tous())
      if (XiAllerA(TableIndisponibilitesICR.Magasin(), I) && TableIndisponibilitesICR.Ligne().Element == C) ++N;
    return N;
  }
  static std::string MemoDe(uint32_t C) {
    TRetourPosition Retour(TableCours);
    return XiAllerA(TableCours.Magasin(), C) ? TexteMemoCoursCourant() : std::string();
  }
  // Splits course record C over D, the call's answers kept; the result.
  bool Fractionner(uint32_t C, const TypeDomaineHebdomadaire& D, int32_t N, TypeResultatFractionnement& R) {
    Serveur.Ordres.clear();
    Serveur.Reponses.clear();
    return FractionnerCours(static_cast<uint32_t>(IdentCours(C)), D, N, R);
  }
  // Simple course C split into two pieces over weeks 1 to Coupure and the rest: {first, second}.
  TypeResultatFractionnement Scinder(uint32_t C, int Coupure) {
    TypeResultatFractionnement R{};
    EXPECT_TRUE(Fractionner(C, Semaines(1, Coupure), 0, R));
    return R;
  }
  // Changes one field of course record N, written through.
  template <class F>
  static void Changer(uint32_t N, F&& Changement) {
    TRetourPosition Retour(TableCours);
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), N));
    Changement(TableCours.Ligne());
    ASSERT_TRUE(TableCours.Modifier(static_cast<uint32_t>(TableCours.Ligne().Ident)));
  }

  uint32_t Prof = 0, Cours = 0;
};

}  // namespace essai_generateur
