// The workloads and the room occupancy on the generator's unit base (6 days of 8 one-hour places):
// a teacher's minutes and weighted minutes, courses not placed spread over their weeks, public
// holidays, a split's parent, a single room's percentage, a room group's peak; and the resources that
// requests queue, recomputed by the service at a turn of the application's loop as a fresh computation
// of every resource would make them.
#include "model/resources/Charges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "model/placement/ServicePlacement.h"
#include "model/resources/Cours.h"
#include "model/resources/CumulsFamilles.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/JoursOuvres.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsRessources.h"
#include "runtime/Services.h"
#include "tests/generateur/CommandesEssai.h"
#include "tests/model/OctetsEssai.h"

namespace essai_charges {

using essai_tables::LE32;
using essai_tables::Octets;
using essai_tables::operator+;

struct TypeCharges {
  int32_t Charge, Charge2, Ponderee, Ponderee2;
  friend bool operator==(const TypeCharges&, const TypeCharges&) = default;
};
std::ostream& operator<<(std::ostream& O, const TypeCharges& C) {
  return O << "{" << C.Charge << ", " << C.Charge2 << ", " << C.Ponderee << ", " << C.Ponderee2 << "}";
}

class TEssaiCharges : public essai_generateur::TEssaiCommandes {
 protected:
  void SetUp() override {
    TEssaiCommandes::SetUp();
    FOptions = BlocOptionsPlacement;
    // The grid these figures are written for.
    ASSERT_EQ(NombrePlaces, 48);
    ASSERT_EQ(NombrePlacesParJour, 8);
    ASSERT_EQ(NombrePasParHeure, 1);
    ASSERT_EQ(TableJoursFeries.NombreLignes(), 0);
  }
  void TearDown() override {
    BlocOptionsPlacement = FOptions;
    TEssaiCommandes::TearDown();
  }

  // The workload fields of resource record R, recomputed first when Recalculer.
  static TypeCharges Charges(uint32_t R, bool Recalculer = true) {
    TRetourPosition Retour(TableRessources);
    EXPECT_TRUE(XiAllerA(TableRessources.Magasin(), R));
    if (Recalculer) MettreAJourChargeRessourceCourante();
    EXPECT_EQ(TableRessources.NumeroCourant(), R);
    const TypeRessource& L = TableRessources.Ligne();
    return {L.Charge, L.Charge2, L.ChargePonderee, L.ChargePonderee2};
  }
  // The weighting record of that value.
  static uint32_t Ponderation(uint32_t Valeur) {
    for (const uint32_t P : TablePonderations.Tous()) {
      TRetourPosition Retour(TablePonderations);
      if (XiAllerA(TablePonderations.Magasin(), P) && TablePonderations.Ligne().Valeur == Valeur) return P;
    }
    ADD_FAILURE() << "no weighting " << Valeur;
    return 0;
  }
  // A simple course of Duree places at Place over weeks A to B, NombreSemaines of them; its record.
  uint32_t Cours(int32_t Place, int32_t Duree, int A, int B, int32_t NombreSemaines = -1) {
    const uint32_t C = NouveauCours();
    ModifierCours(C, [&](TypeCours& L) {
      L.Place = Place;
      L.Duree = Duree;
      L.Semaines = L.SemainesPlacees = Semaines(A, B);
      L.NombreSemaines = NombreSemaines < 0 ? B - A + 1 : NombreSemaines;
    });
    return C;
  }
  // Course record C is no longer placed: to place, no placed week.
  void NePlusPlacer(uint32_t C) {
    ModifierCours(C, [](TypeCours& L) {
      L.Place = PlaceNonPlacee;
      L.Etat = EC_APoser;
      L.SemainesPlacees = TypeDomaineHebdomadaire{};
    });
  }
  // The date of weekday Jour in week Semaine.
  static TypeDateHeure Date(int32_t Jour, int32_t Semaine) {
    return TJourKY::DateJourSemaine(Jour, Semaine, ParametresBase->PremiereDate());
  }
  static uint32_t IdentCours(uint32_t C) {
    return static_cast<uint32_t>(TableCours.IdentDe(C, offsetof(TypeCours, Ident)));
  }
  static uint32_t IdentRes(uint32_t R) {
    return static_cast<uint32_t>(TableRessources.IdentDe(R, offsetof(TypeRessource, Ident)));
  }
  static Octets SemainesOctets(const TypeDomaineHebdomadaire& S) {
    return Octets(S.Octets, S.Octets + sizeof S.Octets);
  }

  TypeBlocOptionsPlacement FOptions;
};

// A teacher's minutes, by the Part's figures; each case a new teacher with one course of one hour.
TEST_F(TEssaiCharges, UnProfesseurCompteSesCoursEnMinutesEtEnMinutesPonderees) {
  struct TypeCas {
    const char* Quoi;
    bool Place;
    int32_t NombreSemaines;
    int A, B;
    uint32_t Ponderation;
    uint8_t CompterNonPlaces;
    TypeCharges Attendu;
  };
  const TypeCas Cas[] = {
      {"placed on weeks 1 to 10, one hour weighs one hour", true, 10, 1, 10, 36000, 1, {600, 600, 600, 600}},
      {"weighted 54000: an hour and a half", true, 10, 1, 10, 54000, 1, {600, 600, 900, 900}},
      {"placed, whatever the count of courses not placed", true, 10, 1, 10, 36000, 0, {600, 600, 600, 600}},
      {"not placed and not counted", false, 10, 1, 10, 36000, 0, {0, 0, 0, 0}},
      {"not placed, counted: its 10 hours over its 10 weeks",
       false,
       10,
       1,
       10,
       36000,
       1,
       {600, 600, 600, 600}},
      {"60 minutes twice over 3 weeks: 40 a week", false, 2, 1, 3, 36000, 1, {120, 120, 120, 120}},
      {"60 minutes over 7 weeks: 9, 9, 9, 9, 8, 8, 8", false, 1, 1, 7, 36000, 1, {60, 60, 60, 60}},
  };
  int i = 0;
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    BlocOptionsPlacement.CompterCoursNonPlaces = K.CompterNonPlaces;
    const uint32_t P = NouvelleRessource(GR_Professeur, "PCH" + std::to_string(++i));
    const uint32_t C = Cours(0, 1, K.A, K.B, K.NombreSemaines);
    const uint32_t Pond = Ponderation(K.Ponderation);
    ModifierCours(C, [&](TypeCours& L) { L.Ponderation = L.Ponderation2 = Pond; });
    ASSERT_NE(Joindre(C, P, Semaines(K.A, K.B)), 0u);
    if (!K.Place) NePlusPlacer(C);
    EXPECT_EQ(Charges(P), K.Attendu);
  }
}

// The spread of a course not placed, week by week: the first T mod h weeks take a minute more.
TEST_F(TEssaiCharges, UnCoursNonPlaceRepartitSesMinutesSurSesSemaines) {
  NePlusPlacer(Cours(0, 1, 1, 7, 1));
  struct TypeCas {
    int A, B;
    int64_t Minutes;
  };
  for (const TypeCas K : {TypeCas{1, 7, 60}, {1, 4, 36}, {5, 7, 24}, {4, 5, 17}}) {
    SCOPED_TRACE(testing::Message() << "weeks " << K.A << " to " << K.B);
    EXPECT_EQ(MinutesSemainesCoursCourant(Semaines(K.A, K.B), true), K.Minutes);
  }
  // 60 minutes twice over 3 weeks: 40 each, none more.
  NePlusPlacer(Cours(0, 1, 1, 3, 2));
  EXPECT_EQ(MinutesSemainesCoursCourant(Semaines(2, 2), true), 40);
  EXPECT_EQ(MinutesSemainesCoursCourant(Semaines(1, 3), true), 120);
}

// Week by week and month by month, weighted: a course not placed and floating gives its extra minute
// to its first weeks, and its months hold what its weeks hold.
TEST_F(TEssaiCharges, LesValeursHebdomadairesEtMensuellesSuiventLesSemaines) {
  const uint32_t C = Cours(0, 1, 1, 7, 1);
  NePlusPlacer(C);
  const uint32_t Pond = Ponderation(72000);
  ModifierCours(C, [&](TypeCours& L) {
    L.Flottant = 1;
    L.Ponderation = Pond;
    L.Ponderation2 = Ponderation(18000);
  });
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
  TFixedArrayOfValeurHebdomadaire H1, H2;
  TFixedArrayOfValeurMensuelleKY M1, M2;
  ValeursHebdomadairesEtMensuellesCoursCourant(Semaines(1, 52), H1, H2, M1, M2);
  int64_t Semaine1 = 0, Mois1 = 0, Semaine2 = 0, Mois2 = 0;
  for (uint8_t w = 1; w <= 52; ++w) {
    SCOPED_TRACE(testing::Message() << "week " << int{w});
    // 9 minutes on weeks 1 to 4, 8 on 5 to 7, doubled, then halved.
    const int32_t Attendu = w <= 4 ? 18 : w <= 7 ? 16 : 0;
    EXPECT_EQ(H1.GetValeurSemaine(w), Attendu);
    EXPECT_EQ(H2.GetValeurSemaine(w), Attendu / 2);
    Semaine1 += H1.GetValeurSemaine(w);
    Semaine2 += H2.GetValeurSemaine(w);
  }
  for (int32_t m = 1; m <= 13; ++m) Mois1 += M1.Valeur(m), Mois2 += M2.Valeur(m);
  EXPECT_EQ(Semaine1, 120);
  EXPECT_EQ(Mois1, 120);
  EXPECT_EQ(Semaine2, 60);
  EXPECT_EQ(Mois2, 60);

  // A weighting row that is gone weighs nothing on the weeks of the extra minute, and as row 1
  // (40000 here) on the others: 8 x 40000 / 36000 rounded, then 9 x 40000 / 36000.
  ModifierCours(C, [](TypeCours& L) { L.Ponderation = L.Ponderation2 = 0x7FFF; });
  ASSERT_TRUE(XiAllerA(TablePonderations.Magasin(), 1));
  TablePonderations.Ligne().Valeur = 40000;
  ASSERT_TRUE(XiModifier(TablePonderations.Magasin()));
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
  ValeursHebdomadairesEtMensuellesCoursCourant(Semaines(1, 52), H1, H2, M1, M2);
  EXPECT_EQ(H1.GetValeurSemaine(1), 0);
  EXPECT_EQ(H2.GetValeurSemaine(1), 0);
  EXPECT_EQ(H1.GetValeurSemaine(5), 9);
  EXPECT_EQ(H2.GetValeurSemaine(5), 10);
}

// Public holidays on the course's weekday come off its placed weeks, unless they are kept.
TEST_F(TEssaiCharges, LesJoursFeriesDuJourDuCoursSontRetires) {
  const uint32_t P = NouvelleRessource(GR_Professeur, "PCHF");
  const uint32_t C = Cours(0, 1, 1, 52);
  // Placed on weeks 1 to 10 only, over a course of every week.
  const uint32_t Relation = Joindre(C, P, Semaines(1, 52));
  ASSERT_NE(Relation, 0u);
  ModifierCours(C, [](TypeCours& L) { L.SemainesPlacees = TypeDomaineHebdomadaire::Semaines(1, 10); });
  ModifierRelation(Relation,
                   [](TypeRelationCours& L) { L.Semaines = TypeDomaineHebdomadaire::Semaines(1, 52); });
  const int32_t Jour = ParametresBase->JourDePlace(0);
  EXPECT_EQ(Charges(P).Charge, 600);
  // A holiday on another day, and one on its day in a week it is not held: nothing lost.
  ASSERT_TRUE(AjouterJourFerie(Date(ParametresBase->JourDePlace(NombrePlacesParJour), 3)));
  ASSERT_TRUE(AjouterJourFerie(Date(Jour, 20)));
  EXPECT_EQ(Charges(P).Charge, 600);
  // One on its day in week 3: an hour less.
  ASSERT_TRUE(AjouterJourFerie(Date(Jour, 3)));
  EXPECT_EQ(Charges(P), (TypeCharges{540, 540, 540, 540}));
  BlocOptionsPlacement.GarderJoursFeries = 1;
  EXPECT_EQ(Charges(P).Charge, 600);
}

// The parent row of a split course never counts; its pieces do.
TEST_F(TEssaiCharges, LeParentDUnCoursFractionneNeComptePas) {
  const uint32_t P = NouvelleRessource(GR_Professeur, "PCHP");
  const uint32_t Parent = Cours(0, 1, 1, 10);
  ModifierCours(Parent, [](TypeCours& L) { L.GenreCours = GC_Parent; });
  ASSERT_NE(Joindre(Parent, P, Semaines(1, 10)), 0u);
  EXPECT_EQ(Charges(P), (TypeCharges{0, 0, 0, 0}));
  const uint32_t Piece = Cours(0, 1, 1, 4);
  ModifierCours(Piece, [](TypeCours& L) { L.GenreCours = GC_Piece; });
  ASSERT_TRUE(CreerRelationParenteCours(Parent, Piece));
  ASSERT_NE(Joindre(Piece, P, Semaines(1, 4)), 0u);
  EXPECT_EQ(Charges(P), (TypeCharges{240, 240, 240, 240}));
  // Every table is left where it stood.
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Parent));
  ASSERT_TRUE(XiAllerA(TableRelationsCours.Magasin(), 1));
  ASSERT_TRUE(XiAllerA(TablePonderations.Magasin(), 2));
  EXPECT_EQ(Charges(P).Charge, 240);
  EXPECT_EQ(TableCours.NumeroCourant(), Parent);
  EXPECT_EQ(TableRelationsCours.NumeroCourant(), 1u);
  EXPECT_EQ(TablePonderations.NumeroCourant(), 2u);
}

// A single room's occupancy in percent of the year's place-weeks (52 x 48 = 2496), less the places of
// the working days that are public holidays; a room with no course is at 0.
TEST_F(TEssaiCharges, UneSalleSeuleDonneSonTauxDOccupation) {
  const uint32_t S = NouvelleRessource(GR_Salle, "SCH");
  EXPECT_EQ(Charges(S).Charge, 0);
  // One hour a week all year: 52 place-weeks, 2 %.
  const uint32_t Heure = Cours(0, 1, 1, 52);
  ASSERT_NE(Joindre(Heure, S), 0u);
  EXPECT_EQ(Charges(S), (TypeCharges{2, 3120, 0, 0}));
  // A whole day more: 468 place-weeks, 18 %.
  const uint32_t Journee = Cours(NombrePlacesParJour, NombrePlacesParJour, 1, 52);
  ASSERT_NE(Joindre(Journee, S), 0u);
  EXPECT_EQ(Charges(S).Charge, 18);
  // Ten holidays on a third working day (neither course's): 468 of 2416 place-weeks, 19 %.
  const int32_t Jour = ParametresBase->JourDePlace(2 * NombrePlacesParJour);
  for (int32_t Semaine = 11; Semaine <= 20; ++Semaine) ASSERT_TRUE(AjouterJourFerie(Date(Jour, Semaine)));
  EXPECT_EQ(Charges(S).Charge, 19);
  BlocOptionsPlacement.GarderJoursFeries = 1;
  EXPECT_EQ(Charges(S).Charge, 18);
  BlocOptionsPlacement.GarderJoursFeries = 0;
  // A holiday on a day the grid does not hold takes no place away.
  for (int32_t J = 1; J <= 7; ++J) {
    if (ParametresBase->JoursOuvres() >> J & 1) continue;
    for (int32_t Semaine = 21; Semaine <= 40; ++Semaine) ASSERT_TRUE(AjouterJourFerie(Date(J, Semaine)));
    EXPECT_EQ(Charges(S).Charge, 19);
    break;
  }
}

// A room standing for several rooms: the most of its rooms in use at one place.
TEST_F(TEssaiCharges, UnGroupeDeSallesDonneSonPic) {
  const uint32_t G = NouvelleRessource(GR_Salle, "GCH", 3);
  const uint32_t A = NouvelleRessource(GR_Salle, "GCHA"), B = NouvelleRessource(GR_Salle, "GCHB");
  ASSERT_TRUE(CreerRelationRessources(G, A));
  ASSERT_TRUE(CreerRelationRessources(G, B));
  EXPECT_EQ(Charges(G).Charge, 0);
  ASSERT_NE(Joindre(Cours(0, 1, 1, 52), A), 0u);
  ASSERT_NE(Joindre(Cours(1, 1, 1, 52), A), 0u);
  EXPECT_EQ(Charges(G).Charge, 1);
  ASSERT_NE(Joindre(Cours(0, 1, 30, 52), B), 0u);
  EXPECT_EQ(Charges(G).Charge, 2);
}

// Requests queue the resources whose courses they change; one turn of the application's loop
// recomputes them, as a computation of every resource afresh would.
TEST_F(TEssaiCharges, LesRessourcesDesRequetesSontRecalculeesAuTourDeBoucle) {
  CalculerChargesRessources();
  EXPECT_TRUE(RessourcesAMettreAJour().empty());
  const uint32_t P = NouvelleRessource(GR_Professeur, "PCHR");
  const uint32_t S = NouvelleRessource(GR_Salle, "SCHR");
  const uint32_t C = Cours(0, 1, 1, 52);
  // A teacher joins a course, and a room; the course then takes another weighting.
  ASSERT_TRUE(Executer(CM_AJOUTER_RESSOURCE_AU_COURS, 0,
                       LE32(IdentCours(C)) + LE32(IdentRes(P)) + SemainesOctets(Semaines(1, 52))));
  ASSERT_TRUE(Executer(CM_AJOUTER_RESSOURCE_AU_COURS, 0,
                       LE32(IdentCours(C)) + LE32(IdentRes(S)) + SemainesOctets(Semaines(1, 52))));
  const uint32_t Pond = Ponderation(54000);
  ASSERT_TRUE(Executer(
      0x80190201, IdentCours(C),
      LE32(static_cast<uint32_t>(TablePonderations.IdentDe(Pond, offsetof(TypePonderation, Ident)))) +
          SemainesOctets(Semaines(1, 52))));
  const std::vector<uint32_t> EnAttente = RessourcesAMettreAJour();
  EXPECT_TRUE(std::find(EnAttente.begin(), EnAttente.end(), P) != EnAttente.end());
  EXPECT_TRUE(std::find(EnAttente.begin(), EnAttente.end(), S) != EnAttente.end());
  EXPECT_EQ(Charges(P, false), (TypeCharges{0, 0, 0, 0}));

  // One turn of the loop: the services' step.
  ASSERT_NE(ServiceChargesRessources(), nullptr);
  const bool Actif = ServiceChargesRessources()->GetActif();
  ServiceChargesRessources()->SetActif(true);
  TServicesApplication::ExecuterTousServices();
  ServiceChargesRessources()->SetActif(Actif);
  EXPECT_TRUE(RessourcesAMettreAJour().empty());
  EXPECT_EQ(Charges(P, false), (TypeCharges{3120, 3120, 4680, 4680}));
  std::map<uint32_t, TypeCharges> Apres;
  for (const uint32_t R : TableRessources.Tous()) Apres[R] = Charges(R, false);
  CalculerChargesRessources();
  for (const uint32_t R : TableRessources.Tous()) {
    SCOPED_TRACE(testing::Message() << "resource " << R);
    EXPECT_EQ(Charges(R, false), Apres[R]);
  }
}

// The set is drained only outside a command, and a record that is no resource any more is dropped.
TEST_F(TEssaiCharges, LaFileNeSeVideQuHorsDUneCommande) {
  MettreAJourRessourcesEnAttente();
  const uint32_t P = NouvelleRessource(GR_Professeur, "PCHV");
  AjouterRessourceAMettreAJour(P);
  AjouterRessourceAMettreAJour(0x7FFFFF);
  EmpilerCommande(CM_CREER_STRUCTURES_PAR_DEFAUT);
  EXPECT_EQ(MettreAJourRessourcesEnAttente(), 0);
  DepilerCommande();
  EXPECT_FALSE(RessourcesAMettreAJour().empty());
  EXPECT_EQ(MettreAJourRessourcesEnAttente(), 1);
  EXPECT_TRUE(RessourcesAMettreAJour().empty());
}

// On the realistic base, the computation of every resource in one walk gives each resource the values
// and the family accumulations that its own computation gives it, resource by resource.
class TEssaiChargesRealiste : public essai_generateur::TEssaiBaseUnite {
 protected:
  generateur::TypeTailleBase TailleBase() const override { return generateur::TypeTailleBase::TB_Realiste; }
  // Every resource's four values, and every accumulation row's bytes, by record.
  static std::map<uint32_t, std::vector<int32_t>> Valeurs() {
    std::map<uint32_t, std::vector<int32_t>> V;
    TRetourPosition Retour(TableRessources);
    for (const uint32_t R : TableRessources.Tous()) {
      EXPECT_TRUE(XiAllerA(TableRessources.Magasin(), R));
      const TypeRessource& L = TableRessources.Ligne();
      V[R] = {L.Charge, L.Charge2, L.ChargePonderee, L.ChargePonderee2};
    }
    return V;
  }
  static std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::vector<int32_t>> Cumuls() {
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::vector<int32_t>> V;
    void* T = MagasinCumulsFamilles();
    if (T == nullptr) return V;
    for (bool Trouve = XiAllerAuPremier(T, IndexElementCumulFamille);
         Trouve && V.size() < static_cast<size_t>(NombreCumulsFamilles());
         Trouve = XiAllerAuSuivant(T, IndexElementCumulFamille)) {
      const auto& L = *static_cast<const TypeCumulFamille*>(T);
      std::vector<int32_t>& Cellules = V[{L.Element, L.Famille, L.SousFamille}];
      Cellules = {L.Total1, L.Total2, L.Total3, L.Total4};
      for (const auto* A : {&L.Hebdo1, &L.Hebdo2}) Cellules.insert(Cellules.end(), A->begin(), A->end());
      for (const auto* A : {&L.Mensuel1, &L.Mensuel2}) Cellules.insert(Cellules.end(), A->begin(), A->end());
    }
    return V;
  }
};

TEST_F(TEssaiChargesRealiste, UnPassageSurLesLignesDonneCeQueDonneChaqueRessource) {
  CalculerChargesRessources();
  const auto Ensemble = Valeurs();
  const auto CumulsEnsemble = Cumuls();
  int32_t Professeurs = 0;
  for (const auto& [R, V] : Ensemble) Professeurs += V[2] != 0;
  ASSERT_GT(Professeurs, 10) << "teachers with weighted workloads";
  // Each resource afresh, from values no computation gives.
  for (const uint32_t R : TableRessources.Tous()) {
    ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), R));
    TypeRessource& L = TableRessources.Ligne();
    // A room group's peak is its one value, the weighted values a teacher's alone: the others keep
    // theirs.
    L.Charge = -7;
    if (L.Genre != GR_Salle || L.NombreSalles <= 1) L.Charge2 = -7;
    if (L.Genre == GR_Professeur) L.ChargePonderee = L.ChargePonderee2 = -7;
    ASSERT_TRUE(XiModifier(TableRessources.Magasin()));
    ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), R));
    MettreAJourChargeRessourceCourante();
  }
  auto Seule = Valeurs();
  for (const auto& [R, V] : Ensemble) EXPECT_EQ(Seule[R], V) << "resource " << R;
  EXPECT_TRUE(Cumuls() == CumulsEnsemble);
}

}  // namespace essai_charges
