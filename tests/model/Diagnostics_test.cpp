// The diagnostics of the places: where each report goes by reason and cause, the filters of the two
// readings, the mask of reasons, the reports dropped outside the block, the lending of a separate
// object, and the strikes of the values per place reported through the registration the unit makes.
#include "model/placement/Diagnostics.h"

#include <cstring>
#include <stdexcept>

#include <gtest/gtest.h>

#include "containers/MethodesMathematique.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/ToutesTables.h"
#include "model/tables/ValeursPlaces.h"
#include "tests/model/DomainesEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_diagnostics {

namespace {

bool EntreeVide(const TypeEntreeDiagnostic& E) {
  static const TypeEntreeDiagnostic Zero{};
  return std::memcmp(&E, &Zero, sizeof E) == 0;
}

TypeDomaineHebdomadaire EnDefaut(const TDiagnostics& D, int32_t Place, int32_t Filtre = 0) {
  TypeDomaineHebdomadaire S = DomaineDe({1});  // overwritten, even for a place outside
  D.SemainesEnDefaut(Place, Filtre, S);
  return S;
}
TypeDomaineHebdomadaire EnDefautBis(const TDiagnostics& D, int32_t Place, int32_t Filtre = 0) {
  TypeDomaineHebdomadaire S = DomaineDe({1});
  D.SemainesEnDefautBis(Place, Filtre, S);
  return S;
}

constexpr TypeDomaineHebdomadaire ToutesSemaines = TypeDomaineHebdomadaire::Semaines(1, 52);

// One report on a fresh object, and what each reading then shows at its place.
TEST(Diagnostics, ChaqueRapportVaOuSaRaisonEtSaCauseLeMettent) {
  struct TypeCas {
    const char* Nom;
    int32_t Place;
    TypeDomaineHebdomadaire Semaines;
    bool DuFaitDUneRessource;
    uint8_t Raison;
    TypeDomaineHebdomadaire JoursFeries;  // SemainesEnDefaut (Place, 0)
    TypeDomaineHebdomadaire Autres;       // SemainesEnDefautBis (Place, 0)
    uint32_t Raisons;                     // RaisonsEnDefaut (Place, all weeks)
  };
  const TypeCas Cas[] = {
      {"an empty report", 12, {}, false, 1, {}, {}, 0},
      {"only bits outside weeks 1 to 52", 12, [] { TypeDomaineHebdomadaire D; D.Inclure(0); D.Inclure(53); return D; }(),
       false, 1, {}, {}, 0},
      {"a public holiday", 12, DomaineDe({3}), false, 15, DomaineDe({3}), {}, 1u << 15},
      {"a public holiday of a resource", 12, DomaineDe({3}), true, 15, DomaineDe({3}), {}, 1u << 15},
      {"reason 7", 4, DomaineDe({8}), false, 7, {}, {}, 1u << 7},
      {"reason 9", 4, DomaineDe({8}), false, 9, {}, {}, 1u << 9},
      {"reason 11", 4, DomaineDe({8}), true, 11, {}, {}, 1u << 11},
      {"reason 12", 4, DomaineDe({8}), false, 12, {}, {}, 1u << 12},
      {"reason 13", 4, DomaineDe({8}), false, 13, {}, {}, 1u << 13},
      {"reason 16", 4, DomaineDe({8}), false, 16, {}, {}, 1u << 16},
      {"reason 17", 4, DomaineDe({8}), false, 17, {}, {}, 1u << 17},
      {"reason 1 from a resource", 4, DomaineDe({8, 9}), true, 1, {}, DomaineDe({8, 9}), 1u << 1},
      {"reason 18", 0, DomaineDe({52}), false, 18, {}, DomaineDe({52}), 1u << 18},
      {"reason 23", 19, DomaineDe({1}), false, 23, {}, DomaineDe({1}), 1u << 23},
      // Reason 0 is the bonus of parallel parts, not a defect.
      {"reason 0", 4, DomaineDe({8}), false, 0, {}, {}, 0},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Nom);
    TDiagnostics D(20);
    D.Signaler(C.Place, C.Semaines, 0, 0, C.DuFaitDUneRessource, C.Raison);
    EXPECT_EQ(EnDefaut(D, C.Place), C.JoursFeries);
    EXPECT_EQ(EnDefautBis(D, C.Place), C.Autres);
    EXPECT_EQ(D.RaisonsEnDefaut(C.Place, ToutesSemaines), C.Raisons);
    // The report is in its own array and in every report's, its reason's set holding its weeks.
    const TDiagnostic& Propre = C.DuFaitDUneRessource ? D.DefautsRessources : D.DefautsCours;
    const TDiagnostic& Autre = C.DuFaitDUneRessource ? D.DefautsCours : D.DefautsRessources;
    EXPECT_TRUE(EntreeVide(Autre.Entree(C.Place)));
    const bool Enregistre = C.Raisons != 0;
    EXPECT_EQ(EntreeVide(D.DefautsTous.Entree(C.Place)), !Enregistre);
    EXPECT_EQ(EntreeVide(Propre.Entree(C.Place)), !Enregistre);
    if (Enregistre) {
      EXPECT_EQ(D.DefautsTous.Entree(C.Place).SemainesParRaison[C.Raison], C.Semaines);
    }
    // No other place moved.
    for (int32_t p = 0; p < D.NombreEntrees(); ++p)
      if (p != C.Place) {
        EXPECT_TRUE(EntreeVide(D.DefautsTous.Entree(p))) << p;
      }
  }
}

// Reports that would write outside the block are dropped, and a reading outside it is empty.
TEST(Diagnostics, UnRapportHorsDuBlocEstIgnore) {
  TDiagnostics D(20);
  D.Signaler(20, DomaineDe({3}), 0, 0, false, 15);
  D.Signaler(-1, DomaineDe({3}), 0, 0, true, 1);
  D.Signaler(5, DomaineDe({3}), 0, 0, false, 24);
  D.Signaler(5, DomaineDe({3}), 0, 0, false, 255);
  for (int32_t p = 0; p < 20; ++p) EXPECT_TRUE(EntreeVide(D.DefautsTous.Entree(p))) << p;
  EXPECT_EQ(EnDefaut(D, 20), TypeDomaineHebdomadaire{});
  EXPECT_EQ(EnDefautBis(D, -1), TypeDomaineHebdomadaire{});
  EXPECT_EQ(D.RaisonsEnDefaut(20, ToutesSemaines), 0u);
  TDiagnostics Vide(0);
  Vide.Signaler(0, DomaineDe({3}), 0, 0, false, 15);
  EXPECT_EQ(EnDefaut(Vide, 0), TypeDomaineHebdomadaire{});
}

// Filter 1 removes the course's placed weeks, 2 keeps only them, 3 keeps only the course's weeks,
// any other keeps all; the two readings filter alike, and join the course's and its resources'.
TEST(Diagnostics, LesFiltresDesDeuxLectures) {
  TDiagnostics D(20);
  D.SemainesCours = DomaineDe({3, 4});
  D.SemainesPotentielles = DomaineDe({3, 4, 5, 6});
  D.Signaler(7, DomaineDe({2, 3}), 0, 0, false, 15);
  D.Signaler(7, DomaineDe({5, 9}), 0, 0, true, 15);
  D.Signaler(7, DomaineDe({2, 3}), 0, 0, true, 2);
  D.Signaler(7, DomaineDe({5, 9}), 0, 0, false, 4);
  const struct {
    int32_t Filtre;
    TypeDomaineHebdomadaire Attendu;
  } Cas[] = {
      {0, DomaineDe({2, 3, 5, 9})}, {1, DomaineDe({2, 5, 9})}, {2, DomaineDe({3})},
      {3, DomaineDe({3, 5})},       {4, DomaineDe({2, 3, 5, 9})}, {-1, DomaineDe({2, 3, 5, 9})},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Filtre);
    EXPECT_EQ(EnDefaut(D, 7, C.Filtre), C.Attendu);
    EXPECT_EQ(EnDefautBis(D, 7, C.Filtre), C.Attendu);
  }
}

// A reason's bit is set when its weeks meet those asked; a reset forgets everything.
TEST(Diagnostics, RaisonsEnDefautCroiseLesSemainesEtReinitialiserEfface) {
  TDiagnostics D(20);
  D.Signaler(3, DomaineDe({10}), 0, 0, false, 4);
  D.Signaler(3, DomaineDe({11, 12}), 0, 0, true, 9);
  EXPECT_EQ(D.RaisonsEnDefaut(3, DomaineDe({13})), 0u);
  EXPECT_EQ(D.RaisonsEnDefaut(3, DomaineDe({10, 13})), 1u << 4);
  EXPECT_EQ(D.RaisonsEnDefaut(3, DomaineDe({10, 12})), 1u << 4 | 1u << 9);
  D.Reinitialiser(true);
  EXPECT_EQ(D.RaisonsEnDefaut(3, ToutesSemaines), 0u);
  EXPECT_TRUE(EntreeVide(D.DefautsCours.Entree(3)) && EntreeVide(D.DefautsRessources.Entree(3)));
}

// The grid's structures, made for the test and put back as found.
class TEssaiDiagnosticsGrille : public testing::Test {
 protected:
  void SetUp() override {
    FExistaient = StructuresGrilleExistent();
    CreerStructuresGrille();
  }
  void TearDown() override {
    DiagnosticsActifs = false;
    if (FExistaient)
      CreerStructuresGrille();
    else
      LibererStructuresGrille();
  }

 private:
  bool FExistaient = false;
};

// The unit's registration: the strikes of the values per place reach `Diagnostics` while they are on.
TEST_F(TEssaiDiagnosticsGrille, LesFrappesDesValeursParPlaceArriventQuandActifs) {
  ASSERT_TRUE(Diagnostics && ValPlaces);
  EXPECT_EQ(Diagnostics->NombreEntrees(), NombrePlaces);
  const int32_t Derniere = NombrePlaces - 1;
  ValPlaces->Occuper(Derniere, DomaineDe({3}), {0, 0, false, 15});
  EXPECT_EQ(EnDefaut(*Diagnostics, Derniere), TypeDomaineHebdomadaire{});  // off: nothing reported
  DiagnosticsActifs = true;
  ValPlaces->Occuper(Derniere, DomaineDe({3}), {0, 0, false, 15});
  ValPlaces->Occuper(0, DomaineDe({4}), {1, 2, true, 1});
  ValPlaces->AjouterValeur(1, DomaineDe({5, 6}), TMethodesMathematique::MoinsInfiniSmallInt, {0, 0, false, 9});
  EXPECT_EQ(EnDefaut(*Diagnostics, Derniere), DomaineDe({3}));
  EXPECT_EQ(EnDefautBis(*Diagnostics, 0), DomaineDe({4}));
  EXPECT_EQ(Diagnostics->DefautsRessources.Entree(0).SemainesParRaison[1], DomaineDe({4}));
  EXPECT_EQ(Diagnostics->RaisonsEnDefaut(1, ToutesSemaines), 1u << 9);
  // Without an object (the structures gone), the strikes go on unreported.
  LibererDiagnostics();
  ValPlaces->Occuper(0, DomaineDe({7}), {0, 0, false, 1});
  EXPECT_EQ(DiagnosticsPlacesActifs(), nullptr);
}

// A lent object stands in for the grid's for its life, and the grid's comes back on every exit.
TEST_F(TEssaiDiagnosticsGrille, UnObjetPreteEstRenduATouteSortie) {
  TDiagnostics* const Grille = Diagnostics.get();
  DiagnosticsActifs = true;
  try {
    TDiagnosticsPretes Pretes(NombrePlaces);
    ASSERT_NE(Diagnostics.get(), Grille);
    ValPlaces->Occuper(2, DomaineDe({3}), {0, 0, false, 15});
    EXPECT_EQ(EnDefaut(*Diagnostics, 2), DomaineDe({3}));
    throw std::runtime_error("sortie");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Diagnostics.get(), Grille);
  EXPECT_EQ(EnDefaut(*Diagnostics, 2), TypeDomaineHebdomadaire{});
}

}  // namespace

}  // namespace essai_diagnostics
