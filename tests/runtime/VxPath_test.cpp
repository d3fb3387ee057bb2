/*
 * Checks how paths are joined, split and completed, mostly from tables of inputs and expected
 * results. Slash and backslash both count as separators when splitting, so stored Windows paths
 * are cut correctly too.
 */
#include "runtime/VxPath.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/VxFile.h"

namespace {

TEST(Path, Combiner) {
  struct Cas {
    const char* Dossier;
    const char* Nom;
    const char* Attendu;
  };
  // An empty folder must give the bare name, since a leading slash would point to the root.
  const Cas Cas[] = {
      {"/srv/Base/", "x.SMP", "/srv/Base/x.SMP"},
      {"/srv/Base", "x.SMP", "/srv/Base/x.SMP"},
      {"", "x.SMP", "x.SMP"},
      {"C:\\Base\\", "x.SMP", "C:\\Base\\x.SMP"},  // a stored folder keeps its own separator
  };
  for (const auto& C : Cas) EXPECT_EQ(TPath::Combiner(C.Dossier, C.Nom), C.Attendu) << C.Dossier;
}

TEST(Path, CheminsStockesSousWindowsSontDecoupesAussi) {
  struct Cas {
    const char* Chemin;
    const char* Repertoire;
    const char* Nom;
    const char* Extension;
  };
  // The literals break after \xE9 because the next e would be read as another hexadecimal digit. A
  // dot in a folder name gives no extension.
  const Cas Cas[] = {
      {"C:\\Bases\\Lyc\xE9"
       "e.SMP",
       "C:\\Bases\\",
       "Lyc\xE9"
       "e.SMP",
       ".SMP"},
      {"/srv/bases.v2/sans", "/srv/bases.v2/", "sans", ""},
      {"D:\\mixte/dossier\\x.tar.gz", "D:\\mixte/dossier\\", "x.tar.gz", ".gz"},
      {"x.SMP", "", "x.SMP", ".SMP"},
  };
  for (const auto& C : Cas) {
    EXPECT_EQ(TPath::ExtraireRepertoire(C.Chemin), C.Repertoire) << C.Chemin;
    EXPECT_EQ(TPath::ExtraireNomFichier(C.Chemin), C.Nom) << C.Chemin;
    EXPECT_EQ(TPath::ExtraireExtension(C.Chemin), C.Extension) << C.Chemin;
  }
  EXPECT_EQ(TPath::CheminLocal("C:\\Bases\\x.SMP"), "C:/Bases/x.SMP");
}

TEST(Path, CheminsAbsolusEtComplets) {
  const std::string Courant = std::filesystem::current_path().string();
  EXPECT_EQ(TPath::CheminAbsolu("a/../b.SMP"), Courant + "/b.SMP");
  EXPECT_EQ(TPath::CheminAbsolu("/x/./y"), "/x/y");
  // A bare name gets the current folder; one with either separator comes back unchanged, even the
  // relative sous/b.SMP.
  EXPECT_EQ(TFile::CheminComplet("b.SMP"), Courant + "/b.SMP");
  EXPECT_EQ(TFile::CheminComplet("sous/b.SMP"), "sous/b.SMP");
  EXPECT_EQ(TFile::CheminComplet("C:\\b.SMP"), "C:\\b.SMP");
}

}  // namespace
