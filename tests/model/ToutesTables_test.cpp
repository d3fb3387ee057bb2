#include "model/tables/ToutesTables.h"

#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "model/placement/Diagnostics.h"
#include "model/placement/Sites.h"
#include "model/resources/Calendriers.h"
#include "model/resources/Cours.h"
#include "model/resources/Matieres.h"
#include "model/resources/Ressources.h"
#include "model/tables/Civilites.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/EtatsPlaces.h"
#include "model/tables/Familles.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/PaysLieuxModesAdmission.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Ponderations.h"
#include "model/tables/PublicationSurInternet.h"
#include "model/tables/RelationsMatieres.h"
#include "model/tables/SousFamilles.h"
#include "model/tables/StatutsProfesseurs.h"
#include "model/tables/TypologiesCours.h"
#include "model/tables/ValeursPlaces.h"
#include "tests/model/ServeurEssai.h"
#include "tests/model/TablesEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_toutes_tables {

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

// The per-place structures follow the grid: made for its places with the tables, made anew for a
// grid of another size, gone with the tables.
TEST_F(TEssaiToutesTables, LesStructuresParPlaceSuiventLaGrille) {
  struct TGrilleRendue {
    ~TGrilleRendue() { ReinitialiserDimensionsGrille(); }
  } Rendue;
  CreerToutesTables();
  ASSERT_TRUE(ValPlaces && EtatsPlaces);
  EXPECT_EQ(ValPlaces->NombrePlaces(), NombrePlaces);
  EXPECT_EQ(ValPlaces->Mode(), 2);
  EXPECT_EQ(EtatsPlaces->NombrePlaces(), NombrePlaces);
  ASSERT_TRUE(Diagnostics);
  EXPECT_EQ(Diagnostics->NombreEntrees(), NombrePlaces);
  ASSERT_TRUE(DefinirDimensionsGrille(5, 11, 4));
  CreerStructuresGrille();
  EXPECT_EQ(NombrePlaces, 220);
  EXPECT_EQ(ValPlaces->NombrePlaces(), 220);
  EXPECT_EQ(EtatsPlaces->NombrePlaces(), 220);
  EXPECT_EQ(Diagnostics->NombreEntrees(), 220);
  EtatsPlaces->Semaine(52)[219] = 1;  // the last word of the last week is there
  Diagnostics->Signaler(219, DomaineToutesSemaines, 0, 0, true, 23);  // so is the last entry
  EXPECT_EQ(Diagnostics->RaisonsEnDefaut(219, DomaineToutesSemaines), 1u << 23);
  LibererToutesTables();
  EXPECT_EQ(ValPlaces, nullptr);
  EXPECT_EQ(Diagnostics, nullptr);
  EXPECT_EQ(EtatsPlaces, nullptr);
}

// Every code is registered at its number, the tables this server does not hold as placeholders that
// the load, the creation of files and the rewrites pass by, their files left as they are.
TEST_F(TEssaiToutesTables, QuaranteDeuxInscriptionsDansLOrdreDesCodesEtDesMagasinsVides) {
  const std::set<int32_t> Tenues = {CT_CIV, CT_PON, CT_CAL, CT_JRF, CT_MAD, CT_PAY, CT_LIE, CT_FMR, CT_SFM,
                                    CT_TYP, CT_MAT, CT_RLM, CT_CUR, CT_STP, CT_RGC, CT_SIT, CT_MDL, CT_TSI, CT_PSI,
                                    CT_RES, CT_PRT, CT_RLR, CT_RFM, CT_RLP, CT_LCL, CT_RRU, CT_APP, CT_LSL,
                                    CT_RRM, CT_ELE, CT_RRE, CT_LPP, CT_PAM, CT_RCM, CT_RAP, CT_MCR, CT_CRS, CT_IRS,
                                    CT_ICR, CT_RLC, CT_PRC, CT_RPC};
  // The first table still held as a placeholder, if any, with a file of another version.
  int32_t Reservee = -1;
  for (int32_t Code = 0; Code < NombreCodesTables && Reservee < 0; ++Code)
    if (!Tenues.contains(Code)) Reservee = Code;
  const std::string FichierReserve = Reservee < 0 ? "" : Fichier(ExtensionsTables[static_cast<size_t>(Reservee)]);
  if (Reservee >= 0) EcrireFichierEssai(FichierReserve, "fichier d'une autre version");
  CreerToutesTables();
  ASSERT_EQ(NombreTablesInscrites, NombreCodesTables);
  for (int32_t Code = 0; Code < NombreCodesTables; ++Code) {
    const DescripteurFichierTable& D = *DescripteurTable(Code + 1);
    EXPECT_EQ(D.Extension, ExtensionsTables[static_cast<size_t>(Code)]);
    EXPECT_EQ(EstInscriptionReservee(D), !Tenues.contains(Code)) << D.Extension;
  }
  EXPECT_NE(TableDisciplines, nullptr);  // in memory only, no file
  EXPECT_EQ(XiNombreEnregistrements(TableDisciplines), 0);
  EXPECT_EQ(NumerosFichiersTables[CT_PON], CT_PON + 1);
  EXPECT_EQ(TablePonderations.NombreLignes(), 0);
  EXPECT_EQ(NombrePlacesStructures(), NombrePlaces);

  CreationBaseEnCours = true;
  LireTablesInscrites();
  EXPECT_FALSE(ChargementInterrompu);
  EXPECT_TRUE(std::filesystem::exists(Fichier(".PON")));
  EXPECT_TRUE(std::filesystem::exists(Fichier(".JRF")));
  EXPECT_TRUE(std::filesystem::exists(Fichier(".CRS")));
  if (Reservee < 0) {
    EXPECT_EQ(NombreFichiersTables(), static_cast<int32_t>(Tenues.size()));
    return;
  }
  EXPECT_TRUE(RecreerFichierTable(Reservee + 1, true));
  EXPECT_TRUE(CreerFichierTable(Reservee + 1));
  EXPECT_EQ(LireFichierEssai(FichierReserve), "fichier d'une autre version");
  EXPECT_EQ(NombreFichiersTables(), static_cast<int32_t>(Tenues.size()) + 1);  // and the placeholder's
  EXPECT_EQ(SlotDIdent(*DescripteurTable(Reservee + 1), 8), 0u);
}

TEST_F(TEssaiToutesTables, LesStructuresParDefautSontUneSeuleCommande) {
  CreerToutesTables();
  ASSERT_TRUE(CreerFichiersTablesManquants());
  CreerStructuresParDefaut();
  const std::pair<int32_t, int32_t> Lignes[] = {
      {TableCivilites.NombreLignes(), 1},  // no language: the three texts are empty, as the first
      {TablePonderations.NombreLignes(), 20},
      {TableCalendriers.NombreLignes(), 1}, {TableTypologiesCours.NombreLignes(), 5},
      {TableStatutsProfesseurs.NombreLignes(), 6}, {TableSites.NombreLignes(), 1},  // the default site
      {TablePays.NombreLignes() + TableLieux.NombreLignes() + TableModesAdmission.NombreLignes(), 0},
      {XiNombreEnregistrements(TableDisciplines), 0},
      {TableFamilles.NombreLignes(), 1},      // "CFA"
      {TableSousFamilles.NombreLignes(), 5},  // T1 T2 T3 A1 A2
      {TableMatieres.NombreLignes(), 1},      // the default subject, related to itself
      {TableRelationsMatieres.NombreLignes(), 1},
      {TableRessources.NombreLignes(), 6},  // the blank resource of each kind
  };
  EXPECT_GT(TablePublicationSurInternet.NombreLignes(), 0);  // the publication settings
  for (const auto& [Nombre, Attendu] : Lignes) EXPECT_EQ(Nombre, Attendu);
  // The blank room is on the default site, as a room read back from the files is.
  int32_t Salles = 0;
  for (XiAllerAuPremier(TableRessources.Magasin(), 0); XiResultat > 0;
       XiAllerAuSuivant(TableRessources.Magasin(), 0)) {
    if (TableRessources.Ligne().Genre != GR_Salle) continue;
    ++Salles;
    EXPECT_NE(TableRessources.Ligne().Site, 0u);
    EXPECT_EQ(TableRessources.Ligne().Site, InstanceSites().SiteParDefaut(GR_Salle));
  }
  EXPECT_EQ(Salles, 1);
  EXPECT_EQ(ProfondeurCommandes(), 0u);
  EXPECT_TRUE(Serveur.Reponses.empty());
  // One order per row, and the default status marked.
  EXPECT_EQ(Serveur.Ordres.size(), 1u + 20 + 1 + 5 + 6 + 1 + 1 + 5 + 1 + 1 + 1 + 6 +
                                        static_cast<size_t>(TablePublicationSurInternet.NombreLignes()));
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

// Saved positions come back last saved first, however often the saves are emptied and made again
// (a routine saves every table around each row of a walk); one taken back with none saved changes
// nothing.
TEST_F(TEssaiToutesTables, LesPositionsSauveesReviennentDansLOrdreInverse) {
  CreerToutesTables();
  ASSERT_TRUE(CreerFichiersTablesManquants());
  CreerStructuresParDefaut();
  void* T = TablePonderations.Magasin();
  ASSERT_TRUE(XiAllerAuPremier(T, 0));
  const uint32_t Premier = TablePonderations.NumeroCourant();
  ASSERT_TRUE(XiAllerAuDernier(T, 0));
  const uint32_t Dernier = TablePonderations.NumeroCourant();
  ASSERT_NE(Premier, Dernier);
  for (int Tour = 0; Tour < 3; ++Tour) {
    XiAllerA(T, Premier);
    TablePonderations.Empiler();
    XiAllerA(T, Dernier);
    TablePonderations.Empiler();
    XiAllerA(T, 0);
    TablePonderations.Depiler();
    EXPECT_EQ(TablePonderations.NumeroCourant(), Dernier) << Tour;
    TablePonderations.Depiler();
    EXPECT_EQ(TablePonderations.NumeroCourant(), Premier) << Tour;
    XiAllerA(T, Dernier);
    TablePonderations.Depiler();
    EXPECT_EQ(TablePonderations.NumeroCourant(), Dernier) << Tour;
  }
}

}  // namespace essai_toutes_tables
