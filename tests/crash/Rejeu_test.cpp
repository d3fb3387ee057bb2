// The replayer's rules on tiny logs written by hand, the log's reading, and the recorder itself
// (where the release build makes it) on a shell's calls.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "tests/crash/Rejeu.h"
#include "tests/tools/CheminsEssai.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/platform/EmplacementsEssai.h"

namespace {

// The programs run here (the units of the base layer among them) keep their settings and traces in
// the run's own folders.
const TEmplacementsProgrammeEssai Emplacements;

using namespace appels;
namespace fs = std::filesystem;

const std::string Racine = "/r";

TypeAppel Ouvrir(int Fd, const std::string& Nom, bool Creer, bool Tronquer = false) {
  TypeAppel A;
  A.Sorte = Creer || Tronquer ? TypeSorte::Creation : TypeSorte::Ouverture;
  A.Fd = Fd;
  A.Chemin = Racine + "/" + Nom;
  A.Longueur = O_RDWR | (Creer ? O_CREAT : 0) | (Tronquer ? O_TRUNC : 0);
  return A;
}
TypeAppel Ecrire(int Fd, const std::string& Nom, int64_t Decalage, const std::string& Octets) {
  TypeAppel A;
  A.Sorte = TypeSorte::Ecriture;
  A.Fd = Fd;
  A.Chemin = Racine + "/" + Nom;
  A.Decalage = Decalage;
  A.Octets = Octets;
  return A;
}
TypeAppel SurFd(TypeSorte Sorte, int Fd, const std::string& Nom, int64_t Longueur = 0) {
  TypeAppel A;
  A.Sorte = Sorte;
  A.Fd = Fd;
  A.Chemin = Nom == "." ? Racine : Racine + "/" + Nom;
  A.Longueur = Longueur;
  if (Nom == "." || Nom.find('.') == std::string::npos) A.Drapeaux = DrapeauDossier;
  return A;
}
TypeAppel SurChemins(TypeSorte Sorte, const std::string& De, const std::string& Vers = {}) {
  TypeAppel A;
  A.Sorte = Sorte;
  A.Chemin = Racine + "/" + De;
  if (!Vers.empty()) A.Chemin2 = Racine + "/" + Vers;
  return A;
}

struct TypeCas {
  const char* Nom;
  std::map<std::string, std::string> Depart;
  std::vector<TypeAppel> Appels;
  std::vector<size_t> Attentes;  // pending data operations per file with some
  size_t Noms;                   // pending name changes
  TypeChoix Choix;
  std::map<std::string, std::string> Attendu;
};

TEST(Rejeu, ChaqueEtatGardeCeQuiFutSynchroniseEtUnPrefixeDuReste) {
  const std::vector<TypeCas> Cas = {
      // A temporary written and synced, renamed over the file, the folder never synced: the old file
      // stays, or the temporary stands beside it, or the rename happened.
      {"rename not flushed",
       {{"a.txt", "old"}},
       {Ouvrir(3, "t.tmp", true), Ecrire(3, "t.tmp", 0, "new"), SurFd(TypeSorte::Synchronisation, 3, "t.tmp"),
        SurFd(TypeSorte::Fermeture, 3, "t.tmp"), SurChemins(TypeSorte::Renommage, "t.tmp", "a.txt")},
       {},
       2,
       {{}, 0, {}},
       {{"a.txt", "old"}}},
      {"rename not flushed, creation kept",
       {{"a.txt", "old"}},
       {Ouvrir(3, "t.tmp", true), Ecrire(3, "t.tmp", 0, "new"), SurFd(TypeSorte::Synchronisation, 3, "t.tmp"),
        SurChemins(TypeSorte::Renommage, "t.tmp", "a.txt")},
       {},
       2,
       {{}, 1, {}},
       {{"a.txt", "old"}, {"t.tmp", "new"}}},
      {"rename not flushed, all kept",
       {{"a.txt", "old"}},
       {Ouvrir(3, "t.tmp", true), Ecrire(3, "t.tmp", 0, "new"), SurFd(TypeSorte::Synchronisation, 3, "t.tmp"),
        SurChemins(TypeSorte::Renommage, "t.tmp", "a.txt")},
       {},
       2,
       {{}, 2, {}},
       {{"a.txt", "new"}}},
      // The data synced, the new name not: the file is not there at all.
      {"data flushed, name not",
       {},
       {Ouvrir(3, "f.dat", true), Ecrire(3, "f.dat", 0, "x"), SurFd(TypeSorte::SynchronisationDonnees, 3, "f.dat")},
       {},
       1,
       {{}, 0, {}},
       {}},
      // The rename flushed before the temporary's data (the missing fsync): the name holds a prefix
      // of the writes, here the first of two.
      {"name flushed, data not",
       {{"a.txt", "old"}},
       {Ouvrir(3, "t.tmp", true), Ecrire(3, "t.tmp", 0, "abc"), Ecrire(3, "t.tmp", 3, "def"),
        SurChemins(TypeSorte::Renommage, "t.tmp", "a.txt"), SurFd(TypeSorte::Synchronisation, 4, ".")},
       {2},
       0,
       {{1}, 0, {}},
       {{"a.txt", "abc"}}},
      {"name flushed, no data",
       {{"a.txt", "old"}},
       {Ouvrir(3, "t.tmp", true), Ecrire(3, "t.tmp", 0, "abc"), SurChemins(TypeSorte::Renommage, "t.tmp", "a.txt"),
        SurFd(TypeSorte::Synchronisation, 4, ".")},
       {1},
       0,
       {{0}, 0, {}},
       {{"a.txt", ""}}},
      // A truncation is one of the file's own operations: kept in order with its writes.
      {"truncation alone",
       {{"f.dat", "123456"}},
       {Ouvrir(3, "f.dat", false), SurFd(TypeSorte::Troncature, 3, "f.dat", 2), Ecrire(3, "f.dat", 2, "X")},
       {2},
       0,
       {{1}, 0, {}},
       {{"f.dat", "12"}}},
      {"truncation and write",
       {{"f.dat", "123456"}},
       {Ouvrir(3, "f.dat", false), SurFd(TypeSorte::Troncature, 3, "f.dat", 2), Ecrire(3, "f.dat", 2, "X")},
       {2},
       0,
       {{2}, 0, {}},
       {{"f.dat", "12X"}}},
      {"opened with truncation, nothing written kept",
       {{"f.dat", "123456"}},
       {Ouvrir(3, "f.dat", true, true), Ecrire(3, "f.dat", 0, "ab")},
       {2},
       0,
       {{1}, 0, {}},
       {{"f.dat", ""}}},
      // What fdatasync flushed stays; the writes after it are a prefix.
      {"writes after a flush",
       {{"f.dat", "...."}},
       {Ouvrir(3, "f.dat", false), Ecrire(3, "f.dat", 0, "A"), SurFd(TypeSorte::SynchronisationDonnees, 3, "f.dat"),
        Ecrire(3, "f.dat", 1, "B"), Ecrire(3, "f.dat", 6, "C")},
       {2},
       0,
       {{0}, 0, {}},
       {{"f.dat", "A..."}}},
      {"a write past the end",
       {{"f.dat", "...."}},
       {Ouvrir(3, "f.dat", false), Ecrire(3, "f.dat", 6, "C")},
       {1},
       0,
       {{1}, 0, {}},
       {{"f.dat", std::string("....\0\0C", 7)}}},
      // A deletion not flushed may be undone, with the file's content.
      {"unlink not flushed",
       {{"f.dat", "a"}},
       {SurChemins(TypeSorte::Suppression, "f.dat")},
       {},
       1,
       {{}, 0, {}},
       {{"f.dat", "a"}}},
      // A file in a new folder, both flushed, but not the folder's own name: nothing of it.
      {"folder not flushed in its parent",
       {},
       {SurChemins(TypeSorte::CreationDossier, "sous"), Ouvrir(3, "sous/g.dat", true), Ecrire(3, "sous/g.dat", 0, "g"),
        SurFd(TypeSorte::Synchronisation, 3, "sous/g.dat"), SurFd(TypeSorte::Synchronisation, 4, "sous")},
       {},
       1,
       {{}, 0, {}},
       {}},
      // A temporary made and renamed at once into a flushed folder: the rename takes over an entry
      // never flushed, and the file stands under its new name.
      {"rename of a name never flushed",
       {},
       {Ouvrir(3, "t/x.tmp", true), Ecrire(3, "t/x.tmp", 0, "x"), SurFd(TypeSorte::Synchronisation, 3, "t/x.tmp"),
        SurChemins(TypeSorte::Renommage, "t/x.tmp", "x.dat"), SurFd(TypeSorte::Synchronisation, 4, ".")},
       {},
       1,
       {{}, 0, {}},
       {{"x.dat", "x"}}},
      // A rename from one folder into another is one change: the flush of the folder it enters
      // keeps it, and the name it left goes with it.
      {"rename between folders",
       {{"d/a.txt", "new"}},
       {SurChemins(TypeSorte::Renommage, "d/a.txt", "a.txt"), SurFd(TypeSorte::Synchronisation, 4, ".")},
       {},
       0,
       {{}, 0, {}},
       {{"a.txt", "new"}}},
      // sync flushes everything.
      {"sync",
       {{"a.txt", "old"}},
       {Ouvrir(3, "t.tmp", true), Ecrire(3, "t.tmp", 0, "new"), SurChemins(TypeSorte::Renommage, "t.tmp", "a.txt"),
        SurFd(TypeSorte::SynchronisationTout, -1, "."), SurChemins(TypeSorte::Suppression, "a.txt")},
       {},
       1,
       {{}, 0, {}},
       {{"a.txt", "new"}}},
      // A hard link kept as a backup, the original then replaced: flushed, both names stand.
      {"link then replace",
       {{"a.txt", "old"}},
       {SurChemins(TypeSorte::Lien, "a.txt", "a.bak"), Ouvrir(3, "t.tmp", true), Ecrire(3, "t.tmp", 0, "new"),
        SurFd(TypeSorte::Synchronisation, 3, "t.tmp"), SurChemins(TypeSorte::Renommage, "t.tmp", "a.txt"),
        SurFd(TypeSorte::Synchronisation, 4, ".")},
       {},
       0,
       {{}, 0, {}},
       {{"a.bak", "old"}, {"a.txt", "new"}}},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Nom);
    TypeEtatDossier Depart;
    Depart.Fichiers = C.Depart;
    for (const auto& [Nom, Octets] : C.Depart)
      if (Nom.find('/') != std::string::npos) Depart.Dossiers.push_back(Nom.substr(0, Nom.find('/')));
    TRejeu Rejeu(Racine, Depart);
    Rejeu.Rejouer(C.Appels, C.Appels.size());
    EXPECT_EQ(Rejeu.Attentes(), C.Attentes);
    EXPECT_EQ(Rejeu.NomsEnAttente(), C.Noms);
    EXPECT_EQ(Rejeu.Etat(C.Choix).Fichiers, C.Attendu);
  }
}

// A cut point keeps only the records before it; what lies outside the root is not modelled.
TEST(Rejeu, UneCoupureNeGardeQueLesAppelsAvantElle) {
  TypeEtatDossier Depart;
  Depart.Fichiers = {{"f.dat", "...."}};
  TRejeu Rejeu(Racine, Depart);
  std::vector<TypeAppel> Appels = {Ouvrir(3, "f.dat", false), Ecrire(3, "f.dat", 0, "A"),
                                   SurFd(TypeSorte::Synchronisation, 3, "f.dat"), Ecrire(3, "f.dat", 1, "B")};
  TypeAppel Dehors = Ecrire(5, "x", 0, "zz");
  Dehors.Chemin = "/ailleurs/x";
  Appels.insert(Appels.begin() + 1, Dehors);
  Rejeu.Rejouer(Appels, 3);
  EXPECT_EQ(Rejeu.Etat(Rejeu.Rien()).Fichiers.at("f.dat"), "....");
  EXPECT_EQ(Rejeu.Etat(Rejeu.Tout()).Fichiers.at("f.dat"), "A...");
  Rejeu.Rejouer(Appels, Appels.size());
  EXPECT_EQ(Rejeu.Etat(Rejeu.Rien()).Fichiers.at("f.dat"), "A...");
  EXPECT_EQ(Rejeu.Etat(Rejeu.Tout()).Fichiers.at("f.dat"), "AB..");
  EXPECT_EQ(Rejeu.Etat(Rejeu.Tout()).Fichiers.size(), 1u);
}

// The first write a file does not keep may reach the disk in part: the ranges a choice names, and
// nothing of the writes after it.
TEST(Rejeu, UneEcriturePeutArriverEnPartie) {
  const std::string Vieux(3 * TaillePage, 'o'), Neuf(3 * TaillePage, 'n');
  const std::vector<TypeAppel> Appels = {Ouvrir(3, "f.dat", false), Ecrire(3, "f.dat", 0, "AB"),
                                         Ecrire(3, "f.dat", 0, Neuf), Ecrire(3, "f.dat", 0, "Z")};
  const auto Octets = [&](int64_t De, int64_t A, char c, std::string Base) {
    std::fill(Base.begin() + De, Base.begin() + A, c);
    return Base;
  };
  const std::string AvecAB = "AB" + Vieux.substr(2);
  const struct {
    const char* Nom;
    TypeChoix Choix;
    std::string Attendu;
  } Cas[] = {
      {"torn at the first small sector", {{1}, 0, {{{0, SecteurPetit}}}}, Octets(0, SecteurPetit, 'n', AvecAB)},
      {"torn at a page", {{1}, 0, {{{0, SecteurGrand}}}}, Octets(0, SecteurGrand, 'n', AvecAB)},
      // The middle page on the disk, the first not: what write-back does in another order.
      {"a later page without the one before", {{1}, 0, {{{TaillePage, 2 * TaillePage}}}},
       Octets(TaillePage, 2 * TaillePage, 'n', AvecAB)},
      {"the write before whole, nothing of it", {{1}, 0, {{}}}, AvecAB},
      // A range past the write is no part of it; a truncation is never kept in part.
      {"ranges clipped to the write", {{1}, 0, {{{2 * TaillePage, 5 * TaillePage}}}},
       Octets(2 * TaillePage, 3 * TaillePage, 'n', AvecAB)},
  };
  TypeEtatDossier Depart;
  Depart.Fichiers = {{"f.dat", Vieux}};
  TRejeu Rejeu(Racine, Depart);
  Rejeu.Rejouer(Appels, Appels.size());
  ASSERT_EQ(Rejeu.Attentes(), std::vector<size_t>{3});
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Nom);
    EXPECT_EQ(Rejeu.Etat(C.Choix).Fichiers.at("f.dat"), C.Attendu);
  }
}

// What Dechirer draws: a write torn only at a boundary of 512 or 4096 bytes strictly inside it (file
// offsets), or its pages kept with one before them lost; both kinds and both sizes drawn; a write
// inside one sector never torn.
TEST(Rejeu, UneDechirureTombeAUneLimiteDeSecteurOuPerdUnePageAvantUneAutre) {
  const int64_t Debut = 100, Taille = 3 * TaillePage;
  const std::vector<TypeAppel> Appels = {Ouvrir(3, "f.dat", true), Ecrire(3, "f.dat", Debut, std::string(Taille, 'n')),
                                         Ouvrir(4, "r.dat", true), Ecrire(4, "r.dat", 480, std::string(40, 'r')),
                                         Ouvrir(5, "s.dat", true), Ecrire(5, "s.dat", 0, std::string(100, 's'))};
  TRejeu Rejeu(Racine, {});
  Rejeu.Rejouer(Appels, Appels.size());
  ASSERT_EQ(Rejeu.Attentes().size(), 3u);
  std::mt19937 Hasard(7);
  int Dechirees = 0, Desordre = 0, Petits = 0, Grands = 0, Rangees = 0;
  for (int i = 0; i < 400; ++i) {
    const TypeChoix C = Rejeu.Dechirer(Rejeu.Rien(), Hasard);
    ASSERT_EQ(C.Morceaux.size(), 3u);
    // Files in the order of their creation: f.dat, r.dat, s.dat.
    const auto& F = C.Morceaux[0];
    if (F.size() == 1 && F[0].first == Debut) {
      const int64_t Limite = F[0].second;
      EXPECT_TRUE(Limite > Debut && Limite < Debut + Taille && Limite % SecteurPetit == 0) << Limite;
      ++Dechirees;
      Petits += Limite % SecteurGrand != 0;
      Grands += Limite % SecteurGrand == 0;
    } else {
      // Whole pages of the write (clipped to it), in order, with a gap before the last kept one.
      ASSERT_FALSE(F.empty());
      for (const auto& [De, A] : F) {
        EXPECT_TRUE(De == Debut || De % TaillePage == 0) << De;
        EXPECT_TRUE(A == Debut + Taille || A % TaillePage == 0) << A;
      }
      EXPECT_TRUE(F[0].first != Debut || F.size() > 1);
      ++Desordre;
    }
    // The row across 512 is torn there or kept whole with its write; the write inside a sector is.
    if (!C.Morceaux[1].empty()) {
      EXPECT_EQ(C.Morceaux[1], (std::vector<std::pair<int64_t, int64_t>>{{480, 512}}));
      ++Rangees;
    }
    EXPECT_TRUE(C.Morceaux[2].empty());
  }
  EXPECT_GT(Dechirees, 0);
  EXPECT_GT(Desordre, 0);
  EXPECT_GT(Petits, 0);
  EXPECT_GT(Grands, 0);
  EXPECT_GT(Rangees, 0);
}

TEST(Rejeu, LeJournalSeRelitEtUnDernierEnregistrementCoupeEstLaisse) {
  TypeAppel A = Ecrire(7, "f.dat", 12, std::string("a\0b", 3));
  A.Pid = 42;
  A.Temps = 123456789;
  const TypeAppel B = SurChemins(TypeSorte::Renommage, "x", "y");
  const std::string Journal = std::string(Signature, sizeof Signature) + Coder(A) + Coder(B);
  std::vector<TypeAppel> Lus;
  ASSERT_TRUE(Decoder(Journal, Lus));
  ASSERT_EQ(Lus.size(), 2u);
  EXPECT_EQ(Lus[0].Sorte, TypeSorte::Ecriture);
  EXPECT_EQ(Lus[0].Pid, 42u);
  EXPECT_EQ(Lus[0].Temps, 123456789u);
  EXPECT_EQ(Lus[0].Fd, 7);
  EXPECT_EQ(Lus[0].Decalage, 12);
  EXPECT_EQ(Lus[0].Octets, std::string("a\0b", 3));
  EXPECT_EQ(Lus[1].Chemin2, "/r/y");
  // Cut anywhere in the last record: the first alone is read, and the log said cut.
  for (size_t Taille = Journal.size() - Coder(B).size() + 1; Taille < Journal.size(); ++Taille) {
    EXPECT_FALSE(Decoder(Journal.substr(0, Taille), Lus));
    EXPECT_EQ(Lus.size(), 1u);
  }
  // A size that claims more than the log holds, or a blob longer than its record.
  std::string Faux = Journal;
  Faux[sizeof Signature] = '\xFF';
  EXPECT_FALSE(Decoder(Faux, Lus));
  EXPECT_TRUE(Lus.empty());
  EXPECT_FALSE(Decoder("KYAPPEL0", Lus));
}

#ifdef KY_BIBLIOTHEQUE_APPELS
// The recorder on a shell's calls: the log replayed whole gives the folder the shell left, and a kill
// asked before the second creation leaves the first file alone.
std::string LireTout(const fs::path& Chemin) {
  std::ifstream F(Chemin, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(F), {});
}
int Shell(const std::string& Script, const std::vector<std::string>& Environnement) {
  const pid_t Pid = fork();
  if (Pid == 0) {
    for (const auto& E : Environnement) putenv(const_cast<char*>(E.c_str()));
    setenv("LD_PRELOAD", KY_BIBLIOTHEQUE_APPELS, 1);
    execl("/bin/sh", "sh", "-c", Script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int Statut = 0;
  waitpid(Pid, &Statut, 0);
  return Statut;
}

TEST(Enregistreur, LeJournalRejoueRedonneLeDossierLaisse) {
  TDossierTemporaire Dossier;
  const fs::path Base = fs::path(Dossier.Chemin()) / "base";
  fs::create_directory(Base);
  std::ofstream(Base / "a.txt") << "old";
  const TypeEtatDossier Depart = TRejeu::Lire(Base);
  const std::string Journal = Dossier / "journal", Compte = Dossier / "compte";
  const std::vector<std::string> Env = {"KY_APPELS_DOSSIERS=" + Base.string(), "KY_APPELS_JOURNAL=" + Journal,
                                        "KY_APPELS_COMPTE=" + Compte};
  const int Statut = Shell("cd '" + Base.string() + "' && printf new > t.tmp && mv t.tmp a.txt && mkdir sous && "
                           "printf 'g g' > sous/g.dat && printf h >> sous/g.dat && rm -f a.txt && printf z > ../dehors",
                           Env);
  ASSERT_TRUE(WIFEXITED(Statut) && WEXITSTATUS(Statut) == 0) << Statut;
  std::vector<TypeAppel> Appels;
  ASSERT_TRUE(Decoder(LireTout(Journal), Appels));
  TRejeu Rejeu(Base.string(), Depart);
  Rejeu.Rejouer(Appels, Appels.size());
  const TypeEtatDossier Tout = Rejeu.Etat(Rejeu.Tout()), Laisse = TRejeu::Lire(Base);
  EXPECT_EQ(Tout.Fichiers, Laisse.Fichiers);
  EXPECT_EQ(Tout.Dossiers, Laisse.Dossiers);
  // Nothing was synced: the power cut may leave the folder as it was.
  EXPECT_EQ(Rejeu.Etat(Rejeu.Rien()).Fichiers, Depart.Fichiers);

  fs::remove_all(Base);
  fs::create_directory(Base);
  const int Tue = Shell("cd '" + Base.string() + "' && printf a > f1 && printf b > f2",
                        {"KY_APPELS_DOSSIERS=" + Base.string(), "KY_APPELS_TUER=open:2", "KY_APPELS_COMPTE=" + Compte});
  EXPECT_TRUE(WIFSIGNALED(Tue) && WTERMSIG(Tue) == SIGKILL) << Tue;
  EXPECT_EQ(TRejeu::Lire(Base).Fichiers, (std::map<std::string, std::string>{{"f1", "a"}}));
  // The counts by kind, a line each ("open 2"): the call killed is counted.
  std::istringstream Comptes(LireTout(Compte));
  std::map<std::string, unsigned long> ParSorte;
  for (std::string Sorte; Comptes >> Sorte;) Comptes >> ParSorte[Sorte];
  EXPECT_EQ(ParSorte["open"], 2u);
  EXPECT_EQ(ParSorte["write"], 1u);
  EXPECT_EQ(ParSorte["tout"], 4u) << LireTout(Compte);
}

// The folders made for a backup or an archive: each new name flushed in its parent, so that a power
// cut after the copy was said made keeps them (it took the archive's dated folder away).
TEST(Enregistreur, LesDossiersCreesResistentALaCoupure) {
  TDossierTemporaire Dossier;
  const fs::path Base = fs::path(Dossier.Chemin()) / "base";
  fs::create_directory(Base);
  const std::string Journal = Dossier / "journal";
  const int Statut = Shell("exec '" + std::string(KY_PROGRAMME_APPELS) + "' dossiers '" + (Base / "archives/12-17-2026").string() + "'",
                           {"KY_APPELS_DOSSIERS=" + Base.string(), "KY_APPELS_JOURNAL=" + Journal});
  ASSERT_TRUE(WIFEXITED(Statut) && WEXITSTATUS(Statut) == 0) << Statut;
  std::vector<TypeAppel> Appels;
  ASSERT_TRUE(Decoder(LireTout(Journal), Appels));
  TRejeu Rejeu(Base.string(), {});
  Rejeu.Rejouer(Appels, Appels.size());
  EXPECT_EQ(Rejeu.NomsEnAttente(), 0u);
  EXPECT_EQ(Rejeu.Etat(Rejeu.Rien()).Dossiers, (std::vector<std::string>{"archives", "archives/12-17-2026"}));
}

// A zip archive said written is whole on the disk, under its name: libzip renames its temporary
// over it without flushing either. A member inflated has its bytes flushed before the restoration
// moves it into place (and flushes the folder).
TEST(Enregistreur, UneArchiveEcriteEtUnMembreExtraitResistentALaCoupure) {
  TDossierTemporaire Dossier;
  const fs::path Base = fs::path(Dossier.Chemin()) / "base";
  fs::create_directory(Base);
  std::ofstream(Base / "source.txt") << std::string(5000, 'x');
  const std::string Journal = Dossier / "journal";
  const TypeEtatDossier Depart = TRejeu::Lire(Base);
  const std::vector<std::string> Env = {"KY_APPELS_DOSSIERS=" + Base.string(), "KY_APPELS_JOURNAL=" + Journal};
  const std::string Programme = "exec '" + std::string(KY_PROGRAMME_APPELS) + "' ";
  int Statut = Shell(Programme + "archive '" + (Base / "source.txt").string() + "' '" + (Base / "a.zip").string() + "'", Env);
  ASSERT_TRUE(WIFEXITED(Statut) && WEXITSTATUS(Statut) == 0) << Statut;
  std::vector<TypeAppel> Appels;
  ASSERT_TRUE(Decoder(LireTout(Journal), Appels));
  TRejeu Rejeu(Base.string(), Depart);
  Rejeu.Rejouer(Appels, Appels.size());
  const auto Rien = Rejeu.Etat(Rejeu.Rien()).Fichiers;
  EXPECT_EQ(Rien.count("a.zip") ? Rien.at("a.zip") : "(none)", LireTout(Base / "a.zip"));

  fs::remove(Journal);
  const TypeEtatDossier Avant = TRejeu::Lire(Base);
  Statut = Shell(Programme + "extraire '" + (Base / "a.zip").string() + "' '" + (Base / "membre").string() + "'", Env);
  ASSERT_TRUE(WIFEXITED(Statut) && WEXITSTATUS(Statut) == 0) << Statut;
  ASSERT_TRUE(Decoder(LireTout(Journal), Appels));
  TRejeu Extraction(Base.string(), Avant);
  Extraction.Rejouer(Appels, Appels.size());
  EXPECT_TRUE(Extraction.Attentes().empty());
  EXPECT_EQ(Extraction.Etat(Extraction.Tout()).Fichiers.at("membre"), std::string(5000, 'x'));
}

// A base compacted into an archive, then restored as a new base: once each is told done, a power
// cut keeps the archive under its name (renamed from its temporary), and the restored base's files
// (renamed from the folder they were inflated in), each whole.
TEST(Enregistreur, UnCompactageEtUneRestaurationResistentALaCoupure) {
  TDossierTemporaire Dossier;
  const fs::path Base = fs::path(Dossier.Chemin()) / "base";
  fs::create_directory(Base);
  ASSERT_EQ(Shell("exec '" + std::string(KY_PROGRAMME_BASEDEMO) + "' --sortie '" + (Base / "planning.SMP").string() +
                      "' --taille unite >/dev/null",
                  {}),
            0);
  const std::string Journal = Dossier / "journal";
  const std::vector<std::string> Env = {"KY_APPELS_DOSSIERS=" + Base.string(), "KY_APPELS_JOURNAL=" + Journal};
  const std::string Programme = "exec '" + std::string(KY_PROGRAMME_APPELS) + "' ";
  const auto Rejouer = [&](const std::string& Commande, TypeEtatDossier Avant) {
    fs::remove(Journal);
    const int Statut = Shell(Programme + Commande, Env);
    EXPECT_TRUE(WIFEXITED(Statut) && WEXITSTATUS(Statut) == 0) << Commande << ": " << Statut;
    std::vector<TypeAppel> Appels;
    EXPECT_TRUE(Decoder(LireTout(Journal), Appels));
    TRejeu Rejeu(Base.string(), std::move(Avant));
    Rejeu.Rejouer(Appels, Appels.size());
    return Rejeu.Etat(Rejeu.Rien()).Fichiers;
  };
  const auto Compacte = Rejouer("compacter '" + (Base / "planning.SMP").string() + "' '" + (Base / "a.zip").string() + "'",
                                TRejeu::Lire(Base));
  EXPECT_EQ(Compacte.count("a.zip") ? Compacte.at("a.zip") : "(none)", LireTout(Base / "a.zip"));

  const auto Restaure = Rejouer("restaurer '" + (Base / "a.zip").string() + "' '" + (Base / "copie.SMP").string() + "'",
                                TRejeu::Lire(Base));
  int Restaures = 0;
  for (const auto& Entree : fs::directory_iterator(Base)) {
    const std::string Nom = Entree.path().filename().string();
    if (Nom.rfind("copie.", 0) != 0 || !Entree.is_regular_file()) continue;
    ++Restaures;
    EXPECT_EQ(Restaure.count(Nom) ? Restaure.at(Nom) : "(none)", LireTout(Entree.path())) << Nom;
  }
  EXPECT_GT(Restaures, 1);
}

// A write-ahead log that a killed server left in the system's cache only, then replayed by the next
// opening: at every cut of both, whatever the cut keeps, the next opening (a replay of what is left)
// finds the batch's two rows both in place or neither, never one.
TEST(Enregistreur, UnJournalRejoueNeLaissePasSonLotEnPartie) {
  TDossierTemporaire Dossier;
  const fs::path Base = fs::path(Dossier.Chemin()) / "base";
  fs::create_directory(Base);
  const std::string Planning = (Base / "planning.SMP").string();
  const auto Lignes = [](uint8_t Premiere, uint8_t Seconde) {
    return std::string(4, '\xFF') + std::string{static_cast<char>(Premiere), 0, 0, 0} +
           std::string{static_cast<char>(Seconde), 0, 0, 0};
  };
  std::ofstream(Base / "planning.PON", std::ios::binary) << Lignes(10, 20);
  const TypeEtatDossier Depart = TRejeu::Lire(Base);
  const std::string Programme = "exec '" + std::string(KY_PROGRAMME_APPELS) + "' ";
  std::vector<TypeAppel> Appels;
  for (const char* Commande : {"journal", "rejouer"}) {
    const std::string Journal = Dossier / (std::string("appels-") + Commande);
    const int Statut = Shell(Programme + Commande + " '" + Planning + "'",
                             {"KY_APPELS_DOSSIERS=" + Base.string(), "KY_APPELS_JOURNAL=" + Journal});
    ASSERT_TRUE(WIFEXITED(Statut) && WEXITSTATUS(Statut) == 0) << Commande << ": " << Statut;
    std::vector<TypeAppel> Lus;
    ASSERT_TRUE(Decoder(LireTout(Journal), Lus));
    Appels.insert(Appels.end(), Lus.begin(), Lus.end());
  }
  ASSERT_EQ(LireTout(Base / "planning.PON"), Lignes(11, 21));
  ASSERT_FALSE(fs::exists(Base / "planning.journal"));
  TRejeu Rejeu(Base.string(), Depart);
  std::mt19937 Hasard(7);
  const fs::path Etat = fs::path(Dossier.Chemin()) / "etat";
  for (size_t Coupure = 0; Coupure <= Appels.size(); ++Coupure) {
    Rejeu.Rejouer(Appels, Coupure);
    for (const TypeChoix& Choix : {Rejeu.Tout(), Rejeu.AuHasard(Hasard), Rejeu.AuHasard(Hasard)}) {
      fs::remove_all(Etat);
      TRejeu::Ecrire(Rejeu.Etat(Choix), Etat);
      // Without a log the opening has nothing to replay.
      if (fs::exists(Etat / "planning.journal")) {
        const int Statut = Shell(Programme + "rejouer '" + (Etat / "planning.SMP").string() + "'", {});
        EXPECT_TRUE(WIFEXITED(Statut) && WEXITSTATUS(Statut) == 0) << "cut " << Coupure << ": " << Statut;
      }
      const std::string Trouve = LireTout(Etat / "planning.PON");
      EXPECT_TRUE(Trouve == Lignes(10, 20) || Trouve == Lignes(11, 21))
          << "cut " << Coupure << "/" << Appels.size() << ": the batch in part";
    }
  }
}

// Two bases of one name, planning.SMP, in the folders "a" and "b" of Racine, unlike in every table.
void DeuxBases(const fs::path& Racine) {
  for (const auto& [Sous, Taille] : {std::pair{"a", "unite"}, std::pair{"b", "aleatoire"}})
    ASSERT_EQ(Shell("exec '" + std::string(KY_PROGRAMME_BASEDEMO) + "' --sortie '" + (Racine / Sous / "planning.SMP").string() +
                        "' --taille " + Taille + " >/dev/null",
                    {}),
              0);
}

// The counts by kind the recorder wrote of its last run ("rename" -> 12).
std::map<std::string, unsigned long> LireComptes(const fs::path& Compte) {
  std::istringstream Comptes(LireTout(Compte));
  std::map<std::string, unsigned long> ParSorte;
  for (std::string Sorte; Comptes >> Sorte;) Comptes >> ParSorte[Sorte];
  return ParSorte;
}

// Kill points sampled among a run's calls, as the recorder names them ("rename:7"): of the writes,
// flushes, renames and deletions, the first, the middle and the last. Every stage of a copy (its
// files written and flushed, its renames, the former copy removed) is cut, without a kill before
// each of its calls (a run costs a process and a base opened).
std::vector<std::string> PointsEchantillonnes(const std::map<std::string, unsigned long>& Comptes) {
  std::vector<std::string> Points;
  for (const char* Sorte : {"write", "fsync", "rename", "unlink"}) {
    const auto Trouve = Comptes.find(Sorte);
    if (Trouve == Comptes.end() || Trouve->second == 0) continue;
    const unsigned long N = Trouve->second;
    for (const unsigned long Rang : std::set<unsigned long>{1, (N + 1) / 2, N})
      Points.push_back(std::string(Sorte) + ":" + std::to_string(Rang));
  }
  return Points;
}

// The files of the copy whose names start with Nom ("planning_ARCH.") in Chemin (none when Chemin is
// missing), a lock file left out.
std::map<std::string, std::string> FichiersCopie(const fs::path& Chemin, const std::string& Nom) {
  std::map<std::string, std::string> Fichiers;
  if (!fs::is_directory(Chemin)) return Fichiers;
  for (const auto& Entree : fs::directory_iterator(Chemin)) {
    const std::string F = Entree.path().filename().string();
    if (Entree.is_regular_file() && F.rfind(Nom, 0) == 0 && Entree.path().extension() != ".verrou")
      Fichiers[F] = LireTout(Entree.path());
  }
  return Fichiers;
}

bool TueParLeSignal(int Statut) { return WIFSIGNALED(Statut) && WTERMSIG(Statut) == SIGKILL; }
// A run killed as asked, or one that ended well before the call asked came: a run's count of a kind
// may differ by one from the run it was counted on (a lock file's or a trace's writes).
bool TueOuFini(int Statut) { return TueParLeSignal(Statut) || (WIFEXITED(Statut) && WEXITSTATUS(Statut) == 0); }

// An archive of the day made again over the day's former one (of another base), killed at points
// sampled among its calls: at every kill the day's folder holds the former archive or the new one,
// whole, never files of both, and no other dated folder appears. The next archive removes what the
// kill left beside it and says so in the trace; the operator's own file is never touched.
TEST(Enregistreur, UneArchiveTueeLaisseLAncienneOuLaNouvelleEntiere) {
  TDossierTemporaire Dossier;
  const fs::path Racine = Dossier.Chemin();
  DeuxBases(Racine);
  const fs::path Archives = Racine / "archives", Compte = Racine / "compte";
  fs::create_directories(Archives);
  std::ofstream(Archives / "notes.txt") << "les miennes";
  // appels_essai archiving the base of Sous, killed at Point ("" never); its status.
  const auto Archiver = [&](const std::string& Sous, const std::string& Point) {
    std::vector<std::string> Env = {"KY_APPELS_DOSSIERS=" + Archives.string(), "KY_APPELS_COMPTE=" + Compte.string()};
    if (!Point.empty()) Env.push_back("KY_APPELS_TUER=" + Point);
    return Shell("exec '" + std::string(KY_PROGRAMME_APPELS) + "' archiver '" + (Racine / Sous / "planning.SMP").string() +
                     "' '" + Archives.string() + "' >/dev/null 2>&1",
                 Env);
  };
  ASSERT_EQ(Archiver("a", ""), 0);
  const TypeEtatDossier AvantB = TRejeu::Lire(Archives);
  ASSERT_EQ(AvantB.Dossiers.size(), 1u);
  const fs::path Jour = Archives / AvantB.Dossiers.front();
  const auto A = FichiersCopie(Jour, "planning_ARCH.");
  ASSERT_EQ(Archiver("b", ""), 0);
  const auto B = FichiersCopie(Jour, "planning_ARCH.");
  ASSERT_GT(A.size(), 40u);
  ASSERT_NE(A, B);
  EXPECT_EQ(TRejeu::Lire(Archives).Dossiers, AvantB.Dossiers) << "an archive left a folder beside it";
  const std::vector<std::string> Points = PointsEchantillonnes(LireComptes(Compte));
  ASSERT_GE(Points.size(), 8u);
  int Nouvelles = 0;
  for (const std::string& Point : Points) {
    SCOPED_TRACE("archive killed before " + Point);
    fs::remove_all(Archives);
    TRejeu::Ecrire(AvantB, Archives);
    ASSERT_TRUE(TueOuFini(Archiver("b", Point)));
    const auto Laisse = FichiersCopie(Jour, "planning_ARCH.");
    EXPECT_TRUE(Laisse == A || Laisse == B) << Laisse.size() << " files, a mix of two archives";
    Nouvelles += Laisse == B;
    for (const std::string& D : TRejeu::Lire(Archives).Dossiers)
      EXPECT_TRUE(D == AvantB.Dossiers.front() || D.rfind(AvantB.Dossiers.front() + ".", 0) == 0) << D;
  }
  // Some kills fell after the new archive was in place, some before.
  EXPECT_GT(Nouvelles, 0);
  EXPECT_LT(Nouvelles, static_cast<int>(Points.size()));
  // The next archive removes what the last kill left beside the day's folder.
  ASSERT_EQ(Archiver("b", ""), 0);
  EXPECT_TRUE(FichiersCopie(Jour, "planning_ARCH.") == B);
  EXPECT_EQ(TRejeu::Lire(Archives).Dossiers, AvantB.Dossiers);
  EXPECT_EQ(LireTout(Archives / "notes.txt"), "les miennes");
}

// A backup written over the former one (of another base) in the operator's folder, killed at points
// sampled among its calls. Without a mark the folder holds the former backup whole; with one, the
// new backup's switch was begun, and an opening of the backup completes it: the new one whole. Never
// a mix of both once opened; the operator's own file is never touched, and a backup made whole
// leaves nothing of ours behind. A switch a kill left is completed by the next backup too.
TEST(Enregistreur, UneSauvegardeTueeLaisseLAncienneOuLaNouvelleEntiere) {
  TDossierTemporaire Dossier;
  const fs::path Racine = Dossier.Chemin();
  DeuxBases(Racine);
  const fs::path Sauvegardes = Racine / "sauvegardes", Compte = Racine / "compte";
  fs::create_directories(Sauvegardes);
  std::ofstream(Sauvegardes / "notes.txt") << "les miennes";
  const fs::path Copie = Sauvegardes / "planning_SAUV.SMP";
  // appels_essai's Commande on the base of Sous ("" for none), killed at Point ("" never); its status.
  const auto Lancer = [&](const std::string& Commande, const std::string& Sous, const std::string& Point) {
    std::vector<std::string> Env = {"KY_APPELS_DOSSIERS=" + Sauvegardes.string(), "KY_APPELS_COMPTE=" + Compte.string()};
    if (!Point.empty()) Env.push_back("KY_APPELS_TUER=" + Point);
    const std::string Arguments = Sous.empty() ? "'" + Copie.string() + "'"
                                               : "'" + (Racine / Sous / "planning.SMP").string() + "' '" +
                                                     Sauvegardes.string() + "'";
    return Shell("exec '" + std::string(KY_PROGRAMME_APPELS) + "' " + Commande + " " + Arguments + " >/dev/null 2>&1",
                 Env);
  };
  const auto Marque = [&] { return fs::exists(fs::path(Copie).replace_extension(".conversion")); };
  const auto RienDeNous = [&] {
    EXPECT_FALSE(Marque());
    EXPECT_FALSE(fs::exists(fs::path(Copie).replace_extension(".conversion.d")));
    EXPECT_EQ(LireTout(Sauvegardes / "notes.txt"), "les miennes");
  };
  ASSERT_EQ(Lancer("sauvegarder", "a", ""), 0);
  const TypeEtatDossier AvantB = TRejeu::Lire(Sauvegardes);
  const auto A = FichiersCopie(Sauvegardes, "planning_SAUV.");
  ASSERT_EQ(Lancer("sauvegarder", "b", ""), 0);
  const auto B = FichiersCopie(Sauvegardes, "planning_SAUV.");
  ASSERT_GT(A.size(), 40u);
  ASSERT_NE(A, B);
  EXPECT_EQ(TRejeu::Lire(Sauvegardes).Dossiers, std::vector<std::string>{}) << "a backup left a folder";
  RienDeNous();
  const auto Comptes = LireComptes(Compte);
  const std::vector<std::string> Points = PointsEchantillonnes(Comptes);
  ASSERT_GE(Points.size(), 8u);
  ASSERT_GT(Comptes.count("rename"), 0u);
  int Marquees = 0;
  for (const std::string& Point : Points) {
    SCOPED_TRACE("backup killed before " + Point);
    fs::remove_all(Sauvegardes);
    TRejeu::Ecrire(AvantB, Sauvegardes);
    const int Statut = Lancer("sauvegarder", "b", Point);
    ASSERT_TRUE(TueOuFini(Statut));
    if (!TueParLeSignal(Statut)) {
      EXPECT_TRUE(FichiersCopie(Sauvegardes, "planning_SAUV.") == B);
      RienDeNous();
      continue;
    }
    const bool Basculee = Marque();
    Marquees += Basculee;
    const auto Laisse = FichiersCopie(Sauvegardes, "planning_SAUV.");
    if (!Basculee) {
      EXPECT_TRUE(Laisse == A || Laisse == B) << "a mix of two backups without a mark";
    }
    ASSERT_EQ(Lancer("reprendre", "", ""), 0);
    const auto Ouverte = FichiersCopie(Sauvegardes, "planning_SAUV.");
    EXPECT_TRUE(Basculee ? Ouverte == B : Ouverte == Laisse) << "a mix of two backups";
    RienDeNous();
  }
  // Some kills fell inside the switch, some outside.
  EXPECT_GT(Marquees, 0);
  EXPECT_LT(Marquees, static_cast<int>(Points.size()));
  // A switch cut short, then the next backup (of the first base): it completes the switch before it
  // begins, and replaces it whole.
  fs::remove_all(Sauvegardes);
  TRejeu::Ecrire(AvantB, Sauvegardes);
  const unsigned long Renommages = Comptes.at("rename");
  ASSERT_TRUE(TueParLeSignal(Lancer("sauvegarder", "b", "rename:" + std::to_string(Renommages - 2))));
  ASSERT_TRUE(Marque());
  ASSERT_EQ(Lancer("sauvegarder", "a", ""), 0);
  EXPECT_TRUE(FichiersCopie(Sauvegardes, "planning_SAUV.") == A);
  RienDeNous();
}
#endif

}  // namespace
