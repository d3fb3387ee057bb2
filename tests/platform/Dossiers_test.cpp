// Open folders: entries with their own size and date, links reported as links, and the file
// systems the kernel makes up told apart from disks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/Dossiers.h"
#include "tests/platform/DossierTemporaire.h"

TEST(Dossiers, EntreesAvecTailleDateEtLiensCommeLiens) {
  TDossierTemporaire Dossier;
  EcrireFichierEssai(Dossier / "a.smp", std::string(1500, 'x'));
  std::filesystem::create_directory(Dossier / "sous");
  std::filesystem::create_directory_symlink(Dossier.Chemin(), Dossier / "boucle");
  plateforme::TDossierOuvert Ouvert;
  ASSERT_TRUE(Ouvert.Ouvrir(Dossier.Chemin()));
  std::vector<plateforme::TypeEntreeDossier> Entrees;
  ASSERT_TRUE(Ouvert.Lister(Entrees));
  std::sort(Entrees.begin(), Entrees.end(), [](const auto& A, const auto& B) { return A.Nom < B.Nom; });
  ASSERT_EQ(Entrees.size(), 3u);
  EXPECT_EQ(Entrees[0].Nom, "a.smp");
  EXPECT_EQ(Entrees[0].Taille, 1500);
  EXPECT_NEAR(static_cast<double>(Entrees[0].Modification), static_cast<double>(::time(nullptr)), 60.0);
  EXPECT_FALSE(Entrees[1].Dossier) << "a link to a folder is not a folder";
  EXPECT_TRUE(Entrees[2].Dossier);
  // A link is never opened as a folder.
  EXPECT_FALSE(plateforme::TDossierOuvert().Ouvrir(Dossier / "boucle"));
}

TEST(Dossiers, SystemesDeFichiersInventesParLeNoyau) {
  TDossierTemporaire Dossier;
  plateforme::TDossierOuvert Disque;
  ASSERT_TRUE(Disque.Ouvrir(Dossier.Chemin()));
  EXPECT_FALSE(Disque.SurSystemeVirtuel());
  for (const char* Chemin : {"/proc", "/sys", "/dev"}) {
    plateforme::TDossierOuvert Virtuel;
    if (!Virtuel.Ouvrir(Chemin)) continue;
    // /dev is devtmpfs on most systems, a plain tmpfs in some containers: only proc and sysfs are sure.
    if (std::string_view(Chemin) != "/dev") {
      EXPECT_TRUE(Virtuel.SurSystemeVirtuel()) << Chemin;
    }
  }
}
