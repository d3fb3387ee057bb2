/*
 * Checks that a memory stream and a disk stream follow the same rules for reading, writing and
 * moving. One position serves both reads and writes, and the tests follow it from call to call, so
 * the order of the lines matters. The copy tests go from one memory stream to another, and the
 * disk tests reopen one file in different modes to see what was kept.
 */
#include "runtime/Flux.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/DossierTemporaire.h"

namespace {

using Octets = std::vector<uint8_t>;

TEST(FluxMemoire, LectureEcriturePositions) {
  TFluxMemoire Flux;
  EXPECT_EQ(Flux.Ecrire("abcdef", 6), 6u);
  EXPECT_EQ(Flux.Position(), 6);
  EXPECT_EQ(Flux.Positionner(-4, OF_Courante), 2);
  char Lu[8] = {};
  EXPECT_EQ(Flux.Lire(Lu, 8), 4u);  // fewer only at the end
  // Lu was filled with zeros, so the 4 bytes read are still followed by a terminator.
  EXPECT_STREQ(Lu, "cdef");
  EXPECT_EQ(Flux.Restant(), 0);

  // Before the start is refused; past the end is allowed, and a write there fills with zeros.
  EXPECT_EQ(Flux.Positionner(-7, OF_Fin), -1);
  // A refused move leaves the position where it was.
  EXPECT_EQ(Flux.Position(), 6);
  EXPECT_EQ(Flux.Positionner(2, OF_Fin), 8);
  // Two bytes past the end, the remainder is 0 and not -2.
  EXPECT_EQ(Flux.Restant(), 0);
  EXPECT_EQ(Flux.Lire(Lu, 1), 0u);
  Flux.Ecrire("z", 1);
  EXPECT_EQ(Flux.Octets(), (Octets{'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 'z'}));

  Flux.SetPosition(5);
  Flux.RetirerDebut(3);
  // The position follows the removed bytes, 5 - 3 = 2, and so still designates the same byte.
  EXPECT_EQ(Flux.Position(), 2);
  EXPECT_EQ(Flux.Octets(), (Octets{'d', 'e', 'f', 0, 0, 'z'}));
  // Removing more than there is empties the stream and brings the position back to 0.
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
  // The previous copy left Source at 3 + 4 = 7, so 3 of its 10 bytes remain; the returned count
  // tells the caller that 50 were not available.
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
  TDossierTemporaire Dossier;
  const std::string Chemin = Dossier / "flux.bin";
  {
    TFluxDisque Flux(Chemin, plateforme::ModeCreation);
    EXPECT_EQ(Flux.Ecrire("abcdef", 6), 6u);
    Flux.SetPosition(2);
    char Lu[3] = {};
    EXPECT_EQ(Flux.Lire(Lu, 2), 2u);
    EXPECT_STREQ(Lu, "cd");
    // Reading "cd" moved the position from 2 to 4, so XY replaces "ef" and the size stays 6.
    EXPECT_EQ(Flux.Ecrire("XY", 2), 2u);
    EXPECT_EQ(Flux.Taille(), 6);
    EXPECT_EQ(Flux.Position(), 6);
  }
  {
    // The first stream went out of scope with its block before the file is opened again.
    TFluxDisque Flux(Chemin, plateforme::ModeLecture);
    char Lu[8] = {};
    EXPECT_EQ(Flux.Lire(Lu, 8), 6u);
    EXPECT_STREQ(Lu, "abcdXY");
    EXPECT_THROW(Flux.Ecrire("z", 1), plateforme::EErreurFlux);  // read only: never a silent short write
  }
  {
    TFluxDisque Flux(Chemin, plateforme::ModeCreation);  // emptied
    EXPECT_EQ(Flux.Taille(), 0);
    EXPECT_EQ(Flux.Positionner(-1, OF_Debut), -1);  // refused, as for memory
    EXPECT_EQ(Flux.Positionner(3, OF_Fin), 3);
  }
  // Neither mode creates a missing file; the failure comes out of the constructor, so no unopened
  // stream object exists.
  EXPECT_THROW(TFluxDisque(Dossier / "absent", plateforme::ModeLecture), EErreurFluxFichier);
  EXPECT_THROW(TFluxDisque(Dossier / "absent", plateforme::ModeLectureEcriture), EErreurFluxFichier);
}

}  // namespace
