#include "platform/qt/BoucleQt.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/BoucleApplication.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/platform/PaireSockets.h"
#include "tests/runtime/EssaiServices.h"
#include "tests/runtime/ServiceCompteur.h"

using plateforme::IMinuterie;
using plateforme::IVeille;
using plateforme::TBoucleQt;
using plateforme::TypeSensVeille;

namespace {

// Real time: every wait below is bounded, so a fault fails the test instead of hanging it.
constexpr uint32_t Delai = 5000;

class BoucleQt : public testing::Test {
 protected:
  void SetUp() override {
    Boucle.DefinirRapportErreurs([this](const std::string& Texte) { Rapports.push_back(Texte); });
  }
  // A few turns that find nothing to do.
  void Tourner(int Tours = 3) {
    for (int I = 0; I < Tours; ++I) Boucle.TraiterTour(false);
  }

  TBoucleQt Boucle;
  std::vector<std::string> Rapports;
};

TEST_F(BoucleQt, LectureUneFoisParLot) {
  TPaireSockets P;
  int Appels = 0;
  std::string Lu;
  auto Veille = Boucle.Veiller(P.B, TypeSensVeille::Lecture, [&] {
    ++Appels;
    Lu += P.LireB();
  });
  P.Ecrire("abc");
  P.Ecrire("def");
  ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Appels > 0; }, Delai));
  Tourner();
  EXPECT_EQ(Appels, 1);
  EXPECT_EQ(Lu, "abcdef");
  P.Ecrire("g");
  ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Appels == 2; }, Delai));
  EXPECT_EQ(Lu, "abcdefg");
}

TEST_F(BoucleQt, EcritureSeulementActivee) {
  TPaireSockets P;
  int Appels = 0;
  std::unique_ptr<IVeille> Ecriture;
  Ecriture = Boucle.Veiller(
      P.A, TypeSensVeille::Ecriture,
      [&] {
        if (++Appels == 2) Ecriture->Desactiver();
      },
      false);
  Tourner();
  EXPECT_EQ(Appels, 0);
  Ecriture->Activer();
  ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Appels == 2; }, Delai));
  Tourner();
  EXPECT_EQ(Appels, 2);
}

TEST_F(BoucleQt, VeilleAbandonneeDansSonRappel) {
  TPaireSockets P;
  P.Ecrire("jamais lu");
  int Appels = 0;
  std::unique_ptr<IVeille> Veille;
  std::string Capture = "closure";
  Veille = Boucle.Veiller(P.B, TypeSensVeille::Lecture, [&, Capture] {
    ++Appels;
    Veille.reset();
    EXPECT_EQ(Capture, "closure") << "the closure outlives its own drop";
  });
  ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Appels > 0; }, Delai));
  Tourner();
  EXPECT_EQ(Appels, 1);
}

TEST_F(BoucleQt, VeilleJamaisReentrante) {
  TPaireSockets P;
  P.Ecrire("x");
  int Appels = 0;
  bool Interieure = false;
  auto Veille = Boucle.Veiller(P.B, TypeSensVeille::Lecture, [&] {
    ++Appels;
    Interieure = Boucle.PomperEtAttendre([] { return false; }, 30);
    P.LireB();
  });
  ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Appels > 0; }, Delai));
  EXPECT_FALSE(Interieure);
  Tourner();
  EXPECT_EQ(Appels, 1);
}

// A watch stays with the event source while its callback runs without a wait; a wait inside the
// callback holds it back there: the wait does not spin on the data its caller left unread, and
// the other watches still run in it.
TEST_F(BoucleQt, AttenteImbriqueeSansTournerSurSaVeille) {
  TPaireSockets P, Q;
  P.Ecrire("x");
  int Appels = 0, Tours = 0, AutresAppels = 0;
  auto Autre = Boucle.Veiller(Q.B, TypeSensVeille::Lecture, [&] {
    ++AutresAppels;
    Q.LireB();
  });
  auto Veille = Boucle.Veiller(P.B, TypeSensVeille::Lecture, [&] {
    ++Appels;
    // The byte of P is left unread during the wait.
    Q.Ecrire("y");
    Boucle.PomperEtAttendre([&] { return ++Tours, false; }, 50);
    P.LireB();
  });
  ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Appels > 0; }, Delai));
  EXPECT_EQ(AutresAppels, 1);
  // Each turn of the wait woke for an event (the other socket, the deadline), never for P's byte.
  EXPECT_LE(Tours, 10);
  Tourner();
  EXPECT_EQ(Appels, 1);
  // Back with the source after the wait: the next byte runs the callback again.
  P.Ecrire("z");
  ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Appels == 2; }, Delai));
}

TEST_F(BoucleQt, DelaiDUneAttenteImbriquee) {
  const uint64_t Debut = Boucle.Millisecondes();
  EXPECT_FALSE(Boucle.PomperEtAttendre([] { return false; }, 60));
  EXPECT_GE(Boucle.Millisecondes() - Debut, 60u) << "a timer wakes the wait at its deadline";

  // An answer before the delay.
  bool Reponse = false;
  int Profondeur = -1;
  auto Minuterie = Boucle.CreerMinuterie([&] {
    Reponse = true;
    Profondeur = Boucle.Profondeur();
  });
  Minuterie->Demarrer(10, false);
  EXPECT_TRUE(Boucle.PomperEtAttendre([&] { return Reponse; }, Delai));
  EXPECT_EQ(Profondeur, 1);
  EXPECT_FALSE(Minuterie->Active());
}

TEST_F(BoucleQt, MinuteriesPeriodiqueEtUnique) {
  std::vector<std::string> Journal;
  auto Periodique = Boucle.CreerMinuterie([&] { Journal.push_back("P"); });
  auto Unique = Boucle.CreerMinuterie([&] { Journal.push_back("U"); });
  Periodique->Demarrer(5, true);
  Unique->Demarrer(60, false);
  const auto Nombre = [&](const char* Nom) { return std::count(Journal.begin(), Journal.end(), Nom); };
  // Under load the dispatcher may fold missed periodic ticks into one, so the test asks only that
  // both kinds fire, not how many periodic ticks fit before the one-shot.
  ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Nombre("U") == 1 && Nombre("P") >= 2; }, Delai));
  Periodique->Arreter();
  const auto TicksArret = Nombre("P");
  EXPECT_FALSE(Boucle.PomperEtAttendre([] { return false; }, 30));
  EXPECT_EQ(Nombre("U"), 1);
  EXPECT_EQ(Nombre("P"), TicksArret) << "a stopped timer fires no more";
}

TEST_F(BoucleQt, ExceptionRapporteeEtVeilleSuivante) {
  TPaireSockets P1, P2;
  P1.Ecrire("1");
  P2.Ecrire("2");
  bool Seconde = false;
  auto V1 = Boucle.Veiller(P1.B, TypeSensVeille::Lecture, [&] {
    P1.LireB();
    throw std::runtime_error("panne Qt");
  });
  auto V2 = Boucle.Veiller(P2.B, TypeSensVeille::Lecture, [&] {
    P2.LireB();
    Seconde = true;
  });
  ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Seconde && !Rapports.empty(); }, Delai));
  EXPECT_NE(Rapports[0].find("panne Qt"), std::string::npos);
}

TEST_F(BoucleQt, ArretDepuisUnAutreFil) {
  std::thread Fil([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Boucle.DemanderArret();
  });
  // No delay and nothing to do: only the stop can end it.
  EXPECT_FALSE(Boucle.PomperEtAttendre([] { return false; }, 0));
  Fil.join();
  EXPECT_TRUE(Boucle.ArretDemande());
}

class BoucleQtApplication : public TEssaiSansServices {};

TEST_F(BoucleQtApplication, SigtermFinitLaBoucleProprement) {
  struct sigaction Avant = {};
  sigaction(SIGTERM, nullptr, &Avant);
  TDossierTemporaire Dossier;
  {
    TBoucleQt Boucle;
    TServiceCompteur Service;
    TServicesApplication::EnregistrerService(&Service);
    TBoucleApplication Application(Boucle, Dossier / "KyServeur.Trace");
    Boucle.Differer([] { raise(SIGTERM); });
    // A guard: the test fails rather than hangs when the signal is not turned into a stop.
    bool Garde = false;
    auto Minuterie = Boucle.CreerMinuterie([&] {
      Garde = true;
      Boucle.DemanderArret();
    });
    Minuterie->Demarrer(Delai, false);
    Application.BoucleDeMessages();
    EXPECT_FALSE(Garde);
    EXPECT_TRUE(Boucle.ArretDemande());
    EXPECT_GT(Service.Pas, 0);
    EXPECT_FALSE(Service.GetActif()) << "services made inactive as the loop ended";
    Service.Terminer();
  }
  struct sigaction Apres = {};
  sigaction(SIGTERM, nullptr, &Apres);
  EXPECT_EQ(Apres.sa_handler, Avant.sa_handler) << "the previous handler is back";
}

TEST(BoucleQtSansApplication, SignauxNonCaptesSurDemande) {
  struct sigaction Avant = {};
  sigaction(SIGHUP, nullptr, &Avant);
  TBoucleQt Boucle(false);
  struct sigaction Pendant = {};
  sigaction(SIGHUP, nullptr, &Pendant);
  EXPECT_EQ(Pendant.sa_handler, Avant.sa_handler);
}

}  // namespace
