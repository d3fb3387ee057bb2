#include "runtime/Flux.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using Octets = std::vector<uint8_t>;

TEST(FluxMemoire, LectureEcriturePositions) {
  TFluxMemoire Flux;
  EXPECT_EQ(Flux.Ecrire("abcdef", 6), 6u);
  EXPECT_EQ(Flux.Position(), 6);
  EXPECT_EQ(Flux.Positionner(-4, OF_Courante), 2);
  char Lu[8] = {};
  EXPECT_EQ(Flux.Lire(Lu, 8), 4u);  // fewer only at the end
  EXPECT_STREQ(Lu, "cdef");
  EXPECT_EQ(Flux.Restant(), 0);

  // Before the start is refused; past the end is allowed, and a write there fills with zeros.
  EXPECT_EQ(Flux.Positionner(-7, OF_Fin), -1);
  EXPECT_EQ(Flux.Position(), 6);
  EXPECT_EQ(Flux.Positionner(2, OF_Fin), 8);
  EXPECT_EQ(Flux.Restant(), 0);
  EXPECT_EQ(Flux.Lire(Lu, 1), 0u);
  Flux.Ecrire("z", 1);
  EXPECT_EQ(Flux.Octets(), (Octets{'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 'z'}));

  Flux.SetPosition(5);
  Flux.RetirerDebut(3);
  EXPECT_EQ(Flux.Position(), 2);
  EXPECT_EQ(Flux.Octets(), (Octets{'d', 'e', 'f', 0, 0, 'z'}));
  Flux.RetirerDebut(100);
  EXPECT_EQ(Flux.Taille(), 0);
  EXPECT_EQ(Flux.Position(), 0);
}

TEST(FluxMemoire, CopieEntiereOuPartielle) {
  TFluxMemoire Source("0123456789", 10);
  Source.SetPosition(7);
  TFluxMemoire Destination;
  EXPECT_EQ(Destination.CopierDe(Source, 0), 10);  // 0: all of it, from its start
  Source.SetPosition(3);
  EXPECT_EQ(Destination.CopierDe(Source, 4), 4);
  EXPECT_EQ(Destination.CopierDe(Source, 50), 3);  // Source ends early
  const std::string Texte(Destination.Octets().begin(), Destination.Octets().end());
  EXPECT_EQ(Texte,
            "0123456789"
            "3456"
            "789");

  // Bigger than one piece of the copy.
  std::vector<uint8_t> Grand(200000);
  for (size_t i = 0; i < Grand.size(); ++i) Grand[i] = static_cast<uint8_t>(i * 7);
  TFluxMemoire GrandeSource(Grand.data(), Grand.size());
  TFluxMemoire Copie;
  EXPECT_EQ(Copie.CopierDe(GrandeSource, 0), 200000);
  EXPECT_EQ(Copie.Octets(), Grand);
}

TEST(FluxDisque, EcritRelitEtSePositionne) {
  const std::string Chemin =
      (std::filesystem::temp_directory_path() / ("Flux_test_" + std::to_string(::getpid()) + ".bin"))
          .string();
  {
    TFluxDisque Flux(Chemin, MF_Creation);
    EXPECT_EQ(Flux.Ecrire("abcdef", 6), 6u);
    Flux.SetPosition(2);
    char Lu[3] = {};
    EXPECT_EQ(Flux.Lire(Lu, 2), 2u);  // a read right after a write
    EXPECT_STREQ(Lu, "cd");
    EXPECT_EQ(Flux.Ecrire("XY", 2), 2u);  // a write right after a read
    EXPECT_EQ(Flux.Taille(), 6);
    EXPECT_EQ(Flux.Position(), 6);
  }
  {
    TFluxDisque Flux(Chemin, MF_Lecture);
    char Lu[8] = {};
    EXPECT_EQ(Flux.Lire(Lu, 8), 6u);
    EXPECT_STREQ(Lu, "abcdXY");
    EXPECT_EQ(Flux.Ecrire("z", 1), 0u);  // read only
  }
  {
    TFluxDisque Flux(Chemin, MF_Creation);  // emptied
    EXPECT_EQ(Flux.Taille(), 0);
  }
  std::filesystem::remove(Chemin);
  EXPECT_THROW(TFluxDisque(Chemin, MF_Lecture), EErreurFluxFichier);
  EXPECT_THROW(TFluxDisque(Chemin, MF_LectureEcriture), EErreurFluxFichier);
}

}  // namespace
