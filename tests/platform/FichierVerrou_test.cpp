#include "platform/FichierVerrou.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "tests/platform/DossierTemporaire.h"

using plateforme::TFichierVerrou;

namespace {

// Whether another process gets the lock of Chemin, shared or exclusive, at once: the lock of a
// second holder is what this file is for.
bool PrisParUnAutreProcessus(const std::string& Chemin, bool Exclusif) {
  const pid_t Enfant = fork();
  if (Enfant == 0) {
    TFichierVerrou Verrou;
    _exit(Verrou.Prendre(Chemin, Exclusif) ? 0 : Verrou.VerrouRefuse() ? 1 : 2);
  }
  int Etat = 0;
  EXPECT_EQ(waitpid(Enfant, &Etat, 0), Enfant);
  EXPECT_TRUE(WIFEXITED(Etat));
  EXPECT_NE(WEXITSTATUS(Etat), 2) << "the child could not open the file";
  return WEXITSTATUS(Etat) == 0;
}

}  // namespace

TEST(FichierVerrou, UnSecondDetenteurEstRefuseJusquALaLiberation) {
  TDossierTemporaire T;
  const std::string Chemin = T / "base.verrou";
  struct Cas {
    bool Tenu;      // this process holds the lock
    bool Exclusif;  // ... exclusively
    bool Demande;   // the other process asks for it exclusively
    bool Accorde;
  };
  const Cas Cas[] = {
      {false, false, true, true}, {false, false, false, true}, {true, false, false, true},
      {true, false, true, false}, {true, true, false, false},  {true, true, true, false},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(testing::Message() << C.Tenu << C.Exclusif << C.Demande);
    TFichierVerrou Verrou;
    if (C.Tenu) {
      ASSERT_TRUE(Verrou.Prendre(Chemin, C.Exclusif)) << Verrou.Raison();
      EXPECT_TRUE(Verrou.Tenu());
      EXPECT_EQ(Verrou.Exclusif(), C.Exclusif);
    }
    EXPECT_EQ(PrisParUnAutreProcessus(Chemin, C.Demande), C.Accorde);
    Verrou.Liberer();
    EXPECT_TRUE(PrisParUnAutreProcessus(Chemin, true));
  }
  // The file was made by the first holder; the lock goes with its holder, moved or destroyed.
  EXPECT_TRUE(std::filesystem::exists(Chemin));
  {
    TFichierVerrou Premier;
    ASSERT_TRUE(Premier.Prendre(Chemin, true));
    TFichierVerrou Second = std::move(Premier);
    EXPECT_FALSE(Premier.Tenu());
    EXPECT_FALSE(PrisParUnAutreProcessus(Chemin, false));
  }
  EXPECT_TRUE(PrisParUnAutreProcessus(Chemin, true));
}

// flock changes a lock by releasing it first: a refused change keeps the former lock.
TEST(FichierVerrou, UnChangementRefuseGardeLeVerrouPartage) {
  TDossierTemporaire T;
  const std::string Chemin = T / "base.verrou";
  TFichierVerrou Nous, Autre;
  ASSERT_TRUE(Nous.Prendre(Chemin, false));
  ASSERT_TRUE(Autre.Prendre(Chemin, false));  // another open file conflicts as another process would
  EXPECT_FALSE(Nous.Changer(true));
  EXPECT_TRUE(Nous.VerrouRefuse());
  EXPECT_TRUE(Nous.Tenu());
  EXPECT_FALSE(Nous.Exclusif());
  Autre.Liberer();
  // Ours alone now: still held, shared.
  EXPECT_FALSE(PrisParUnAutreProcessus(Chemin, true));
  EXPECT_TRUE(PrisParUnAutreProcessus(Chemin, false));
  EXPECT_TRUE(Nous.Changer(true));
  EXPECT_TRUE(Nous.Exclusif());
  EXPECT_FALSE(PrisParUnAutreProcessus(Chemin, false));
  EXPECT_TRUE(Nous.Changer(false));
  EXPECT_TRUE(PrisParUnAutreProcessus(Chemin, false));
}

// A lock file that means nothing once released goes with its last holder released in order, never
// while another holds it, and never with a mark its holder did not make (a killed writer's, for the
// next writer to take over).
TEST(FichierVerrou, UnFichierASupprimerPartAvecSonDernierDetenteur) {
  TDossierTemporaire T;
  const std::string Chemin = T / "base.verrou";
  const auto Prendre = [&](TFichierVerrou& V, bool Exclusif) {
    const bool Pris = V.Prendre(Chemin, Exclusif);
    V.SupprimerEnLiberant();
    return Pris;
  };
  std::string Precedent;
  {
    TFichierVerrou Ecrivain;
    ASSERT_TRUE(Prendre(Ecrivain, true));
    ASSERT_TRUE(Ecrivain.Marquer("7\n", Precedent));
  }
  EXPECT_FALSE(std::filesystem::exists(Chemin)) << "a marked writer released in order";
  {
    TFichierVerrou Lecteur, Autre;
    ASSERT_TRUE(Prendre(Lecteur, false));
    ASSERT_TRUE(Prendre(Autre, false));
    Lecteur.Liberer();
    EXPECT_TRUE(std::filesystem::exists(Chemin)) << "removed under another reader";
    EXPECT_FALSE(PrisParUnAutreProcessus(Chemin, true));
  }
  EXPECT_FALSE(std::filesystem::exists(Chemin)) << "the last reader";
  {
    std::ofstream(Chemin) << "4242\n";
    TFichierVerrou Lecteur;
    ASSERT_TRUE(Prendre(Lecteur, false));
  }
  EXPECT_TRUE(std::filesystem::exists(Chemin)) << "a killed writer's mark";
  {
    TFichierVerrou Sans;  // not asked: the file stays
    ASSERT_TRUE(Sans.Prendre(Chemin, true));
    ASSERT_TRUE(Sans.Marquer("8\n", Precedent));
  }
  EXPECT_EQ(std::filesystem::file_size(Chemin), 0u);
}

// A holder that shares the file and makes its lock exclusive lets it go in between: a file another
// holder removed then is no lock at all, and the change is refused with the file closed.
TEST(FichierVerrou, UnChangementSurUnFichierSupprimeEstRefuse) {
  TDossierTemporaire T;
  const std::string Chemin = T / "base.verrou";
  TFichierVerrou Nous;
  ASSERT_TRUE(Nous.Prendre(Chemin, false));
  std::filesystem::remove(Chemin);
  EXPECT_FALSE(Nous.Changer(true));
  EXPECT_TRUE(Nous.VerrouRefuse());
  EXPECT_FALSE(Nous.Tenu());
  ASSERT_TRUE(Nous.Prendre(Chemin, true));  // the path's new file
  EXPECT_FALSE(PrisParUnAutreProcessus(Chemin, false));
}

TEST(FichierVerrou, UnFichierQuOnNePeutOuvrirNEstPasUnVerrouRefuse) {
  TDossierTemporaire T;
  TFichierVerrou Verrou;
  // Without creating, a missing file is not made.
  EXPECT_FALSE(Verrou.Prendre(T / "absent.verrou", true, false));
  EXPECT_FALSE(Verrou.VerrouRefuse());
  EXPECT_EQ(Verrou.Code(), ENOENT);
  EXPECT_EQ(Verrou.Raison().rfind(T / "absent.verrou: ", 0), 0u) << Verrou.Raison();
  EXPECT_FALSE(std::filesystem::exists(T / "absent.verrou"));
  EXPECT_FALSE(Verrou.Prendre(T / "dossier/absent.verrou", true));
  EXPECT_EQ(Verrou.Code(), ENOENT);

  // A lock file this process may only read still locks (root writes every file: nothing to show).
  EcrireFichierEssai(T / "lecture.verrou", "");
  ASSERT_EQ(chmod((T / "lecture.verrou").c_str(), 0444), 0);
  if (geteuid() != 0) {
    ASSERT_TRUE(Verrou.Prendre(T / "lecture.verrou", true)) << Verrou.Raison();
    EXPECT_FALSE(PrisParUnAutreProcessus(T / "lecture.verrou", false));
  }
}

// A holder that ends without releasing (a killed process) leaves its mark, the lock going with it;
// one that releases in order leaves an empty file.
TEST(FichierVerrou, LaMarqueDUnDetenteurTueResteEtCelleDUnDetenteurLibereS_Efface) {
  TDossierTemporaire T;
  const std::string Chemin = T / "base.verrou";
  const pid_t Enfant = fork();
  if (Enfant == 0) {
    TFichierVerrou Verrou;
    std::string Precedent;
    _exit(Verrou.Prendre(Chemin, true) && Verrou.Marquer("4242\n", Precedent) && Precedent.empty() ? 0 : 1);
  }
  int Etat = 0;
  ASSERT_EQ(waitpid(Enfant, &Etat, 0), Enfant);
  ASSERT_TRUE(WIFEXITED(Etat));
  ASSERT_EQ(WEXITSTATUS(Etat), 0);

  std::string Precedent;
  {
    TFichierVerrou Partage;
    ASSERT_TRUE(Partage.Prendre(Chemin, false));
    EXPECT_FALSE(Partage.Marquer("1\n", Precedent));  // a reader marks nothing
  }
  TFichierVerrou Verrou;
  ASSERT_TRUE(Verrou.Prendre(Chemin, true));
  ASSERT_TRUE(Verrou.Marquer("7\n", Precedent));
  EXPECT_EQ(Precedent, "4242\n");
  EXPECT_EQ(std::filesystem::file_size(Chemin), 2u);
  TFichierVerrou Deplace(std::move(Verrou));  // the mark goes with the lock
  Deplace.Liberer();
  EXPECT_EQ(std::filesystem::file_size(Chemin), 0u);
  ASSERT_TRUE(Deplace.Prendre(Chemin, true));
  ASSERT_TRUE(Deplace.Marquer("8\n", Precedent));
  EXPECT_EQ(Precedent, "");
}
