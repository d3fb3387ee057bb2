#include "model/tables/LibellesHeures.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/tables/CodesCommandes.h"
#include "model/tables/DimensionsGrille.h"
#include "tests/model/ParametresGlobauxEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_libelles_heures {

using namespace essai_tables;

namespace {

// Hour mark "h", a day of 10 hours of 2 steps.
class TEssaiLibellesHeures : public TEssaiParametresGlobaux {
 protected:
  void SetUp() override {
    TEssaiParametresGlobaux::SetUp();
    ASSERT_TRUE(DefinirDimensionsGrille(1, 10, 2));
  }
  static std::string Debut(int32_t Place) { return (*LibellesHeures)[0][Place].Horaire; }
  static std::string Fin(int32_t Place) { return (*LibellesHeures)[1][Place].Horaire; }
  // Start and end labels of places From to To.
  static std::vector<std::string> Libelles(int32_t De, int32_t A) {
    std::vector<std::string> R;
    for (int32_t p = De; p <= A; ++p) {
      R.push_back(Debut(p));
      R.push_back(Fin(p));
    }
    return R;
  }

  TModuleLangueEssai Langue{ModuleHeures};
};

// The row, 3 unused bytes, the place, then the value.
std::vector<uint8_t> Requete(uint8_t Ligne, int32_t Place, const std::vector<uint8_t>& Valeur) {
  std::vector<uint8_t> R(8 + Valeur.size(), 0);
  R[0] = Ligne;
  EcrireLE<int32_t>(R.data() + 4, Place);
  for (size_t i = 0; i < Valeur.size(); ++i) R[8 + i] = Valeur[i];
  return R;
}

}  // namespace

// Regenerated from 8 o'clock: half-hour places, start labels visible on whole hours, end labels on the
// places that end on one.
TEST_F(TEssaiLibellesHeures, LesLibellesParDefautPartentDeHuitHeures) {
  CreerLibellesHeuresParDefaut();
  EXPECT_EQ(Libelles(0, 1), (std::vector<std::string>{"08h00", "08h30", "08h30", "09h00"}));
  EXPECT_EQ(Libelles(19, 19), (std::vector<std::string>{"17h30", "18h00"}));
  for (int32_t p = 0; p < 4; ++p) {
    SCOPED_TRACE(p);
    const TypeLibelleHeure& D = (*LibellesHeures)[0][p];
    const TypeLibelleHeure& F = (*LibellesHeures)[1][p];
    EXPECT_EQ(bool(D.VisibleEcran), p % 2 == 0);
    EXPECT_EQ(bool(D.VisibleImpression), p % 2 == 0);
    EXPECT_EQ(bool(F.VisibleEcran), p % 2 == 1);
    EXPECT_EQ(bool(F.VisibleImpression), p % 2 == 1);
  }
  EXPECT_TRUE(Debut(20).empty());  // past the day
  EXPECT_TRUE(Serveur.DiffusionsRecues.empty());
}

// Editing one label: alone without propagation; with it, that label and every later one move by the
// difference (an end label edited moves its own place's end, not its start).
TEST_F(TEssaiLibellesHeures, UnLibelleModifiePropageSonDecalage) {
  struct Cas {
    const char* Nom;
    int32_t Ligne;
    bool Propager;
    const char* Libelle;
    std::vector<std::string> Places2a4;
  };
  const Cas Tous[] = {
      {"alone", 0, false, "10h00", {"09h00", "09h30", "10h00", "10h00", "10h00", "10h30"}},
      {"propagated", 0, true, "10h00", {"09h00", "09h30", "10h00", "10h30", "10h30", "11h00"}},
      {"end propagated", 1, true, "10h15", {"09h00", "09h30", "09h30", "10h15", "10h15", "10h45"}},
      {"earlier", 0, true, "09h00", {"09h00", "09h30", "09h00", "09h30", "09h30", "10h00"}},
      {"emptied", 0, true, "", {"09h00", "09h30", "", "10h00", "10h00", "10h30"}},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    CreerLibellesHeuresParDefaut();
    DefinirLibellesHeures(3, C.Ligne, C.Propager, true, C.Libelle);
    EXPECT_EQ(Libelles(2, 4), C.Places2a4);
  }
  CreerLibellesHeuresParDefaut();
  DefinirLibellesHeures(3, 0, true, true, "10h00");
  EXPECT_EQ(Libelles(19, 19), (std::vector<std::string>{"18h00", "18h30"}));
}

// A label typed in a form that is not valid is kept as typed; a later propagation over it empties it.
// Nothing changes from a place at or past the day's end.
TEST_F(TEssaiLibellesHeures, UnLibelleInvalideEstVideParUnePropagation) {
  CreerLibellesHeuresParDefaut();
  DefinirLibellesHeures(5, 0, false, true, "7h5");
  EXPECT_EQ(Debut(5), "7h5");
  DefinirLibellesHeures(3, 0, true, true, "10h00");
  EXPECT_EQ(Libelles(4, 5), (std::vector<std::string>{"10h30", "11h00", "", "11h30"}));

  const TypeLibellesHeures Avant = *LibellesHeures;
  for (const int32_t Place : {20, 144, 145, -1}) {
    DefinirLibellesHeures(Place, 0, false, false, "6h");
    DefinirLibellesHeures(Place, 0, true, true, "6h");
  }
  for (int32_t p = 0; p < NombreLibellesHeures; ++p) {
    EXPECT_EQ((*LibellesHeures)[0][p].Horaire, Avant[0][p].Horaire) << p;
    EXPECT_EQ((*LibellesHeures)[1][p].Horaire, Avant[1][p].Horaire) << p;
  }
}

TEST_F(TEssaiLibellesHeures, FormaterLireEtValider) {
  struct CasFormat {
    int32_t Heures, Minutes;
    char Remplissage;
    const char* Attendu;
  };
  const CasFormat Formats[] = {
      {23, 75, '0', "00h15"},  // one carry, then hours mod 24
      {8, 0, '0', "08h00"},   {8, 5, ' ', " 8h05"},
      {0, -15, '0', "23h45"}, {9, 130, '0', "10h70"},  // one step of carry only
      {-1, 0, '0', "23h00"},  {123, 4, '0', "03h04"},
  };
  for (const CasFormat& C : Formats) EXPECT_EQ(FormaterHeure(C.Heures, C.Minutes, C.Remplissage), C.Attendu);

  struct CasLecture {
    const char* Libelle;
    int32_t Heures, Minutes;
  };
  const CasLecture Lectures[] = {
      {"08h30", 8, 30}, {" 9 h 5 ", 9, 5}, {"10", 10, 0}, {"8h", 8, 0},
      {"xh30", 0, 30},  {"", 0, 0},        {"h", 0, 0},   {"12h3h", 12, 0},
  };
  for (const CasLecture& C : Lectures) {
    int32_t Heures = -1, Minutes = -1;
    LireHeureLibelle(C.Libelle, Heures, Minutes);
    EXPECT_EQ(std::make_pair(Heures, Minutes), std::make_pair(C.Heures, C.Minutes)) << C.Libelle;
  }

  const std::pair<const char*, bool> Validations[] = {
      {"08h30", true}, {" 8h30", true},  {"8h30", false}, {"08:30", false},
      {"", false},     {"0ah30", false}, {"08h3", false}, {"08h3x", false},
  };
  for (const auto& [Libelle, Valide] : Validations)
    EXPECT_EQ(EstLibelleHeureValide(Libelle), Valide) << Libelle;
}

// A label command changes one field, writes the header at once and broadcasts the row, the place and
// the value in their fixed layout. A row other than 0 or 1, a place outside the block, or no block at
// all is refused with nothing changed.
TEST_F(TEssaiLibellesHeures, LesCommandesDesLibelles) {
  const std::vector<uint8_t> Texte = {9, '1', '2', 'h', '3', '0', 'x', 'y', 'z', 'w'};
  ASSERT_TRUE(Executer(CM_MODIFIER_HORAIRELIBELLEHEURE, 0, Requete(1, 3, Texte)));
  EXPECT_EQ(Fin(3), "12h30x");
  ASSERT_TRUE(Executer(CM_MODIFIER_VISIBLEECRANLIBELLEHEURE, 0, Requete(0, 144, {1})));
  ASSERT_TRUE(Executer(CM_MODIFIER_VISIBLEIMPRESSIONLIBELLEHEURE, 0, Requete(1, 2, {1})));
  EXPECT_TRUE((*LibellesHeures)[0][144].VisibleEcran);
  EXPECT_TRUE((*LibellesHeures)[1][2].VisibleImpression);
  const std::vector<TypeDiffusion> Attendues = {
      {CM_MODIFIER_HORAIRELIBELLEHEURE, 0, {1, 0, 0, 0, 3, 0, 0, 0, 6, '1', '2', 'h', '3', '0', 'x', 0}, 1},
      {CM_MODIFIER_VISIBLEECRANLIBELLEHEURE, 0, {0, 0, 0, 0, 144, 0, 0, 0, 1, 0, 0, 0}, 1},
      {CM_MODIFIER_VISIBLEIMPRESSIONLIBELLEHEURE, 0, {1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}, 1},
  };
  EXPECT_EQ(Serveur.DiffusionsRecues, Attendues);
  EXPECT_EQ(GEntetesEcrits, 3);
  EXPECT_EQ(Fiche.Marques, 3);

  Oublier();
  const TypeLibellesHeures Avant = *LibellesHeures;
  EXPECT_FALSE(
      Executer(CM_MODIFIER_HORAIRELIBELLEHEURE, 0, Requete(1, 3, {6, '1', '2', 'h', '3', '0', 'x'})));
  EXPECT_FALSE(Executer(CM_MODIFIER_HORAIRELIBELLEHEURE, 0, Requete(2, 3, {2, '1', '2'})));
  EXPECT_FALSE(Executer(CM_MODIFIER_VISIBLEECRANLIBELLEHEURE, 0, Requete(0, 145, {1})));
  EXPECT_FALSE(Executer(CM_MODIFIER_VISIBLEECRANLIBELLEHEURE, 0, Requete(0, -1, {1})));
  EXPECT_FALSE(Executer(CM_MODIFIER_VISIBLEIMPRESSIONLIBELLEHEURE, 0, Requete(0, 1, {})));
  EXPECT_FALSE(Executer(0x80040003, 0, Requete(0, 1, {1})));
  TypeLibellesHeures* Bloc = std::exchange(LibellesHeures, nullptr);
  EXPECT_FALSE(Executer(CM_MODIFIER_VISIBLEECRANLIBELLEHEURE, 0, Requete(0, 1, {1})));
  LibellesHeures = Bloc;
  for (int32_t p = 0; p < NombreLibellesHeures; ++p) {
    for (int32_t l = 0; l < NombreLignesLibellesHeures; ++l) {
      EXPECT_EQ((*LibellesHeures)[l][p].Horaire, Avant[l][p].Horaire);
      EXPECT_EQ((*LibellesHeures)[l][p].VisibleEcran, Avant[l][p].VisibleEcran);
    }
  }
  EXPECT_TRUE(Serveur.DiffusionsRecues.empty());
  EXPECT_EQ(GEntetesEcrits, 0);
  EXPECT_EQ(ProfondeurCommandes(), 0u);
}

// The end of each place takes the visibility of the next place's start; the day's two ends are shown.
// A one-place day shows both entries of its place and copies nothing.
TEST_F(TEssaiLibellesHeures, LaVisibiliteEstReporteeEnFinDePlace) {
  ASSERT_TRUE(DefinirDimensionsGrille(1, 2, 2));
  for (int32_t p = 0; p < 4; ++p)
    (*LibellesHeures)[0][p].VisibleEcran = (*LibellesHeures)[0][p].VisibleImpression = p == 2;
  ReporterVisibiliteFinDePlace();
  std::vector<bool> Fins;
  for (int32_t p = 0; p < 4; ++p)
    Fins.push_back(bool((*LibellesHeures)[1][p].VisibleEcran) &&
                   bool((*LibellesHeures)[1][p].VisibleImpression));
  EXPECT_EQ(Fins, (std::vector<bool>{false, true, false, true}));
  EXPECT_TRUE((*LibellesHeures)[0][0].VisibleEcran);

  ASSERT_TRUE(DefinirDimensionsGrille(1, 1, 1));
  *LibellesHeures = TypeLibellesHeures();
  ReporterVisibiliteFinDePlace();
  EXPECT_TRUE((*LibellesHeures)[0][0].VisibleEcran && (*LibellesHeures)[0][0].VisibleImpression);
  EXPECT_TRUE((*LibellesHeures)[1][0].VisibleEcran && (*LibellesHeures)[1][0].VisibleImpression);
  EXPECT_FALSE((*LibellesHeures)[1][1].VisibleEcran);
}

}  // namespace essai_libelles_heures
