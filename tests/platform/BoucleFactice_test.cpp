#include "platform/BoucleFactice.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/platform/PaireSockets.h"

using plateforme::IBoucle;
using plateforme::IMinuterie;
using plateforme::IVeille;
using plateforme::TBoucleFactice;
using plateforme::TypeSensVeille;

namespace {

class BoucleFactice : public testing::Test {
 protected:
  void SetUp() override {
    Boucle.DefinirRapportErreurs([this](const std::string& Texte) { Rapports.push_back(Texte); });
  }

  // A timer that writes "<name>@<virtual ms>" into the journal.
  std::unique_ptr<IMinuterie> Minuterie(const std::string& Nom) {
    return Boucle.CreerMinuterie([this, Nom] { Noter(Nom); });
  }
  void Noter(const std::string& Nom) {
    Journal.push_back(Nom + "@" + std::to_string(Boucle.Millisecondes()));
  }

  TBoucleFactice Boucle;
  std::vector<std::string> Journal;
  std::vector<std::string> Rapports;
};

using V = std::vector<std::string>;

TEST_F(BoucleFactice, MinuteriesDansLOrdreDuTempsVirtuel) {
  auto A = Minuterie("A"), B = Minuterie("B"), C = Minuterie("C");
  A->Demarrer(300, false);
  B->Demarrer(100, true);
  C->Demarrer(100, false);  // due with B: armed after it, fires after it
  Boucle.Avancer(350);
  EXPECT_EQ(Journal, (V{"B@100", "C@100", "B@200", "A@300", "B@300"}));
  EXPECT_EQ(Boucle.Millisecondes(), 350u);
  EXPECT_FALSE(A->Active()) << "a one-shot timer is no longer armed once fired";
  EXPECT_TRUE(B->Active());

  // A wait with nothing else to do jumps from tick to tick, then to its deadline.
  Journal.clear();
  EXPECT_FALSE(Boucle.PomperEtAttendre([] { return false; }, 200));
  EXPECT_EQ(Journal, (V{"B@400", "B@500"}));
  EXPECT_EQ(Boucle.Millisecondes(), 550u);
}

TEST_F(BoucleFactice, RelancerArreterEtTicksManques) {
  auto A = Minuterie("A"), P = Minuterie("P");
  A->Demarrer(100, false);
  Boucle.Avancer(60);
  A->Relancer();  // re-armed from now: due at 160
  P->Demarrer(50, true);
  Boucle.Avancer(150);
  EXPECT_EQ(Journal, (V{"P@110", "A@160", "P@160", "P@210"}));

  P->Arreter();
  Boucle.Avancer(1000);
  EXPECT_EQ(Journal.size(), 4u);
  EXPECT_FALSE(P->Active());
}

TEST_F(BoucleFactice, MinuterieRetenuePendantSonRappel) {
  // A periodic timer whose callback waits longer than its period: its ticks are held, not nested,
  // and once the callback returns one comes at once; the ones missed are not made up.
  int Profond = 0;
  std::unique_ptr<IMinuterie> M;
  M = Boucle.CreerMinuterie([&] {
    Noter("M");
    if (Journal.size() == 1) {
      Profond = Boucle.Profondeur();
      Boucle.PomperEtAttendre([] { return false; }, 250);
    }
  });
  auto Fin = Minuterie("Fin");
  M->Demarrer(100, true);
  Fin->Demarrer(420, false);
  EXPECT_TRUE(
      Boucle.PomperEtAttendre([&] { return !Journal.empty() && Journal.back().starts_with("Fin"); }, 0));
  // Held while its callback ran, fired as it returned; the next tick from then, after Fin.
  EXPECT_EQ(Journal, (V{"M@100", "M@350", "Fin@420"}));
  EXPECT_EQ(Profond, 1) << "a callback runs at the depth of the wait whose turn runs it";
}

TEST_F(BoucleFactice, AttenteImbriquee) {
  bool Drapeau = false;
  auto Reponse = Boucle.CreerMinuterie([&] { Drapeau = true; });
  Reponse->Demarrer(200, false);
  EXPECT_TRUE(Boucle.PomperEtAttendre([&] { return Drapeau; }, 1000));
  EXPECT_EQ(Boucle.Millisecondes(), 200u);
  EXPECT_EQ(Boucle.Profondeur(), 0);

  // No answer: False after the whole delay, at once in real time.
  EXPECT_FALSE(Boucle.PomperEtAttendre([] { return false; }, 180000));
  EXPECT_EQ(Boucle.Millisecondes(), 180200u);

  // A predicate that holds already ends the wait before any turn.
  EXPECT_TRUE(Boucle.PomperEtAttendre([] { return true; }, 0));

  // What the predicate throws reaches the caller, and the depth is given back.
  EXPECT_THROW(Boucle.PomperEtAttendre([]() -> bool { throw std::runtime_error("predicat"); }, 0),
               std::runtime_error);
  EXPECT_EQ(Boucle.Profondeur(), 0);
}

TEST(BoucleFacticeArret, UnArretFinitToutesLesAttentes) {
  // The stop is asked at the innermost of N nested waits: every one ends with False.
  for (int N : {1, 3, IBoucle::ProfondeurMaximale}) {
    SCOPED_TRACE(N);
    TBoucleFactice Boucle;
    std::vector<int> Profondeurs;
    std::vector<bool> Resultats;
    std::function<void()> Ouvrir = [&] {
      Profondeurs.push_back(Boucle.Profondeur());
      if (Boucle.Profondeur() == N) {
        Boucle.DemanderArret();
        return;
      }
      Boucle.Differer(Ouvrir);
      Resultats.push_back(Boucle.PomperEtAttendre([] { return false; }, 0));
    };
    Ouvrir();
    EXPECT_EQ(Profondeurs.back(), N);
    EXPECT_EQ(Resultats, std::vector<bool>(N, false));
    EXPECT_EQ(Boucle.Profondeur(), 0);
    EXPECT_TRUE(Boucle.ArretDemande());
    EXPECT_FALSE(Boucle.PomperEtAttendre([] { return false; }, 10)) << "after a stop";
  }
}

TEST_F(BoucleFactice, ProfondeurNeufEchoueAussitot) {
  std::vector<bool> Resultats;
  bool NeuviemeInterrogee = false;
  std::function<void()> Ouvrir = [&] {
    if (Boucle.Profondeur() == IBoucle::ProfondeurMaximale) {
      Resultats.push_back(Boucle.PomperEtAttendre(
          [&] {
            NeuviemeInterrogee = true;
            return true;
          },
          0));
      return;
    }
    bool Fait = false;
    Boucle.Differer([&] {
      Ouvrir();
      Fait = true;
    });
    Resultats.push_back(Boucle.PomperEtAttendre([&] { return Fait; }, 0));
  };
  Ouvrir();
  // Innermost first: the ninth fails without asking its predicate; the eight others succeed.
  ASSERT_EQ(Resultats.size(), 9u);
  EXPECT_FALSE(Resultats[0]);
  EXPECT_FALSE(NeuviemeInterrogee);
  EXPECT_EQ(std::vector<bool>(Resultats.begin() + 1, Resultats.end()), std::vector<bool>(8, true));
}

TEST_F(BoucleFactice, UnRappelQuiLeveEstRapporteEtLaBoucleContinue) {
  TPaireSockets P1, P2;
  P1.Ecrire("x");
  P2.Ecrire("y");
  int Premiere = 0, Seconde = 0;
  auto V1 = Boucle.Veiller(P1.B, TypeSensVeille::Lecture, [&] {
    ++Premiere;
    throw std::runtime_error("panne de lecture");
  });
  auto V2 = Boucle.Veiller(P2.B, TypeSensVeille::Lecture, [&] { ++Seconde; });
  auto M = Boucle.CreerMinuterie([] { throw 42; });
  M->Demarrer(0, false);
  Boucle.Differer([] { throw std::logic_error("differe"); });

  EXPECT_TRUE(Boucle.TraiterTour(false));
  EXPECT_EQ(Premiere, 1);
  EXPECT_EQ(Seconde, 1) << "the next watch still runs";
  ASSERT_EQ(Rapports.size(), 3u);
  EXPECT_NE(Rapports[0].find("panne de lecture"), std::string::npos);
  EXPECT_NE(Rapports[1].find("inconnue"), std::string::npos);
  EXPECT_NE(Rapports[2].find("differe"), std::string::npos);
  // The watch that threw is still there, and fires again while its descriptor stays readable.
  Boucle.TraiterTour(false);
  EXPECT_EQ(Premiere, 2);
  EXPECT_TRUE(V1->Active());
}

TEST_F(BoucleFactice, VeilleJamaisReentrante) {
  TPaireSockets P;
  P.Ecrire("abc");
  int Appels = 0;
  int ProfondeurInterieure = -1;
  std::string Lu;
  auto Veille = Boucle.Veiller(P.B, TypeSensVeille::Lecture, [&] {
    ++Appels;
    // A nested wait inside the callback: the same socket is not read again meanwhile.
    Boucle.PomperEtAttendre([&] { return false; }, 100);
    ProfondeurInterieure = Boucle.Profondeur();
    Lu += P.LireB();
  });
  EXPECT_TRUE(Boucle.TraiterTour(false));
  EXPECT_EQ(Appels, 1);
  EXPECT_EQ(Lu, "abc");
  EXPECT_EQ(ProfondeurInterieure, 0);
  EXPECT_TRUE(Veille->Active()) << "enabled again after its callback";
  EXPECT_FALSE(Boucle.TraiterTour(false)) << "nothing left to read";
  P.Ecrire("d");
  Boucle.TraiterTour(false);
  EXPECT_EQ(Appels, 2);
}

TEST_F(BoucleFactice, VeilleAbandonneeDansSonRappel) {
  TPaireSockets P;
  P.Ecrire("reste");
  int Appels = 0;
  std::unique_ptr<IVeille> Veille;
  Veille = Boucle.Veiller(P.B, TypeSensVeille::Lecture, [&] {
    ++Appels;
    Veille.reset();  // the callback's own closure must outlive this
    Noter("apres");
  });
  EXPECT_TRUE(Boucle.TraiterTour(false));
  EXPECT_FALSE(Boucle.TraiterTour(false)) << "dropped: the unread bytes wake nothing";
  EXPECT_EQ(Appels, 1);
  EXPECT_EQ(Journal, (V{"apres@0"}));
}

TEST_F(BoucleFactice, VeilleEcritureSeulementActivee) {
  TPaireSockets P;
  int Appels = 0;
  std::unique_ptr<IVeille> Ecriture;
  Ecriture = Boucle.Veiller(
      P.A, TypeSensVeille::Ecriture,
      [&] {
        if (++Appels == 2) Ecriture->Desactiver();  // the output went out
      },
      false);
  EXPECT_FALSE(Boucle.TraiterTour(false)) << "a writable socket wakes no disabled watch";
  Ecriture->Activer();
  Boucle.TraiterTour(false);
  Boucle.TraiterTour(false);
  Boucle.TraiterTour(false);
  EXPECT_EQ(Appels, 2);
  EXPECT_FALSE(Ecriture->Active());
}

TEST_F(BoucleFactice, AppelsDifferesAuTourSuivant) {
  Boucle.Differer([&] {
    Noter("A");
    Boucle.Differer([&] { Noter("C"); });
  });
  Boucle.Differer([&] { Noter("B"); });
  EXPECT_TRUE(Boucle.TraiterTour(false));
  EXPECT_EQ(Journal, (V{"A@0", "B@0"}));
  EXPECT_TRUE(Boucle.TraiterTour(true)) << "a deferred call pending is not waited for";
  EXPECT_EQ(Journal, (V{"A@0", "B@0", "C@0"}));
  EXPECT_FALSE(Boucle.TraiterTour(false));
}

TEST_F(BoucleFactice, RienNePeutPlusArriver) {
  TPaireSockets P;
  auto Silencieuse = Boucle.Veiller(P.B, TypeSensVeille::Lecture, [] {});
  // No timer, no deadline, a silent peer: the wait fails instead of hanging.
  EXPECT_FALSE(Boucle.PomperEtAttendre([] { return false; }, 0));
  EXPECT_FALSE(Boucle.ArretDemande());
  // At the outermost level, the loop stops.
  EXPECT_FALSE(Boucle.TraiterTour(true));
  EXPECT_TRUE(Boucle.ArretDemande());
}

TEST_F(BoucleFactice, OctetsEcritsSurLaMemeBoucle) {
  // Bytes written by a peer on the same loop arrive through the kernel: the watch sees them at
  // the next turn, before any virtual time passes.
  TPaireSockets P;
  std::string Recu;
  auto Lecture = Boucle.Veiller(P.B, TypeSensVeille::Lecture, [&] { Recu += P.LireB(); });
  auto Envoi = Boucle.CreerMinuterie([&] { P.Ecrire("ping"); });
  Envoi->Demarrer(30, false);
  EXPECT_TRUE(Boucle.PomperEtAttendre([&] { return Recu == "ping"; }, 5000));
  EXPECT_EQ(Boucle.Millisecondes(), 30u);
}

TEST_F(BoucleFactice, HorlogesRemplacables) {
  EXPECT_DOUBLE_EQ(Boucle.DateHeure(), TBoucleFactice::DateInitiale);
  Boucle.Avancer(86400000 / 4);
  EXPECT_DOUBLE_EQ(Boucle.DateHeure(), TBoucleFactice::DateInitiale + 0.25);
  Boucle.DefinirDateHeure(45000.5);
  Boucle.Avancer(86400000);
  EXPECT_DOUBLE_EQ(Boucle.DateHeure(), 45001.5);
  EXPECT_EQ(Boucle.Millisecondes(), 86400000u / 4 + 86400000u);
}

TEST(BoucleFacticeFin, PoigneesQuiSurviventALaBoucle) {
  // Against the contract, but not a use after free: handles that outlive their loop do nothing.
  auto Boucle = std::make_unique<TBoucleFactice>();
  TPaireSockets P;
  auto Veille = Boucle->Veiller(P.B, TypeSensVeille::Lecture, [] {});
  auto Minuterie = Boucle->CreerMinuterie([] {});
  Boucle.reset();
  Veille->Desactiver();
  Minuterie->Demarrer(10, true);
  EXPECT_FALSE(Minuterie->Active());
}

TEST(BoucleCourante, DefinieEtRendue) {
  TBoucleFactice Boucle;
  IBoucle* Avant = plateforme::DefinirBoucle(&Boucle);
  EXPECT_EQ(plateforme::BoucleCourante(), &Boucle);
  EXPECT_EQ(plateforme::DefinirBoucle(Avant), &Boucle);
  EXPECT_EQ(plateforme::BoucleCourante(), Avant);
}

}  // namespace

// The local date and time: the wall clock read in the zone, counted in days from 1899-12-30, to the
// millisecond; calls in a row, within a second and across one, follow the clock.
TEST(DateHeureLocale, SuitLHorlogeDuFuseau) {
  double Precedente = 0;
  for (int i = 0; i < 3; ++i) {
    const time_t Avant = time(nullptr);
    const double Valeur = plateforme::DateHeureLocale();
    const time_t Apres = time(nullptr);
    tm Local{};
    localtime_r(&Avant, &Local);
    const double Attendue = static_cast<double>(timegm(&Local)) / 86400.0 + 25569.0;
    EXPECT_GE(Valeur, Attendue - 1e-9);
    EXPECT_LE(Valeur, Attendue + static_cast<double>(Apres - Avant + 1) / 86400.0);
    EXPECT_GE(Valeur, Precedente);
    Precedente = Valeur;
    // The next call in a new second.
    if (i == 1)
      for (const time_t Seconde = time(nullptr); time(nullptr) == Seconde;) usleep(10000);
  }
}
