#include "model/tables/PileCommandes.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/Dialogues.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_pile_commandes {

namespace {

// Each test starts on a stack that has never been used (no storage) and leaves it empty, the hook
// and the unit as they were.
class PileCommandes : public testing::Test {
 protected:
  void SetUp() override {
    FinaliserUnitePileCommandes();
    InitialiserUnitePileCommandes();
    FCrochetAvant = DefinirSurRetourProfondeurNulle(Compter);
    Retours() = 0;
  }
  void TearDown() override {
    ReinitialiserProfondeurCommandes();
    DefinirSurRetourProfondeurNulle(FCrochetAvant);
  }
  static int& Retours() {
    static int N = 0;
    return N;
  }
  static void Compter() { ++Retours(); }

 private:
  TypeSurRetourProfondeurNulle FCrochetAvant = nullptr;
};

// The storage grows by 50 when full and shrinks by 50 only when more than 100 entries are free.
TEST_F(PileCommandes, LaCapaciteSuitLesPasDe50AvecUneMargeDe100) {
  const auto Empiler = [](int Fois) {
    for (int i = 0; i < Fois; ++i) EmpilerCommande(0x80070100);
  };
  const auto Depiler = [](int Fois) {
    for (int i = 0; i < Fois; ++i) DepilerCommande();
  };
  EXPECT_EQ(CapaciteCommandes(), 0u);
  const struct {
    const char* Cas;
    std::function<void()> Faire;
    uint32_t Profondeur, Capacite;
  } Etapes[] = {
      {"the first push allocates 50", [&] { Empiler(1); }, 1, 50},
      {"the 50th fits", [&] { Empiler(49); }, 50, 50},
      {"the 51st raises it to 100", [&] { Empiler(1); }, 51, 100},
      {"popping to empty keeps 100", [&] { Depiler(51); }, 0, 100},
      {"101 pushes reach 150", [&] { Empiler(101); }, 101, 150},
      {"down to 50 keeps 150", [&] { Depiler(51); }, 50, 150},
      {"the pop to 49 lowers it to 100", [&] { Depiler(1); }, 49, 100},
      {"down to 0 keeps 100", [&] { Depiler(49); }, 0, 100},
      {"a pop on an empty stack does nothing", [&] { Depiler(3); }, 0, 100},
  };
  for (const auto& E : Etapes) {
    E.Faire();
    EXPECT_EQ(ProfondeurCommandes(), E.Profondeur) << E.Cas;
    EXPECT_EQ(CapaciteCommandes(), E.Capacite) << E.Cas;
  }
}

// Pushes answer the new depth; the codes come back in order and the outermost stays at the bottom.
TEST_F(PileCommandes, LaCommandeInitialeEstLaPlusExterieure) {
  EXPECT_EQ(CommandeInitiale(), 0u);
  EXPECT_EQ(EmpilerCommande(0x80110300), 1u);
  EXPECT_EQ(CommandeInitiale(), 0x80110300u);
  // A cascade well past one step of storage: the bottom entry survives every reallocation.
  for (uint32_t i = 0; i < 120; ++i) EXPECT_EQ(EmpilerCommande(0x80190300 + i), i + 2);
  EXPECT_EQ(CommandeInitiale(), 0x80110300u);
  for (int i = 0; i < 120; ++i) DepilerCommande();
  EXPECT_EQ(CommandeInitiale(), 0x80110300u);
  DepilerCommande();
  EXPECT_EQ(CommandeInitiale(), 0u);
}

// The hook is told once per return to 0: by the outermost pop, by a reset or a restore that empties
// the stack; never by an inner pop, nor by a reset of an empty stack.
TEST_F(PileCommandes, LeRetourAZeroEstAnnonceUneFois) {
  EmpilerCommande(0x80070100);
  EmpilerCommande(0x80070200);
  DepilerCommande();
  EXPECT_EQ(Retours(), 0);
  DepilerCommande();
  EXPECT_EQ(Retours(), 1);
  DepilerCommande();
  ReinitialiserProfondeurCommandes();
  EXPECT_EQ(Retours(), 1);

  EmpilerCommande(0x80070100);
  EmpilerCommande(0x80070200);
  ReinitialiserProfondeurCommandes();  // a forced answer
  EXPECT_EQ(ProfondeurCommandes(), 0u);
  EXPECT_EQ(Retours(), 2);
  DepilerCommande();  // the handler's own pop afterwards
  EXPECT_EQ(Retours(), 2);

  EmpilerCommande(0x80070100);
  EmpilerCommande(0x80070200);
  EmpilerCommande(0x80070300);
  RestaurerProfondeurCommandes(1);
  EXPECT_EQ(ProfondeurCommandes(), 1u);
  RestaurerProfondeurCommandes(2);  // never raises the depth
  EXPECT_EQ(ProfondeurCommandes(), 1u);
  EXPECT_EQ(Retours(), 2);
  RestaurerProfondeurCommandes(0);
  EXPECT_EQ(Retours(), 3);
}

// A hook that throws reaches the caller of the pop, the stack already empty.
TEST_F(PileCommandes, UnCrochetQuiLeveTrouveLaPileVide) {
  const auto Avant = DefinirSurRetourProfondeurNulle([] { throw std::string("disque plein"); });
  EmpilerCommande(0x80070100);
  EXPECT_THROW(DepilerCommande(), std::string);
  EXPECT_EQ(ProfondeurCommandes(), 0u);
  DefinirSurRetourProfondeurNulle(Avant);
}

// A box registered for a person: asked between requests, never while a command runs.
class TBoiteComptee final : public IDialogues {
 public:
  int32_t AfficherMessage(const TypeDemandeMessage&) override {
    ++Demandes;
    return 6;
  }
  void ExecuterAvecPatience(std::string_view, const std::function<void()>& Routine) override { Routine(); }
  int Demandes = 0;
};

void IgnorerTrace(std::string_view) {}

TEST_F(PileCommandes, AucuneBoiteNAttendPendantUneCommande) {
  TBoiteComptee Boite;
  IDialogues* const BoiteAvant = EnregistrerDialogues(&Boite);
  const TypeTraceDialogues TraceAvant = DefinirTraceDialogues(IgnorerTrace);
  const bool DemonAvant = ModeDemon();
  DefinirModeDemon(false);

  TypeDemandeMessage Demande;
  Demande.Texte = "Continuer ?";
  Demande.ReponseParDefaut = 7;
  EXPECT_TRUE(PeutDemander());
  EmpilerCommande(0x80070100);
  EXPECT_FALSE(PeutDemander());
  EXPECT_EQ(AfficherMessage(Demande), 7);
  EXPECT_EQ(Boite.Demandes, 0);
  DepilerCommande();
  EXPECT_EQ(AfficherMessage(Demande), 6);
  EXPECT_EQ(Boite.Demandes, 1);

  DefinirModeDemon(DemonAvant);
  DefinirTraceDialogues(TraceAvant);
  EnregistrerDialogues(BoiteAvant);
}

}  // namespace

}  // namespace essai_pile_commandes
