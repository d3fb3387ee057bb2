// The constraints that fill the values per place of the course being placed, on the generator's unit
// base: a new course of D places and what it is given, then the starts and weeks struck read back
// through the diagnostics' reasons, and the weighted values read from `ValPlaces`.
#include "model/placement/Contraintes.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "model/placement/Diagnostics.h"
#include "model/resources/Matieres.h"
#include "model/tables/DemiPension.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/OptionsPlacement.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/RelationsMatieres.h"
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
  // Another course, placed at Place for Duree places over Semaines, of subject Matiere (0: kept),
  // holding Ressources over those weeks.
  static uint32_t CoursPlace(const std::vector<uint32_t>& Ressources, int32_t Place, int32_t Duree,
                             const TypeDomaineHebdomadaire& SemainesCours = DomaineToutesSemaines, uint32_t Matiere = 0) {
    const uint32_t O = NouveauCours();
    for (const uint32_t R : Ressources) EXPECT_NE(Joindre(O, R, SemainesCours), 0u);
    ModifierCours(O, [&](TypeCours& L) {
      L.Place = Place;
      L.Duree = Duree;
      L.Semaines = L.SemainesPlacees = SemainesCours;
      if (Matiere != 0) L.Matiere = Matiere;
    });
    return O;
  }
  // The starts of day Jour of the grid struck for Raison, as places of the day.
  static std::vector<int32_t> FrappeesDuJour(int32_t Jour, uint8_t Raison,
                                             const TypeDomaineHebdomadaire& S = DomaineToutesSemaines) {
    std::vector<int32_t> R;
    for (int32_t i = 0; i < NombrePlacesParJour; ++i)
      if (Frappe(Jour * NombrePlacesParJour + i, Raison, S)) R.push_back(i);
    return R;
  }
  // The subjects' records, in record order.
  static std::vector<uint32_t> Matieres() {
    std::vector<uint32_t> R;
    TRetourPosition Retour(TableMatieres);
    void* T = TableMatieres.Magasin();
    for (bool Trouve = XiAllerAuPremier(T, 0); Trouve; Trouve = XiAllerAuSuivant(T, 0)) R.push_back(TableMatieres.NumeroCourant());
    return R;
  }
  static void MaximaMatiere(uint32_t M, int32_t Jour, int32_t Semaine) {
    TRetourPosition Retour(TableMatieres);
    ASSERT_TRUE(XiAllerA(TableMatieres.Magasin(), M));
    TableMatieres.Ligne().MaxHeuresJour = Jour;
    TableMatieres.Ligne().MaxHeuresHebdo = Semaine;
    ASSERT_TRUE(XiModifier(TableMatieres.Magasin()));
  }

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

// A class is taken by its parts' courses and a part by its class's; a group counts and constrains nothing.
TEST_F(TEssaiContraintes, LesCoursDesComposantesOccupentLaRessource) {
  const uint32_t Classe = Ressource("6e A"), Partie = Ressource("6e A G1"), Groupe = Ressource("LATIN");
  const TypeDomaineHebdomadaire S = Semaines(40, 41);
  const int32_t P = 5 * NombrePlacesParJour + 6;
  const struct {
    uint32_t DeLAutre, DuCours;
    bool Frappe;
  } Cas[] = {{Classe, Partie, true}, {Partie, Classe, true}, {Classe, Groupe, false}, {Groupe, Groupe, false}};
  for (const auto& K : Cas) {
    SCOPED_TRACE(&K - Cas);
    CoursAPlacer(1, {K.DuCours});
    Calculer(S);
    ASSERT_FALSE(Frappe(P, RaisonContrainteOccupation, S));
    const uint32_t O = CoursPlace({K.DeLAutre}, P, 1, S);
    CoursAPlacer(1, {K.DuCours});
    Calculer(S);
    EXPECT_EQ(Frappe(P, RaisonContrainteOccupation, S), K.Frappe);
    if (K.DuCours == Groupe) {
      EXPECT_TRUE(ValPlaces->CelluleValeurs(P).Occupe.EstVide());
    }
    ModifierCours(O, [](TypeCours& L) { L.Etat = EC_Echec; });
  }
}

// The room group ETAGE1 of 3 rooms (S101 to S103): taken at a place once its rooms are, counting the
// courses of the group, of its rooms and the course's own rows of it; an ordinary room of it is taken
// where the group's courses are.
TEST_F(TEssaiContraintes, LesSallesEtLeurGroupe) {
  const uint32_t Etage = Ressource("ETAGE1"), S101 = Ressource("S101"), S102 = Ressource("S102");
  ModifierRessource(Etage, [](TypeRessource& L) { L.NombreSalles = 3; });
  const TypeDomaineHebdomadaire S = Semaines(40, 41);
  const int32_t P = 5 * NombrePlacesParJour + 6;
  struct TypeCas {
    const char* Nom;
    std::vector<std::vector<uint32_t>> Autres;  // the rooms of each other course at P
    std::vector<uint32_t> DuCours;
    bool Frappe;
  };
  const TypeCas Cas[] = {
      {"two of three rooms used", {{Etage}, {Etage}}, {Etage}, false},
      {"three used: the group's and a room's", {{Etage}, {Etage}, {S102}}, {Etage}, true},
      {"one course holding two of the group", {{Etage, Etage}, {S101}}, {Etage}, true},
      {"two used, the course needs two", {{Etage}, {S102}}, {Etage, Etage}, true},
      {"two used, the course holds the group and S101", {{Etage}, {Etage}}, {Etage, S101}, true},
      {"a room where a course of its group is", {{Etage}}, {S101}, true},
      {"a room beside a course of another room", {{S102}}, {S101}, false},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Nom);
    std::vector<uint32_t> Autres;
    for (const auto& Salles : K.Autres) {
      const uint32_t O = CoursPlace({}, P, 1, S);
      for (const uint32_t R : Salles) ASSERT_NE(Joindre(O, R, S), 0u);
      Autres.push_back(O);
    }
    CoursAPlacer(1, K.DuCours, S);
    Calculer(S);
    EXPECT_EQ(Frappe(P, RaisonContrainteOccupation, S), K.Frappe);
    EXPECT_FALSE(Frappe(P - 1, RaisonContrainteOccupation, S));
    for (const uint32_t O : Autres) ModifierCours(O, [](TypeCours& L) { L.Etat = EC_Echec; });
  }
  // A course that needs more rooms than the group holds finds it full everywhere (reason 5).
  for (const int Rangs : {3, 4}) {
    CoursAPlacer(1, std::vector<uint32_t>(static_cast<size_t>(Rangs), Etage), S);
    Calculer(S);
    // With 3 rows, only where the base's own courses use a room of the group.
    EXPECT_EQ(Frappe(P, RaisonContrainteGroupeSalles, S), Rangs == 4);
    if (Rangs == 4) {
      EXPECT_EQ(PlacesFrappees(RaisonContrainteGroupeSalles, S).size(), static_cast<size_t>(NombrePlaces));
    }
  }
}

// Two parts of one partition: a placed course of the other part, of the same duration, draws the course.
TEST_F(TEssaiContraintes, LesPartiesParallelesSAttirent) {
  const uint32_t G1 = Ressource("6e A G1"), G2 = Ressource("6e A G2");
  const TypeDomaineHebdomadaire S = Semaines(40, 41);
  const int32_t P = 5 * NombrePlacesParJour + 2;
  for (const int32_t Duree : {2, 1}) {
    SCOPED_TRACE(Duree);
    const uint32_t O = CoursPlace({G2}, P, Duree, S);
    CoursAPlacer(2, {G1}, S);
    Calculer(S);
    EXPECT_EQ(Valeur(P, 40), Duree == 2 ? 500 : 0);
    EXPECT_EQ(Valeur(P, 42), 0);
    EXPECT_EQ(Valeur(P + 1, 40), 0);
    ModifierCours(O, [](TypeCours& L) { L.Place = NombrePlaces, L.Etat = EC_Echec; });
  }
}

// Half-board over places 3 to 5 of each day, a service of 2 places: a start that leaves no 2 free
// places in a row there is struck, the teacher's course at places 3 and 4 of day 0 counting in its weeks.
TEST_F(TEssaiContraintes, LaDemiPensionGardeLeTempsDuService) {
  const TypeBooleen Activation = ActivationDemiPension;
  const int32_t Debut = DebutDemiPension, Fin = FinDemiPension, Service = DureeServiceDemiPension;
  const uint8_t Genres = GenresRessourcesDemiPension;
  ActivationDemiPension = true;
  DebutDemiPension = 3, FinDemiPension = 6, DureeServiceDemiPension = 2;
  GenresRessourcesDemiPension = GenresRessourcesDemiPensionParDefaut;
  const uint32_t Prof = NouvelleRessource(GR_Professeur, "PRX"), Salle = NouvelleRessource(GR_Salle, "SX");
  CoursPlace({Prof}, 3, 2, Semaines(1, 10));
  CoursAPlacer(1, {Prof});
  Calculer();
  EXPECT_EQ(FrappeesDuJour(0, RaisonContrainteDemiPension, Semaines(1, 10)), (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(ValPlaces->CelluleValeurs(5).Occupe, Semaines(1, 10));
  for (int32_t Jour = 0; Jour < NombreJours; ++Jour)
    EXPECT_EQ(FrappeesDuJour(Jour, RaisonContrainteDemiPension, Semaines(11, 52)), std::vector<int32_t>{4});
  // A 2-place course: starts 2 and 5 leave places 4-5 and 3-4.
  CoursAPlacer(2, {Prof}, Semaines(11, 52));
  Calculer(Semaines(11, 52));
  EXPECT_EQ(FrappeesDuJour(1, RaisonContrainteDemiPension), (std::vector<int32_t>{3, 4}));
  // Not for a room, nor when off.
  CoursAPlacer(1, {Salle});
  Calculer();
  EXPECT_TRUE(PlacesFrappees(RaisonContrainteDemiPension).empty());
  ActivationDemiPension = false;
  CoursAPlacer(1, {Prof});
  Calculer();
  EXPECT_TRUE(PlacesFrappees(RaisonContrainteDemiPension).empty());
  ActivationDemiPension = Activation;
  DebutDemiPension = Debut, FinDemiPension = Fin, DureeServiceDemiPension = Service;
  GenresRessourcesDemiPension = Genres;
}

// A minimum spacing of 2 places between two courses of a teacher, on the other course's day only.
TEST_F(TEssaiContraintes, LEspacementMinimumEcarteLesDebutsTropProches) {
  const int32_t Avant = EspacementMinimumProfesseur;
  EspacementMinimumProfesseur = 2;
  const uint32_t Prof = NouvelleRessource(GR_Professeur, "PRX");
  const int32_t J = NombrePlacesParJour;  // day 1
  const struct {
    int32_t Place, Duree, D;
    std::vector<int32_t> Frappees;
  } Cas[] = {
      {J + 4, 1, 1, {J + 2, J + 3, J + 5, J + 6}},
      {J + 4, 1, 2, {J + 1, J + 2, J + 5, J + 6}},
      {J + 1, 2, 1, {J, J + 3, J + 4}},             // one place before it in its day
      {J, 1, 1, {J + 1, J + 2}},                    // first of its day: nothing before
      {2 * J - 1, 1, 1, {2 * J - 3, 2 * J - 2}},    // last of its day: nothing after
  };
  for (const auto& K : Cas) {
    SCOPED_TRACE(K.Place * 10 + K.D);
    const uint32_t O = CoursPlace({Prof}, K.Place, K.Duree);
    CoursAPlacer(K.D, {Prof});
    Calculer();
    EXPECT_EQ(PlacesFrappees(RaisonContrainteEspacement), K.Frappees);
    ModifierCours(O, [](TypeCours& L) { L.Etat = EC_Echec; });
  }
  EspacementMinimumProfesseur = Avant;
}

// The subject's maxima and related subjects, for a new class: a daily maximum of 4 strikes a 2-place
// course on a day holding 3 places of the subject and not on one holding 2; the weekly maximum counts
// the week; a related subject takes its day.
TEST_F(TEssaiContraintes, LesMaximaDeLaMatiereEtLesMatieresLiees) {
  const uint32_t Classe = NouvelleRessource(GR_Classe, "CX");
  const std::vector<uint32_t> M = Matieres();
  ASSERT_GE(M.size(), 3u);
  const uint32_t Maths = M[M.size() - 1], Autre = M[M.size() - 2];
  const int32_t J = NombrePlacesParJour;
  CoursPlace({Classe}, J + 1, 3, DomaineToutesSemaines, Maths);      // day 1: 3 places
  CoursPlace({Classe}, 2 * J + 1, 2, DomaineToutesSemaines, Maths);  // day 2: 2 places
  CoursPlace({Classe}, 3 * J + 1, 4, DomaineToutesSemaines, Autre);  // day 3: another subject
  auto Placer = [&](int32_t D) {
    const uint32_t C = CoursAPlacer(D, {Classe});
    ModifierCours(C, [&](TypeCours& L) { L.Matiere = Maths; });
    Calculer();
  };
  OptionsPlacement[8] = -10;
  MaximaMatiere(Maths, 4, 0);
  Placer(2);
  // Day 1: the starts that do not overlap the course of places 1 to 3 (start 0 does); nothing on days 2 and 3.
  EXPECT_EQ(FrappeesDuJour(1, RaisonContrainteMaxJourMatiere), (std::vector<int32_t>{4, 5, 6, 7}));
  EXPECT_TRUE(FrappeesDuJour(2, RaisonContrainteMaxJourMatiere).empty());
  EXPECT_TRUE(FrappeesDuJour(3, RaisonContrainteMaxJourMatiere).empty());
  // The subject spread: 8 x d x option 8 on the course's day, d x option 8 on the days either side.
  EXPECT_EQ(Valeur(0, 5), -30);            // day 0: beside day 1
  EXPECT_EQ(Valeur(2 * J + 5, 5), -160 - 30);  // day 2: its own course, beside day 1
  EXPECT_EQ(Valeur(3 * J + 6, 5), -20);        // day 3: beside day 2
  EXPECT_EQ(Valeur(4 * J + 1, 5), 0);
  // A heavy spreading weight saturates rather than wrapping into a penalty: 8 x 3 x 1500 passes 16 bits.
  OptionsPlacement[8] = 1500;
  MaximaMatiere(Maths, 7, 0);
  Placer(2);
  EXPECT_EQ(Valeur(J + 5, 5), 32767);
  EXPECT_EQ(Valeur(2 * J + 5, 5), 8 * 2 * 1500 + 3 * 1500);
  OptionsPlacement[8] = -10;
  MaximaMatiere(Maths, 4, 0);
  // A 1-place course fits on day 1 (3 + 1 = 4).
  Placer(1);
  EXPECT_TRUE(PlacesFrappees(RaisonContrainteMaxJourMatiere).empty());
  // A maximum a day cannot pass is skipped.
  MaximaMatiere(Maths, NombrePlacesParJour, 0);
  Placer(2);
  EXPECT_TRUE(PlacesFrappees(RaisonContrainteMaxJourMatiere).empty());

  // Weekly: 5 places of the subject in the week leave room for 1 more under 6, not for 2.
  MaximaMatiere(Maths, 0, 6);
  Placer(1);
  EXPECT_TRUE(PlacesFrappees(RaisonContrainteMaxSemaineMatiere).empty());
  Placer(2);
  EXPECT_EQ(FrappeesDuJour(5, RaisonContrainteMaxSemaineMatiere).size(), static_cast<size_t>(J));
  EXPECT_EQ(FrappeesDuJour(1, RaisonContrainteMaxSemaineMatiere), (std::vector<int32_t>{4, 5, 6, 7}));
  EXPECT_EQ(ValPlaces->CelluleValeurs(5 * J).Occupe, DomaineToutesSemaines);
  MaximaMatiere(Maths, 0, 0);

  // Related subjects: a subject without daily maximum is related to itself, so once a day; the day of
  // a course of a related subject is taken, its own places left to the occupation.
  Placer(1);
  EXPECT_EQ(FrappeesDuJour(1, RaisonContrainteMatieresLiees), (std::vector<int32_t>{0, 4, 5, 6, 7}));
  EXPECT_TRUE(FrappeesDuJour(3, RaisonContrainteMatieresLiees).empty());
  ASSERT_TRUE(CreerRelationMatieres(Maths, Autre));
  Placer(1);
  EXPECT_EQ(FrappeesDuJour(3, RaisonContrainteMatieresLiees), (std::vector<int32_t>{0, 5, 6, 7}));
  EXPECT_TRUE(FrappeesDuJour(4, RaisonContrainteMatieresLiees).empty());
}

// The resource's maxima: a teacher's daily maximum of 3 places with 2 used on day 1; a weekly maximum
// counted in 32-bit counters on a 288-place grid, skipped when no week can pass it.
TEST_F(TEssaiContraintes, LesMaximaDeLaRessource) {
  const uint32_t Prof = NouvelleRessource(GR_Professeur, "PRX");
  const int32_t J = NombrePlacesParJour;
  const uint32_t O = CoursPlace({Prof}, J + 2, 2);
  ModifierRessource(Prof, [](TypeRessource& L) { L.MaxHeuresJour = 3; });
  CoursAPlacer(1, {Prof});
  Calculer();
  EXPECT_TRUE(PlacesFrappees(RaisonContrainteMaxJourRessource).empty());
  CoursAPlacer(2, {Prof});
  Calculer();
  EXPECT_EQ(FrappeesDuJour(1, RaisonContrainteMaxJourRessource), (std::vector<int32_t>{0, 4, 5, 6, 7}));
  ModifierRessource(Prof, [](TypeRessource& L) { L.MaxHeuresJour = 0; });
  ModifierCours(O, [](TypeCours& L) { L.Etat = EC_Echec; });

  // 6 days of 48 places: five full days and day 5 holding 19 or 20 places.
  const std::array<int32_t, 3> Grille{NombreJours, NombreHeuresParJour, NombrePasParHeure};
  ASSERT_TRUE(DefinirDimensionsGrille(6, 12, 4));
  ASSERT_EQ(NombrePlaces, 288);
  std::unique_ptr<TValPlaces> Precedentes = std::exchange(ValPlaces, std::make_unique<TValPlaces>(NombrePlaces, 2));
  {
    TDiagnosticsPretes Diag(NombrePlaces);
    for (int32_t Jour = 0; Jour < 5; ++Jour) CoursPlace({Prof}, Jour * 48, 48);
    const uint32_t Dernier = CoursPlace({Prof}, 5 * 48, 19);
    const struct {
      int32_t Max, DureeDernier;
      std::vector<int32_t> Frappees;  // of day 5
    } Cas[] = {{260, 19, {}}, {260, 20, {20, 21, 47}}, {300, 20, {}}, {287, 20, {}}};
    for (const auto& K : Cas) {
      SCOPED_TRACE(K.Max * 100 + K.DureeDernier);
      ModifierRessource(Prof, [&](TypeRessource& L) { L.MaxHeuresHebdo = K.Max; });
      ModifierCours(Dernier, [&](TypeCours& L) { L.Duree = K.DureeDernier; });
      CoursAPlacer(1, {Prof});
      Calculer();
      std::vector<int32_t> Frappees = FrappeesDuJour(5, RaisonContrainteMaxSemaineRessource);
      if (Frappees.size() > 3) Frappees = {Frappees[0], Frappees[1], Frappees.back()};
      EXPECT_EQ(Frappees, K.Frappees);
      EXPECT_TRUE(FrappeesDuJour(0, RaisonContrainteMaxSemaineRessource).empty());
    }
  }
  ValPlaces = std::move(Precedentes);
  ASSERT_TRUE(DefinirDimensionsGrille(Grille[0], Grille[1], Grille[2]));
}

}  // namespace
