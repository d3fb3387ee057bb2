#include "runtime/BoucleApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/BoucleFactice.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/runtime/EssaiServices.h"
#include "tests/runtime/ServiceCompteur.h"

using plateforme::IMinuterie;
using plateforme::TBoucleFactice;

namespace {

// The application loop on the fake event loop, with a registered service and a trace of its own.
class BoucleApplication : public TEssaiSansServices {
 protected:
  void SetUp() override {
    TEssaiSansServices::SetUp();
    TServicesApplication::EnregistrerService(&Service);
  }
  void TearDown() override {
    Service.Terminer();
    TEssaiSansServices::TearDown();
  }
  // Asks the stop at virtual time Ms.
  std::unique_ptr<IMinuterie> ArretA(uint32_t Ms) {
    auto Arret = Boucle.CreerMinuterie([this] { Boucle.DemanderArret(); });
    Arret->Demarrer(Ms, false);
    return Arret;
  }

  TDossierTemporaire Dossier;
  const std::string Trace = Dossier / "KyServeur.Trace";
  TBoucleFactice Boucle;
  TServiceCompteur Service;
};

TEST_F(BoucleApplication, LesServicesNeBattentQuAProfondeurZero) {
  TBoucleApplication Application(Boucle, Trace);
  int PasAvant = -1, PasApres = -1, Ticks = 0;
  auto Battement = Boucle.CreerMinuterie([&] { ++Ticks; });
  Battement->Demarrer(10, true);
  // A synchronous exchange that waits 500 ms while the loop keeps turning.
  auto Echange = Boucle.CreerMinuterie([&] {
    PasAvant = Service.Pas;
    Boucle.PomperEtAttendre([] { return false; }, 500);
    PasApres = Service.Pas;
  });
  Echange->Demarrer(100, false);
  auto Arret = ArretA(1000);
  Application.BoucleDeMessages();

  EXPECT_GT(PasAvant, 0);
  EXPECT_EQ(PasApres, PasAvant) << "no service step inside the wait";
  EXPECT_EQ(Ticks, 100) << "while timers went on firing in it";
  EXPECT_GT(Service.Pas, PasApres);
  EXPECT_FALSE(Service.GetActif()) << "a stop ends the loop normally: services are made inactive";
  EXPECT_EQ(Boucle.Millisecondes(), 1000u);
}

TEST_F(BoucleApplication, InactiviteParPasEtSommeil) {
  TBoucleApplication Application(Boucle, Trace);
  // A start-up sequence of three steps, one per idle pass, that no wait runs.
  std::vector<std::string> Etapes;
  int ProfondeurMax = 0;
  Boucle.DefinirInactivite([&] {
    ProfondeurMax = std::max(ProfondeurMax, Boucle.Profondeur());
    Etapes.push_back("etape" + std::to_string(Etapes.size() + 1));
    if (Etapes.size() == 2) Boucle.PomperEtAttendre([] { return false; }, 50);
    return Etapes.size() == 3;
  });
  auto Arret = ArretA(5000);
  Application.BoucleDeMessages();
  EXPECT_EQ(Etapes, (std::vector<std::string>{"etape1", "etape2", "etape3"}));
  EXPECT_EQ(ProfondeurMax, 0);
  // Once the idle work was done, the loop slept until the next event: the stop at 5000.
  EXPECT_EQ(Boucle.Millisecondes(), 5000u);
  Boucle.DefinirInactivite(nullptr);
}

TEST_F(BoucleApplication, ExceptionDUnRappelTraceeEtLaBoucleContinue) {
  std::vector<std::string> Ailleurs;
  Boucle.DefinirRapportErreurs([&](const std::string& Texte) { Ailleurs.push_back(Texte); });
  {
    TBoucleApplication Application(Boucle, Trace);
    auto Panne = Boucle.CreerMinuterie([] { throw std::runtime_error("panne du rappel"); });
    Panne->Demarrer(10, false);
    int Apres = 0;
    auto Suite = Boucle.CreerMinuterie([&] { ++Apres; });
    Suite->Demarrer(20, false);
    auto Arret = ArretA(30);
    Application.BoucleDeMessages();
    EXPECT_EQ(Apres, 1);
  }
  const std::string Texte = LireFichierEssai(Trace);
  EXPECT_NE(Texte.find("panne du rappel"), std::string::npos) << Texte;
  EXPECT_EQ(Texte.find("\r\n"), Texte.size() - 2) << "one dated line";
  EXPECT_TRUE(Ailleurs.empty());
  // The application gone, the loop's previous report is back.
  Boucle.Differer([] { throw std::runtime_error("plus tard"); });
  Boucle.TraiterTour(false);
  ASSERT_EQ(Ailleurs.size(), 1u);
  EXPECT_NE(Ailleurs[0].find("plus tard"), std::string::npos);
}

}  // namespace
