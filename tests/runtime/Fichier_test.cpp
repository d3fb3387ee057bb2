#include "runtime/Fichier.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace {

// A component whose every event writes its name into Journal, with the state seen at that moment.
class Fichier : public testing::Test {
 protected:
  void SetUp() override {
    const auto Noter = [this](const char* Nom) {
      return [this, Nom](TFichier* Emetteur) {
        EXPECT_EQ(Emetteur, F.get());
        Journal +=
            std::string(Nom) + (Emetteur->Charge() ? "+C" : "") + (Emetteur->Modifie() ? "+M" : "") + " ";
      };
    };
    F->SetSurCharge(Noter("Charge"));
    F->SetSurModifie(Noter("Modifie"));
    F->SetSurActivation(Noter("Active"));
    F->SetSurNomFichier(Noter("Nom"));
  }
  std::string Lire() { return std::exchange(Journal, {}); }

  std::unique_ptr<TFichier> F = std::make_unique<TFichier>();
  std::string Journal;
};

TEST_F(Fichier, RepertoireSansSeparateurFinalSaufALaRacine) {
  struct Cas {
    const char* Donne;
    const char* Garde;
  };
  const Cas Cas[] = {
      {"C:\\Base\\", "C:\\Base"},
      {"C:\\Base", "C:\\Base"},
      {"C:\\", "C:\\"},
      {"C:/", "C:/"},
      {"/srv/base/", "/srv/base"},
      {"/srv/base//", "/srv/base/"},
      {"/", "/"},
      {"\\", "\\"},
      {"\\\\serveur\\partage\\", "\\\\serveur\\partage"},
      {"", ""},
  };
  for (const auto& C : Cas) {
    TFichier Composant;
    Composant.SetRepertoire(C.Donne);
    EXPECT_EQ(Composant.Repertoire(), C.Garde) << C.Donne;
  }
}

TEST_F(Fichier, UnChangementReelNotifieUneFois) {
  EXPECT_EQ(F->Repertoire(), "");
  EXPECT_EQ(F->NomFichier(), "");
  EXPECT_FALSE(F->Consulte() || F->Charge() || F->Modifie() || F->Active());

  F->SetRepertoire("C:\\Base\\");
  F->SetRepertoire("C:\\Base");  // the same folder once normalised
  F->SetRepertoire("C:\\Base\\");
  EXPECT_EQ(Lire(), "Nom ");
  F->SetRepertoire("");
  EXPECT_EQ(Lire(), "Nom ");
  F->SetRepertoire("");
  F->SetNomFichier("");
  EXPECT_EQ(Lire(), "");
  F->SetNomFichier("Lycee.SMP");
  F->SetNomFichier("Lycee.SMP");
  EXPECT_EQ(Lire(), "Nom ");
  EXPECT_EQ(F->NomFichier(), "Lycee.SMP");

  F->SetActive(true);
  F->SetActive(true);
  F->SetActive(false);
  EXPECT_EQ(Lire(), "Active Active ");
  F->SetConsulte(true);
  EXPECT_TRUE(F->Consulte());
  EXPECT_EQ(Lire(), "");
}

TEST_F(Fichier, DechargerEffaceLaModification) {
  F->SetCharge(true);
  F->SetModifie(true);
  F->SetModifie(true);
  EXPECT_EQ(Lire(), "Charge+C Modifie+C+M ");
  // Unloaded: OnCharge first, the flag already stored; then the modification is gone.
  F->SetCharge(false);
  EXPECT_EQ(Lire(), "Charge+M Modifie ");
  EXPECT_FALSE(F->Modifie());
  // Unloading what was not modified tells only that.
  F->SetCharge(true);
  F->SetCharge(false);
  F->SetCharge(false);
  EXPECT_EQ(Lire(), "Charge+C Charge ");
  // A modification does not load.
  F->SetModifie(true);
  EXPECT_FALSE(F->Charge());
  EXPECT_EQ(Lire(), "Modifie+M ");
}

TEST_F(Fichier, UnAuditeurPeutRemodifierLeComposant) {
  // The listener of OnCharge marks a freshly loaded document as modified: both changes are told.
  F->SetSurCharge([](TFichier* Emetteur) {
    if (Emetteur->Charge()) Emetteur->SetModifie(true);
  });
  F->SetCharge(true);
  EXPECT_TRUE(F->Modifie());
  EXPECT_EQ(Lire(), "Modifie+C+M ");
}

TEST_F(Fichier, LaDestructionNeNotifieRien) {
  F->SetCharge(true);
  F->SetModifie(true);
  F->SetActive(true);
  Lire();
  F.reset();
  EXPECT_EQ(Lire(), "");
}

}  // namespace
