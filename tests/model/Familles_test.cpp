#include "model/tables/Familles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/tables/ChampsDisque.h"
#include "model/tables/SousFamilles.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_familles {

using namespace essai_tables;

namespace {

constexpr uint32_t SF = TailleLigneFamille, SS = TailleLigneSousFamille;

struct TypeVueFamille {
  int32_t Ident;
  uint8_t Genre;
  std::string Nom;
  bool operator==(const TypeVueFamille&) const = default;
};
struct TypeVueSousFamille {
  int32_t Ident;
  uint32_t Famille;  // record number
  std::string Nom;
  bool operator==(const TypeVueSousFamille&) const = default;
};

Octets LigneFamille(uint8_t Genre, std::string_view Nom, int Longueur = -1) {
  return Octets{Genre} + Chaine(Nom, LongueurNomFamille, Longueur);
}
Octets LigneSousFamille(int32_t Famille, std::string_view Nom) {
  return LE32(Famille) + Chaine(Nom, LongueurNomSousFamille) + Octets{0, 0};
}

class TEssaiFamilles : public TEssaiTablesReference {
 protected:
  static std::vector<TypeVueFamille> Familles() {
    return Vues(TableFamilles, [](const TypeFamille& F) {
      return TypeVueFamille{F.Ident, F.Genre, Texte(F.Nom)};
    });
  }
  static std::vector<TypeVueSousFamille> SousFamilles() {
    return Vues(TableSousFamilles, [](const TypeSousFamille& S) {
      return TypeVueSousFamille{S.Ident, S.Famille, Texte(S.Nom)};
    });
  }
  // The names of the sub-families of the family current in the families table, in name order.
  static std::vector<std::string> NomsDeLaFamilleCourante() {
    std::vector<std::string> Noms;
    ParcourirSousFamillesDeFamilleCourante(
        [](void* Argument) {
          static_cast<std::vector<std::string>*>(Argument)->push_back(Texte(TableSousFamilles.Ligne().Nom));
          return false;
        },
        &Noms, true);
    return Noms;
  }
};

}  // namespace

TEST_F(TEssaiFamilles, UneBaseNeuveALaFamilleCFAEtSesCinqSousFamillesEtUneSecondeLectureNAjouteRien) {
  Charger();
  EXPECT_EQ(Familles(), (std::vector<TypeVueFamille>{{SF, 0, "CFA"}}));
  EXPECT_EQ(SousFamilles(),
            (std::vector<TypeVueSousFamille>{
                {SS, 1, "T1"}, {2 * SS, 1, "T2"}, {3 * SS, 1, "T3"}, {4 * SS, 1, "A1"}, {5 * SS, 1, "A2"}}));
  ASSERT_TRUE(TrouverFamille(SF));
  EXPECT_EQ(NomsDeLaFamilleCourante(), (std::vector<std::string>{"A1", "A2", "T1", "T2", "T3"}));
  // The rows reached their files.
  EXPECT_EQ(LignesFichier(".FMR", SF), (std::vector<Octets>{LigneFamille(0, "CFA")}));
  EXPECT_EQ(LignesFichier(".SFM", SS)[3], LigneSousFamille(SF, "A1"));

  Recharger();
  EXPECT_EQ(Familles(), (std::vector<TypeVueFamille>{{SF, 0, "CFA"}}));
  EXPECT_EQ(SousFamilles().size(), 5u);
  EXPECT_TRUE(SlotsRefuses(CT_FMR).empty());
  EXPECT_TRUE(SlotsRefuses(CT_SFM).empty());
  EXPECT_EQ(LignesFichier(".SFM", SS).size(), 5u);
}

// The subjects' family "LUXO" (any case) becomes "CFA"; another kind's "LUXO" stays; a "cfa" already
// there takes the place of "CFA" (the index ignores case) but is not protected (the test is exact).
TEST_F(TEssaiFamilles, LesLignesParDefautRenommentLUXOOuCreentCFA) {
  const struct {
    std::vector<Octets> Lignes;
    std::vector<TypeVueFamille> Attendues;
    bool CfaProtegee;
  } Cas[] = {
      {{LigneFamille(0, "luxo")}, {{SF, 0, "CFA"}}, true},
      {{LigneFamille(2, "LUXO")}, {{SF, 2, "LUXO"}, {2 * SF, 0, "CFA"}}, true},
      {{LigneFamille(0, "cfa")}, {{SF, 0, "cfa"}}, false},
  };
  for (const auto& C : Cas) {
    EcrireTable(".FMR", SF, C.Lignes);
    EcrireTable(".SFM", SS, {});
    Recharger();
    EXPECT_EQ(Familles(), C.Attendues);
    ASSERT_TRUE(TrouverFamilleParNom("CFA", 0));
    EXPECT_EQ(FamilleProtegee(), C.CfaProtegee);
    EXPECT_EQ(NomsDeLaFamilleCourante().size(), 5u);
    ASSERT_TRUE(TrouverNiemeSousFamille(3, TableFamilles.NumeroCourant()));
    EXPECT_EQ(Texte(TableSousFamilles.Ligne().Nom), "T1");
    EXPECT_EQ(SousFamilleProtegee(), C.CfaProtegee);
  }
}

// Rows of the files are untrusted: a name's length byte is clamped, a family repeated without
// regard to case and a sub-family of a family that does not exist are refused, in their slots.
TEST_F(TEssaiFamilles, LaLectureRefuseLesDoublonsEtLesSousFamillesSansFamille) {
  EcrireTable(".FMR", SF,
              {LigneFamille(0, "CFA"), LigneFamille(3, "Sport"), LigneFamille(3, "SPORT"),
               LigneFamille(5, "Sport"), LigneFamille(3, "Langues.......", 200)});
  EcrireTable(
      ".SFM", SS,
      {LigneSousFamille(2 * SF, "Foot"), LigneSousFamille(2 * SF, "FOOT"), LigneSousFamille(4 * SF, "Foot"),
       LigneSousFamille(3 * SF, "Orpheline"), LigneSousFamille(77, "Orpheline")});
  Charger();
  EXPECT_EQ(Familles(),
            (std::vector<TypeVueFamille>{
                {SF, 0, "CFA"}, {2 * SF, 3, "Sport"}, {4 * SF, 5, "Sport"}, {5 * SF, 3, "Langues......"}}));
  EXPECT_EQ(SlotsRefuses(CT_FMR), (std::vector<uint32_t>{3}));
  EXPECT_EQ(SlotsRefuses(CT_SFM), (std::vector<uint32_t>{2, 4, 5}));
  const std::vector<TypeVueSousFamille> Lues = SousFamilles();
  ASSERT_GE(Lues.size(), 2u);
  EXPECT_EQ(Lues[0], (TypeVueSousFamille{SS, 2, "Foot"}));
  EXPECT_EQ(Lues[1], (TypeVueSousFamille{3 * SS, 3, "Foot"}));
  EXPECT_EQ(Lues.size(), 7u);  // and the five of "CFA"
}

TEST_F(TEssaiFamilles, LesCreationsSontEcritesEtRelues) {
  Charger();
  ASSERT_TRUE(CreerFamille(6, "Options du soir"));  // cut to 13
  const uint32_t Options = TableFamilles.NumeroCourant();
  EXPECT_FALSE(CreerFamille(6, "OPTIONS DU SO"));
  EXPECT_EQ(Serveur.Reponses.back().Statut, 0);
  ASSERT_TRUE(CreerSousFamille("T1", Options));
  EXPECT_FALSE(CreerSousFamille("t1", Options));
  EXPECT_FALSE(CreerSousFamille("X", 99));
  ASSERT_TRUE(TrouverFamille(2 * SF));
  EXPECT_FALSE(FamilleProtegee());
  ASSERT_TRUE(TrouverSousFamille(6 * SS));
  EXPECT_FALSE(SousFamilleProtegee());  // "T1", but not of "CFA"
  const auto FamillesAvant = Familles();
  const auto SousFamillesAvant = SousFamilles();
  EXPECT_EQ(FamillesAvant.back(), (TypeVueFamille{2 * SF, 6, "Options du so"}));

  Recharger();
  EXPECT_EQ(Familles(), FamillesAvant);
  EXPECT_EQ(SousFamilles(), SousFamillesAvant);
}

}  // namespace essai_familles
