// The constraints that fill the values per place of the course being placed, on the generator's unit
// base: a new course of D places and what it is given, then the starts and weeks struck read back
// through the diagnostics' reasons, and the weighted values read from `ValPlaces`.
#include "model/placement/Contraintes.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "model/placement/Diagnostics.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/OptionsPlacement.h"
#include "model/tables/ParametresBase.h"
#include "tests/generateur/BaseUniteEssai.h"

using essai_generateur::TEssaiBaseUnite;

namespace {

class TEssaiContraintes : public TEssaiBaseUnite {
 protected:
  void SetUp() override {
    TEssaiBaseUnite::SetUp();
    FOptionsAvant = OptionsPlacement;
    ASSERT_TRUE(ValPlaces != nullptr);
    ASSERT_TRUE(Diagnostics != nullptr);
  }
  void TearDown() override {
    OptionsPlacement = FOptionsAvant;
    TEssaiBaseUnite::TearDown();
  }

  // A new simple course of Duree places, not placed, over weeks 1 to 52, holding Ressources over
  // SemainesRelations; the courses table on it.
  static uint32_t CoursAPlacer(int32_t Duree, const std::vector<uint32_t>& Ressources = {},
                               const TypeDomaineHebdomadaire& SemainesRelations = DomaineToutesSemaines) {
    const uint32_t C = NouveauCours();
    for (const uint32_t R : Ressources) EXPECT_NE(Joindre(C, R, SemainesRelations), 0u);
    ModifierCours(C, [Duree](TypeCours& L) {
      L.Duree = Duree;
      L.Etat = EC_APoser;
      L.Place = NombrePlaces;
      L.SemainesPlacees = {};
    });
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), C));
    return C;
  }
  // The computation for the current course over Semaines, with the diagnostics on; the resources visited.
  static int32_t Calculer(const TypeDomaineHebdomadaire& Semaines = DomaineToutesSemaines,
                          bool SansFeries = false) {
    int32_t N = -1;
    AppliquerContraintes(Semaines, true, false, false, SansFeries, N);
    return N;
  }
  // Whether reason Raison struck Place in one of the weeks Semaines.
  static bool Frappe(int32_t Place, uint8_t Raison, const TypeDomaineHebdomadaire& Semaines = DomaineToutesSemaines) {
    return (Diagnostics->RaisonsEnDefaut(Place, Semaines) >> Raison & 1) != 0;
  }
  static std::vector<int32_t> PlacesFrappees(uint8_t Raison, const TypeDomaineHebdomadaire& Semaines = DomaineToutesSemaines) {
    std::vector<int32_t> R;
    for (int32_t p = 0; p < NombrePlaces; ++p)
      if (Frappe(p, Raison, Semaines)) R.push_back(p);
    return R;
  }
  static int16_t Valeur(int32_t Place, int Semaine) { return ValPlaces->CelluleValeurs(Place).ValeurSemaine[Semaine - 1]; }

  std::array<int32_t, NombreOptionsPlacement> FOptionsAvant{};
};

TEST_F(TEssaiContraintes, UnCoursNePasseJamaisLaFinDeSaJournee) {
  for (const int32_t D : {1, 3}) {
    SCOPED_TRACE(D);
    CoursAPlacer(D);
    EXPECT_EQ(Calculer(), 0);
    std::vector<int32_t> Attendues;
    for (int32_t Jour = 0; Jour < NombreJours; ++Jour)
      for (int32_t i = NombrePlacesParJour - D + 1; i < NombrePlacesParJour; ++i)
        Attendues.push_back(Jour * NombrePlacesParJour + i);
    EXPECT_EQ(PlacesFrappees(RaisonContrainteFinDeJour), Attendues);
    EXPECT_TRUE(ValPlaces->CelluleValeurs(NombrePlacesParJour - D).Occupe.EstVide());
  }
}

TEST_F(TEssaiContraintes, LesIndisponibilitesDuCoursFrappentOuPonderentLesDebutsQuiLesRencontrent) {
  const TypeDomaineHebdomadaire S = Semaines(2, 5);
  // Imperative: every start of a 2-place course that meets places 3 and 4, for the row's weeks only.
  {
    const uint32_t C = CoursAPlacer(2);
    ASSERT_TRUE(SaisirIndisponibilite(C, CT_ICR, 3, GenreIndispoStricte, S, 4));
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
    Calculer();
    EXPECT_EQ(PlacesFrappees(RaisonContrainteIndispoCours), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(ValPlaces->CelluleValeurs(3).Occupe, S);
  }
  // Weighted: option 7 times the overlap, on the row's weeks; the others untouched.
  {
    OptionsPlacement[7] = 50;
    const uint32_t C = CoursAPlacer(2);
    ASSERT_TRUE(SaisirIndisponibilite(C, CT_ICR, 3, GenreIndispoPreference, S, 4));
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
    Calculer();
    const struct {
      int32_t Place;
      int16_t Valeur;
    } Cas[] = {{1, 0}, {2, 50}, {3, 100}, {4, 50}, {5, 0}};
    for (const auto& K : Cas) {
      SCOPED_TRACE(K.Place);
      EXPECT_EQ(Valeur(K.Place, 3), K.Valeur);
      EXPECT_EQ(Valeur(K.Place, 6), 0);
    }
    EXPECT_EQ(PlacesFrappees(RaisonContraintePreferenceCours), (std::vector<int32_t>{2, 3, 4}));
    // A weight whose product leaves 16 bits saturates instead of wrapping into the other sign.
    OptionsPlacement[7] = 20000;
    Calculer();
    EXPECT_EQ(Valeur(3, 3), 32767);
    OptionsPlacement[7] = -20000;
    Calculer();
    EXPECT_EQ(Valeur(2, 3), -20000);
    EXPECT_TRUE(ValPlaces->CelluleValeurs(3).Occupe.Contient(3));  // minus infinity: struck
  }
}

TEST_F(TEssaiContraintes, UneLigneEndommageeEstCoupeeALaGrilleOuPassee) {
  const uint32_t C = CoursAPlacer(2);
  ASSERT_TRUE(SaisirIndisponibilite(C, CT_ICR, 3, GenreIndispoStricte, DomaineToutesSemaines, 4));
  ASSERT_TRUE(SaisirIndisponibilite(C, CT_ICR, 10, GenreIndispoStricte, DomaineToutesSemaines, 10));
  // The store's rows changed behind the maintenance's back: one reversed, one past the grid.
  {
    TRetourPosition Retour(TableIndisponibilitesICR);
    void* T = TableIndisponibilitesICR.Magasin();
    for (bool Trouve = XiAllerAuPremier(T, 0); Trouve; Trouve = XiAllerAuSuivant(T, 0)) {
      TypeIndisponibilite& L = TableIndisponibilitesICR.Ligne();
      if (L.Element != C) continue;
      if (L.PlaceDebut == 3) L.PlaceDebut = 9, L.PlaceFin = 1;
      else L.PlaceDebut = static_cast<uint32_t>(NombrePlaces - 1), L.PlaceFin = 0xFFFFFFF0u;
      ASSERT_TRUE(XiModifier(T));
    }
  }
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
  Calculer();
  EXPECT_EQ(PlacesFrappees(RaisonContrainteIndispoCours), (std::vector<int32_t>{NombrePlaces - 2, NombrePlaces - 1}));
}

TEST_F(TEssaiContraintes, UnJourFerieFrappeSaJourneePourSaSemaine) {
  ASSERT_LT(NombreJours, 7);
  const double Lundi = ParametresBase->PremiereDate();
  ASSERT_TRUE(AjouterJourFerie(Lundi + 7 * 3 + 1));            // week 4, day 1
  ASSERT_TRUE(AjouterJourFerie(Lundi + 7 * 5 + NombreJours));  // week 6, a day past the grid
  CoursAPlacer(1);
  Calculer();
  std::vector<int32_t> Jour1;
  for (int32_t i = 0; i < NombrePlacesParJour; ++i) Jour1.push_back(NombrePlacesParJour + i);
  EXPECT_EQ(PlacesFrappees(RaisonContrainteJourFerie), Jour1);
  EXPECT_EQ(ValPlaces->CelluleValeurs(NombrePlacesParJour).Occupe, Semaines(4, 4));
  EXPECT_TRUE(PlacesFrappees(RaisonContrainteJourFerie, Semaines(6, 6)).empty());
  // Outside the weeks asked, or when holidays are ignored: nothing.
  Calculer(Semaines(1, 3));
  EXPECT_TRUE(PlacesFrappees(RaisonContrainteJourFerie).empty());
  Calculer(DomaineToutesSemaines, true);
  EXPECT_TRUE(PlacesFrappees(RaisonContrainteJourFerie).empty());
}

TEST_F(TEssaiContraintes, LesIndisponibilitesDesRessourcesSontCellesDuProprietaire) {
  const uint32_t Prof = Ressource("PR001"), Classe = Ressource("6e A"), Partie = Ressource("6e A G1");
  const uint32_t Groupe = Ressource("LATIN");
  ASSERT_NE(Prof, 0u);
  ASSERT_NE(Partie, 0u);
  ASSERT_TRUE(SaisirIndisponibilite(Prof, CT_IRS, 5, GenreIndispoStricte, Semaines(1, 10), 5));
  ASSERT_TRUE(SaisirIndisponibilite(Classe, CT_IRS, 7, GenreIndispoStricte, Semaines(1, 10), 7));
  ASSERT_TRUE(SaisirIndisponibilite(Groupe, CT_IRS, 9, GenreIndispoStricte, Semaines(1, 10), 9));
  const struct {
    uint32_t Ressource;
    std::vector<int32_t> Frappees;
  } Cas[] = {
      {Prof, {5}},
      {Partie, {7}},  // a part's are its class's
      {Groupe, {}},   // a group is counted and constrains nothing
  };
  for (const auto& K : Cas) {
    CoursAPlacer(1, {K.Ressource}, Semaines(1, 20));
    EXPECT_EQ(Calculer(), 1);
    EXPECT_EQ(PlacesFrappees(RaisonContrainteIndispoRessource), K.Frappees);
    // The weeks of the course's relation with the resource only.
    for (const int32_t p : K.Frappees) EXPECT_EQ(ValPlaces->CelluleValeurs(p).Occupe, Semaines(1, 10));
  }
}

TEST_F(TEssaiContraintes, UnAutreCoursDeLaRessourceFrappeLesDebutsQuiLeChevauchent) {
  const uint32_t Prof = NouvelleRessource(GR_Professeur, "PRX");
  ASSERT_NE(Prof, 0u);
  const struct {
    uint8_t Etat;
    uint8_t Raison;
  } Cas[] = {{EC_Pose, RaisonContrainteOccupation}, {EC_Impose, RaisonContrainteImpose},
             {EC_TjsPose, RaisonContrainteTjsPose}};
  for (const auto& K : Cas) {
    SCOPED_TRACE(static_cast<int>(K.Etat));
    // Another course of the teacher, 2 places from place 5 of day 1, over weeks 1 to 10.
    const uint32_t O = NouveauCours();
    ASSERT_NE(Joindre(O, Prof, Semaines(1, 10)), 0u);
    const int32_t P = NombrePlacesParJour + 5;
    ModifierCours(O, [&](TypeCours& L) {
      L.Place = P;
      L.Duree = 2;
      L.Etat = K.Etat;
    });
    CoursAPlacer(3, {Prof});
    EXPECT_EQ(Calculer(), 1);
    EXPECT_EQ(PlacesFrappees(K.Raison), (std::vector<int32_t>{P - 2, P - 1, P, P + 1}));
    EXPECT_EQ(ValPlaces->CelluleValeurs(P).Occupe, Semaines(1, 10));
    // The other course unplaced again strikes nothing.
    ModifierCours(O, [](TypeCours& L) { L.Etat = EC_Echec; });
  }
  // A damaged row, a course running past its day, is passed by.
  const uint32_t O = NouveauCours();
  ASSERT_NE(Joindre(O, Prof), 0u);
  ModifierCours(O, [](TypeCours& L) {
    L.Place = NombrePlacesParJour - 1;
    L.Duree = 40;
  });
  CoursAPlacer(1, {Prof});
  Calculer();
  EXPECT_TRUE(PlacesFrappees(RaisonContrainteOccupation).empty());
}

TEST_F(TEssaiContraintes, UneExceptionRendPositionsEtDrapeauxEtUnAppelImbriqueEstRefuse) {
  const uint32_t C = CoursAPlacer(1, {Ressource("PR001")});
  const uint32_t Ressources = TableRessources.NumeroCourant(), Relations = TableRelationsCours.NumeroCourant();
  static bool Imbrique = false;
  ContraintesRessource.push_back(std::make_unique<TContrainte>(TContrainte{
      false, nullptr, [] { return true; },
      [](TValPlaces&, const TypeDomaineHebdomadaire&) {
        int32_t N = 0;
        try {
          AppliquerContraintes(DomaineToutesSemaines, false, false, false, false, N);
        } catch (const std::logic_error&) {
          Imbrique = true;
        }
        throw std::runtime_error("constraint failed");
      },
      nullptr, nullptr}));
  const bool DiagnosticsAvant = DiagnosticsActifs;
  int32_t N = 0;
  EXPECT_THROW(AppliquerContraintes(DomaineToutesSemaines, !DiagnosticsAvant, true, true, true, N), std::runtime_error);
  ContraintesRessource.pop_back();
  EXPECT_TRUE(Imbrique);
  EXPECT_FALSE(ContraintesEnCours());
  EXPECT_EQ(DiagnosticsActifs, DiagnosticsAvant);
  EXPECT_FALSE(AvecEvaluation);
  EXPECT_FALSE(SemainesTelles);
  EXPECT_FALSE(IgnorerJoursFeries);
  EXPECT_EQ(TableCours.NumeroCourant(), C);
  EXPECT_EQ(TableRessources.NumeroCourant(), Ressources);
  EXPECT_EQ(TableRelationsCours.NumeroCourant(), Relations);
  // And the next computation runs.
  EXPECT_EQ(Calculer(), 1);
}

}  // namespace
