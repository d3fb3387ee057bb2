/*
 * Exercises deletion, emptying and creation of folders against real trees on disk. Each test
 * builds its own tree under the fixture's temporary folder T, beside a "dehors" folder whose two
 * files must survive when a link leads to it. Failures come back as a tree of errors, which
 * MessagesEnArbre flattens to text so that one comparison covers both wording and nesting. Where
 * permissions must bite, SansPrivileges runs the call and hands back that text.
 */
#include "runtime/VxDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "runtime/Arbres.h"
#include "runtime/VxFile.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/runtime/EssaiServices.h"

namespace {

namespace fs = std::filesystem;

// Messages of an error tree, depth first, indented by two spaces a level.
std::string MessagesEnArbre(const TArbre* Noeud, int Niveau = 0) {
  // A null tree is success, so an empty string means that nothing failed.
  if (!Noeud) return {};
  const auto* Erreur = dynamic_cast<const TErreur*>(Noeud);
  std::string Texte = std::string(2 * Niveau, ' ') + (Erreur ? Erreur->Message() : "?") + "\n";
  for (int32_t i = 0; i < Noeud->NombreEnfants(); ++i) Texte += MessagesEnArbre(Noeud->Enfant(i), Niveau + 1);
  return Texte;
}

// Runs Action where permissions hold: in a child without privileges when the tests run as root.
// Answers what Action answered.
std::string SansPrivileges(const std::function<std::string()>& Action) {
  // Root passes over permission bits, so a folder without write access would not stop it.
  if (geteuid() != 0) return Action();
  int Tube[2];
  if (pipe(Tube) != 0) return "pipe failed";
  const pid_t Enfant = fork();
  if (Enfant == 0) {
    close(Tube[0]);
    // The group goes first: once the user is no longer root, setgid would be refused.
    const std::string Texte = (setgid(65534) == 0 && setuid(65534) == 0) ? Action() : "setuid failed";
    const ssize_t Ecrits = write(Tube[1], Texte.data(), Texte.size());
    // _exit leaves without running the exit handlers and stdio flushing inherited from the test
    // process.
    _exit(Ecrits == static_cast<ssize_t>(Texte.size()) ? 0 : 1);
  }
  // While the parent holds a write end open, read never reports the end and the loop below would
  // hang.
  close(Tube[1]);
  std::string Texte;
  char Tampon[512];
  ssize_t n;
  while ((n = read(Tube[0], Tampon, sizeof Tampon)) > 0) Texte.append(Tampon, static_cast<size_t>(n));
  close(Tube[0]);
  // Waiting comes after reading, since a child with more text than the pipe holds blocks until it
  // is read.
  waitpid(Enfant, nullptr, 0);
  return Texte;
}

// Returned errors are left to the collector, which each test ends by freeing.
class Directory : public TEssaiSansServices {
 protected:
  void SetUp() override {
    TEssaiSansServices::SetUp();
    fs::create_directories(T / "dehors/sous");
    EcrireFichierEssai(T / "dehors/garde.txt", "garde");
    EcrireFichierEssai(T / "dehors/sous/garde2.txt", "garde");
  }
  bool DehorsIntact() const {
    return LireFichierEssai(T / "dehors/garde.txt") == "garde" &&
           LireFichierEssai(T / "dehors/sous/garde2.txt") == "garde";
  }
  TDossierTemporaire T;
};

TEST_F(Directory, SupprimerAvecContenuNeSuitPasLesLiensHorsDeLArbre) {
  fs::create_directories(T / "arbre/a/b");
  EcrireFichierEssai(T / "arbre/a/b/f.txt", "x");
  EcrireFichierEssai(T / "arbre/g.txt", "x");
  fs::create_directory_symlink(T / "dehors", T / "arbre/a/lien");
  // A relative target starts from the link's own folder: arbre/a/../../dehors is T/dehors.
  fs::create_directory_symlink("../../dehors", T / "arbre/a/lienrelatif");
  fs::create_symlink(T / "dehors/garde.txt", T / "arbre/lienfichier");
  fs::create_symlink(T / "nulle-part", T / "arbre/lienmort");

  EXPECT_EQ(MessagesEnArbre(TDirectory::Supprimer(T / "arbre", true)), "");
  EXPECT_FALSE(fs::exists(fs::symlink_status(T / "arbre")));
  EXPECT_TRUE(DehorsIntact());
}

TEST_F(Directory, ViderGardeLeDossier) {
  fs::create_directories(T / "arbre/a");
  EcrireFichierEssai(T / "arbre/a/f", "x");
  fs::create_directory_symlink(T / "dehors", T / "arbre/lien");
  EXPECT_EQ(TDirectory::Vider(T / "arbre/"), nullptr);
  EXPECT_TRUE(fs::is_directory(T / "arbre"));
  EXPECT_TRUE(fs::is_empty(T / "arbre"));
  EXPECT_TRUE(DehorsIntact());
}

TEST_F(Directory, UnLienVersUnDossierNEstNiVideNiSuivi) {
  fs::create_directory_symlink(T / "dehors", T / "lien");
  // A trailing slash makes the system resolve the link to its folder, so both spellings are tried.
  for (const std::string& Chemin : {T / "lien", T / "lien/"}) {
    const std::string Texte = MessagesEnArbre(TDirectory::Supprimer(Chemin, true));
    EXPECT_EQ(Texte.rfind("Impossible de supprimer le dossier \"" + Chemin + "\" : ", 0), 0u) << Texte;
    EXPECT_TRUE(DehorsIntact());
    EXPECT_TRUE(fs::is_symlink(T / "lien"));
  }
}

TEST_F(Directory, SansContenuUnDossierPleinEchoue) {
  EXPECT_EQ(MessagesEnArbre(TDirectory::Supprimer(T / "dehors", false)),
            "Impossible de supprimer le dossier \"" + T / "dehors" + "\" : Directory not empty.\n");
  EXPECT_TRUE(DehorsIntact());
  TErreur* Erreur = TDirectory::Supprimer(T / "absent", true);
  EXPECT_EQ(MessagesEnArbre(Erreur), "Impossible de supprimer le dossier \"" + T / "absent" +
                                  "\" : No such file or directory.\n"
                                  "  Impossible de supprimer le dossier \"" +
                                  T / "absent" + "\" : No such file or directory.\n");
  // The root is the collector's until someone keeps it; the failure under it belongs to the root.
  ASSERT_NE(Erreur, nullptr);
  EXPECT_TRUE(Erreur->EstTemporaire());
  EXPECT_FALSE(dynamic_cast<TErreur&>(*Erreur->Enfant(0)).EstTemporaire());
  // Out of the collector's hands, the root must outlive its run with its child, and the test then
  // has to delete it.
  Erreur->DesenregistrerTemporaire();
  TRamasseMiettes::Service()->Executer();
  EXPECT_EQ(Erreur->NombreEnfants(), 1);
  delete Erreur;
}

TEST_F(Directory, UnFichierQuiResisteArreteLaSuppressionEtLeDit) {
  fs::create_directories(T / "arbre/verrouille");
  EcrireFichierEssai(T / "arbre/verrouille/f", "x");
  // Removing f needs write access to the folder that holds it, which 0555 takes away; the file's
  // own mode plays no part.
  chmod((T / "arbre/verrouille").c_str(), 0555);
  // User 65534 must be able to pass through T to reach the tree.
  chmod(T.Chemin().c_str(), 0755);
  struct stat Etat {};
  ASSERT_EQ(lstat((T / "arbre/verrouille/f").c_str(), &Etat), 0);
  char Attributs[16];
  // The whole mode in hexadecimal, file type included: a regular file with 0644 gives 81A4.
  std::snprintf(Attributs, sizeof Attributs, "%X", static_cast<unsigned>(Etat.st_mode));

  const std::string Texte =
      SansPrivileges([&] { return MessagesEnArbre(TDirectory::Supprimer(T / "arbre", true)); });
  // The folders' own reasons depend on who owns what: only their place in the tree is checked.
  const std::string Attendu[] = {
      "Impossible de supprimer le fichier \"" + T / "arbre/verrouille/f" + "\" (ATTR=" + Attributs +
          ") : Permission denied.\n",
      "  Impossible de supprimer le dossier \"" + T / "arbre/verrouille" + "\" : ",
      "  Impossible de supprimer le dossier \"" + T / "arbre" + "\" : ",
  };
  size_t Debut = 0;
  for (const std::string& Ligne : Attendu) {
    EXPECT_EQ(Texte.compare(Debut, Ligne.size(), Ligne), 0) << Texte;
    // Moves to the start of the next line; without a newline, npos + 1 wraps to 0, so Debut stays
    // within Texte for compare.
    Debut = Texte.find('\n', Debut) + 1;
  }
  EXPECT_EQ(Debut, Texte.size());
  EXPECT_TRUE(TFile::Existe(T / "arbre/verrouille/f"));
}

TEST_F(Directory, CreerAvecSesParents) {
  EXPECT_TRUE(TDirectory::Creer(T / "a/b/c"));
  // Creating a folder that is already there is a success too.
  EXPECT_TRUE(TDirectory::Creer(T / "a/b/c"));
  EXPECT_TRUE(TDirectory::Existe(T / "a/b/c"));
  EcrireFichierEssai(T / "fichier", "");
  EXPECT_FALSE(TDirectory::Creer(T / "fichier/sous"));
  EXPECT_FALSE(TFile::Supprimer(T / "a"));
  EXPECT_TRUE(TFile::Supprimer(T / "fichier"));
  EXPECT_FALSE(TFile::Existe(T / "fichier"));
}

}  // namespace
