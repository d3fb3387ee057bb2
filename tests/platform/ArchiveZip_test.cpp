#include "platform/ArchiveZip.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/DossierTemporaire.h"

using plateforme::TArchiveZip;

namespace {

std::vector<std::string> Entrees(const std::string& Chemin) {
  TArchiveZip Zip;
  std::vector<std::string> Noms;
  EXPECT_TRUE(Zip.OuvrirLecture(Chemin)) << Zip.Raison();
  EXPECT_TRUE(Zip.Entrees(Noms)) << Zip.Raison();
  return Noms;
}

std::string Entree(const std::string& Chemin, const std::string& Nom) {
  TArchiveZip Zip;
  std::string Octets;
  EXPECT_TRUE(Zip.OuvrirLecture(Chemin)) << Zip.Raison();
  EXPECT_TRUE(Zip.LireEntree(Nom, Octets, 1 << 20)) << Zip.Raison();
  return Octets;
}

}  // namespace

TEST(ArchiveZip, AjouteCreeEtRemplaceUneEntreeDeMemeNom) {
  TDossierTemporaire T;
  const std::string Chemin = T / "b.zip";
  EcrireFichierEssai(T / "a.txt", "premier");
  EcrireFichierEssai(T / "vide", "");
  {
    TArchiveZip Zip;
    ASSERT_TRUE(Zip.Ouvrir(Chemin)) << Zip.Raison();
    EXPECT_TRUE(Zip.AjouterFichier(T / "a.txt", "a.txt")) << Zip.Raison();
    EXPECT_TRUE(Zip.AjouterFichier(T / "vide", "vide")) << Zip.Raison();
    ASSERT_TRUE(Zip.Enregistrer()) << Zip.Raison();
  }
  EXPECT_EQ(Entrees(Chemin), (std::vector<std::string>{"a.txt", "vide"}));
  // Opened again for adding: the entry of the same name is replaced, the other kept.
  EcrireFichierEssai(T / "a.txt", "second");
  EcrireFichierEssai(T / "c.txt", std::string(100000, 'c'));
  {
    TArchiveZip Zip;
    ASSERT_TRUE(Zip.Ouvrir(Chemin)) << Zip.Raison();
    EXPECT_TRUE(Zip.AjouterFichier(T / "a.txt", "a.txt"));
    EXPECT_TRUE(Zip.AjouterFichier(T / "c.txt", "c.txt"));
    ASSERT_TRUE(Zip.Enregistrer()) << Zip.Raison();
  }
  EXPECT_EQ(Entrees(Chemin), (std::vector<std::string>{"a.txt", "vide", "c.txt"}));
  EXPECT_EQ(Entree(Chemin, "a.txt"), "second");
  EXPECT_EQ(Entree(Chemin, "vide"), "");
  EXPECT_EQ(Entree(Chemin, "c.txt"), std::string(100000, 'c'));
}

// Each file added is told once, as the archive is written and the file read whole: an empty one, one
// that does not compress (stored after all) and one that grows after its addition, kept at the
// size it had then.
TEST(ArchiveZip, ChaqueFichierLuEstDitUneFois) {
  TDossierTemporaire T;
  const std::string Chemin = T / "p.zip";
  std::string Bruit;
  for (uint32_t i = 0, x = 12345; i < 50000; ++i) Bruit.push_back(static_cast<char>((x = x * 1103515245 + 12345) >> 24));
  EcrireFichierEssai(T / "vide", "");
  EcrireFichierEssai(T / "bruit", Bruit);
  EcrireFichierEssai(T / "croit", "avant");
  std::vector<std::string> Lus;
  TArchiveZip Zip;
  ASSERT_TRUE(Zip.Ouvrir(Chemin)) << Zip.Raison();
  for (const char* Nom : {"vide", "bruit", "croit"}) {
    Zip.SurFichierLu = [&Lus, Nom] { Lus.emplace_back(Nom); };
    ASSERT_TRUE(Zip.AjouterFichier(T / Nom, Nom)) << Zip.Raison();
  }
  EcrireFichierEssai(T / "croit", "avant, et apres");
  EXPECT_TRUE(Lus.empty());
  ASSERT_TRUE(Zip.Enregistrer()) << Zip.Raison();
  EXPECT_EQ(Lus, (std::vector<std::string>{"vide", "bruit", "croit"}));
  EXPECT_EQ(Entree(Chemin, "bruit"), Bruit);
  EXPECT_EQ(Entree(Chemin, "croit"), "avant");
}

TEST(ArchiveZip, LesEchecsSontDitsEtLaissentLArchive) {
  TDossierTemporaire T;
  const std::string Chemin = T / "b.zip";
  EcrireFichierEssai(T / "a.txt", "a");
  std::filesystem::create_directory(T / "dossier");
  ASSERT_EQ(::mkfifo((T / "tube").c_str(), 0600), 0);
  {
    TArchiveZip Zip;
    ASSERT_TRUE(Zip.Ouvrir(Chemin));
    ASSERT_TRUE(Zip.AjouterFichier(T / "a.txt", "a.txt"));
    ASSERT_TRUE(Zip.Enregistrer());
  }
  const std::string Avant = LireFichierEssai(Chemin);

  TArchiveZip Zip;
  ASSERT_TRUE(Zip.Ouvrir(Chemin));
  // Each refused at once, with its reason; a FIFO is not waited on.
  for (const char* Source : {"absent", "dossier", "tube"}) {
    EXPECT_FALSE(Zip.AjouterFichier(T / Source, Source)) << Source;
    EXPECT_NE(Zip.Raison().find(Source), std::string::npos) << Zip.Raison();
  }
  Zip.Abandonner();
  EXPECT_EQ(LireFichierEssai(Chemin), Avant);

  // An archive that cannot be written: its folder is missing.
  ASSERT_TRUE(Zip.Ouvrir(T / "absent/b.zip")) << Zip.Raison();
  ASSERT_TRUE(Zip.AjouterFichier(T / "a.txt", "a.txt"));
  EXPECT_FALSE(Zip.Enregistrer());
  EXPECT_FALSE(Zip.Raison().empty());
  EXPECT_FALSE(Zip.Ouverte());

  // A file that is no archive is not taken for an empty one.
  EcrireFichierEssai(T / "faux.zip", "pas une archive");
  EXPECT_FALSE(Zip.Ouvrir(T / "faux.zip"));
  EXPECT_EQ(LireFichierEssai(T / "faux.zip"), "pas une archive");
  EXPECT_FALSE(Zip.AjouterFichier(T / "a.txt", "a.txt"));

  // Reading: a missing entry and one above the bound are refused.
  std::string Octets;
  ASSERT_TRUE(Zip.OuvrirLecture(Chemin));
  EXPECT_FALSE(Zip.LireEntree("absent", Octets, 100));
  EXPECT_FALSE(Zip.LireEntree("a.txt", Octets, 0));
  EXPECT_TRUE(Zip.LireEntree("a.txt", Octets, 1));
  EXPECT_EQ(Octets, "a");
}
