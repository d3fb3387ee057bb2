#include "server/FicheGlobales.h"

#include <gtest/gtest.h>

#include "model/tables/FichiersTables.h"
#include "model/tables/ParametresBase.h"
#include "platform/BoucleFactice.h"

using plateforme::TBoucleFactice;

namespace {

// A fake loop whose date starts on Monday 2024-09-02, and base parameters of their own whose week 1
// starts that day.
class FicheGlobales : public testing::Test {
 protected:
  void SetUp() override {
    Avant = ParametresBase;
    ParametresBase = &Parametres;
    EcritureAvant = EcritureImmediate;
  }
  void TearDown() override {
    ParametresBase = Avant;
    EcritureImmediate = EcritureAvant;
  }
  static constexpr double Lundi = 45537.0;  // 2024-09-02
  TBoucleFactice Boucle;
  TParametresBase Parametres{Lundi};
  TParametresBase* Avant = nullptr;
  bool EcritureAvant = false;
  TFicheGlobales Fiche{Boucle};
};

TEST_F(FicheGlobales, MarquageSelonLEcritureImmediate) {
  Fiche.FichierTyx.SetCharge(true);
  EcritureImmediate = true;
  Fiche.MarquerBaseModifiee();
  EXPECT_FALSE(Fiche.FichierTyx.Modifie()) << "every change is already in the files";
  EXPECT_FALSE(Fiche.BaseAEnregistrer());
  EcritureImmediate = false;
  Fiche.MarquerBaseModifiee();
  EXPECT_TRUE(Fiche.FichierTyx.Modifie());
  EXPECT_TRUE(Fiche.BaseAEnregistrer());
  Fiche.MarquerBaseNonModifiee();
  EXPECT_FALSE(Fiche.BaseAEnregistrer());
  Parametres.SetModifie(true);
  EXPECT_TRUE(Fiche.BaseAEnregistrer()) << "the parameters changed count too";
  Fiche.MarquerBaseNonModifiee();
  EXPECT_FALSE(Parametres.EstModifie());
  Fiche.FichierTyx.SetModifie(true);
  Fiche.FichierTyx.SetCharge(false);
  EXPECT_FALSE(Fiche.BaseAEnregistrer()) << "nothing to save without a base loaded";
}

TEST_F(FicheGlobales, ClotureHebdomadaireLundiAUneHeure) {
  // Armed on Sunday of week 1 at 15:00: the next closing is on Monday at 01:00, ten hours later.
  Boucle.DefinirDateHeure(Lundi + 6 + 15.0 / 24);
  Fiche.ProgrammerClotureAuto();
  EXPECT_DOUBLE_EQ(Fiche.DateClotureAuto(), Lundi + 7);
  ASSERT_TRUE(Fiche.TimerClotureAuto().Active());
  EXPECT_EQ(Fiche.TimerClotureAuto().Intervalle(), 10u * 3600 * 1000);
  EXPECT_FALSE(Fiche.TimerClotureAuto().Periodique());
  EXPECT_FALSE(Parametres.DomaineVerrouillage().Contient(1));

  Boucle.Avancer(10u * 3600 * 1000);
  // It ran in week 2 and armed itself for the Monday after, a week and an hour from midnight.
  EXPECT_TRUE(Parametres.DomaineVerrouillage().Contient(1));
  ASSERT_TRUE(Fiche.TimerClotureAuto().Active());
  EXPECT_EQ(Fiche.TimerClotureAuto().Intervalle(), 7u * 24 * 3600 * 1000);
  EXPECT_DOUBLE_EQ(Fiche.DateClotureAuto(), Lundi + 14);
}

}  // namespace
