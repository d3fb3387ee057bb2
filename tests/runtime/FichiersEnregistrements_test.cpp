/*
 * Exercises files of fixed-size records, here 8 bytes long, on real files in a temporary folder.
 * Opening, creating and closing report through the global flag ErreurFichierEnregistrements, and
 * reading reports the end through FinFichierEnregistrements, so a test looks at the flag right
 * after the call that sets it. Failed writes and impossible positions throw instead. The fixture
 * holds one file, F, which is closed after each test.
 */
#include "runtime/FichiersEnregistrements.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "tests/platform/DossierTemporaire.h"

namespace {

using plateforme::EErreurFlux;
using Enregistrement = std::array<uint8_t, 8>;

// Exclusive sharing is part of this mode: while one file is open with it, a second open with it on
// the same path is refused.
constexpr int32_t LectureEcriture = plateforme::ModeLectureEcriture | plateforme::PartageExclusif;

// Eight equal bytes make a record easy to recognise: a read that began off a record boundary would
// mix two numbers.
Enregistrement Numero(uint8_t n) {
  return {n, n, n, n, n, n, n, n};
}

class FichiersEnregistrements : public testing::Test {
 protected:
  // Runs before the members are destroyed, so the file is closed while the folder T still exists.
  ~FichiersEnregistrements() override { FermerFichierEnregistrements(F); }
  TDossierTemporaire T;
  TypeFichierEnregistrements F;
};

TEST_F(FichiersEnregistrements, EcrireRelireEtFinDeFichier) {
  CreerFichierEnregistrements(T / "t.DAT", LectureEcriture, 8, F);
  ASSERT_FALSE(ErreurFichierEnregistrements);
  for (uint8_t n = 1; n <= 3; ++n) EcrireEnregistrementFichier(F, Numero(n));
  EXPECT_EQ(std::filesystem::file_size(T / "t.DAT"), 24u);

  Enregistrement Lu{};
  // The offset counts records, and the last two arguments are origin and offset: 2 is the end, so
  // -1 leads to byte 16, the third record.
  PositionnerFichierEnregistrements(F, 2, -1);
  LireEnregistrementFichier(F, Lu);
  EXPECT_FALSE(FinFichierEnregistrements);
  EXPECT_EQ(Lu, Numero(3));
  LireEnregistrementFichier(F, Lu);
  EXPECT_TRUE(FinFichierEnregistrements);
  // A read that meets the end leaves the buffer as it was.
  EXPECT_EQ(Lu, Numero(3));

  PositionnerFichierEnregistrements(F, 0, 1);
  LireEnregistrementFichier(F, Lu);
  EXPECT_EQ(Lu, Numero(2));
  // Origin 1 is the current position. Reading the second record left it at record 2, so -2 leads
  // back to the first.
  PositionnerFichierEnregistrements(F, 1, -2);
  LireEnregistrementFichier(F, Lu);
  EXPECT_EQ(Lu, Numero(1));
  EXPECT_THROW(PositionnerFichierEnregistrements(F, 0, -1), EErreurFlux);

  // Creating again empties the file.
  CreerFichierEnregistrements(T / "t.DAT", LectureEcriture, 8, F);
  // The first read meets the end at once, though the file held three records before.
  LireEnregistrementFichier(F, Lu);
  EXPECT_TRUE(FinFichierEnregistrements);
}

TEST_F(FichiersEnregistrements, UnDernierEnregistrementTronqueNEstPasPrisPourUnEnregistrement) {
  // 11 bytes: one whole record and 3 bytes of another. The second read must report the end and
  // leave Lu untouched.
  EcrireFichierEssai(T / "t.DAT", std::string(8, 'a') + "bbb");
  OuvrirFichierEnregistrements(T / "t.DAT", plateforme::ModeLecture, 8, F);
  ASSERT_FALSE(ErreurFichierEnregistrements);
  Enregistrement Lu{};
  LireEnregistrementFichier(F, Lu);
  EXPECT_FALSE(FinFichierEnregistrements);
  LireEnregistrementFichier(F, Lu);
  EXPECT_TRUE(FinFichierEnregistrements);
  EXPECT_EQ(Lu, Numero('a'));
}

TEST_F(FichiersEnregistrements, OuvertureManqueeLeveLeDrapeauSansException) {
  OuvrirFichierEnregistrements(T / "absent.DAT", LectureEcriture, 8, F);
  EXPECT_TRUE(ErreurFichierEnregistrements);
  EXPECT_EQ(F.Flux, nullptr);
  // With no stream behind F, a write throws rather than being lost silently.
  EXPECT_THROW(EcrireEnregistrementFichier(F, Numero(1)), EErreurFlux);
  CreerFichierEnregistrements(T / "absent/sous.DAT", LectureEcriture, 8, F);
  EXPECT_TRUE(ErreurFichierEnregistrements);
  OuvrirFichierEnregistrements(T / "t.DAT", LectureEcriture, 0, F);
  EXPECT_TRUE(ErreurFichierEnregistrements);
  // Closing a file that has no stream is allowed and clears the flag left by the failed open.
  FermerFichierEnregistrements(F);
  EXPECT_FALSE(ErreurFichierEnregistrements);
}

// Two servers may not write one table file at once: an exclusive open is refused while another holds it.
TEST_F(FichiersEnregistrements, PartageExclusifRefuseUneSecondeOuverture) {
  CreerFichierEnregistrements(T / "t.DAT", LectureEcriture, 8, F);
  ASSERT_FALSE(ErreurFichierEnregistrements);
  TypeFichierEnregistrements Autre;
  OuvrirFichierEnregistrements(T / "t.DAT", LectureEcriture, 8, Autre);
  EXPECT_TRUE(ErreurFichierEnregistrements);
  // A read-only open with free sharing gets through even while F holds the file exclusively.
  OuvrirFichierEnregistrements(T / "t.DAT", plateforme::ModeLecture | plateforme::PartageLibre, 8, Autre);
  EXPECT_FALSE(ErreurFichierEnregistrements);
  // Creating it again elsewhere is refused too, and does not empty it first.
  EcrireEnregistrementFichier(F, Numero(1));
  CreerFichierEnregistrements(T / "t.DAT", LectureEcriture, 8, Autre);
  EXPECT_TRUE(ErreurFichierEnregistrements);
  // The record just written is still there: the refusal must come before the file is emptied.
  EXPECT_EQ(std::filesystem::file_size(T / "t.DAT"), 8u);
  FermerFichierEnregistrements(F);
  FermerFichierEnregistrements(Autre);
  OuvrirFichierEnregistrements(T / "t.DAT", LectureEcriture, 8, F);
  EXPECT_FALSE(ErreurFichierEnregistrements);
}

TEST_F(FichiersEnregistrements, EcritureManqueeLeve) {
  // On Linux /dev/full opens normally but refuses writes for lack of space. The error must come
  // out of the write call itself, not later at closing.
  OuvrirFichierEnregistrements("/dev/full", plateforme::ModeEcriture, 8, F);
  ASSERT_FALSE(ErreurFichierEnregistrements);
  EXPECT_THROW(EcrireEnregistrementFichier(F, Numero(1)), EErreurFlux);
}

// The system writes part of a record, then refuses the rest: the record is not taken for written.
TEST_F(FichiersEnregistrements, EcritureCourteLeve) {
  const pid_t Enfant = fork();
  ASSERT_GE(Enfant, 0);
  if (Enfant == 0) {
    // In a child: the file-size limit would otherwise hold for the rest of the tests.
    signal(SIGXFSZ, SIG_IGN);
    // 12 bytes leave room for record 1 and half of record 2. With SIGXFSZ ignored, going over the
    // limit makes the write fail instead of killing the child.
    const rlimit Limite{12, 12};
    // The exit code tells the parent what happened: 0 for the expected exception, 1 for none, 2
    // and 3 for a failed setup. _exit skips destructors and the rest of the test run, which belong
    // to the parent.
    if (setrlimit(RLIMIT_FSIZE, &Limite) != 0) _exit(2);
    TypeFichierEnregistrements Fichier;
    CreerFichierEnregistrements(T / "t.DAT", LectureEcriture, 8, Fichier);
    if (ErreurFichierEnregistrements) _exit(3);
    EcrireEnregistrementFichier(Fichier, Numero(1));
    try {
      EcrireEnregistrementFichier(Fichier, Numero(2));
    } catch (const EErreurFlux&) {
      _exit(0);
    }
    _exit(1);
  }
  int Etat = 0;
  ASSERT_EQ(waitpid(Enfant, &Etat, 0), Enfant);
  ASSERT_TRUE(WIFEXITED(Etat));
  EXPECT_EQ(WEXITSTATUS(Etat), 0);
  // The 4 bytes written before the refusal stay in the file.
  EXPECT_EQ(std::filesystem::file_size(T / "t.DAT"), 12u);
}

TEST_F(FichiersEnregistrements, TamponTropCourtRefuse) {
  CreerFichierEnregistrements(T / "t.DAT", LectureEcriture, 8, F);
  std::array<uint8_t, 4> Court{};
  // A buffer shorter than the record is a caller's mistake, hence a different exception from that
  // of a failed file operation.
  EXPECT_THROW(EcrireEnregistrementFichier(F, Court), std::invalid_argument);
  EXPECT_THROW(LireEnregistrementFichier(F, Court), std::invalid_argument);
}

}  // namespace
