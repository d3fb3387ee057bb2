#include "model/tables/OptionsPlacement.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "model/tables/CodesCommandes.h"
#include "tests/model/ParametresGlobauxEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_options_placement {

using namespace essai_tables;

namespace {

class TEssaiOptionsPlacement : public TEssaiParametresGlobaux {};

std::vector<uint8_t> Option(uint8_t Indice, int32_t Valeur) {
  std::vector<uint8_t> R{Indice, 0, 0, 0, 0, 0, 0, 0};
  EcrireLE<int32_t>(R.data() + 4, Valeur);
  return R;
}

}  // namespace

// A new value is one broadcast of its 8 bytes (no header: the options are not saved); the value held and
// an index past the table answer False with nothing sent; the defaults are always one broadcast.
TEST_F(TEssaiOptionsPlacement, LesCommandesDesOptions) {
  InitialiserOptions();
  ASSERT_TRUE(Executer(CM_MODIFIER_OPTION, 0, Option(2, 7)));
  EXPECT_EQ(OptionsPlacement[2], 7);
  EXPECT_FALSE(Executer(CM_MODIFIER_OPTION, 0, Option(2, 7)));
  EXPECT_FALSE(Executer(CM_MODIFIER_OPTION, 0, Option(9, 7)));
  EXPECT_FALSE(Executer(CM_MODIFIER_OPTION, 0, Option(255, 7)));
  EXPECT_FALSE(Executer(CM_MODIFIER_OPTION, 0, {2, 0, 0}));
  EXPECT_EQ(Serveur.DiffusionsRecues, (std::vector<TypeDiffusion>{{CM_MODIFIER_OPTION, 0, Option(2, 7), 1}}));
  EXPECT_EQ(Fiche.Marques, 1);

  for (int Fois = 0; Fois < 2; ++Fois) {
    Oublier();
    EXPECT_TRUE(Executer(CM_METTRE_OPTIONS_PAR_DEFAUT, 0));
    EXPECT_EQ(OptionsPlacement, OptionsParDefaut);
    EXPECT_EQ(Serveur.DiffusionsRecues,
              (std::vector<TypeDiffusion>{{CM_METTRE_OPTIONS_PAR_DEFAUT, 0, {}, 1}}));
    EXPECT_EQ(Fiche.Marques, 1);
  }
  EXPECT_FALSE(Executer(0x80050002, 0, Option(1, 1)));
  EXPECT_EQ(GEntetesEcrits, 0);

  // A new base's reset: no command, no broadcast.
  Oublier();
  OptionsPlacement.fill(1);
  InitialiserOptions();
  EXPECT_EQ(OptionsPlacement, OptionsParDefaut);
  EXPECT_TRUE(Serveur.DiffusionsRecues.empty());
  EXPECT_EQ(Fiche.Marques, 0);
}

// The criteria's ranges from the defaults, their counts and their product; a penalising criterion
// stores its weight negated.
TEST(OptionsPlacement, LesCriteresPartentDesDefauts) {
  TModuleLangueEssai Langue(ModuleHeures);
  const auto Options = OptionsPlacement;
  const auto Criteres = CriteresBoucle;
  InitialiserCriteresBoucle();
  struct Attendu {
    int32_t Debut, Fin, Pas, Nombre;
    bool Penalisant;
  };
  const Attendu Tous[NombreCriteresBoucle] = {
      {30, 300, 50, 6, false}, {10, 600, 50, 12, true}, {10, 10, 1, 1, true},  {50, 50, 1, 1, false},
      {0, 0, 1, 1, true},      {15, 15, 1, 1, false},   {50, 50, 1, 1, false}, {10, 10, 1, 1, true},
  };
  for (int32_t i = 0; i < NombreCriteresBoucle; ++i) {
    SCOPED_TRACE(i);
    const TypeCritereBoucle& C = CriteresBoucle[i];
    EXPECT_EQ((std::vector<int32_t>{C.Debut, C.Fin, C.Pas, C.Reserve, NombreValeursCritere[i]}),
              (std::vector<int32_t>{Tous[i].Debut, Tous[i].Fin, Tous[i].Pas, 0, Tous[i].Nombre}));
    EXPECT_EQ(C.Option, &OptionsPlacement[i + 1]);
    int32_t Valeur = 0;
    C.Affecter(Valeur, 20);
    EXPECT_EQ(Valeur, Tous[i].Penalisant ? -20 : 20);
  }
  EXPECT_EQ(CriteresBoucle[0].Nom,
            "Favoriser les demi-journ\xE9"
            "es libres");
  EXPECT_EQ(NombreCombinaisons, 72);
  EXPECT_EQ(CombinaisonCourante, 0);
  EXPECT_EQ(OptionsPlacement, Options);
  CriteresBoucle = Criteres;
}

// The running product stops being multiplied once it passes 100000; counts never overflow.
TEST(OptionsPlacement, LeNombreDeCombinaisonsEstBorne) {
  struct Cas {
    std::vector<int32_t> Nombres;
    int64_t Attendu;
  };
  const Cas Tous[] = {
      {{1000, 1000, 1000}, 1000000}, {{6, 12, 1, 1, 1, 1, 1, 1}, 72},
      {{100000, 2, 3}, 200000},  // 100000 is not past the bound; 200000 is, and the 3 is left out
      {{100001, 5}, 100001},         {{INT32_MAX, INT32_MAX, INT32_MAX}, INT32_MAX},
  };
  for (const Cas& C : Tous) EXPECT_EQ(CompterCombinaisons(C.Nombres), C.Attendu);
  EXPECT_EQ(CompterValeursCritere(INT32_MIN, INT32_MAX, 1), INT32_MAX);
  EXPECT_EQ(CompterValeursCritere(300, 30, 50), 6);
  EXPECT_EQ(CompterValeursCritere(0, 100, 0), 1);
}

}  // namespace essai_options_placement
