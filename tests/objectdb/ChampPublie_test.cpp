/*
 * Checks the descriptor of a published property: the text it traces, what happens when it receives
 * an access path, and the settings a list gives the descriptors it makes. The fixture registers
 * the two properties of a small test class, and the list test then reads them back through that
 * class. The other tests build descriptors by hand and observe them through their getters or
 * through Trace.
 */
#include "objectdb/ChampPublie.h"

#include <gtest/gtest.h>

#include <memory>

#include "objectdb/ListeChampsPublies.h"

namespace {

class TArticleEssai : public TCustomSerializable {
  KY_CLASSE(TArticleEssai, TCustomSerializable)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {
      {"Numero", "Integer", tkInteger},
      {"Nom", "string", tkLString},
  };
};

class ChampPublie : public testing::Test {
 protected:
  // Runs once, before the first test of the suite. The list test depends on it: its two elements,
  // "Numero" and "Nom", come from this registration.
  static void SetUpTestSuite() { EnregistrerProprietesPubliees<TArticleEssai>(); }
};

std::string Trace(const TChampPublie& Champ) {
  TCustomTraceur Traceur;
  return Champ.Tracer(false, &Traceur);
}

TEST_F(ChampPublie, LignesDeTrace) {
  // The three flags are stored, indexed and null allowed, in that order. Only the last two are
  // traced, with true written as -1 and false as 0. The type name comes back in capitals, whereas
  // the class keeps its own spelling.
  TChampPublie Reference(&ClasseDe<TArticleEssai>(), "Suivant", "TArticleEssai", tkClass,
                         &ClasseDe<TArticleEssai>(), true, true, false, RSR_SuppressionInterdite, nullptr);
  EXPECT_EQ(Trace(Reference),
            "TChampPublie\r\n"
            "  Libelle = Suivant\r\n"
            "  NomDuType = TARTICLEESSAI\r\n"
            "  Type = tkClass\r\n"
            "  Classe = TArticleEssai\r\n"
            "  ReferenceIndexee = -1\r\n"
            "  ReferenceNulle = 0\r\n"
            "  RegleSuppressionReference = RSR_SuppressionInterdite\r\n");

  // A computed champ ends with its path's short description, which is empty.
  TChampPublie Calcule(&ClasseDe<TArticleEssai>(), "Total", "Integer", tkInteger, nullptr, true, false, true,
                       RSR_ValeurParDefaut, std::make_unique<TInfosAcces>());
  // Without a referenced class the "Classe" line is left out altogether, while an access path adds
  // the final "InfosAcces" line.
  EXPECT_EQ(Trace(Calcule),
            "TChampPublie\r\n"
            "  Libelle = Total\r\n"
            "  NomDuType = INTEGER\r\n"
            "  Type = tkInteger\r\n"
            "  ReferenceIndexee = 0\r\n"
            "  ReferenceNulle = -1\r\n"
            "  RegleSuppressionReference = RSR_ValeurParDefaut\r\n"
            "  InfosAcces = \r\n");

  Calcule.SetTracable(false);
  EXPECT_EQ(Calcule.TracerProprietes(nullptr), "");
}

TEST_F(ChampPublie, UnCheminRendLeChampNonStocke) {
  TChampPublie Champ(&ClasseDe<TArticleEssai>(), "Total", "Integer", tkInteger, nullptr, true);
  EXPECT_FALSE(Champ.ReferenceIndexee());
  EXPECT_FALSE(Champ.ReferenceNulle());
  EXPECT_EQ(Champ.RegleSuppressionReference(), RSR_Suppression);
  EXPECT_FALSE(Champ.EstCalcule());
  Champ.SetInfosAcces(nullptr);  // the current path: nothing changes
  EXPECT_TRUE(Champ.Stockee());
  Champ.SetInfosAcces(std::make_unique<TInfosAcces>());
  EXPECT_TRUE(Champ.EstCalcule());
  EXPECT_FALSE(Champ.Stockee());
  EXPECT_EQ(Champ.Libelle(), "Total");
  EXPECT_EQ(Champ.NomDuType(), "INTEGER");
  Champ.SetInfosAcces(std::make_unique<TInfosAcces>());  // the former path is freed
  EXPECT_TRUE(Champ.EstCalcule());
}

TEST_F(ChampPublie, LaListeFaitDesChampsPubliesAuxReglagesParDefaut) {
  TListeChampsPublies Liste(&ClasseDe<TArticleEssai>(), nullptr);
  EXPECT_EQ(Liste.ClasseElement(), &ClasseDe<TChampPublie>());
  ASSERT_EQ(Liste.GetNombreElements(), 2);
  const char* Libelles[] = {"Numero", "Nom"};
  for (int32_t i = 0; i < 2; ++i) {
    const TChampPublie* Champ = Liste.ChampPublie(i);
    ASSERT_NE(Champ, nullptr);
    EXPECT_EQ(Champ->Libelle(), Libelles[i]);
    EXPECT_TRUE(Champ->ReferenceIndexee());
    EXPECT_TRUE(Champ->ReferenceNulle());
    EXPECT_EQ(Champ->RegleSuppressionReference(), RSR_ValeurParDefaut);
    EXPECT_FALSE(Champ->EstCalcule());
  }
  // An index equal to the count answers null instead of throwing.
  EXPECT_EQ(Liste.ChampPublie(2), nullptr);
}

}  // namespace
