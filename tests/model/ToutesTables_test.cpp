#include "model/tables/ToutesTables.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "model/placement/Sites.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Ponderations.h"
#include "model/tables/PublicationSurInternet.h"
#include "tests/model/ServeurEssai.h"
#include "tests/model/TablesEssai.h"

using namespace essai_tables;

namespace {

class TEssaiToutesTables : public TEssaiTables {
 protected:
  void SetUp() override {
    TEssaiTables::SetUp();
    FServeurAvant = EnregistrerServeurDonnees(&Serveur);
  }
  void TearDown() override {
    EXPECT_EQ(ProfondeurCommandes(), 0u);
    LibererToutesTables();
    EnregistrerServeurDonnees(FServeurAvant);
    TEssaiTables::TearDown();
  }

  TServeurEssai Serveur;

 private:
  IServeurDonnees* FServeurAvant = nullptr;
};

}  // namespace

TEST_F(TEssaiToutesTables, LibererDeuxFoisEstSansEffet) {
  CreerToutesTables();
  ASSERT_TRUE(TablePonderations.Existe());
  ASSERT_TRUE(StructuresGrilleExistent());
  LibererToutesTables();
  LibererToutesTables();
  EXPECT_FALSE(TablePonderations.Existe());
  EXPECT_FALSE(StructuresGrilleExistent());
  EmpilerToutesTables();  // nothing to save without stores
  DepilerToutesTables();
}

// Every code is registered at its number, the tables this server does not hold as placeholders that
// the load, the creation of files and the rewrites pass by, their files left as they are.
TEST_F(TEssaiToutesTables, QuaranteDeuxInscriptionsDansLOrdreDesCodesEtDesMagasinsVides) {
  EcrireFichierEssai(Fichier(".CIV"), "fichier d'une autre version");
  CreerToutesTables();
  ASSERT_EQ(NombreTablesInscrites, NombreCodesTables);
  for (int32_t Code = 0; Code < NombreCodesTables; ++Code) {
    const DescripteurFichierTable& D = *DescripteurTable(Code + 1);
    EXPECT_EQ(D.Extension, ExtensionsTables[static_cast<size_t>(Code)]);
    const bool Tenue = Code == CT_PON || Code == CT_JRF || Code == CT_SIT || Code == CT_TSI || Code == CT_PSI;
    EXPECT_EQ(EstInscriptionReservee(D), !Tenue) << D.Extension;
  }
  EXPECT_EQ(NumerosFichiersTables[CT_PON], CT_PON + 1);
  EXPECT_EQ(TablePonderations.NombreLignes(), 0);
  EXPECT_EQ(NombrePlacesStructures(), NombrePlaces);

  CreationBaseEnCours = true;
  LireTablesInscrites();
  EXPECT_FALSE(ChargementInterrompu);
  EXPECT_TRUE(std::filesystem::exists(Fichier(".PON")));
  EXPECT_TRUE(std::filesystem::exists(Fichier(".JRF")));
  EXPECT_FALSE(std::filesystem::exists(Fichier(".CAL")));
  EXPECT_TRUE(RecreerFichierTable(CT_CIV + 1, true));
  EXPECT_TRUE(CreerFichierTable(CT_CIV + 1));
  EXPECT_EQ(LireFichierEssai(Fichier(".CIV")), "fichier d'une autre version");
  EXPECT_EQ(NombreFichiersTables(), 6);  // ".CIV", ".PON", ".JRF", ".SIT", ".TSI", ".PSI"
  EXPECT_EQ(SlotDIdent(*DescripteurTable(CT_CIV + 1), 8), 0u);
}

TEST_F(TEssaiToutesTables, LesStructuresParDefautSontUneSeuleCommande) {
  CreerToutesTables();
  ASSERT_TRUE(CreerFichiersTablesManquants());
  CreerStructuresParDefaut();
  EXPECT_EQ(TablePonderations.NombreLignes(), 20);
  EXPECT_EQ(TableSites.NombreLignes(), 1);  // the default site
  EXPECT_GT(TablePublicationSurInternet.NombreLignes(), 0);  // the publication settings
  EXPECT_EQ(ProfondeurCommandes(), 0u);
  EXPECT_TRUE(Serveur.Reponses.empty());
  EXPECT_EQ(Serveur.Ordres.size(), 21u + static_cast<size_t>(TablePublicationSurInternet.NombreLignes()));
}

TEST_F(TEssaiToutesTables, EmpilerPuisDepilerRendLesLignesCourantes) {
  CreerToutesTables();
  ASSERT_TRUE(CreerFichiersTablesManquants());
  CreerStructuresParDefaut();
  ASSERT_TRUE(TrouverPonderationParDefaut());
  const uint32_t Courant = TablePonderations.NumeroCourant();
  ASSERT_TRUE(XiAllerAuPremier(TableSites.Magasin(), 0));
  EmpilerToutesTables();
  XiAllerAuDernier(TablePonderations.Magasin(), 0);
  ASSERT_NE(TablePonderations.NumeroCourant(), Courant);
  XiAllerA(TableSites.Magasin(), 0);
  DepilerToutesTables();
  EXPECT_EQ(TablePonderations.NumeroCourant(), Courant);
  EXPECT_EQ(TableSites.NumeroCourant(), 1u);
  EXPECT_TRUE(EstPonderationParDefaut());
}
