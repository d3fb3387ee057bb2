#include "model/tables/DemiPension.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/tables/CodesCommandes.h"
#include "model/tables/DimensionsGrille.h"
#include "tests/model/ParametresGlobauxEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_demi_pension {

using namespace essai_tables;

namespace {

struct TypeBornes {
  int32_t Debut, Fin, Duree;
  bool operator==(const TypeBornes&) const = default;
};
TypeBornes Bornes() {
  return {DebutDemiPension, FinDemiPension, DureeServiceDemiPension};
}
void DefinirBornes(const TypeBornes& B) {
  DebutDemiPension = B.Debut;
  FinDemiPension = B.Fin;
  DureeServiceDemiPension = B.Duree;
}

class TEssaiDemiPension : public TEssaiParametresGlobaux {};

}  // namespace

// The defaults follow the grid: an hour either side of midday, a one-hour service, kept inside short days.
TEST_F(TEssaiDemiPension, LesDefautsSuiventLaGrille) {
  struct Cas {
    int32_t Heures, Pas;
    TypeBornes Attendu;
  };
  const Cas Tous[] = {
      {10, 2, {8, 12, 2}},  // P = 20, S = 2
      {10, 1, {4, 6, 1}},
      {2, 4, {4, 5, 1}},  // the hour after midday does not fit: one place, and half of it rounded up to 1
      {1, 1, {0, 1, 1}},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(testing::Message() << C.Heures << " x " << C.Pas);
    ASSERT_TRUE(DefinirDimensionsGrille(1, C.Heures, C.Pas));
    ActivationDemiPension = true;
    GenresRessourcesDemiPension = 1;
    InitialiserDemiPension(false);
    EXPECT_EQ(Bornes(), C.Attendu);
    EXPECT_FALSE(ActivationDemiPension);
    EXPECT_EQ(GenresRessourcesDemiPension, 29);
  }
  EXPECT_TRUE(Serveur.DiffusionsRecues.empty());
}

// Checking keeps what is consistent and repairs only the rest (P = 20, S = 2); the switch and the kinds
// stay. A start or a service below 1 (a damaged header) is repaired too.
TEST_F(TEssaiDemiPension, LaVerificationNeRepareQueLIncoherent) {
  ASSERT_TRUE(DefinirDimensionsGrille(1, 10, 2));
  struct Cas {
    const char* Nom;
    TypeBornes Stocke, Attendu;
  };
  const Cas Tous[] = {
      {"consistent", {6, 14, 3}, {6, 14, 3}},
      {"start 0", {0, 14, 3}, {8, 14, 3}},
      {"start past the day", {19, 14, 3}, {8, 14, 3}},
      {"start negative", {-3, 12, 2}, {8, 12, 2}},
      {"end not after the start", {8, 8, 2}, {8, 12, 2}},
      {"end past the day", {8, 20, 2}, {8, 12, 2}},
      {"service too long", {8, 12, 6}, {8, 12, 2}},
      {"short period", {8, 9, 6}, {8, 9, 1}},
      {"no service", {8, 12, 0}, {8, 12, 2}},
      {"negative service", {8, 12, -1}, {8, 12, 2}},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    DefinirBornes(C.Stocke);
    ActivationDemiPension = true;
    GenresRessourcesDemiPension = 4;
    InitialiserDemiPension(true);
    EXPECT_EQ(Bornes(), C.Attendu);
    EXPECT_TRUE(ActivationDemiPension);
    EXPECT_EQ(GenresRessourcesDemiPension, 4);
  }
}

// Each code stores, writes the header at once, marks and broadcasts; the value held sends and writes
// nothing. The kinds set switches the half-board on or off with it, without a command of its own.
TEST_F(TEssaiDemiPension, LesCommandesDiffusentUnChangement) {
  InitialiserDemiPension(false);
  struct Cas {
    uint32_t Code;
    uint32_t Valeur;
    std::vector<uint8_t> Donnees;
    TypeDiffusion Diffusion;
  };
  const Cas Tous[] = {
      {CM_MODIFIER_ACTIVATIONDEMIPENSION, 0, {1}, {CM_MODIFIER_ACTIVATIONDEMIPENSION, 0, {1}, 1}},
      {CM_MODIFIER_DEBUTDEMIPENSION, 7, {}, {CM_MODIFIER_DEBUTDEMIPENSION, 7, {}, 1}},
      {CM_MODIFIER_FINDEMIPENSION, 13, {}, {CM_MODIFIER_FINDEMIPENSION, 13, {}, 1}},
      {CM_MODIFIER_DUREESERVICEDEMIPENSION, 3, {}, {CM_MODIFIER_DUREESERVICEDEMIPENSION, 3, {}, 1}},
      {CM_MODIFIER_GENRESRESSOURCES_DEMIPENSION,
       0,
       {0},
       {CM_MODIFIER_GENRESRESSOURCES_DEMIPENSION, 0, {0}, 1}},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(testing::Message() << std::hex << C.Code);
    Oublier();
    EXPECT_TRUE(Executer(C.Code, C.Valeur, C.Donnees));
    EXPECT_EQ(Serveur.DiffusionsRecues, std::vector<TypeDiffusion>{C.Diffusion});
    EXPECT_EQ(GEntetesEcrits, 1);
    EXPECT_EQ(Fiche.Marques, 1);
    Oublier();
    EXPECT_TRUE(Executer(C.Code, C.Valeur, C.Donnees));
    EXPECT_TRUE(Serveur.DiffusionsRecues.empty());
    EXPECT_EQ(GEntetesEcrits, 0);
  }
  EXPECT_EQ(Bornes(), (TypeBornes{7, 13, 3}));
  EXPECT_FALSE(ActivationDemiPension);  // the empty kinds set switched it off
  EXPECT_TRUE(SetGenresRessourcesDemiPension(4));
  EXPECT_TRUE(ActivationDemiPension);

  Oublier();
  EXPECT_FALSE(Executer(0x80030005, 1, {1}));
  EXPECT_FALSE(Executer(CM_MODIFIER_ACTIVATIONDEMIPENSION, 0));  // no data
  EXPECT_TRUE(Serveur.DiffusionsRecues.empty());
}

}  // namespace essai_demi_pension
