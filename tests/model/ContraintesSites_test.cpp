// The sites a course uses and the site rules of its resources, on a small base: sites A and B, a
// teacher whose other course stands at place 10 (day 0) on site B, and the course to place, of 2
// places, on site A. The grid is 6 days of 16 places. Every strike is read back through the
// diagnostics' reasons.
#include "model/placement/ContraintesSites.h"

#include <climits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/placement/Diagnostics.h"
#include "model/placement/Sites.h"
#include "model/placement/SitesUtilises.h"
#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "runtime/Flux.h"
#include "runtime/Octets.h"
#include "tests/model/CoursEssai.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_contraintes_sites {

using namespace essai_tables;

namespace {

constexpr int32_t ParJour = 16;

// The 36 bytes of the site settings.
struct TypeReglagesSites {
  uint8_t Activation = 1;
  std::array<int32_t, 3> Pauses{-1, -1, -1};  // position of an active pause, -1 inactive
  int32_t MaxProfesseurs = 10, MaxEleves = 10;
};

class TEssaiContraintesSites : public TEssaiTablesReference {
 protected:
  void SetUp() override {
    TEssaiTablesReference::SetUp();
    InstanceSites().EcrireParametres(FParametresAvant);
    FDiagnosticsAvant = DiagnosticsActifs;
    ASSERT_TRUE(DefinirDimensionsGrille(6, 8, 2));
    Charger();
    ASSERT_TRUE(InstanceSites().CreerSite("A", 1));
    A = TableSites.Ligne().NumeroEnregistrement;
    ASSERT_TRUE(InstanceSites().CreerSite("B", 2));
    B = TableSites.Ligne().NumeroEnregistrement;
    Professeur = Creer(GR_Professeur, "Prof");
    SalleA = CreerSalle("SA", A);
    SalleB = CreerSalle("SB", B);
    Regler({});
    Oublier();
  }
  void TearDown() override {
    DiagnosticsActifs = FDiagnosticsAvant;
    Prete.reset();
    Valeurs.reset();
    FParametresAvant.SetPosition(0);
    InstanceSites().LireParametres(FParametresAvant);
    TEssaiTablesReference::TearDown();
    ReinitialiserDimensionsGrille();
  }

  static uint32_t Creer(uint8_t Genre, std::string_view Nom) {
    return CreerRessource(Genre, "", Nom, true, 0, "") ? TableRessources.NumeroCourant() : 0;
  }
  static uint32_t CreerSalle(std::string_view Nom, uint32_t Site) {
    const uint32_t R = Creer(GR_Salle, Nom);
    if (R == 0 || !XiAllerA(TableRessources.Magasin(), R)) return 0;
    TableRessources.Ligne().Site = Site;
    return TableRessources.Modifier(static_cast<uint32_t>(TableRessources.Ligne().Ident)) ? R : 0;
  }
  static void Regler(const TypeReglagesSites& R) {
    Octets O(TailleParametresSites, 0);
    O[DecalageActivationSites] = R.Activation;
    for (size_t i = 0; i < 3; ++i) {
      O[DecalagePausesSites + TaillePauseSite * i] = R.Pauses[i] >= 0 ? 1 : 0;
      EcrireLE<int32_t>(O.data() + DecalagePausesSites + TaillePauseSite * i + DecalagePositionPause,
                        R.Pauses[i] >= 0 ? R.Pauses[i] : 0);
    }
    EcrireLE<int32_t>(O.data() + DecalageMaxChangementsProfesseurs, R.MaxProfesseurs);
    EcrireLE<int32_t>(O.data() + DecalageMaxChangementsEleves, R.MaxEleves);
    TFluxMemoire F(O.data(), O.size());
    InstanceSites().LireParametres(F);
  }
  // The journey from site S1 to S2 takes that code.
  static void Trajet(uint32_t S1, uint32_t S2, int32_t Code) {
    uint32_t Ligne = 0;
    void* T = TableTrajetsSites.Magasin();
    for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0))
      if (TableTrajetsSites.Ligne().Site1 == S1 && TableTrajetsSites.Ligne().Site2 == S2)
        Ligne = TableTrajetsSites.Ligne().NumeroEnregistrement;
    ASSERT_NE(Ligne, 0u);
    ASSERT_TRUE(InstanceSites().ModifierDureeTrajet(Ligne, Code));
  }
  // A course of Duree places on the weeks Semaines, placed at Place unless it is -1, on site Site.
  static uint32_t Cours(const TypeDomaineHebdomadaire& Semaines, int32_t Place, int32_t Duree, uint32_t Site) {
    const uint32_t C = CreerCoursEssai(Semaines);
    ChangerCoursEssai(C, [&](TypeCours& L) {
      L.Duree = Duree;
      L.Site = Site;
      if (Place >= 0) {
        L.Place = Place;
        L.Etat = EC_Pose;
      }
    });
    return C;
  }
  // The other course O of the teacher at place 10 on site B, and the course to place on site A.
  void DeuxCours(const TypeDomaineHebdomadaire& SemainesO = S(1, 10)) {
    Autre = Cours(SemainesO, 10, 2, B);
    ASSERT_TRUE(AjouterRessourceAuCours(Autre, Professeur, SemainesO));
    Course = Cours(S(1, 10), -1, 2, A);
    ASSERT_TRUE(AjouterRessourceAuCours(Course, Professeur, S(1, 10)));
  }

  // Creates the rules for Course on the weeks W and applies them for the teacher; False when there
  // are none.
  bool Appliquer(const TypeDomaineHebdomadaire& W = S(1, 10)) {
    Valeurs = std::make_unique<TValPlaces>(NombrePlaces, 2);
    Valeurs->Vider(0);
    Prete.reset();
    Prete = std::make_unique<TDiagnosticsPretes>(NombrePlaces);
    DiagnosticsActifs = true;
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), Course));
    std::unique_ptr<TContraintesSites> K = TContraintesSites::Creer(*Valeurs, W, false);
    if (!K) return false;
    EXPECT_TRUE(TrouverNiemeRelationCours(Course, Professeur, 1));
    K->Appliquer(W, Professeur, TableRelationsCours.Ligne().Ident);
    return true;
  }
  // The start places struck for reason Raison in week Semaine.
  static std::set<int32_t> Frappees(uint8_t Raison, int Semaine = 5) {
    std::set<int32_t> R;
    for (int32_t p = 0; p < NombrePlaces; ++p)
      if (Diagnostics->RaisonsEnDefaut(p, S(Semaine, Semaine)) >> Raison & 1) R.insert(p);
    return R;
  }
  static std::set<int32_t> Plage(int32_t a, int32_t b) {
    std::set<int32_t> R;
    for (int32_t p = a; p <= b; ++p) R.insert(p);
    return R;
  }
  static std::set<int32_t> UnionPlaces(std::set<int32_t> A, const std::set<int32_t>& B) {
    A.insert(B.begin(), B.end());
    return A;
  }
  static std::set<int32_t> InterPlaces(const std::set<int32_t>& A, const std::set<int32_t>& B) {
    std::set<int32_t> R;
    for (int32_t p : A)
      if (B.count(p)) R.insert(p);
    return R;
  }
  // The days of week Semaine whose first start is struck for reason 22.
  static std::set<int32_t> JoursInterdits(int Semaine) {
    std::set<int32_t> R;
    for (int32_t j = 0; j < NombreJours; ++j)
      if (Diagnostics->RaisonsEnDefaut(j * ParJour, S(Semaine, Semaine)) >> RaisonSitesInterdit & 1) R.insert(j);
    return R;
  }

  uint32_t A = 0, B = 0, Professeur = 0, SalleA = 0, SalleB = 0, Autre = 0, Course = 0;
  std::unique_ptr<TValPlaces> Valeurs;
  std::unique_ptr<TDiagnosticsPretes> Prete;
  TFluxMemoire FParametresAvant;
  bool FDiagnosticsAvant = false;
};

// ---- The object model ----------------------------------------------------------------------------------

TEST_F(TEssaiContraintesSites, UnSiteHorsDesSemainesDuJeuNAjouteRien) {
  TUsedSitesAvecUtilisateurs U(InstanceSites(), S(1, 10));
  U.AjouterSite(A, S(20, 30), 1, SalleA);
  EXPECT_EQ(U.Nombre(), 0);
  U.AjouterSite(A, S(8, 12), 1, SalleA);
  U.AjouterSite(A, S(1, 2), 2, SalleA);
  U.AjouterSite(0, S(3, 3), 3, SalleB);  // none: the default site
  ASSERT_EQ(U.Nombre(), 2);
  EXPECT_EQ(U.Chercher(A)->Semaines(), S(1, 2) | S(8, 10));
  EXPECT_EQ(U.Chercher(A)->NombreUtilisateurs(), 2);
  EXPECT_EQ(U.Chercher(InstanceSites().SiteParDefaut(0))->Semaines(), S(3, 3));
  bool Ok;
  EXPECT_FALSE(U.Verifier(Ok));
  EXPECT_TRUE(Ok);

  // Cut, taken away, in conflict.
  U.AjouterSite(B, S(9, 9), 4, SalleB);
  std::unique_ptr<TUsedSites> Conflit;
  ASSERT_TRUE(U.SitesEnConflit(S(1, 52), Conflit));
  EXPECT_EQ(Conflit->Semaines(), S(9, 9));
  ASSERT_EQ(Conflit->Nombre(), 1);
  EXPECT_EQ(Conflit->Element(0).Site(), B);
  int32_t Position = -1;
  const TUsedSite* Utilisateur;
  ASSERT_TRUE(Conflit->Element(0).UtilisateurSuivant(Position, Utilisateur));
  EXPECT_EQ(Utilisateur->Ressource(), SalleB);
  U.Verifier(Ok);
  EXPECT_FALSE(Ok);
  std::unique_ptr<TUsedSites> Reste = U.Retirer(*Conflit);
  EXPECT_EQ(Reste->Chercher(A)->Semaines(), S(1, 2) | S(8, 8) | S(10, 10));
  EXPECT_EQ(Reste->Chercher(B)->Semaines(), S(9, 9));
  U.Restreindre(S(9, 10));
  EXPECT_EQ(U.Nombre(), 2);
  EXPECT_EQ(U.Semaines(), S(9, 10));
  EXPECT_EQ(U.Chercher(A)->NombreUtilisateurs(), 1);
  std::unique_ptr<TUsedSites> Copie = U.FusionnerCopie(*Reste);
  EXPECT_EQ(Copie->Classe().Nom(), "TUsedSitesAvecUtilisateurs");
  EXPECT_EQ(Copie->UnionSemaines(), S(1, 3) | S(8, 10));
}

TEST_F(TEssaiContraintesSites, SitesUtilisesParLesSallesDuCours) {
  struct TypeCas {
    const char* Nom;
    TypeDomaineHebdomadaire SemainesB;
    bool Resultat;
  };
  const TypeCas Cas[] = {{"a common week", S(5, 6), false}, {"disjoint weeks", S(11, 12), true}};
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Nom);
    const uint32_t Cours = this->Cours(S(1, 12), -1, 2, 0);
    ASSERT_TRUE(AjouterRessourceAuCours(Cours, SalleA, S(1, 6)));
    ASSERT_TRUE(AjouterRessourceAuCours(Cours, SalleB, C.SemainesB));
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
    std::unique_ptr<TUsedSites> U;
    EXPECT_EQ(InstanceSites().SitesUtilises(U, S(1, 52), true, false), C.Resultat);
    ASSERT_EQ(U->Nombre(), 2);
    EXPECT_EQ(U->Chercher(A)->Semaines(), S(1, 6));
    EXPECT_EQ(U->Chercher(B)->Semaines(), C.SemainesB);
    EXPECT_EQ(U->Chercher(B)->NombreUtilisateurs(), 1);
    EXPECT_EQ(TableCours.NumeroCourant(), Cours);
  }
  // A course of its own site: that site alone, on its placed weeks when asked.
  const uint32_t Propre = Cours(S(1, 4), 3, 1, B);
  ASSERT_TRUE(AjouterRessourceAuCours(Propre, SalleA, S(1, 4)));
  ChangerCoursEssai(Propre, [](TypeCours& L) { L.SemainesPlacees = S(2, 3); });
  std::unique_ptr<TUsedSites> U;
  EXPECT_TRUE(InstanceSites().SitesUtilises(U, S(1, 52), false, true));
  ASSERT_EQ(U->Nombre(), 1);
  EXPECT_EQ(U->Chercher(B)->Semaines(), S(2, 3));
}

TEST_F(TEssaiContraintesSites, LesTrajetsEtLeursMarges) {
  struct TypeCas {
    int32_t Code;
    int32_t Places, Jours, Semaines, Marge;
  };
  const TypeCas Cas[] = {
      {60, 2, 0, 0, 0},         {0, 0, 0, 0, 0},           {INT_MAX, ParJour, 0, 0, 0},
      {-1, 0, 1, 0, 0},         {-8, 0, 8, 0, 1},          {-2, 0, 2, 0, 1},
      {-2147483646, 0, 0, 2, 1}, {-2147483645, 0, 0, 4, 3}, {-2147483647, 0, 0, 1, 0},
      {-2147483644, 0, 2147483644, 0, 52},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Code);
    Trajet(A, B, C.Code);
    TUsedSites U(InstanceSites(), S(1, 52));
    U.AjouterSite(A, S(5, 5), 0, 0);
    const TUsedTrajetsSites T(InstanceSites(), U);
    const int32_t Genre = C.Code >= 0 ? TrajetDuree : TrajetInterdit;
    const TUsedTrajetSite* J = T.Trajet(Genre, TrajetPartant, A, B);
    ASSERT_NE(J, nullptr);
    EXPECT_EQ(J->DureeEnPlaces(), C.Places);
    int32_t Jours, Semaines;
    EXPECT_EQ(J->Regle(Jours, Semaines), C.Code < 0);
    EXPECT_EQ(Jours, C.Jours);
    EXPECT_EQ(Semaines, C.Semaines);
    EXPECT_EQ(T.Marge(TrajetPartant), C.Marge);
    // The journeys reaching A are those from B and from the default site, of code 0.
    EXPECT_EQ(T.Marge(TrajetArrivant), 0);
    EXPECT_NE(T.Trajet(TrajetDuree, TrajetArrivant, A, B), nullptr);
    EXPECT_EQ(T.NombreTrajets(TrajetInterdit), C.Code < 0 ? 1 : 0);
    TypeDomaineHebdomadaire E;
    T.ElargirSemaines(S(5, 6), E);
    EXPECT_EQ(E, S(5, std::min(6 + C.Marge, 52)));
    T.ElargirSemaines(S(1, 52), E);
    EXPECT_EQ(E, S(1, 52));
  }
}

// ---- The rules -----------------------------------------------------------------------------------------

TEST_F(TEssaiContraintesSites, RienSansSitesGeres) {
  DeuxCours();
  Trajet(A, B, 60);
  Regler({.Activation = 0});
  EXPECT_FALSE(Appliquer());
  // Nor for a course without a teacher, class or part.
  Regler({});
  const uint32_t SansProfesseur = Cours(S(1, 10), -1, 2, A);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), SansProfesseur));
  TValPlaces V(NombrePlaces, 2);
  EXPECT_EQ(TContraintesSites::Creer(V, S(1, 10), false), nullptr);
}

TEST_F(TEssaiContraintesSites, TempsDeTrajetEtPauses) {
  DeuxCours();
  Trajet(A, B, 60);  // 2 places
  ASSERT_TRUE(Appliquer());
  EXPECT_EQ(Frappees(RaisonSitesTrajet), Plage(7, 8));
  EXPECT_EQ(Frappees(RaisonSitesPause), std::set<int32_t>{});
  EXPECT_EQ(Frappees(RaisonSitesTrajet, 11), std::set<int32_t>{});

  // With an active pause at 6: the course must end before it.
  Regler({.Activation = 2, .Pauses = {6, -1, 14}});
  ASSERT_TRUE(Appliquer());
  EXPECT_EQ(Frappees(RaisonSitesTrajet), Plage(7, 8));
  std::set<int32_t> Pause = Plage(5, 8);
  // After the other course: no active pause is taken past the first inactive one.
  for (int32_t p : Plage(12, 14)) Pause.insert(p);
  EXPECT_EQ(Frappees(RaisonSitesPause), Pause);

  // The journey back, of a day's length, strikes the rest of that day only.
  Regler({});
  Trajet(B, A, INT_MAX);
  ASSERT_TRUE(Appliquer());
  EXPECT_EQ(Frappees(RaisonSitesTrajet), UnionPlaces(Plage(7, 8), Plage(12, 15)));
}

TEST_F(TEssaiContraintesSites, TrajetsInterdits) {
  struct TypeCas {
    const char* Nom;
    int32_t Code;
    std::set<int32_t> Semaine4, Semaine5, Semaine6;  // the days struck whole (day 0 is O's)
  };
  const TypeCas Cas[] = {
      {"the same day", -1, {}, {}, {}},
      {"3 days", -3, {4, 5}, {1, 2}, {}},
      // 7 working days: week 4 whole and Saturday of week 3 before; the 5 days after O and 2 more.
      {"8 days", -8, {0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {0, 1}},
      {"the same week", TrajetPasLaMemeSemaine, {}, {1, 2, 3, 4, 5}, {}},
      {"2 weeks", TrajetPasEnDeuxSemaines, {0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Nom);
    DeuxCours(S(5, 5));
    Trajet(A, B, C.Code);
    Trajet(B, A, C.Code);
    ASSERT_TRUE(Appliquer());
    // The rest of O's day in week 5, the starts that overlap O left to the occupation rule.
    EXPECT_EQ(InterPlaces(Frappees(RaisonSitesInterdit), Plage(0, ParJour - 1)), UnionPlaces(Plage(0, 8), Plage(12, 14)));
    EXPECT_EQ(JoursInterdits(4), C.Semaine4);
    EXPECT_EQ(JoursInterdits(5), UnionPlaces(C.Semaine5, {0}));
    EXPECT_EQ(JoursInterdits(6), C.Semaine6);
    EXPECT_EQ(JoursInterdits(3), C.Code == -8 ? std::set<int32_t>{5} : std::set<int32_t>{});
    EXPECT_EQ(JoursInterdits(2), std::set<int32_t>{});
  }
}

// A journey of the most days a code holds ends at once and strikes every week before and after.
TEST_F(TEssaiContraintesSites, LesCodesExtremesFinissentAussitot) {
  DeuxCours(S(5, 5));
  Trajet(A, B, -2147483644);
  Trajet(B, A, -2147483644);
  ASSERT_TRUE(Appliquer());
  for (int w : {1, 4, 6, 10}) EXPECT_EQ(JoursInterdits(w), Plage(0, 5)) << w;
  EXPECT_EQ(JoursInterdits(11), std::set<int32_t>{});  // outside the teacher's weeks
}

// Another course whose row leaves its day or the grid (a damaged file) is skipped, never used to
// index a grid.
TEST_F(TEssaiContraintesSites, UnAutreCoursHorsDeSaJourneeEstIgnore) {
  Regler({.MaxProfesseurs = 0, .MaxEleves = 10});
  DeuxCours();
  Trajet(A, B, 60);
  Trajet(B, A, -2);
  for (const int32_t Place : {ParJour - 1, NombrePlaces + 3, -4}) {
    SCOPED_TRACE(Place);
    ChangerCoursEssai(Autre, [Place](TypeCours& L) { L.Place = Place; });
    ASSERT_TRUE(Appliquer());
    for (const uint8_t R : {RaisonSitesPause, RaisonSitesTrajet, RaisonSitesChangements, RaisonSitesInterdit})
      EXPECT_EQ(Frappees(R), std::set<int32_t>{}) << int{R};
  }
}

TEST_F(TEssaiContraintesSites, ChangementsDeSiteParJour) {
  struct TypeCas {
    int32_t Maximum;
    std::set<int32_t> Frappees;
  };
  const TypeCas Cas[] = {{0, UnionPlaces(Plage(0, 8), Plage(12, 14))}, {1, {}}};
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Maximum);
    Regler({.MaxProfesseurs = C.Maximum, .MaxEleves = 10});
    DeuxCours();
    ASSERT_TRUE(Appliquer());
    EXPECT_EQ(Frappees(RaisonSitesChangements), C.Frappees);
  }
  // Two courses on B around a start on A: two changes pass a maximum of 1.
  Regler({.MaxProfesseurs = 1, .MaxEleves = 10});
  DeuxCours();
  const uint32_t Soir = Cours(S(1, 10), 14, 2, B);
  ASSERT_TRUE(AjouterRessourceAuCours(Soir, Professeur, S(1, 10)));
  ASSERT_TRUE(Appliquer());
  EXPECT_EQ(Frappees(RaisonSitesChangements), Plage(12, 12));
}

TEST_F(TEssaiContraintesSites, SallesDuCoursSurDeuxSites) {
  Autre = 0;
  Course = Cours(S(1, 10), -1, 2, 0);
  ASSERT_TRUE(AjouterRessourceAuCours(Course, Professeur, S(1, 10)));
  ASSERT_TRUE(AjouterRessourceAuCours(Course, SalleA, S(1, 10)));
  ASSERT_TRUE(AjouterRessourceAuCours(Course, SalleB, S(5, 5)));
  ASSERT_TRUE(Appliquer());
  EXPECT_EQ(Frappees(RaisonSitesSallesCours), Plage(0, NombrePlaces - 1));
  EXPECT_EQ(Frappees(RaisonSitesSallesCours, 4), std::set<int32_t>{});
  EXPECT_EQ(Valeurs->CelluleValeurs(0).Occupe & S(1, 10), S(5, 5));
}

// ---- Deleting a site ----------------------------------------------------------------------------------

// A site named by a split course (its parent and piece) and by a room goes with one command: the
// courses get no site and the room the rooms' default site, under that command, then its journeys and
// the site; no row names it after. The default site is still refused.
TEST_F(TEssaiContraintesSites, UnSiteSupprimeNeLaissePersonneLeNommer) {
  const uint32_t Parent = CreerCoursEssai(S(1, 10), false, GC_Parent);
  const uint32_t Piece = CreerCoursEssai(S(1, 10), false, GC_Piece);
  ASSERT_TRUE(CreerRelationParenteCours(Parent, Piece));
  for (const uint32_t C : {Parent, Piece}) ChangerCoursEssai(C, [&](TypeCours& L) { L.Site = A; });
  const uint32_t Autre = Cours(S(1, 10), -1, 1, B);
  Oublier();
  ASSERT_TRUE(InstanceSites().SupprimerSite(A));
  for (const uint32_t C : {Parent, Piece}) {
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
    EXPECT_EQ(TableCours.Ligne().Site, 0u) << C;
    EXPECT_EQ(TableCours.Ligne().CommandeModification, 0x80300300u) << C;
  }
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Autre));
  EXPECT_EQ(TableCours.Ligne().Site, B);
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), SalleA));
  EXPECT_EQ(TableRessources.Ligne().Site, InstanceSites().SiteParDefaut(GR_Salle));
  EXPECT_FALSE(SiteNomme(A));
  void* T = TableTrajetsSites.Magasin();
  for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0)) {
    EXPECT_NE(TableTrajetsSites.Ligne().Site1, A);
    EXPECT_NE(TableTrajetsSites.Ligne().Site2, A);
  }
  EXPECT_EQ(InstanceSites().SiteDeNom("A"), 0u);
  EXPECT_TRUE(Serveur.Reponses.empty());  // no inner command answered
  EXPECT_FALSE(InstanceSites().SupprimerSite(InstanceSites().SiteParDefaut(0)));
}

// ---- Working days across weeks -------------------------------------------------------------------------

TEST_F(TEssaiContraintesSites, DecalerJoursOuvres) {
  struct TypeCas {
    uint8_t Ouvres;
    int32_t Jour, Decalage;
    bool Apres;
    int32_t Resultat, Semaines;
  };
  constexpr uint8_t Cinq = 0b00111110, Sept = 0b11111110;
  const TypeCas Cas[] = {
      {Cinq, 1, 1, true, 2, 0},  {Cinq, 5, 1, true, 1, 1},   {Cinq, 1, 1, false, 5, -1},
      {Cinq, 1, 7, false, 4, -2}, {Cinq, 3, 10, true, 3, 2}, {Cinq, 2, 0, true, 2, 0},
      {Sept, 1, 7, true, 1, 1},  {Sept, 7, 1, true, 1, 1},   {Sept, 1, 8, false, 7, -2},
      {Sept, 3, INT_MAX, true, 4, 306783378},  {Cinq, 1, INT_MAX, false, 4, -429496730},
  };
  const uint8_t Avant = ParametresBase->JoursOuvres();
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(testing::Message() << int{C.Ouvres} << " " << C.Jour << " " << C.Decalage << " " << C.Apres);
    ParametresBase->JoursOuvresBase().SetJours(C.Ouvres);
    int32_t Jour = 0, Semaines = 0;
    ParametresBase->DecalerJoursOuvres(C.Jour, C.Decalage, C.Apres, Jour, Semaines);
    EXPECT_EQ(Jour, C.Resultat);
    EXPECT_EQ(Semaines, C.Semaines);
  }
  ParametresBase->JoursOuvresBase().SetJours(Avant);
}

}  // namespace

}  // namespace essai_contraintes_sites
