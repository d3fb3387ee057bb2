// The protocol trace window over the process-wide trace.
#include "fenetres/FicheProtocole.h"

#include <gtest/gtest.h>

#include "network/AdresseSocket.h"
#include "platform/Boucle.h"
#include "runtime/DateHeure.h"
#include "tests/ui/EssaiUi.h"
#include "ui/ListeTriee.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_fiche_protocole {

namespace {

TypeLigneTraceProtocole LigneTrace(uint32_t Code) {
  TypeLigneTraceProtocole L;
  L.Heure = EncoderDate(2026, 3, 2) + EncoderHeure(9, 5, 7, 0);
  L.Code = Code;
  L.Nom = "CM_DEMANDER_PRESENCE";
  L.AdresseSocket = AdresseSocketIPv4(0x0A000014, 5001);  // 10.0.0.20
  L.IdentConnexion = 42;
  return L;
}

class FicheProtocoleEssai : public testing::Test {
 protected:
  void SetUp() override {
    ViderTraceProtocole();
    FAvant = DefinirAffichageTraceProtocole(&Affichage);
  }
  void TearDown() override {
    DefinirAffichageTraceProtocole(FAvant);
    ViderTraceProtocole();
  }
  static void Tourner() {
    while (plateforme::BoucleCourante()->TraiterTour(false)) {
    }
  }
  TAffichageTraceProtocole Affichage;
  IAffichageTraceProtocole* FAvant = nullptr;
};

TEST_F(FicheProtocoleEssai, TheWindowsUnitInstallsTheDisplay) {
  EXPECT_NE(FAvant, nullptr);
}

// A row tells what the message does, in words, with its code beside: never its internal name.
TEST_F(FicheProtocoleEssai, CellsOfARow) {
  TypeLigneTraceProtocole L = LigneTrace(1);
  EXPECT_EQ(TFicheProtocole::TexteCellule(L, 1), "09:05:07");
  EXPECT_EQ(TFicheProtocole::TexteCellule(L, 2), "Demande de pr\xE9sence");
  EXPECT_EQ(TFicheProtocole::TexteCellule(L, 3), "re\xE7u");
  EXPECT_EQ(TFicheProtocole::TexteCellule(L, 4), "0x1");
  EXPECT_EQ(TFicheProtocole::TexteCellule(L, 5), "10.0.0.20");
  EXPECT_EQ(TFicheProtocole::TexteCellule(L, 6), "42");
  L.Emission = true;
  EXPECT_EQ(TFicheProtocole::TexteCellule(L, 3), "envoy\xE9");
  const struct {
    uint32_t Code;
    const char* Nom;
  } Noms[] = {
      {0x70001, "Requ\xEAte"},
      {0x100001, "Demande de la version"},  // registered with a trailing comma in its internal name
      {0x120002, "R\xE9ponse HTTP vide"},
      {0x7777, "Message inconnu"},
      {0, "Message inconnu"},
  };
  for (const auto& N : Noms) {
    L.Code = N.Code;
    EXPECT_EQ(TFicheProtocole::TexteCellule(L, 2), N.Nom) << std::hex << N.Code;
  }
  EXPECT_EQ(TFicheProtocole::TexteCellule(L, 4), "0x0");
}

// A flood of messages costs one refresh, and the window keeps the last 2000, oldest first.
TEST_F(FicheProtocoleEssai, AFloodIsRefreshedOnceAndKeepsTheLast2000) {
  AfficherTraceProtocole();
  TFicheProtocole* F = Affichage.Fiche();
  ASSERT_NE(F, nullptr);
  ASSERT_TRUE(F->isVisible());
  EXPECT_EQ(F->Titre(), "Trace protocole de communication");
  EXPECT_EQ(F->width(), F->ListeTraces->LargeurTotale() + 10);
  Tourner();
  const int Avant = F->NombreRafraichissements();
  for (uint32_t Code = 0; Code <= 2000; ++Code) AjouterLigneTraceProtocole(LigneTrace(Code));
  EXPECT_TRUE(F->Perime());
  EXPECT_EQ(F->NombreRafraichissements(), Avant);
  Tourner();
  EXPECT_EQ(F->NombreRafraichissements(), Avant + 1);
  EXPECT_FALSE(F->Perime());
  EXPECT_EQ(F->ListeTraces->Liste().RowCount(), 2001);
  ASSERT_EQ(LignesTraceProtocole().size(), 2000u);
  EXPECT_EQ(LignesTraceProtocole().front().Code, 1u);
  EXPECT_EQ(LignesTraceProtocole().back().Code, 2000u);
  Capturer(F->grab().toImage(), "trace-protocole");

  // Hidden, it does nothing per row, and shows the rows at its next showing.
  FermerTraceProtocole();
  EXPECT_FALSE(F->isVisible());
  const int Cache = F->NombreRafraichissements();
  ViderTraceProtocole();
  for (uint32_t Code = 0; Code < 10; ++Code) AjouterLigneTraceProtocole(LigneTrace(Code));
  EXPECT_FALSE(F->Perime());
  Tourner();
  EXPECT_EQ(F->NombreRafraichissements(), Cache);
  AfficherTraceProtocole();
  EXPECT_EQ(F->ListeTraces->Liste().RowCount(), 11);
}

}  // namespace

}  // namespace essai_fiche_protocole
