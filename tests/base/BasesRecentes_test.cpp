#include "base/BasesRecentes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/Registre.h"
#include "tests/platform/DossierTemporaire.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_bases_recentes {

namespace {

// Remembered bases of a product "Corvala" 5.0 in a settings store of the test's own, with real
// files in a temporary folder.
class BasesRecentes : public TEssaiAvecReglages {
 protected:
  void SetUp() override {
    InitialiserRegistre([](TypeVersion& Version) { Version = {"Corvala", 5, 0, 6, 1}; });
    NombreAvant = NombreBasesRecentes;
  }
  void TearDown() override {
    DefinirRacineSysfs("");
    NombreBasesRecentes = NombreAvant;
    LibererRegistre();
    RacineRegistre.clear();
  }
  void Poser(const std::vector<std::string>& Bases, int32_t Nombre) {
    NombreBasesRecentes = Nombre;
    for (size_t i = 0; i < Bases.size(); ++i) EcrireValeurSession("Base " + std::to_string(i + 1), Bases[i]);
  }
  std::string Fichier(const std::string& Nom) {
    const std::string Chemin = Dossier / Nom;
    EcrireFichierEssai(Chemin, "x");
    return Chemin;
  }
  std::vector<std::string> Entrees(int32_t Nombre) {
    std::vector<std::string> Liste;
    for (int32_t n = 1; n <= Nombre; ++n) Liste.push_back(LireBaseMemorisee(n));
    return Liste;
  }
  int32_t NombreAvant = 0;
};

TEST_F(BasesRecentes, UnFichierDisparuEstRetireEtLaListeRemonte) {
  const std::string A = Fichier("A.SMP"), C = Fichier("C.SMP");
  const std::string Disparu = Dossier / "B.SMP";
  Poser({A, Disparu, C}, 3);
  EXPECT_EQ(AfficherBasesRecentes(), (std::vector<std::string>{"1:  " + A, "2:  " + C}));
  EXPECT_EQ(Entrees(3), (std::vector<std::string>{A, C, " "}));
  // Nothing dropped the next time: the list stays as it is.
  EXPECT_EQ(AfficherBasesRecentes(), (std::vector<std::string>{"1:  " + A, "2:  " + C}));
  EXPECT_EQ(Entrees(3), (std::vector<std::string>{A, C, " "}));
}

TEST_F(BasesRecentes, UnDossierAbsentResteListe) {
  const std::string Absent = "/ky-essai-partage-non-monte/Planning.SMP";
  const std::string A = Fichier("A.SMP");
  Poser({Absent, A}, 5);
  EXPECT_EQ(AfficherBasesRecentes(), (std::vector<std::string>{"1:  " + Absent, "2:  " + A}));
  EXPECT_EQ(Entrees(2), (std::vector<std::string>{Absent, A}));
}

TEST_F(BasesRecentes, DouzeEntreesAlignees) {
  std::vector<std::string> Bases;
  for (int i = 1; i <= 12; ++i) Bases.push_back(Fichier("B" + std::to_string(i) + ".SMP"));
  Poser(Bases, 12);
  const std::vector<std::string> Affiches = AfficherBasesRecentes();
  ASSERT_EQ(Affiches.size(), 12u);
  EXPECT_EQ(Affiches[0], " 1:  " + Bases[0]);
  EXPECT_EQ(Affiches[8], " 9:  " + Bases[8]);
  EXPECT_EQ(Affiches[9], "10:  " + Bases[9]);
  EXPECT_EQ(Affiches[11], "12:  " + Bases[11]);
}

TEST_F(BasesRecentes, UnSupportAmovibleEstRetire) {
  const std::string A = Fichier("A.SMP");
  const std::string Amovible = Dossier / "amovible";
  std::filesystem::create_directory(Amovible);
  EcrireFichierEssai(Amovible + "/Cle.SMP", "x");
  // A sysfs of the test's own: the device of the folder is a partition of a removable disk.
  struct stat Etat {};
  ASSERT_EQ(stat(Amovible.c_str(), &Etat), 0);
  const std::string Sysfs = Dossier / "sys";
  const std::string Disque = Sysfs + "/devices/sdz";
  std::filesystem::create_directories(Disque + "/sdz1");
  EcrireFichierEssai(Disque + "/removable", "1\n");
  std::filesystem::create_directories(Sysfs + "/dev/block");
  std::filesystem::create_directory_symlink(
      Disque + "/sdz1", Sysfs + "/dev/block/" + std::to_string(major(Etat.st_dev)) + ":" +
                            std::to_string(minor(Etat.st_dev)));
  DefinirRacineSysfs(Sysfs);

  EXPECT_FALSE(BaseAccessible(Amovible + "/Cle.SMP"));
  EXPECT_FALSE(BaseAccessible(A)) << "the same device";
  DefinirRacineSysfs(Dossier / "ailleurs");
  EXPECT_TRUE(BaseAccessible(A));
  EXPECT_FALSE(BaseAccessible(Dossier / "absent.SMP"));

  EcrireFichierEssai(Disque + "/removable", "0\n");
  DefinirRacineSysfs(Sysfs);
  Poser({A, Amovible + "/Cle.SMP"}, 2);
  EXPECT_EQ(AfficherBasesRecentes().size(), 2u) << "a fixed disk keeps both";
}

TEST_F(BasesRecentes, LaTroisiemeBaseOuverteDevientLaPremiere) {
  Poser({"/b/Un.SMP", "/b/Deux.SMP", "/b/Trois.SMP", "/b/Quatre.SMP"}, 5);
  MemoriserBase("/B/TROIS.smp");
  EXPECT_EQ(Entrees(4), (std::vector<std::string>{"/B/TROIS.smp", "/b/Un.SMP", "/b/Deux.SMP", "/b/Quatre.SMP"}));
}

}  // namespace

}  // namespace essai_bases_recentes
