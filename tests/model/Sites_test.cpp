#include "model/placement/Sites.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/tables/CommandesModification.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/ToutesTables.h"
#include "runtime/Flux.h"
#include "runtime/Octets.h"
#include "tests/model/OctetsEssai.h"
#include "tests/model/ServeurEssai.h"
#include "tests/model/TablesEssai.h"
#include "tests/objectdb/ModuleLangueEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_sites {

using namespace essai_tables;

namespace {

constexpr uint32_t SS = TailleLigneSite, ST = TailleLigneTrajetSite;

// A name field as requests carry it: the length byte, then Largeur bytes (the text, zeros after).
Octets Nom(const std::string& Texte, size_t Largeur = LongueurNomSite, int Longueur = -1) {
  return Chaine(Texte, Largeur, Longueur);
}
Octets Ensemble(const std::vector<int32_t>& V) {
  Octets R = LE32(static_cast<int64_t>(V.size()));
  for (int32_t E : V) R = R + LE32(E);
  return R;
}
// The ".SIT" row of a site and the ".TSI" row of a journey, as stored.
Octets LigneSite(int32_t Ident, const std::string& Texte, uint32_t Couleur) {
  return LE32(Ident) + Nom(Texte) + Octets{0} + LE32(Couleur);
}
Octets LigneTrajet(int32_t Ident, int32_t Site1, int32_t Site2, int32_t Duree) {
  return LE32(Ident) + LE32(Site1) + LE32(Site2) + LE32(Duree);
}

const std::string Defaut = "Site principal";

const char* const Langue =
    "<?xml version=\"1.0\"?>\n<chaines>\n"
    "<chaine cle=\"SupEtatNomSiteDefaut\">Site principal</chaine>\n"
    "<chaine cle=\"SupConstH\">h</chaine>\n"
    "</chaines>\n";

// What a site or a journey looks like from the tests.
struct TypeVueSite {
  uint32_t Numero;
  int32_t Ident;
  std::string Nom;
  uint32_t Couleur;
  bool operator==(const TypeVueSite&) const = default;
};
struct TypeVueTrajet {
  uint32_t Numero;
  int32_t Ident;
  uint32_t Site1, Site2;
  int32_t Duree;
  bool operator==(const TypeVueTrajet&) const = default;
};

class TEssaiSites : public TEssaiTables {
 protected:
  void SetUp() override {
    TEssaiTables::SetUp();
    FServeurAvant = EnregistrerServeurDonnees(&Serveur);
    FFicheAvant = EnregistrerFicheGlobales(&Fiche);
    InstanceSites().EcrireParametres(FParametresAvant);
    FEcritureAvant = CrochetEcritureEntete;
    FCoursAvant = DefinirControleSiteNomme(NS_Cours, nullptr);
    FRessourcesAvant = DefinirControleSiteNomme(NS_Ressources, nullptr);
    CompteursTables.fill(0);
  }
  void TearDown() override {
    EXPECT_EQ(ProfondeurCommandes(), 0u);
    while (ProfondeurOuverture > 0) FermerFichiersBase(true);
    LibererVerrouBase(NomBaseCourante);
    LibererToutesTables();
    CrochetEcritureEntete = FEcritureAvant;
    DefinirControleSiteNomme(NS_Cours, FCoursAvant);
    DefinirControleSiteNomme(NS_Ressources, FRessourcesAvant);
    ReinitialiserDimensionsGrille();
    FParametresAvant.SetPosition(0);
    InstanceSites().LireParametres(FParametresAvant);
    EnregistrerServeurDonnees(FServeurAvant);
    EnregistrerFicheGlobales(FFicheAvant);
    TEssaiTables::TearDown();
  }

  // Every table made and registered, the files read (".SIT" and ".TSI" written first when given:
  // their rows from slot 1, after the filler row).
  void Ouvrir(const std::vector<Octets>& Sites = {}, const std::vector<Octets>& Trajets = {}) {
    EcrireTable(".SIT", SS, Sites);
    EcrireTable(".TSI", ST, Trajets);
    CreerToutesTables();
    LireTablesInscrites();
    ASSERT_FALSE(ChargementInterrompu);
    Oublier();
  }
  void Oublier() {
    Serveur.Ordres.clear();
    Serveur.Reponses.clear();
    Serveur.DiffusionsRecues.clear();
    Fiche.Marques = 0;
  }

  static std::vector<TypeVueSite> Sites() {
    std::vector<TypeVueSite> R;
    void* T = TableSites.Magasin();
    for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0)) {
      const TypeSite& S = TableSites.Ligne();
      R.push_back({S.NumeroEnregistrement, S.Ident, std::string(reinterpret_cast<const char*>(S.Nom + 1), S.Nom[0]),
                   S.Couleur});
    }
    return R;
  }
  static std::vector<TypeVueTrajet> Trajets() {
    std::vector<TypeVueTrajet> R;
    void* T = TableTrajetsSites.Magasin();
    for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0)) {
      const TypeTrajetSite& J = TableTrajetsSites.Ligne();
      R.push_back({J.NumeroEnregistrement, J.Ident, J.Site1, J.Site2, J.Duree});
    }
    return R;
  }

  static bool Executer(uint32_t Code, uint32_t Valeur, const Octets& Donnees = {}) {
    return ExecuterCommandeModification(Code, Valeur, static_cast<uint32_t>(Donnees.size()),
                                        Donnees.empty() ? nullptr : Donnees.data());
  }
  // Creates a site through the dispatcher; its row (0 when refused).
  uint32_t CreerSite(const std::string& Texte, uint32_t Couleur = 0x00112233) {
    const size_t Avant = Serveur.Reponses.size();
    Executer(CM_CREER_SITE, 0, Nom(Texte) + Octets{0} + LE32(Couleur));
    if (Serveur.Reponses.size() != Avant + 1 || Serveur.Reponses.back().Statut != 1) return 0;
    return LireLE<uint32_t>(Serveur.Reponses.back().Donnees.data());
  }

  TModuleLangueEssai Francais{Langue};
  TServeurEssai Serveur;
  TFicheEssai Fiche;

 private:
  IServeurDonnees* FServeurAvant = nullptr;
  IFicheGlobales* FFicheAvant = nullptr;
  TFluxMemoire FParametresAvant;  // the settings as they were, in their stored form
  TypeCrochetEntete FEcritureAvant;
  TypeSiteNomme FCoursAvant = nullptr, FRessourcesAvant = nullptr;
};

// ---- A new base -----------------------------------------------------------------------------------

TEST_F(TEssaiSites, UneBaseNeuveALeSiteParDefautSeulEtSesTablesSontLes17Et18) {
  Ouvrir();
  EXPECT_EQ(NumerosFichiersTables[CT_SIT], 17);
  EXPECT_EQ(NumerosFichiersTables[CT_TSI], 18);
  EXPECT_EQ(Sites(), (std::vector<TypeVueSite>{{SS, 1, Defaut, CouleurSiteParDefaut}}));
  EXPECT_TRUE(Trajets().empty());
  EXPECT_EQ(CompteursTables[CompteurSites], 1u);
  EXPECT_EQ(LignesFichier(".SIT", SS), (std::vector<Octets>{LigneSite(1, Defaut, 0xFF00000F)}));
  // Golden bytes of that row: Ident, the name field, the reserved byte, the colour.
  const Octets Attendu = Octets{1, 0, 0, 0, 14} + Octets(Defaut.begin(), Defaut.end()) + Octets(16, 0) +
                         Octets{0} + Octets{0x0F, 0, 0, 0xFF};
  EXPECT_EQ(LignesFichier(".SIT", SS)[0], Attendu);

  // A table read with rows keeps them: no default site is added to it.
  Ouvrir({LigneSite(4, "Annexe", 7)});
  EXPECT_EQ(Sites(), (std::vector<TypeVueSite>{{SS, 4, "Annexe", 7}}));
  EXPECT_EQ(InstanceSites().SiteParDefaut(0), 0u);
}

TEST_F(TEssaiSites, LesReglagesParDefautSuiventLaJournee) {
  const struct {
    int32_t Heures, Pas;  // places per day: Heures × Pas
    int32_t P1, P2, P3;
  } Cas[] = {
      {10, 2, 1, 10, 19},  // 20 places
      {3, 2, 1, 3, 5},     // 6 places
      {8, 1, 1, 4, 7},     // 8 places: day / 2
      {7, 1, 1, 3, 6},     // 7 places: under 8, pause 2 at 3
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Heures * C.Pas);
    ASSERT_TRUE(DefinirDimensionsGrille(5, C.Heures, C.Pas));
    TSites& S = InstanceSites();
    S.Reinitialiser();
    EXPECT_EQ(S.ParametresSites(), (TypeParametresSites{0, {{0, C.P1}, {0, C.P2}, {0, C.P3}}, 3, 3}));
  }
}

// ---- Creating sites --------------------------------------------------------------------------------

TEST_F(TEssaiSites, UnSiteNaitAvecUnTrajetDeCode0DansChaqueSensVersChaqueAutre) {
  Ouvrir();
  const int32_t NS = NumerosFichiersTables[CT_SIT], NT = NumerosFichiersTables[CT_TSI];
  ASSERT_EQ(CreerSite("Annexe"), 2 * SS);
  ASSERT_EQ(CreerSite("Gymnase"), 3 * SS);
  EXPECT_EQ(Trajets().size(), 6u);
  Oublier();

  // The fourth site: 6 journeys of code 0, two with each of the others.
  EXPECT_EQ(CreerSite("Stade", 0x00ABCDEF), 4 * SS);
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Code, CM_CREER_SITE);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, LE32(4 * SS));
  EXPECT_EQ(CompteursTables[CompteurSites], 4u);
  EXPECT_EQ(CompteursTables[CompteurTrajets], 12u);
  const std::vector<TypeVueTrajet> Tous = Trajets();
  ASSERT_EQ(Tous.size(), 12u);
  std::vector<TypeVueTrajet> Nouveaux(Tous.begin() + 6, Tous.end());
  EXPECT_EQ(Nouveaux, (std::vector<TypeVueTrajet>{{7 * ST, 7, 4 * SS, 1 * SS, 0},
                                                  {8 * ST, 8, 1 * SS, 4 * SS, 0},
                                                  {9 * ST, 9, 4 * SS, 2 * SS, 0},
                                                  {10 * ST, 10, 2 * SS, 4 * SS, 0},
                                                  {11 * ST, 11, 4 * SS, 3 * SS, 0},
                                                  {12 * ST, 12, 3 * SS, 4 * SS, 0}}));
  // Broadcast as written: the site, then its journeys, which name the sites by their Ident.
  ASSERT_EQ(Serveur.Ordres.size(), 7u);
  EXPECT_EQ(Serveur.Ordres[0], (TypeOrdre{OperationInsertion, NS, 4 * SS, LigneSite(4, "Stade", 0x00ABCDEF)}));
  EXPECT_EQ(Serveur.Ordres[1], (TypeOrdre{OperationInsertion, NT, 7 * ST, LigneTrajet(7, 4, 1, 0)}));
  EXPECT_EQ(Serveur.Ordres[6], (TypeOrdre{OperationInsertion, NT, 12 * ST, LigneTrajet(12, 3, 4, 0)}));
  EXPECT_EQ(LignesFichier(".TSI", ST).back(), LigneTrajet(12, 3, 4, 0));
  EXPECT_GE(Fiche.Marques, 1);

  // A name taken, whatever its case: status 0, nothing written, the counter as it was.
  Oublier();
  EXPECT_EQ(CreerSite("STADE"), 0u);
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Statut, 0);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, LE32(0));
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_EQ(CompteursTables[CompteurSites], 4u);
}

TEST_F(TEssaiSites, UnSiteDontUnTrajetNePeutNaitreNeLaisseRien) {
  Ouvrir();
  const uint32_t Annexe = CreerSite("Annexe");
  ASSERT_NE(Annexe, 0u);
  const std::vector<TypeVueSite> SitesAvant = Sites();
  const std::vector<Octets> FichierAvant = LignesFichier(".SIT", SS);
  // A journey from the annex to the row the next site will take already sits in the store: the
  // fourth journey of that site cannot be inserted.
  TableTrajetsSites.Ligne() = TypeTrajetSite{0, 99, Annexe, 3 * SS, 5};
  ASSERT_TRUE(XiInserer(TableTrajetsSites.Magasin()));
  const std::vector<TypeVueTrajet> TrajetsAvant = Trajets();
  const auto CompteursAvant = CompteursTables;
  Oublier();

  EXPECT_FALSE(Executer(CM_CREER_SITE, 0, Nom("Gymnase") + Octets{0} + LE32(1)));
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Statut, 0);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, LE32(0));
  EXPECT_EQ(Sites(), SitesAvant);
  EXPECT_EQ(Trajets(), TrajetsAvant);
  EXPECT_EQ(CompteursTables, CompteursAvant);
  // The rows written meanwhile are free slots again, and the clients were told.
  const std::vector<Octets> FichierApres = LignesFichier(".SIT", SS);
  ASSERT_EQ(FichierApres.size(), FichierAvant.size() + 1);
  EXPECT_EQ(FichierApres.back(), Octets(SS, 0xFF));
  ASSERT_FALSE(Serveur.Ordres.empty());
  EXPECT_EQ(Serveur.Ordres.back().Operation, OperationSuppression);
  EXPECT_EQ(Serveur.Ordres.back().Ident, 3 * SS);
}

// ---- Changing and deleting sites ------------------------------------------------------------------

TEST_F(TEssaiSites, LeSiteParDefautNeSeRenommeNiNeSeSupprime) {
  Ouvrir();
  const uint32_t Annexe = CreerSite("Annexe"), Stade = CreerSite("Stade");
  Oublier();
  const struct {
    const char* Quoi;
    uint32_t Code, Valeur;
    Octets Donnees;
    bool Resultat;
  } Cas[] = {
      {"renommer le site par defaut", CM_MODIFIER_NOM_SITE, SS, Nom("Autre"), false},
      {"supprimer le site par defaut", CM_SUPPRIMER_SITE, SS, {}, false},
      {"renommer une liste qui le contient", CM_MODIFIER_NOM_TABLEAU_SITES, 0, Nom("Autre") + Ensemble({int32_t(SS)}),
       false},
      {"renommer une ligne absente", CM_MODIFIER_NOM_SITE, 9 * SS, Nom("Autre"), false},
      {"renommer sous un nom pris", CM_MODIFIER_NOM_SITE, Annexe, Nom("stade"), false},
      {"supprimer une ligne absente", CM_SUPPRIMER_SITE, 9 * SS, {}, false},
  };
  const std::vector<TypeVueSite> Avant = Sites();
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Quoi);
    EXPECT_EQ(Executer(C.Code, C.Valeur, C.Donnees), C.Resultat);
    EXPECT_EQ(Sites(), Avant);
    EXPECT_TRUE(Serveur.Ordres.empty());
  }

  // A list of deletions goes on past the default site and answers the rows it deleted.
  EXPECT_TRUE(Executer(CM_SUPPRIMER_SITES_DU_TABLEAU, 0, Ensemble({int32_t(SS), int32_t(Annexe), 77})));
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Code, CM_SUPPRIMER_SITES_DU_TABLEAU);
  EXPECT_EQ(Serveur.Reponses[0].Statut, 1);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, Ensemble({int32_t(Annexe)}));

  // Deleting all leaves the default site alone, without a journey.
  EXPECT_TRUE(Executer(CM_SUPPRIMER_TOUS_LES_SITES, 0));
  EXPECT_EQ(Sites(), (std::vector<TypeVueSite>{{SS, 1, Defaut, CouleurSiteParDefaut}}));
  EXPECT_TRUE(Trajets().empty());
  (void)Stade;
}

TEST_F(TEssaiSites, TousLesSitesRecreentLeSiteParDefautQuandIlManque) {
  // A base made in another language: none of its sites is the default one.
  Ouvrir({LigneSite(1, "Main site", 5), LigneSite(2, "Annex", 6)}, {LigneTrajet(1, 1, 2, 30)});
  EXPECT_TRUE(Executer(CM_SUPPRIMER_TOUS_LES_SITES, 0));
  EXPECT_EQ(Sites(), (std::vector<TypeVueSite>{{SS, 3, Defaut, CouleurSiteParDefaut}}));
  EXPECT_TRUE(Trajets().empty());
  EXPECT_FALSE(Executer(CM_CREER_SITES_PAR_DEFAUT, 0));  // it exists now
  EXPECT_EQ(Sites().size(), 1u);
}

TEST_F(TEssaiSites, UnSiteSupprimeEmporteSesTrajetsMaisPasUnSiteEncoreNomme) {
  Ouvrir();
  const uint32_t Annexe = CreerSite("Annexe"), Stade = CreerSite("Stade");
  ASSERT_EQ(Trajets().size(), 6u);
  Oublier();

  // A course or a resource still names the annex: it stays, and so do its journeys.
  static uint32_t GNomme;
  GNomme = Annexe;
  DefinirControleSiteNomme(NS_Ressources, [](uint32_t S) { return S == GNomme; });
  EXPECT_FALSE(Executer(CM_SUPPRIMER_SITE, Annexe));
  EXPECT_EQ(Sites().size(), 3u);
  EXPECT_EQ(Trajets().size(), 6u);
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_TRUE(Executer(CM_SUPPRIMER_SITES_DU_TABLEAU, 0, Ensemble({int32_t(Annexe)})));
  EXPECT_EQ(Serveur.Reponses.back().Donnees, Ensemble({}));

  DefinirControleSiteNomme(NS_Ressources, nullptr);
  Oublier();
  EXPECT_TRUE(Executer(CM_SUPPRIMER_SITE, Annexe));
  EXPECT_TRUE(Serveur.Reponses.empty());
  for (const TypeVueTrajet& T : Trajets()) {
    EXPECT_NE(T.Site1, Annexe);
    EXPECT_NE(T.Site2, Annexe);
  }
  EXPECT_EQ(Trajets().size(), 2u);  // the default site and the stadium, both ways
  // Four journeys, then the site, each written as a free slot and broadcast.
  ASSERT_EQ(Serveur.Ordres.size(), 5u);
  EXPECT_EQ(Serveur.Ordres.back(),
            (TypeOrdre{OperationSuppression, NumerosFichiersTables[CT_SIT], Annexe, Octets(SS, 0xFF)}));
  EXPECT_EQ(LignesFichier(".SIT", SS)[Annexe / SS - 1], Octets(SS, 0xFF));
  EXPECT_EQ(InstanceSites().IdentSite(Stade), 3);
}

TEST_F(TEssaiSites, LesCouleursEtLesNomsChangentUnParUnOuEnListe) {
  Ouvrir();
  const uint32_t Annexe = CreerSite("Annexe"), Stade = CreerSite("Stade");
  Oublier();
  EXPECT_TRUE(Executer(CM_MODIFIER_COULEUR_SITE, SS, LE32(0x0000FF)));  // the default site's colour may change
  EXPECT_TRUE(
      Executer(CM_MODIFIER_COULEUR_TABLEAU_SITES, 0, LE32(0x00FF00) + Ensemble({int32_t(Annexe), int32_t(Stade)})));
  EXPECT_FALSE(Executer(CM_MODIFIER_COULEUR_TABLEAU_SITES, 0, LE32(0x00FF00) + Ensemble({int32_t(Annexe), 5})));
  EXPECT_TRUE(Executer(CM_MODIFIER_NOM_SITE, Annexe, Nom("Annexe Nord")));
  // A length byte above 30 is cut to 30; the last field may end after its text.
  const std::string Long = "Ceci est un nom bien trop long pour un site";
  EXPECT_TRUE(Executer(CM_MODIFIER_NOM_SITE, Stade, Octets{200} + Octets(Long.begin(), Long.end())));
  EXPECT_EQ(Sites(), (std::vector<TypeVueSite>{{SS, 1, Defaut, 0x0000FF},
                                               {2 * SS, 2, "Annexe Nord", 0x00FF00},
                                               {3 * SS, 3, Long.substr(0, 30), 0x00FF00}}));
  EXPECT_EQ(LignesFichier(".SIT", SS)[2], LigneSite(3, Long.substr(0, 30), 0x00FF00));
  EXPECT_TRUE(Serveur.Reponses.empty());  // changes answer through the request's status
  EXPECT_EQ(InstanceSites().NomSite(Annexe), "Annexe Nord");
}

// ---- Journeys ---------------------------------------------------------------------------------------

TEST_F(TEssaiSites, LesTrajetsSeCreentSeModifientEtSeSupprimentParLeursLignes) {
  Ouvrir();
  const uint32_t Annexe = CreerSite("Annexe");
  const uint32_t Stade = CreerSite("Stade");
  // Journeys 1 to 6, the last one from the annex to the stadium.
  ASSERT_TRUE(Executer(CM_SUPPRIMER_TRAJETSITE, 6 * ST));
  Oublier();
  const int32_t NT = NumerosFichiersTables[CT_TSI];
  const struct {
    const char* Quoi;
    Octets Donnees;  // Ident of Site1, of Site2, Duree
    bool Resultat;
  } Creations[] = {
      {"site de depart absent", LE32(9) + LE32(3) + LE32(10), false},
      {"site d'arrivee absent", LE32(2) + LE32(9) + LE32(10), false},
      {"paire existante", LE32(3) + LE32(2) + LE32(10), false},
      {"code impossible", LE32(2) + LE32(3) + LE32(std::numeric_limits<int32_t>::min()), false},
      {"paire libre", LE32(2) + LE32(3) + LE32(TrajetPasLaMemeSemaine), true},
  };
  for (const auto& C : Creations) {
    SCOPED_TRACE(C.Quoi);
    Oublier();
    EXPECT_EQ(Executer(CM_CREER_TRAJETSITE, 0, C.Donnees), C.Resultat);
    ASSERT_EQ(Serveur.Reponses.size(), 1u);
    EXPECT_EQ(Serveur.Reponses[0].Statut, C.Resultat ? 1 : 0);
    EXPECT_EQ(Serveur.Reponses[0].Donnees, LE32(C.Resultat ? 6 * ST : 0));
    EXPECT_EQ(Serveur.Ordres.size(), C.Resultat ? 1u : 0u);
  }
  EXPECT_EQ(Trajets()[5], (TypeVueTrajet{6 * ST, 7, Annexe, Stade, TrajetPasLaMemeSemaine}));
  EXPECT_EQ(Serveur.Ordres[0], (TypeOrdre{OperationInsertion, NT, 6 * ST, LigneTrajet(7, 2, 3, -2147483647)}));

  Oublier();
  EXPECT_TRUE(Executer(CM_MODIFIER_DUREETRAJET_TRAJETSITE, 6 * ST, LE32(-3)));
  EXPECT_FALSE(Executer(CM_MODIFIER_DUREETRAJET_TRAJETSITE, 6 * ST, LE32(std::numeric_limits<int32_t>::min())));
  EXPECT_FALSE(Executer(CM_MODIFIER_DUREETRAJET_TRAJETSITE, 40 * ST, LE32(5)));
  EXPECT_EQ(LignesFichier(".TSI", ST)[5], LigneTrajet(7, 2, 3, -3));
  EXPECT_FALSE(Executer(CM_MODIFIER_DUREETRAJET_TABLEAU_TRAJETSSITE, 0, LE32(45) + Ensemble({int32_t(ST), 40 * ST})));
  EXPECT_TRUE(Executer(CM_MODIFIER_DUREETRAJET_TABLEAU_TRAJETSSITE, 0, LE32(50) + Ensemble({int32_t(2 * ST)})));
  EXPECT_EQ(Trajets()[0].Duree, 45);
  EXPECT_EQ(Trajets()[1].Duree, 50);
  EXPECT_EQ(Serveur.Ordres.size(), 3u);

  Oublier();
  EXPECT_TRUE(Executer(CM_SUPPRIMER_TRAJETSSITE_DU_TABLEAU, 0, Ensemble({int32_t(ST), 40 * ST, int32_t(6 * ST)})));
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, Ensemble({int32_t(ST), int32_t(6 * ST)}));
  EXPECT_FALSE(Executer(CM_SUPPRIMER_TRAJETSITE, int32_t(ST)));
  EXPECT_TRUE(Executer(CM_CREER_TRAJETSSITE_PAR_DEFAUT, 0));
  EXPECT_EQ(Trajets().size(), 4u);
  EXPECT_TRUE(Executer(CM_SUPPRIMER_TOUS_LES_TRAJETSSITE, 0));
  EXPECT_TRUE(Trajets().empty());
  EXPECT_EQ(Sites().size(), 3u);
}

// ---- Malformed requests ---------------------------------------------------------------------------

TEST_F(TEssaiSites, UneRequeteMalFormeeNeChangeRien) {
  Ouvrir();
  const uint32_t Annexe = CreerSite("Annexe");
  const std::string Texte = "Gymnase";
  const struct {
    const char* Quoi;
    uint32_t Code, Valeur;
    Octets Donnees;
  } Cas[] = {
      {"nom plus long que les donnees", CM_CREER_SITE, 0, Octets{10, 'A', 'B', 'C'}},
      {"creation sans couleur", CM_CREER_SITE, 0, Nom(Texte)},
      {"creation sans octet de bourrage", CM_CREER_SITE, 0, Nom(Texte) + LE32(5)},
      {"renommage coupe dans son texte", CM_MODIFIER_NOM_SITE, Annexe, Octets{7, 'G', 'y', 'm'}},
      {"renommage sans donnees", CM_MODIFIER_NOM_SITE, Annexe, {}},
      {"liste de noms trop courte pour son nombre", CM_MODIFIER_NOM_TABLEAU_SITES, 0, Nom(Texte) + LE32(1000)},
      {"liste de noms au nombre negatif", CM_MODIFIER_NOM_TABLEAU_SITES, 0, Nom(Texte) + LE32(-1)},
      {"couleur coupee", CM_MODIFIER_COULEUR_SITE, Annexe, Octets{1, 2, 3}},
      {"liste de couleurs trop courte", CM_MODIFIER_COULEUR_TABLEAU_SITES, 0,
       LE32(1) + LE32(3) + LE32(int32_t(Annexe))},
      {"suppressions trop courtes", CM_SUPPRIMER_SITES_DU_TABLEAU, 0, LE32(2) + LE32(int32_t(Annexe))},
      {"trajet coupe", CM_CREER_TRAJETSITE, 0, LE32(1) + LE32(2)},
      {"duree coupee", CM_MODIFIER_DUREETRAJET_TRAJETSITE, ST, Octets{1}},
      {"durees en liste trop courte", CM_MODIFIER_DUREETRAJET_TABLEAU_TRAJETSSITE, 0, LE32(5) + LE32(1)},
      {"suppressions de trajets trop courtes", CM_SUPPRIMER_TRAJETSSITE_DU_TABLEAU, 0, LE32(3)},
      {"activation sans octet", CM_MODIFIER_ACTIVATIONSITE, 0, {}},
      {"pause sans octet", CM_MODIFIER_ACTIVATIONPAUSESITE2, 0, {}},
      {"code inconnu de la famille", 0x80300400, 0, {}},
      {"code inconnu des reglages", 0x8032020A, 5, {}},
  };
  const std::vector<TypeVueSite> SitesAvant = Sites();
  const std::vector<TypeVueTrajet> TrajetsAvant = Trajets();
  const TypeParametresSites ReglagesAvant = InstanceSites().ParametresSites();
  const auto CompteursAvant = CompteursTables;
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Quoi);
    Oublier();
    EXPECT_FALSE(Executer(C.Code, C.Valeur, C.Donnees));
    EXPECT_EQ(Sites(), SitesAvant);
    EXPECT_EQ(Trajets(), TrajetsAvant);
    EXPECT_EQ(InstanceSites().ParametresSites(), ReglagesAvant);
    EXPECT_EQ(CompteursTables, CompteursAvant);
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_TRUE(Serveur.Reponses.empty());
    EXPECT_TRUE(Serveur.DiffusionsRecues.empty());
    EXPECT_EQ(ProfondeurCommandes(), 0u);
  }
  // The facade answers False for a family that is not its own.
  EXPECT_FALSE(InstanceSites().ExecuterCommande(0x00070000, 0x80070100, 0, 0, nullptr));
}

// ---- Settings ---------------------------------------------------------------------------------------

TEST_F(TEssaiSites, UnReglageChangeReecritLEnTeteMarqueLaBaseEtSeDiffuse) {
  // An open base whose header is the settings block alone.
  static int32_t GEcritures;
  GEcritures = 0;
  CrochetEcritureEntete = [](TFlux& Flux) {
    ++GEcritures;
    InstanceSites().EcrireParametres(Flux);
  };
  ASSERT_TRUE(CreerFichiersBase(NomBaseCourante, 1, false));
  ASSERT_TRUE(OuvrirFichiersBase(false, 1));
  Ouvrir();
  GEcritures = 0;
  InstanceSites().Reinitialiser();  // 20 places a day: pauses 1, 10, 19

  const struct {
    const char* Quoi;
    uint32_t Code, Valeur;
    Octets Donnees;
    bool Resultat;
    bool Change;
    int32_t ValeurDiffusee;
    Octets DonneesDiffusees;
  } Cas[] = {
      {"activation", CM_MODIFIER_ACTIVATIONSITE, 0, {2}, true, true, 0, {2}},
      {"activation inchangee", CM_MODIFIER_ACTIVATIONSITE, 0, {2}, true, false, 0, {}},
      {"pause 3 active", CM_MODIFIER_ACTIVATIONPAUSESITE3, 0, {1}, true, true, 0, {1}},
      {"position de la pause 2", CM_MODIFIER_POSITIONPAUSESITE2, 12, {}, true, true, 12, {}},
      {"position inchangee", CM_MODIFIER_POSITIONPAUSESITE2, 12, {}, true, false, 0, {}},
      {"position derniere place", CM_MODIFIER_POSITIONPAUSESITE1, 19, {}, true, true, 19, {}},
      {"position hors de la journee", CM_MODIFIER_POSITIONPAUSESITE1, 20, {}, false, false, 0, {}},
      {"position negative", CM_MODIFIER_POSITIONPAUSESITE3, uint32_t(-1), {}, false, false, 0, {}},
      {"changements des professeurs", CM_MODIFIER_MAXCHANGEMENTSPROFSSITE, 0, {}, true, true, 0, {}},
      {"changements des eleves", CM_MODIFIER_MAXCHANGEMENTSELEVESSITE, 5, {}, true, true, 5, {}},
      {"changements negatifs", CM_MODIFIER_MAXCHANGEMENTSELEVESSITE, uint32_t(-2), {}, false, false, 0, {}},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Quoi);
    Oublier();
    const int32_t EcrituresAvant = GEcritures;
    EXPECT_EQ(Executer(C.Code, C.Valeur, C.Donnees), C.Resultat);
    EXPECT_TRUE(Serveur.Reponses.empty());  // no answer of their own
    EXPECT_EQ(GEcritures, EcrituresAvant + (C.Change ? 1 : 0));
    EXPECT_EQ(Fiche.Marques, C.Change ? 1 : 0);
    if (C.Change) {
      ASSERT_EQ(Serveur.DiffusionsRecues.size(), 1u);
      EXPECT_EQ(Serveur.DiffusionsRecues[0], (TypeDiffusion{C.Code, C.ValeurDiffusee, C.DonneesDiffusees, 1}));
    } else {
      EXPECT_TRUE(Serveur.DiffusionsRecues.empty());
    }
  }
  const TSites& S = InstanceSites();
  EXPECT_EQ(S.ParametresSites(), (TypeParametresSites{2, {{0, 19}, {0, 12}, {1, 19}}, 0, 5}));
  // The header on disk is the block as it stands.
  const Octets Attendu = {2, 0, 0, 0, 0, 0, 0, 0, 19, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0,
                          1, 0, 0, 0, 19, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0};
  const std::string Entete = LireFichierEssai(ChangerExtension(NomBaseCourante, ".SMP"));
  EXPECT_EQ(Octets(Entete.begin(), Entete.end()), Attendu);
}

TEST_F(TEssaiSites, LeBlocDesReglagesFait36OctetsExactsEtRelit) {
  TSites& S = InstanceSites();
  S.Reinitialiser();
  TFluxMemoire Flux;
  Flux.Ecrire("avant", 5);
  // The block is kept as stored, its reserved bytes (each a value of its own) included.
  const Octets Lu = {1, 0xA1, 0xA2, 0xA3, 1, 0xB1, 0xB2, 0xB3, 2, 0, 0, 0, 0, 0xC1, 0xC2, 0xC3, 0xFE, 0xFF, 0xFF, 0xFF,
                     7, 0xD1, 0xD2, 0xD3, 17, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
  TFluxMemoire Source(Lu.data(), Lu.size());
  S.LireParametres(Source);
  const TypeParametresSites Attendus{
      1, {{1, 2}, {0, -2}, {7, 17}}, 4, 2147483647, {0xA1, 0xA2, 0xA3, 0xB1, 0xB2, 0xB3, 0xC1, 0xC2, 0xC3, 0xD1, 0xD2, 0xD3}};
  EXPECT_EQ(S.ParametresSites(), Attendus);
  S.EcrireParametres(Flux);
  ASSERT_EQ(Flux.Taille(), 5 + 36);
  EXPECT_EQ(Octets(Flux.Octets().begin() + 5, Flux.Octets().end()), Lu);
  EXPECT_TRUE(S.PauseActive(1));
  EXPECT_FALSE(S.PauseActive(2));
  EXPECT_TRUE(S.PauseActive(3));

  // A stream that ends first: the settings stay as they were.
  TFluxMemoire Court(Lu.data(), 35);
  EXPECT_THROW(S.LireParametres(Court), EErreurLectureFlux);
  EXPECT_EQ(S.ParametresSites(), Attendus);
  // The defaults hold no reserved byte.
  S.Reinitialiser();
  EXPECT_EQ(S.ParametresSites().Reserve, (std::array<uint8_t, NombreOctetsReservesSites>{}));
}

TEST_F(TEssaiSites, LesAccesseursRepondentSelonLeGenreEtLeNumero) {
  Ouvrir();
  const uint32_t Annexe = CreerSite("Annexe");
  TSites& S = InstanceSites();
  S.Reinitialiser();  // 20 places a day
  const struct {
    int32_t N;
    bool Active;
    int32_t Position;
  } Pauses[] = {{0, false, 19}, {1, false, 1}, {2, false, 10}, {3, false, 19}, {4, false, 19}};
  for (const auto& P : Pauses) {
    EXPECT_EQ(S.PauseActive(P.N), P.Active) << P.N;
    EXPECT_EQ(S.PositionPause(P.N), P.Position) << P.N;
  }
  ASSERT_TRUE(Executer(CM_MODIFIER_MAXCHANGEMENTSPROFSSITE, 1));
  ASSERT_TRUE(Executer(CM_MODIFIER_MAXCHANGEMENTSELEVESSITE, 2));
  const int32_t Maxima[] = {1, 2, 2, 2, 2, 20, 20};  // kinds 0 to 6
  for (uint8_t G = 0; G < 7; ++G) EXPECT_EQ(S.MaxChangements(G), Maxima[G]) << int(G);
  // The default site for every kind but the groups, which get none.
  EXPECT_EQ(S.SiteParDefaut(0), SS);
  EXPECT_EQ(S.SiteParDefaut(1), 0u);
  EXPECT_EQ(S.SiteParDefaut(5), SS);
  uint32_t Site = 0;
  EXPECT_TRUE(S.SiteOuDefaut(2, Site, 5));
  EXPECT_EQ(Site, Annexe);
  EXPECT_FALSE(S.SiteOuDefaut(42, Site, 5));
  EXPECT_EQ(Site, SS);
  EXPECT_FALSE(S.SiteOuDefaut(42, Site, 1));
  EXPECT_EQ(Site, 0u);
  EXPECT_EQ(S.IdentSite(Annexe), 2);
  EXPECT_EQ(S.IdentSite(0), 0);
  EXPECT_EQ(S.IdentSite(7 * SS), 0);
  EXPECT_EQ(S.NomSite(SS), Defaut);
  EXPECT_EQ(S.NomSite(7 * SS), "");
  // None of them moves the current rows.
  ASSERT_TRUE(XiAllerA(TableSites.Magasin(), 2));
  const uint32_t Avant = TableSites.NumeroCourant();
  S.NomSite(SS);
  S.SiteParDefaut(0);
  S.SiteOuDefaut(1, Site, 0);
  EXPECT_EQ(TableSites.NumeroCourant(), Avant);
  EXPECT_EQ(TableSites.Ligne().NumeroEnregistrement, Annexe);
}

// ---- Files --------------------------------------------------------------------------------------------

TEST_F(TEssaiSites, UnTrajetVersUnSiteDisparuNEstPasCharge) {
  Ouvrir({LigneSite(5, "Annexe", 1), LigneSite(9, "Stade", 2),
          LigneSite(12, std::string(30, 'x'), 3)},
         {LigneTrajet(3, 5, 9, 15), LigneTrajet(8, 9, 7, 15), LigneTrajet(4, 9, 5, TrajetPasEnQuatreSemaines),
          LigneTrajet(6, 5, 12, std::numeric_limits<int32_t>::min())});
  EXPECT_EQ(Sites(), (std::vector<TypeVueSite>{{SS, 5, "Annexe", 1}, {2 * SS, 9, "Stade", 2},
                                               {3 * SS, 12, std::string(30, 'x'), 3}}));
  // The journey to site 7, which no longer exists, and the one whose code is none stay out.
  EXPECT_EQ(Trajets(), (std::vector<TypeVueTrajet>{{ST, 3, SS, 2 * SS, 15},
                                                   {3 * ST, 4, 2 * SS, SS, TrajetPasEnQuatreSemaines}}));
  // The counters reach the largest identifiers read.
  EXPECT_EQ(CompteursTables[CompteurSites], 12u);
  EXPECT_EQ(CompteursTables[CompteurTrajets], 8u);
  // No default site was added to a table that had rows, and a new site takes the next identifier.
  EXPECT_EQ(CreerSite("Gymnase"), 4 * SS);
  EXPECT_EQ(InstanceSites().IdentSite(4 * SS), 13);
}

// A row torn by a power cut is left out and counted with the file's bad fields; what a site row may
// hold (a name of 30 characters, any colour) still loads. Its identifier, when one, is never given again.
TEST_F(TEssaiSites, UneLigneDeSiteDechireeEstLaisseeDeCoteEtComptee) {
  const struct {
    const char* Nom;
    Octets Ligne;
    bool Refusee;
    uint32_t Compteur;
  } Cas[] = {
      {"name length byte of 31", LE32(12) + Octets{31} + Octets(30, 'x') + Octets{0} + LE32(3), true, 12},
      {"name of 0xFF bytes", LE32(12) + Octets(32, 0xFF) + LE32(0xFFFFFFFF), true, 12},
      {"number -1", LigneSite(-1, "Gymnase", 3), true, 9},
      {"number 0", LigneSite(0, "Gymnase", 3), true, 9},
      // (all 40 bytes 0xFF would be a free slot)
      {"number -1 and a name of 0xFF bytes", LE32(-1) + Octets(32, 0xFF) + LE32(0), true, 9},
      {"30 characters, colour 0xFFFFFFFF", LigneSite(12, std::string(30, 'x'), 0xFFFFFFFF), false, 12},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Nom);
    LibererToutesTables();
    CompteursTables.fill(0);
    Ouvrir({LigneSite(5, "Annexe", 1), C.Ligne, LigneSite(9, "Stade", 2)});
    std::vector<TypeVueSite> Attendus{{SS, 5, "Annexe", 1}, {3 * SS, 9, "Stade", 2}};
    if (!C.Refusee) Attendus.insert(Attendus.begin() + 1, {2 * SS, 12, std::string(30, 'x'), 0xFFFFFFFF});
    EXPECT_EQ(Sites(), Attendus);
    EXPECT_EQ(CompteursTables[CompteurSites], C.Compteur);
    if (C.Refusee) {
      ASSERT_EQ(BilanChargement().size(), 1u);
      EXPECT_EQ(BilanChargement()[0].Extension, ".SIT");
      EXPECT_EQ(BilanChargement()[0].Abandons[MA_ChampInvalide], 1u);
      EXPECT_EQ(BilanChargement()[0].Lignes, (std::vector<TypeLigneAbandonnee>{{2, MA_ChampInvalide}}));
      // Its slot is kept: a new site goes after it.
      EXPECT_EQ(CreerSite("Gymnase"), 4 * SS);
    } else {
      EXPECT_TRUE(BilanChargement().empty());
    }
  }
}

TEST_F(TEssaiSites, UneBaseEnregistreeSeRelitALIdentique) {
  Ouvrir();
  CreerSite("Annexe", 0x10);
  CreerSite("Stade", 0x20);
  ASSERT_TRUE(Executer(CM_MODIFIER_DUREETRAJET_TRAJETSITE, 2 * ST, LE32(-5)));
  ASSERT_TRUE(Executer(CM_SUPPRIMER_TRAJETSITE, ST));
  ASSERT_TRUE(Executer(CM_MODIFIER_ACTIVATIONSITE, 0, {1}));
  ASSERT_TRUE(Executer(CM_MODIFIER_POSITIONPAUSESITE2, 7));
  const std::vector<TypeVueSite> SitesAvant = Sites();
  const std::vector<TypeVueTrajet> TrajetsAvant = Trajets();
  const auto CompteursAvant = CompteursTables;
  TFluxMemoire Entete;
  InstanceSites().EcrireParametres(Entete);
  const TypeParametresSites ReglagesAvant = InstanceSites().ParametresSites();

  // A fresh start: tables, counters and settings as a new process has them, then the files read.
  LibererToutesTables();
  CompteursTables.fill(0);
  InstanceSites().Reinitialiser();
  CreerToutesTables();
  LireTablesInscrites();
  Entete.SetPosition(0);
  InstanceSites().LireParametres(Entete);
  EXPECT_EQ(Sites(), SitesAvant);
  EXPECT_EQ(Trajets(), TrajetsAvant);
  EXPECT_EQ(CompteursTables[CompteurSites], CompteursAvant[CompteurSites]);
  EXPECT_EQ(CompteursTables[CompteurTrajets], CompteursAvant[CompteurTrajets]);
  EXPECT_EQ(InstanceSites().ParametresSites(), ReglagesAvant);
}

// ---- Durations ----------------------------------------------------------------------------------------

TEST(TexteDureePlaces, HeuresEtMinutesSelonLesPasDeLaGrille) {
  const struct {
    int32_t Pas, H;
    const char* Texte;
  } Cas[] = {
      {2, 6, " 1h30"},    // 3 places of 30 minutes
      {6, 6, " 0h30"},    // 3 places of 10 minutes
      {6, 11, " 0h55"},
      {6, 120, "10h00"},  // ten hours and more: no space
      {4, 3, " 0h22"},
      {4, 15, " 1h52"},
      {2, 41, "10h15"},
      {1, 3, " 1h30"},
      {1, 4, " 2h00"},
      {2, 0, " 0h00"},
      {2, -4, ""},        // no duration is negative
  };
  for (const auto& C : Cas) {
    ASSERT_TRUE(DefinirDimensionsGrille(5, 8, C.Pas));
    EXPECT_EQ(TexteDureePlaces(C.H, "h"), C.Texte) << C.Pas << " " << C.H;
  }
  ASSERT_TRUE(DefinirDimensionsGrille(5, 8, 2));
  EXPECT_EQ(TexteDureePlaces(6, ""), "130");   // no separator: no space either
  {
    TModuleLangueEssai Francais(Langue);
    EXPECT_EQ(TexteDureePlaces(6), " 1h30");  // the language's separator
  }
  ReinitialiserDimensionsGrille();
}

}  // namespace

}  // namespace essai_sites
