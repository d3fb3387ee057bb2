#include "platform/LectureBornee.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/platform/DossierTemporaire.h"

namespace {

using plateforme::LireFichierBorne;
using plateforme::TypeLectureBornee;

// Every path that is no regular file within the bound is refused by its own outcome before a byte
// is read, and leaves the content as it was; a FIFO is not waited on.
TEST(LectureBornee, RefusParCas) {
  TDossierTemporaire Dossier;
  { std::ofstream(Dossier / "f") << "abcd"; }
  std::filesystem::create_symlink(Dossier / "f", Dossier / "lien");
  ASSERT_EQ(::mkfifo((Dossier / "fifo").c_str(), 0600), 0);
  const struct {
    const char* Quoi;
    std::string Chemin;
    size_t Borne;
    TypeLectureBornee Attendu;
    std::string Lu;
  } Cas[] = {
      {"a file of the bound's size", Dossier / "f", 4, TypeLectureBornee::LB_Lu, "abcd"},
      {"a file a byte past the bound", Dossier / "f", 3, TypeLectureBornee::LB_TropGrand, "avant"},
      {"a link (not followed)", Dossier / "lien", 100, TypeLectureBornee::LB_NonOuvert, "avant"},
      {"a missing file", Dossier / "absent", 100, TypeLectureBornee::LB_NonOuvert, "avant"},
      {"a folder", Dossier.Chemin(), 100, TypeLectureBornee::LB_PasUnFichier, "avant"},
      {"a FIFO without writer", Dossier / "fifo", 100, TypeLectureBornee::LB_PasUnFichier, "avant"},
  };
  for (const auto& C : Cas) {
    for (const bool Exacte : {false, true}) {
      SCOPED_TRACE(std::string(C.Quoi) + (Exacte ? ", exact" : ""));
      std::string Contenu = "avant";
      EXPECT_EQ(LireFichierBorne(C.Chemin, C.Borne, Exacte, Contenu), C.Attendu);
      EXPECT_EQ(Contenu, C.Lu);
    }
  }
  errno = 0;
  std::string Contenu;
  EXPECT_EQ(LireFichierBorne(Dossier / "absent", 100, false, Contenu), TypeLectureBornee::LB_NonOuvert);
  EXPECT_EQ(errno, ENOENT) << "errno says why";
}

// The caller's check sees the open file's state before the bound is applied, and its refusal wins.
TEST(LectureBornee, LeControleDeLAppelant) {
  TDossierTemporaire Dossier;
  { std::ofstream(Dossier / "f") << "abcd"; }
  off_t Vu = -1;
  std::string Contenu = "avant";
  EXPECT_EQ(LireFichierBorne(Dossier / "f", 1, false, Contenu,
                             [&Vu](const struct stat& Etat) {
                               Vu = Etat.st_size;
                               return false;
                             }),
            TypeLectureBornee::LB_Refuse);
  EXPECT_EQ(Vu, 4);
  EXPECT_EQ(Contenu, "avant");
  EXPECT_EQ(LireFichierBorne(Dossier / "f", 4, false, Contenu, [](const struct stat&) { return true; }),
            TypeLectureBornee::LB_Lu);
  EXPECT_EQ(Contenu, "abcd");
}

// A file that gives more bytes than it announced (a kernel file announces none): an exact read
// refuses it, the other keeps the announced bytes.
TEST(LectureBornee, UnFichierQuiNeDonnePasSaTailleAnnoncee) {
  const std::string Noyau = "/proc/self/status";
  struct stat Etat {};
  if (::stat(Noyau.c_str(), &Etat) != 0 || Etat.st_size != 0) GTEST_SKIP() << Noyau << " is not what this test needs";
  std::string Contenu = "avant";
  EXPECT_EQ(LireFichierBorne(Noyau, 100, true, Contenu), TypeLectureBornee::LB_Modifie);
  EXPECT_EQ(Contenu, "avant");
  EXPECT_EQ(LireFichierBorne(Noyau, 100, false, Contenu), TypeLectureBornee::LB_Lu);
  EXPECT_EQ(Contenu, "");
}

}  // namespace
