/*
 * Checks that a credentials file reads back as it was written, does not show its password on disk,
 * and is refused when its mode, kind or content is wrong. One test leads the same file through a
 * write, a read, a rewrite and a table of modes, so each step starts from the state left by the
 * one before. The other checks how the path of a service's file is chosen and how credentials are
 * masked for display.
 */
#include "server/IdentifiantsServeur.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "runtime/Chiffrement.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/platform/Environnement.h"

namespace {

mode_t Mode(const std::string& Chemin) {
  // Zeroed first because the result of stat is ignored: a missing file then gives mode 0.
  struct stat Etat {};
  stat(Chemin.c_str(), &Etat);
  return Etat.st_mode & 07777;
}

TEST(IdentifiantsServeur, EcritLuEtRefuse) {
  TDossierTemporaire Dossier;
  const std::string Chemin = Dossier / "identifiants";
  std::string Erreur;
  // The byte E9 alone is not valid UTF-8, so this password comes back equal only if its bytes are
  // kept as they are.
  ASSERT_TRUE(EcrireFichierIdentifiants(Chemin, {"admin", "s3cr\xE9t"}, Erreur)) << Erreur;
  EXPECT_EQ(Mode(Chemin), 0600u);
  {
    std::ifstream Fichier(Chemin);
    std::string Contenu((std::istreambuf_iterator<char>(Fichier)), {});
    EXPECT_EQ(Contenu.find("s3cr"), std::string::npos) << "the file holds the scrambled form only";
  }
  auto Lus = LireFichierIdentifiants(Chemin, Erreur);
  ASSERT_TRUE(Lus.has_value()) << Erreur;
  EXPECT_EQ(Lus->Login, "admin");
  EXPECT_EQ(Lus->MotDePasse, "s3cr\xE9t");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dossier.Chemin()), {}), 1) << "no temporary left";

  // Rewritten over an existing file: replaced whole.
  ASSERT_TRUE(EcrireFichierIdentifiants(Chemin, {"autre", "x"}, Erreur));
  EXPECT_EQ(LireFichierIdentifiants(Chemin, Erreur)->Login, "autre");

  const struct {
    mode_t Mode;
    bool Accepte;
  } Modes[] = {{0600, true}, {0400, true}, {0644, false}, {0640, false}, {0604, false}, {0620, false}};
  for (const auto& M : Modes) {
    chmod(Chemin.c_str(), M.Mode);
    // Cleared on each turn, or the text of an earlier refusal would still be there when an
    // accepted mode is checked.
    Erreur.clear();
    EXPECT_EQ(LireFichierIdentifiants(Chemin, Erreur).has_value(), M.Accepte) << std::oct << M.Mode;
    EXPECT_EQ(Erreur.empty(), M.Accepte);
  }

  const std::string Clair = Dossier / "clair";
  { std::ofstream(Clair) << "5 adminsecret\n"; }
  chmod(Clair.c_str(), 0600);
  EXPECT_FALSE(LireFichierIdentifiants(Clair, Erreur).has_value()) << "a clear text is not accepted";
  EXPECT_FALSE(LireFichierIdentifiants(Dossier / "absent", Erreur).has_value());
  EXPECT_FALSE(LireFichierIdentifiants(Dossier.Chemin(), Erreur).has_value()) << "a folder";
  std::filesystem::create_symlink(Chemin, Dossier / "lien");
  // The mode loop ended on 0620, itself a reason to refuse; back at 0600, the link is the one
  // thing left to refuse.
  chmod(Chemin.c_str(), 0600);
  EXPECT_FALSE(LireFichierIdentifiants(Dossier / "lien", Erreur).has_value()) << "a link is not followed";
  EXPECT_FALSE(EcrireFichierIdentifiants(Dossier / "absent/x", {"a", "b"}, Erreur));
}

TEST(IdentifiantsServeur, FichierDuService) {
  TEnvironnement Environnement;
  Environnement.Definir("CREDENTIALS_DIRECTORY", "/run/credentials/ky.service");
  EXPECT_EQ(FichierIdentifiantsService(""), "/run/credentials/ky.service/kyserveur-identifiants");
  EXPECT_EQ(FichierIdentifiantsService("/etc/id"), "/etc/id");
  Environnement.Definir("CREDENTIALS_DIRECTORY", nullptr);
  EXPECT_EQ(FichierIdentifiantsService(""), "");
  // Eight stars for a password of six letters: their number does not follow its length.
  EXPECT_EQ(IdentifiantsMasques({"admin", "secret"}), "5 admin********");
}

}  // namespace
