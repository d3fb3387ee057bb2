/*
 * Tests settings kept in text files, one for the machine level and one for the user level. The
 * ContenuReglages tests work on the in-memory form alone: write values, turn them into text, parse
 * that text again. The Reglages tests go through the calls that read and write a level on disk,
 * inside the fixture's folder, and then look at the result code, the reason text and the file
 * itself. The later ones cover locking, refused kinds of file, permissions and several processes
 * writing at once.
 */
#include "platform/Reglages.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/Emplacements.h"
#include "tests/platform/DossierTemporaire.h"

namespace {

using plateforme::TContenuReglages;
using plateforme::TypeNiveauReglages;
using plateforme::TypeResultatReglage;
using plateforme::TypeValeurReglage;

constexpr auto Machine = TypeNiveauReglages::Machine;
constexpr auto Utilisateur = TypeNiveauReglages::Utilisateur;

// Adds nothing to its base; it only gives the TEST_F cases below their suite name.
class Reglages : public TEssaiAvecReglages {};

TEST_F(Reglages, EmplacementsDepuisLEnvironnement) {
  EXPECT_EQ(plateforme::FichierReglagesMachine(), Dossier / "Machine.reglages");
  EXPECT_EQ(plateforme::FichierReglagesUtilisateur(), Dossier / "Utilisateur.reglages");
  // A variable naming the machine file itself wins over the folder the fixture set up.
  setenv("KY_REGLAGES_MACHINE", "/elsewhere/m.reglages", 1);
  EXPECT_EQ(plateforme::FichierReglagesMachine(), "/elsewhere/m.reglages");
  unsetenv("KY_REGLAGES_MACHINE");
  // Both variables are gone from here on, so the paths given by the program are what counts;
  // giving empty ones brings back the built-in default.
  unsetenv("KY_REGLAGES");
  plateforme::DefinirFichiersReglages("/defini/m", "/defini/u");
  EXPECT_EQ(plateforme::FichierReglagesMachine(), "/defini/m");
  EXPECT_EQ(plateforme::FichierReglagesUtilisateur(), "/defini/u");
  plateforme::DefinirFichiersReglages("", "");
  EXPECT_EQ(plateforme::FichierReglagesMachine(), "/var/lib/kyserveur/Machine.reglages");
}

TEST(ContenuReglages, TexteAllerRetourAvecOctetsSpeciauxEtGenresDistincts) {
  TContenuReglages Contenu;
  // The text is cut after \xE9 because the "e" that follows is a hex digit and would be read as
  // part of the escape.
  Contenu.Ecrire("Software\\Veltoria\\Corvala", "Base 1",
                 TypeValeurReglage::Chaine("C:\\Bases\\Lyc\xE9"
                                           "e.SMP"));
  // The name and the text hold characters that mean something in the file's own syntax (equals
  // sign, semicolon, brackets, percent, line ends), so they survive only if the writer escapes
  // them.
  Contenu.Ecrire("Software\\Veltoria\\Corvala", "a=b;[c]#",
                 TypeValeurReglage::Chaine("ligne\r\nsuite 100% \x7F"));
  Contenu.Ecrire("Software\\Veltoria\\Corvala", "Vide", TypeValeurReglage::Chaine(""));
  Contenu.Ecrire("Software\\Veltoria\\Corvala", "Mini", TypeValeurReglage::Entier(INT32_MIN));
  // A text made of digits must come back as a text: the kind is stored with the value, not guessed
  // from how it looks.
  Contenu.Ecrire("Software\\Veltoria\\Corvala", "5", TypeValeurReglage::Chaine("5"));
  Contenu.Ecrire("Software\\Veltoria\\Corvala", "5e", TypeValeurReglage::Entier(5));
  Contenu.Ecrire("Cl\xE9s [bizarres]", "Maxi", TypeValeurReglage::Entier(INT32_MAX));
  // A key without any value must still be written, or it would be lost on the way through the
  // text.
  Contenu.CreerCle("Software\\Vide");
  // Spaces at the ends of names and texts are kept, though a reader drops unescaped ones there.
  Contenu.Ecrire("Software\\Veltoria\\Corvala", "  espaces ", TypeValeurReglage::Chaine("  a b  "));
  Contenu.Ecrire("Software\\Veltoria\\Corvala", "blancs", TypeValeurReglage::Chaine("   "));

  TContenuReglages Relu;
  Relu.Analyser(Contenu.Texte());
  EXPECT_TRUE(Relu.LignesRejetees().empty());
  // Writing what was just parsed gives the same bytes, so rewriting a file without a change does
  // not alter it.
  EXPECT_EQ(Relu.Texte(), Contenu.Texte());
  EXPECT_EQ(*Relu.Valeur("Software\\Veltoria\\Corvala", "a=b;[c]#"),
            TypeValeurReglage::Chaine("ligne\r\nsuite 100% \x7F"));
  EXPECT_EQ(*Relu.Valeur("Software\\Veltoria\\Corvala", "Vide"), TypeValeurReglage::Chaine(""));
  EXPECT_EQ(*Relu.Valeur("Software\\Veltoria\\Corvala", "Mini"), TypeValeurReglage::Entier(INT32_MIN));
  EXPECT_EQ(*Relu.Valeur("Software\\Veltoria\\Corvala", "5"), TypeValeurReglage::Chaine("5"));
  EXPECT_EQ(*Relu.Valeur("Software\\Veltoria\\Corvala", "5e"), TypeValeurReglage::Entier(5));
  EXPECT_EQ(*Relu.Valeur("Cl\xE9s [bizarres]", "Maxi"), TypeValeurReglage::Entier(INT32_MAX));
  EXPECT_TRUE(Relu.CleExiste("Software\\Vide"));
  EXPECT_EQ(*Relu.Valeur("Software\\Veltoria\\Corvala", "  espaces "), TypeValeurReglage::Chaine("  a b  "));
  EXPECT_EQ(*Relu.Valeur("Software\\Veltoria\\Corvala", "blancs"), TypeValeurReglage::Chaine("   "));
}

// A file edited by hand: what a person obviously meant is read; any other line is an error of the
// read, with its line, and never an absent value.
TEST_F(Reglages, LignesEcritesALaMain) {
  struct Cas {
    const char* Texte;
    TypeValeurReglage Attendue;  // the value "v" of key "K", when the file reads
    int LigneIllisible;          // 0: the file reads
  };
  const auto Entier = TypeValeurReglage::Entier;
  const auto Chaine = TypeValeurReglage::Chaine;
  // The first seven texts read, the others fail. In "v = CHAINE:%20a%20" the kind is matched
  // without case and the escaped spaces stay, giving " a ", while the plain spaces around "mot"
  // are dropped.
  const Cas Table[] = {
      {"[K]\nv=entier:2\n", Entier(2), 0},
      {"[K]\nv = entier:2\n", Entier(2), 0},
      {"[K]\nv=entier: 8080\n", Entier(8080), 0},
      {"[K]\n\tv\t=\tEntier : 3 \r\n", Entier(3), 0},
      {"\xEF\xBB\xBF[K]\nv=entier:4\n", Entier(4), 0},
      {"  [ K ]  \n  ; commentaire\nv = chaine:  mot  \n", Chaine("mot"), 0},
      {"[K]\nv = CHAINE:%20a%20\n", Chaine(" a "), 0},
      {"[K]\nv=entier:2x\n", {}, 2},
      {"[K]\nv=entier:\n", {}, 2},
      {"[K]\nv=entier:2 3\n", {}, 2},
      {"[K]\nv=nombre:2\n", {}, 2},
      {"[K]\nv:entier:2\n", {}, 2},
      {"[K]\nv=chaine:%G1\n", {}, 2},
      {"\n[K\nv=entier:2\n", {}, 2},
      {"[K]\nv=entier:2\n\xEF\xBB\xBF[L]\n", {}, 3},  // a mark past the start is not one
  };
  const std::string Fichier = Dossier / "Machine.reglages";
  for (const Cas& C : Table) {
    // The same path is rewritten on each turn, so a read must not answer from the text of the case
    // before.
    EcrireFichierEssai(Fichier, C.Texte);
    TypeValeurReglage Valeur;
    const TypeResultatReglage Resultat = plateforme::LireValeurReglage(Machine, "K", "v", Valeur);
    if (C.LigneIllisible == 0) {
      EXPECT_EQ(Resultat, TypeResultatReglage::Reussi) << C.Texte;
      EXPECT_EQ(Valeur, C.Attendue) << C.Texte;
      continue;
    }
    EXPECT_EQ(Resultat, TypeResultatReglage::EchecLecture) << C.Texte;
    const std::string Raison = plateforme::RaisonEchecReglages();
    EXPECT_NE(Raison.find(Fichier + ": line " + std::to_string(C.LigneIllisible) + " "), std::string::npos)
        << C.Texte << " -> " << Raison;
    // The writer gives the same verdict and leaves the file as it is.
    EXPECT_EQ(plateforme::EcrireValeurReglage(Machine, "K", "w", Entier(1)), TypeResultatReglage::EchecOuverture)
        << C.Texte;
    EXPECT_EQ(LireFichierEssai(Fichier), C.Texte);
  }
}

TEST(ContenuReglages, NomsEtCheminsSansCasseEtSansSeparateursVides) {
  TContenuReglages Contenu;
  Contenu.Ecrire("Software\\Veltoria\\Soci\xE9t\xE9", "Derni\xE8re", TypeValeurReglage::Chaine("x"));
  // Matching ignores case for accented Windows-1252 letters too (\xE9 against \xC9), and drops
  // leading, trailing and doubled backslashes.
  EXPECT_NE(Contenu.Valeur("\\SOFTWARE\\\\veltoria\\SOCI\xC9T\xC9\\", "DERNI\xC8RE"), nullptr);
  Contenu.Ecrire("software\\VELTORIA\\soci\xE9t\xE9", "derni\xE8re", TypeValeurReglage::Chaine("y"));
  // One value replaced; the key and the name keep the case they were first written with.
  EXPECT_EQ(Contenu.Texte().find("[software"), std::string::npos);
  EXPECT_EQ(Contenu.Valeur("Software\\Veltoria\\Soci\xE9t\xE9", "Derni\xE8re")->Texte, "y");
}

TEST(ContenuReglages, ClesParentesEtSuppressionAvecSousCles) {
  TContenuReglages Contenu;
  // Writing into A\B\C makes A and A\B exist as well, though neither holds a value.
  Contenu.Ecrire("A\\B\\C", "v", TypeValeurReglage::Entier(1));
  Contenu.Ecrire("A\\BB", "v", TypeValeurReglage::Entier(2));
  EXPECT_TRUE(Contenu.CleExiste("a\\b"));
  // The empty path stands for the root, which exists.
  EXPECT_TRUE(Contenu.CleExiste(""));
  EXPECT_FALSE(Contenu.CleExiste("A\\C"));
  EXPECT_TRUE(Contenu.SupprimerCle("A\\B"));
  EXPECT_FALSE(Contenu.CleExiste("A\\B\\C"));
  EXPECT_NE(Contenu.Valeur("A\\BB", "v"), nullptr);  // a sibling whose name only begins the same
  // The answer tells whether there was anything to delete, so a second deletion says false.
  EXPECT_FALSE(Contenu.SupprimerCle("A\\B"));
}

// Parsing by itself skips a bad line, notes its number and goes on; it is the file-level read that
// turns such a line into a failure.
TEST(ContenuReglages, LignesIllisiblesSautees) {
  TContenuReglages Contenu;
  Contenu.Analyser(
      "; commentaire\r\n"
      "orpheline=chaine:x\n"
      "[K]\n"
      "bon=entier:7\r\n"
      "mauvais=entier:7x\n"
      "trop=entier:2147483648\n"
      "genre=flottant:1\n"
      "echappe=chaine:%G1\n"
      "[Ouverte\n"
      "perdue=chaine:dans aucune cle\n"
      "[K]\n"
      "dernier=chaine:ok\n");
  EXPECT_EQ(Contenu.LignesRejetees(), (std::vector<int>{2, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(*Contenu.Valeur("K", "bon"), TypeValeurReglage::Entier(7));
  // The second [K] reopens the same key, so the values of both parts are found together.
  EXPECT_EQ(*Contenu.Valeur("K", "dernier"), TypeValeurReglage::Chaine("ok"));
}

TEST_F(Reglages, LireDistingueCleEtValeurAbsentesEtGenre) {
  TypeValeurReglage Valeur;
  // No file has been written yet: a missing level reads as an empty one, not as a failure.
  EXPECT_EQ(plateforme::LireValeurReglage(Machine, "K", "v", Valeur), TypeResultatReglage::CleAbsente);
  ASSERT_EQ(plateforme::EcrireValeurReglage(Machine, "K\\Sous", "v", TypeValeurReglage::Entier(3)),
            TypeResultatReglage::Reussi);
  // K exists only as the parent of K\Sous, which is enough to answer that the value, not the key,
  // is missing.
  EXPECT_EQ(plateforme::LireValeurReglage(Machine, "k", "w", Valeur), TypeResultatReglage::ValeurAbsente);
  ASSERT_EQ(plateforme::LireValeurReglage(Machine, "K\\SOUS", "V", Valeur), TypeResultatReglage::Reussi);
  EXPECT_EQ(Valeur, TypeValeurReglage::Entier(3));
  // The two levels are two files.
  EXPECT_EQ(plateforme::LireValeurReglage(Utilisateur, "K\\Sous", "v", Valeur),
            TypeResultatReglage::CleAbsente);
  EXPECT_TRUE(std::filesystem::exists(Dossier / "Machine.reglages"));
  // Reading a level that has no file does not create one.
  EXPECT_FALSE(std::filesystem::exists(Dossier / "Utilisateur.reglages"));
}

TEST_F(Reglages, ReecritureAtomiqueParRenommage) {
  ASSERT_EQ(plateforme::EcrireValeurReglage(Machine, "K", "v", TypeValeurReglage::Chaine("ancien")),
            TypeResultatReglage::Reussi);
  const std::string Fichier = Dossier / "Machine.reglages";
  struct stat Avant {};
  ASSERT_EQ(stat(Fichier.c_str(), &Avant), 0);
  const std::string AncienTexte = LireFichierEssai(Fichier);
  // A reader that opened the old file keeps reading the old file whole.
  std::ifstream Lecteur(Fichier, std::ios::binary);
  ASSERT_EQ(plateforme::EcrireValeurReglage(Machine, "K", "v", TypeValeurReglage::Chaine("nouveau")),
            TypeResultatReglage::Reussi);
  // The stream was opened before the second write and is read only now. Had the file been
  // rewritten in place, it would show the new text or a mix of both.
  const std::string VuParLeLecteur{std::istreambuf_iterator<char>(Lecteur), std::istreambuf_iterator<char>()};
  EXPECT_EQ(VuParLeLecteur, AncienTexte);
  struct stat Apres {};
  ASSERT_EQ(stat(Fichier.c_str(), &Apres), 0);
  // The open stream keeps the old inode in use, so its number cannot be given to the new file and
  // the comparison holds.
  EXPECT_NE(Avant.st_ino, Apres.st_ino);
  // The mode must leave group and others without write access, since a level they may write is
  // refused on the next read.
  EXPECT_EQ(Apres.st_mode & 0777, 0644u);
  // Nothing is left beside it but the lock file.
  std::vector<std::string> Noms;
  for (const auto& Entree : std::filesystem::directory_iterator(Dossier.Chemin()))
    Noms.push_back(Entree.path().filename().string());
  // A directory is listed in no particular order.
  std::sort(Noms.begin(), Noms.end());
  EXPECT_EQ(Noms, (std::vector<std::string>{"Machine.reglages", "Machine.reglages.verrou"}));
}

TEST_F(Reglages, UnFichierChangeAilleursEstRelu) {
  TypeValeurReglage Valeur;
  ASSERT_EQ(plateforme::EcrireValeurReglage(Utilisateur, "K", "v", TypeValeurReglage::Entier(1)),
            TypeResultatReglage::Reussi);
  ASSERT_EQ(plateforme::LireValeurReglage(Utilisateur, "K", "v", Valeur), TypeResultatReglage::Reussi);
  // This change bypasses the write call, so the next read has to notice it from the file and
  // answer 22, not the 1 it gave before.
  EcrireFichierEssai(Dossier / "Utilisateur.reglages", "[K]\nv=entier:22\n");
  ASSERT_EQ(plateforme::LireValeurReglage(Utilisateur, "K", "v", Valeur), TypeResultatReglage::Reussi);
  EXPECT_EQ(Valeur, TypeValeurReglage::Entier(22));
}

// Filled by a callback that captures nothing, which is why the list lives at namespace scope and
// has to be cleared before use.
std::vector<std::pair<std::string, int>> LignesSignalees;

TEST_F(Reglages, UnFichierIllisibleNEstPasReecrit) {
  const std::string Fichier = Dossier / "Machine.reglages";
  const std::string Texte = "[K]\nbon=chaine:1\nfaute de frappe\n";
  EcrireFichierEssai(Fichier, Texte);
  // The line is told once to the program, however often the file is read or written.
  LignesSignalees.clear();
  plateforme::DefinirSignalementLigneReglages(
      [](const std::string& Fichier, int Ligne) { LignesSignalees.emplace_back(Fichier, Ligne); });
  TypeValeurReglage Valeur;
  EXPECT_EQ(plateforme::LireValeurReglage(Machine, "K", "bon", Valeur), TypeResultatReglage::EchecLecture);
  EXPECT_NE(plateforme::RaisonEchecReglages().find("line 3"), std::string::npos);
  EXPECT_EQ(plateforme::EcrireValeurReglage(Machine, "K", "autre", TypeValeurReglage::Entier(1)),
            TypeResultatReglage::EchecOuverture);
  EXPECT_NE(plateforme::RaisonEchecReglages().find("line 3"), std::string::npos);
  EXPECT_EQ(LireFichierEssai(Fichier), Texte);
  // Taken away before the list is checked, so that later tests with bad lines do not add to it.
  plateforme::DefinirSignalementLigneReglages(nullptr);
  EXPECT_EQ(LignesSignalees, (std::vector<std::pair<std::string, int>>{{Fichier, 3}}));
}

TEST_F(Reglages, DossierImpossibleAcreer) {
  // A plain file stands where a parent folder is needed, so "fichier/sous" cannot be created.
  // Writing fails on that, while reading just finds no level there.
  EcrireFichierEssai(Dossier / "fichier", "");
  setenv("KY_REGLAGES", (Dossier / "fichier/sous").c_str(), 1);
  EXPECT_EQ(plateforme::EcrireValeurReglage(Machine, "K", "v", TypeValeurReglage::Entier(1)),
            TypeResultatReglage::EchecOuverture);
  TypeValeurReglage Valeur;
  EXPECT_EQ(plateforme::LireValeurReglage(Machine, "K", "v", Valeur), TypeResultatReglage::CleAbsente);
}

// A writer waits a bounded time for another writer's lock, then fails naming the lock file.
TEST_F(Reglages, AttenteDuVerrouBornee) {
  const std::string Verrou = Dossier / "Machine.reglages.verrou";
  const int Tenu = open(Verrou.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(Tenu, 0);
  ASSERT_EQ(flock(Tenu, LOCK_EX), 0);  // another open file: conflicts as another process would
  // The wait is shared by the whole program, so it is put back at the end. Between the two, use
  // EXPECT and not ASSERT, which would leave the test before the old value returns.
  const auto Avant = plateforme::AttenteVerrouReglages();
  plateforme::DefinirAttenteVerrouReglages(std::chrono::milliseconds(50));
  EXPECT_EQ(plateforme::EcrireValeurReglage(Machine, "K", "v", TypeValeurReglage::Entier(1)),
            TypeResultatReglage::EchecOuverture);
  EXPECT_NE(plateforme::RaisonEchecReglages().find(Verrou + ": held by another writer"), std::string::npos)
      << plateforme::RaisonEchecReglages();
  // Closing the only descriptor of this open file releases its lock, and the same write now goes
  // through. The lock file itself stays: its presence alone blocks nobody.
  close(Tenu);
  EXPECT_EQ(plateforme::EcrireValeurReglage(Machine, "K", "v", TypeValeurReglage::Entier(1)),
            TypeResultatReglage::Reussi);
  plateforme::DefinirAttenteVerrouReglages(Avant);
}

// A FIFO, a folder, a device or a link in place of a level or its lock file is refused at once.
TEST_F(Reglages, CeQuiNEstPasUnFichierEstRefuse) {
  const std::string Fichier = Dossier / "Machine.reglages";
  const std::string Verrou = Fichier + ".verrou";
  struct Cas {
    const char* Nom;
    std::function<void()> Preparer;
    // False when only the lock file is at fault: reading does not depend on it and finds the level
    // simply absent, while writing needs it and fails.
    bool LectureRefusee;
    const char* Dit = "not a regular file";
  };
  const Cas Table[] = {
      {"fifo", [&] { ASSERT_EQ(mkfifo(Fichier.c_str(), 0644), 0); }, true},
      {"dossier", [&] { std::filesystem::create_directory(Fichier); }, true},
      {"lien vers un fifo",
       [&] {
         // The link's target is relative, so it is resolved from the folder that holds the link.
         ASSERT_EQ(mkfifo((Dossier / "fifo").c_str(), 0644), 0);
         std::filesystem::create_symlink("fifo", Fichier);
       },
       true, "symbolic link"},
      {"fifo du verrou", [&] { ASSERT_EQ(mkfifo(Verrou.c_str(), 0644), 0); }, false},
  };
  for (const Cas& C : Table) {
    // Clears what the previous case left. remove_all also takes a folder, and removes a link
    // without touching its target.
    for (const std::string& Chemin : {Fichier, Verrou, Dossier / "fifo"}) std::filesystem::remove_all(Chemin);
    // An ASSERT inside one of these routines leaves only the routine, not the test, so the checks
    // below still run after a failed preparation.
    C.Preparer();
    TypeValeurReglage Valeur;
    EXPECT_EQ(plateforme::LireValeurReglage(Machine, "K", "v", Valeur),
              C.LectureRefusee ? TypeResultatReglage::EchecLecture : TypeResultatReglage::CleAbsente)
        << C.Nom;
    EXPECT_EQ(plateforme::EcrireValeurReglage(Machine, "K", "v", TypeValeurReglage::Entier(1)),
              TypeResultatReglage::EchecOuverture)
        << C.Nom;
    EXPECT_NE(plateforme::RaisonEchecReglages().find(C.Dit), std::string::npos) << C.Nom;
    // Following the link would have put the lock file next to the link's target.
    EXPECT_FALSE(std::filesystem::exists(Dossier / "fifo.verrou")) << C.Nom;  // nothing made beside it
  }
}

// Settings rule the program: a level that another account could have written or replaced is neither
// read nor written, and its target (a link's) stays as it was. The refusal says why.
TEST_F(Reglages, UnNiveauQuUnAutreComptePeutEcrireEstRefuse) {
  std::filesystem::create_directory(Dossier / "ailleurs");
  const std::string Cible = Dossier / "ailleurs/Vrai.reglages";
  const std::string Fichier = Dossier / "Machine.reglages";
  const std::string Texte = "[K]\nv=entier:1\n";
  const passwd* Nobody = getpwnam("nobody");
  struct Cas {
    const char* Nom;
    std::function<void()> Preparer;
    // Part of the expected reason, or null when the case cannot be set up here and is skipped.
    const char* Dit;
  };
  const Cas Table[] = {
      {"lien", [&] { std::filesystem::create_symlink("ailleurs/Vrai.reglages", Fichier); }, "symbolic link"},
      {"groupe", [&] { EcrireFichierEssai(Fichier, Texte), chmod(Fichier.c_str(), 0664); }, "group or others may write"},
      {"autres", [&] { EcrireFichierEssai(Fichier, Texte), chmod(Fichier.c_str(), 0646); }, "group or others may write"},
      {"autre compte",
       [&] {
         EcrireFichierEssai(Fichier, Texte);
         // Giving a file away takes root, and the account has to exist. The group is left as it is
         // by the -1.
         if (geteuid() == 0 && Nobody) {
           ASSERT_EQ(chown(Fichier.c_str(), Nobody->pw_uid, static_cast<gid_t>(-1)), 0);
         }
       },
       geteuid() == 0 && Nobody ? "another account" : nullptr},
  };
  for (const Cas& C : Table) {
    if (!C.Dit) continue;  // nothing to show without another account to give the file to
    SCOPED_TRACE(C.Nom);
    std::filesystem::remove(Fichier);
    // Written anew for each case, though only the link points at it, so that the check on its
    // content always starts from the same text.
    EcrireFichierEssai(Cible, Texte);
    C.Preparer();
    struct stat Avant {};
    // lstat describes the link itself; stat would follow it and miss a link that was replaced by a
    // regular file.
    ASSERT_EQ(lstat(Fichier.c_str(), &Avant), 0);
    TypeValeurReglage Valeur;
    EXPECT_EQ(plateforme::LireValeurReglage(Machine, "K", "v", Valeur), TypeResultatReglage::EchecLecture);
    EXPECT_NE(plateforme::RaisonEchecReglages().find(C.Dit), std::string::npos) << plateforme::RaisonEchecReglages();
    EXPECT_EQ(plateforme::EcrireValeurReglage(Machine, "K", "v", TypeValeurReglage::Entier(2)),
              TypeResultatReglage::EchecOuverture);
    EXPECT_NE(plateforme::RaisonEchecReglages().find(C.Dit), std::string::npos) << plateforme::RaisonEchecReglages();
    EXPECT_EQ(LireFichierEssai(Cible), Texte);
    struct stat Apres {};
    ASSERT_EQ(lstat(Fichier.c_str(), &Apres), 0);
    // A rewrite goes through a rename and would show as a new inode number.
    EXPECT_EQ(Apres.st_ino, Avant.st_ino) << "replaced";
    EXPECT_FALSE(std::filesystem::exists(Cible + ".verrou"));
  }
  // Made this account's only again, it is read and written.
  std::filesystem::remove(Fichier);
  EcrireFichierEssai(Fichier, Texte);
  // Set explicitly, so that the umask of the account running the tests has no say in the outcome.
  chmod(Fichier.c_str(), 0644);
  EXPECT_EQ(plateforme::EcrireValeurReglage(Machine, "K", "v", TypeValeurReglage::Entier(2)), TypeResultatReglage::Reussi)
      << plateforme::RaisonEchecReglages();
}

// Several servers of one machine writing the machine level at once lose none of each other's values.
TEST_F(Reglages, EcrivainsConcurrentsNePerdentRien) {
  // Four processes with 25 values each put 100 distinct names under one key. A writer that read
  // the file before another's rename and wrote after it would drop that other's value.
  constexpr int Processus = 4;
  constexpr int ValeursParProcessus = 25;
  std::vector<pid_t> Enfants;
  // All children are started before the first wait, so that their writes overlap.
  for (int p = 0; p < Processus; ++p) {
    const pid_t Enfant = fork();
    ASSERT_GE(Enfant, 0);
    if (Enfant == 0) {
      int Echecs = 0;
      for (int i = 0; i < ValeursParProcessus; ++i)
        if (plateforme::EcrireValeurReglage(Machine, "Partage",
                                            "p" + std::to_string(p) + "-" + std::to_string(i),
                                            TypeValeurReglage::Entier(i)) != TypeResultatReglage::Reussi)
          ++Echecs;
      // The child reports through its exit status, since a failed expectation in it would not
      // reach the parent. _exit also keeps it from running the rest of the test and the fixture's
      // cleanup on the shared folder.
      _exit(Echecs == 0 ? 0 : 1);
    }
    Enfants.push_back(Enfant);
  }
  for (const pid_t Enfant : Enfants) {
    int Etat = 0;
    ASSERT_EQ(waitpid(Enfant, &Etat, 0), Enfant);
    // A child ended by a signal counts as a failure too.
    EXPECT_TRUE(WIFEXITED(Etat) && WEXITSTATUS(Etat) == 0);
  }
  TContenuReglages Contenu;
  // The file is parsed directly, so the check rests on what is on disk.
  Contenu.Analyser(LireFichierEssai(Dossier / "Machine.reglages"));
  for (int p = 0; p < Processus; ++p)
    for (int i = 0; i < ValeursParProcessus; ++i)
      EXPECT_NE(Contenu.Valeur("Partage", "p" + std::to_string(p) + "-" + std::to_string(i)), nullptr)
          << p << i;
}

}  // namespace
