#include "platform/PileAppels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

using plateforme::CapturerPile;
using plateforme::TCadreAppel;

__attribute__((noinline)) std::vector<TCadreAppel> Capturer(size_t Sauter) {
  std::vector<TCadreAppel> Cadres = CapturerPile(Sauter);
  __asm__ volatile("" ::: "memory");
  return Cadres;
}

__attribute__((noinline)) std::vector<TCadreAppel> CapturerSousUnGrandCadre() {
  volatile uint8_t Grand[100 * 1024];
  Grand[0] = 1;
  std::vector<TCadreAppel> Cadres = CapturerPile(0);
  static_cast<void>(Grand[sizeof Grand - 1]);
  return Cadres;
}

// Every copy lies inside the thread's stack, and the copies of consecutive frames touch: each ends
// at its frame address, where the next one's starts (when neither was cut).
void VerifierCopies(const std::vector<TCadreAppel>& Cadres) {
  const plateforme::TZonePile Pile = plateforme::ZonePileCourante();
  ASSERT_LT(Pile.Bas, Pile.Haut);
  size_t Jointes = 0;
  for (size_t i = 0; i < Cadres.size(); ++i) {
    const TCadreAppel& C = Cadres[i];
    EXPECT_NE(C.Adresse, 0u);
    if (C.Octets.empty()) continue;
    EXPECT_GE(C.Debut, Pile.Bas);
    EXPECT_LE(C.Debut + C.Octets.size(), Pile.Haut);
    EXPECT_LE(C.Octets.size(), plateforme::TailleMaxCadre);
    if (i + 1 < Cadres.size() && !Cadres[i + 1].Octets.empty() && Cadres[i + 1].Octets.size() < plateforme::TailleMaxCadre) {
      EXPECT_EQ(C.Debut + C.Octets.size(), Cadres[i + 1].Debut) << i;
      ++Jointes;
    }
  }
  EXPECT_GE(Jointes, 2u);
}

TEST(PileAppels, CopiesDansLaPileEtContigues) {
  const std::vector<TCadreAppel> Cadres = Capturer(0);
  ASSERT_GE(Cadres.size(), 4u);
  VerifierCopies(Cadres);
}

TEST(PileAppels, SauterOmetLesAppelsInterieurs) {
  const std::vector<TCadreAppel> Tous = Capturer(0);
  const std::vector<TCadreAppel> Sautes = Capturer(1);
  // Both from this test: past its own call (one line apart), the same calls outwards.
  ASSERT_EQ(Sautes.size() + 1, Tous.size());
  for (size_t i = 1; i < Sautes.size(); ++i) EXPECT_EQ(Sautes[i].Adresse, Tous[i + 1].Adresse) << i;
}

TEST(PileAppels, GrandCadreCopieEnPartie) {
  const std::vector<TCadreAppel> Cadres = CapturerSousUnGrandCadre();
  ASSERT_GE(Cadres.size(), 2u);
  // The first call's frame holds the 100 KiB array: only its highest bytes are kept.
  EXPECT_EQ(Cadres[0].Octets.size(), plateforme::TailleMaxCadre);
  VerifierCopies(Cadres);
}

TEST(PileAppels, DansUnAutreFil) {
  std::vector<TCadreAppel> Cadres;
  plateforme::TZonePile Pile;
  std::thread Fil([&] {
    Cadres = Capturer(0);
    Pile = plateforme::ZonePileCourante();
  });
  Fil.join();
  ASSERT_GE(Cadres.size(), 2u);
  ASSERT_FALSE(Cadres[0].Octets.empty());
  EXPECT_GE(Cadres[0].Debut, Pile.Bas);
  EXPECT_LE(Cadres[0].Debut + Cadres[0].Octets.size(), Pile.Haut);
}

}  // namespace
