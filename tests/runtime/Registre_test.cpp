/*
 * Checks how settings are read and written at two levels, machine and user, in a settings folder
 * that belongs to the tests. Poser fills a level straight through the platform layer, so what
 * TRegistre answers is compared with data the component did not write. The first tests cover read
 * order, bounds, error texts and deletion through a local TRegistre. The later ones work on shared
 * state, RacineRegistre and NombreBasesRecentes, which InitialiserRegistre sets up before each
 * test and TearDown releases, and follow the numbered "Base n" entries of the Session key.
 */
#include "runtime/Registre.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/Processus.h"
#include "tests/platform/DossierTemporaire.h"

namespace {

using plateforme::TypeNiveauReglages;
using plateforme::TypeValeurReglage;

constexpr auto Machine = TypeNiveauReglages::Machine;
constexpr auto Utilisateur = TypeNiveauReglages::Utilisateur;

class Reglages : public TEssaiAvecReglages {
 protected:
  // The fatal assertion leaves only Poser, not the test that called it, so a test goes on after a
  // failed write.
  static void Poser(TypeNiveauReglages Niveau, const std::string& Cle, const std::string& Nom,
                    const TypeValeurReglage& Valeur) {
    ASSERT_EQ(plateforme::EcrireValeurReglage(Niveau, Cle, Nom, Valeur),
              plateforme::TypeResultatReglage::Reussi);
  }
};

using RegistreComposant = Reglages;

// Order 0 tries the user level first and order 1 the machine level first; each falls back to the
// other level when the name is absent. Another order reads nothing and gives the default without
// raising the error flag.
TEST_F(RegistreComposant, OrdreDeLectureEntreLesDeuxNiveaux) {
  TRegistre R;
  R.SetRacine("Software\\Veltoria\\Corvala\\Serveur");
  Poser(Machine, R.Racine(), "Deux", TypeValeurReglage::Chaine("machine"));
  Poser(Utilisateur, R.Racine(), "Deux", TypeValeurReglage::Chaine("utilisateur"));
  Poser(Machine, R.Racine(), "Machine seule", TypeValeurReglage::Chaine("machine"));
  Poser(Utilisateur, R.Racine(), "Utilisateur seul", TypeValeurReglage::Chaine("utilisateur"));

  struct Cas {
    const char* Nom;
    int32_t Ordre;
    const char* Attendu;
    bool Erreur;
  };
  // The array takes the name of its type and hides it from here on, which is why the loop declares
  // its element with auto.
  const Cas Cas[] = {
      {"Deux", 0, "utilisateur", false},
      {"Deux", 1, "machine", false},
      {"Machine seule", 0, "machine", false},
      {"Machine seule", 1, "machine", false},
      {"Utilisateur seul", 0, "utilisateur", false},
      {"Utilisateur seul", 1, "utilisateur", false},
      {"Aucun", 0, "defaut", true},
      {"Aucun", 1, "defaut", true},
      {"Deux", 2, "defaut", false},
      {"Deux", -1, "defaut", false},
  };
  for (const auto& C : Cas) {
    EXPECT_EQ(R.LireChaine(C.Nom, "defaut", C.Ordre), C.Attendu) << C.Nom << " " << C.Ordre;
    EXPECT_EQ(R.ErreurRegistre(), C.Erreur) << C.Nom << " " << C.Ordre;
  }
  // The last two rows, with orders 2 and -1, ran after the "Aucun" rows and left their message in
  // place.
  EXPECT_EQ(R.MessageErreur(), "Key \"Aucun\" not found in path \"Software\\Veltoria\\Corvala\\Serveur\"");

  Poser(Utilisateur, R.Racine(), "Port", TypeValeurReglage::Entier(9001));
  Poser(Machine, R.Racine(), "Port", TypeValeurReglage::Entier(9002));
  EXPECT_EQ(R.LireEntier("Port", 0, 0), 9001);
  EXPECT_EQ(R.LireEntier("Port", 0, 1), 9002);
  // The default 0 comes from the order 7, not from the capitals: names are found whatever their
  // case.
  EXPECT_EQ(R.LireEntier("PORT", 0, 7), 0);
}

// A bounded setting keeps its value only inside its bounds; a missing value, a text or one out of
// bounds gives the default. The machine level is read first.
TEST_F(RegistreComposant, UnEntierBorneHorsDeSesBornesDonneLeDefaut) {
  TRegistre R("Software\\Veltoria\\Corvala\\Serveur");
  Poser(Machine, R.Racine(), "Texte", TypeValeurReglage::Chaine("5"));
  Poser(Utilisateur, R.Racine(), "Utilisateur", TypeValeurReglage::Entier(7));
  Poser(Utilisateur, R.Racine(), "Deux", TypeValeurReglage::Entier(7));
  Poser(Machine, R.Racine(), "Deux", TypeValeurReglage::Entier(8));
  // Each number is stored under its own decimal text, so in the table below the name "101" also
  // tells the stored value 101.
  for (const int32_t Nombre : {-1, 0, 1, 100, 101, std::numeric_limits<int32_t>::max()})
    Poser(Machine, R.Racine(), std::to_string(Nombre), TypeValeurReglage::Entier(Nombre));

  struct Cas {
    std::string Nom;
    int64_t Min, Max;
    uint32_t Attendu;
  };
  const Cas Cas[] = {
      {"0", 0, 100, 0},         // a bound itself is kept
      {"100", 0, 100, 100},
      {"-1", 0, 100, 50},       // below
      {"101", 0, 100, 50},      // above
      {"0", 1, 100, 50},        // 0 refused where the lowest is 1
      {"1", 1, 100, 1},
      {"2147483647", 1, std::numeric_limits<int32_t>::max(), 2147483647},
      {"Absent", 0, 100, 50},
      {"Texte", 0, 100, 50},    // a text is not a number
      {"Utilisateur", 0, 100, 7},
      {"Deux", 0, 100, 8},
  };
  // "Deux" holds 7 for the user and 8 for the machine; the answer 8 shows which level wins when
  // both have a valid number.
  for (const auto& C : Cas) EXPECT_EQ(R.LireEntierBorne(C.Nom, uint32_t{50}, C.Min, C.Max), C.Attendu) << C.Nom;
  // The default keeps its own type, wider than the stored number.
  EXPECT_EQ(R.LireEntierBorne("Absent", size_t{1} << 40, 1, 100), size_t{1} << 40);
}

// Separates the failure texts: a missing path fails in OpenKey, while a missing name or a value of
// the other kind is reported as a key not found.
TEST_F(RegistreComposant, TextesDesEchecsEtGenresDistincts) {
  TRegistre R;
  R.SetRacine("Software\\Absent");
  EXPECT_EQ(R.LireChaineMachine("v", "d"), "d");
  EXPECT_TRUE(R.ErreurRegistre());
  EXPECT_EQ(R.MessageErreur(), "OpenKey failed for path \"Software\\Absent\"");

  R.SetRacine("Software\\K");
  R.EcrireEntierMachine("Nombre", 5);
  R.EcrireChaineMachine("Texte", "5");
  EXPECT_FALSE(R.ErreurRegistre());
  // A stored number is not turned into text, nor the text "5" into a number below; both reads give
  // their default.
  EXPECT_EQ(R.LireChaineMachine("Nombre", "d"), "d");
  EXPECT_EQ(R.MessageErreur(), "Key \"Nombre\" not found in path \"Software\\K\"");
  EXPECT_EQ(R.LireEntierMachine("Texte", -1), -1);
  EXPECT_TRUE(R.ErreurRegistre());
  // The lower case name finds "Nombre". The success clears the error flag but not the message.
  EXPECT_EQ(R.LireEntierMachine("nombre", -1), 5);
  EXPECT_FALSE(R.ErreurRegistre());
  EXPECT_EQ(R.MessageErreur(), "Key \"Texte\" not found in path \"Software\\K\"");  // the last failure's

  // A level that cannot be created.
  EcrireFichierEssai(Dossier / "fichier", "");
  // The level is placed beneath a regular file, where no folder can be created.
  setenv("KY_REGLAGES", (Dossier / "fichier/sous").c_str(), 1);
  R.EcrireChaineUtilisateur("v", "x");
  EXPECT_TRUE(R.ErreurRegistre());
  EXPECT_EQ(R.MessageErreur(), "CreateKey failed for path \"Software\\K\"");
  R.SupprimerCleUtilisateur("v");
  EXPECT_EQ(R.MessageErreur(), "CreateKey failed for path \"Software\\K\"");
}

// A write the system cuts short fails with its text and leaves the level as it was.
TEST_F(RegistreComposant, EcritureManqueeLaisseLeNiveauIntact) {
  TRegistre R;
  R.SetRacine("Software\\K");
  R.EcrireChaineMachine("v", "ancien");
  const std::string Fichier = Dossier / "Machine.reglages";
  // The bytes are kept to prove later that the failed write changed nothing in the file.
  const std::string Avant = LireFichierEssai(Fichier);
  int Tube[2];
  ASSERT_EQ(pipe(Tube), 0);
  // The size limit is set in a child process because it applies to the whole process, and a
  // lowered hard limit cannot normally be raised again.
  const pid_t Enfant = fork();
  ASSERT_GE(Enfant, 0);
  if (Enfant == 0) {
    // Without this the signal would kill the child at the limit; ignored, it lets the write fail
    // with an error that the component can report.
    signal(SIGXFSZ, SIG_IGN);
    // Sixteen bytes for both the soft and the hard limit. The pipe is not a regular file, so the
    // message still gets through.
    const rlimit Limite{16, 16};
    setrlimit(RLIMIT_FSIZE, &Limite);
    R.EcrireChaineMachine("v", "nouveau");
    const std::string Message = R.ErreurRegistre() ? R.MessageErreur() : "no failure";
    // Leaves at once, without running destructors or returning to the test runner, so the child
    // does not clean up the folder the parent still uses.
    _exit(write(Tube[1], Message.data(), Message.size()) > 0 ? 0 : 1);
  }
  // With the parent's write end closed, read sees the end of the pipe if the child dies without
  // writing, instead of waiting for ever.
  close(Tube[1]);
  char Tampon[256];
  const ssize_t n = read(Tube[0], Tampon, sizeof Tampon);
  close(Tube[0]);
  waitpid(Enfant, nullptr, 0);
  // A failed read gives -1, which as a size_t would be a huge length; it becomes an empty text and
  // the comparison fails cleanly.
  EXPECT_EQ(std::string(Tampon, n > 0 ? static_cast<size_t>(n) : 0),
            "RegSetValueEx failed for path \"Software\\K\" key \"v\"");
  EXPECT_EQ(LireFichierEssai(Fichier), Avant);
  // A partial file left beside the settings would raise this count above two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dossier.Chemin()), {}), 2);
  EXPECT_EQ(R.LireChaineMachine("v", ""), "ancien");
}

TEST_F(RegistreComposant, SuppressionDeSousClesEtCheminsExplicites) {
  TRegistre R;
  R.SetRacine("Software\\Veltoria");
  R.EcrireChaine("v", "x");
  R.SetRacine("Software\\Veltoria\\Mail\\Smtp");
  R.EcrireChaine("Serveur", "smtp.local");
  R.SetRacine("Software\\Veltoria");
  R.SupprimerCle("");  // deletes nothing
  EXPECT_EQ(R.LireChaineUtilisateurChemin("Software\\Veltoria\\Mail\\Smtp", "Serveur"), "smtp.local");
  // The name is matched without regard to case, and the subkey Smtp goes with its parent Mail.
  R.SupprimerCle("MAIL");
  EXPECT_FALSE(R.ErreurRegistre());
  EXPECT_EQ(R.LireChaineUtilisateurChemin("Software\\Veltoria\\Mail\\Smtp", "Serveur"), "");
  // The path itself is gone, so the failure is that of OpenKey and not of a missing name.
  EXPECT_EQ(R.MessageErreur(), "OpenKey failed for path \"Software\\Veltoria\\Mail\\Smtp\"");
  R.SetRacine("Software\\Veltoria\\Mail\\Smtp");
  EXPECT_EQ(R.LireChaineMachine("Serveur", "parti"), "parti");
  // A read stays in its own path: "v", stored two levels up, is not found from here, though it
  // still exists as the next read shows.
  EXPECT_EQ(R.LireChaine("v", "", 1), "");
  R.SetRacine("Software\\Veltoria");
  EXPECT_EQ(R.LireChaine("v", "", 1), "x");
  // The explicit path replaces the root for this call, so the value lands outside
  // Software\Veltoria.
  R.EcrireChaineUtilisateurChemin("Software\\Autre", "Nom", "Valeur");
  EXPECT_EQ(R.LireChaineUtilisateurChemin("software\\autre", "NOM"), "Valeur");
}

// The remembered bases of a product "Corvala" 5.0.
class BasesMemorisees : public Reglages {
 protected:
  // The base fixture comes first because InitialiserRegistre already writes a setting, the default
  // number of bases, to the machine level.
  void SetUp() override {
    Reglages::SetUp();
    // Only the first two numbers reach the root: 5, 0, 6, 1 gives "5.0".
    InitialiserRegistre([](TypeVersion& Version) { Version = {"Corvala", 5, 0, 6, 1}; });
  }
  void TearDown() override {
    LibererRegistre();
    // The root is global and would otherwise carry over into the next test.
    RacineRegistre.clear();
    Reglages::TearDown();
  }
  static constexpr const char* Session = "Software\\Veltoria\\Corvala\\5.0\\Session";

  void PoserBases(const std::vector<std::string>& Bases) {
    for (size_t i = 0; i < Bases.size(); ++i)
      Poser(Machine, Session, "Base " + std::to_string(i + 1), TypeValeurReglage::Chaine(Bases[i]));
  }
  // Entries from "Base 1" up to the first that cannot be read (at most 21).
  static std::vector<std::string> Bases() {
    std::vector<std::string> Liste;
    // The limit is one more than the twenty entries kept, so an entry wrongly pushed to "Base 21"
    // would show up.
    for (int i = 1; i <= 21; ++i) {
      TypeValeurReglage Valeur;
      if (plateforme::LireValeurReglage(Machine, Session, "Base " + std::to_string(i), Valeur) !=
          plateforme::TypeResultatReglage::Reussi)
        break;
      Liste.push_back(Valeur.Texte);
    }
    return Liste;
  }
};

TEST_F(BasesMemorisees, RacineEtNombreParDefaut) {
  EXPECT_EQ(RacineRegistre, "Software\\Veltoria\\Corvala\\5.0\\");
  EXPECT_EQ(NombreBasesRecentes, 5);
  TypeValeurReglage Valeur;
  ASSERT_EQ(plateforme::LireValeurReglage(Machine, Session, "NombreBasesMemorisees", Valeur),
            plateforme::TypeResultatReglage::Reussi);
  EXPECT_EQ(Valeur, TypeValeurReglage::Chaine("5"));

  // The whole text must be a number: "12x" gives the default 5, not 12. A number out of range goes
  // to the nearest bound instead, so "99" gives 20 and "-4" gives 1.
  for (const auto& [Texte, Attendu] :
       std::vector<std::pair<std::string, int32_t>>{
           {"7", 7}, {"abc", 5}, {"12x", 5},
           // Edited by hand: held within what the menus hold.
           {"1", 1}, {"20", 20}, {"21", 20}, {"99", 20}, {"0", 1}, {"-4", 1}}) {
    Poser(Machine, Session, "NombreBasesMemorisees", TypeValeurReglage::Chaine(Texte));
    LireNombreBasesMemorisees();
    EXPECT_EQ(NombreBasesRecentes, Attendu) << Texte;
  }
}

// The new path takes "Base 1" and the entries before its old place move down by one. In the fifth
// row the match at 2 ignores case, so X1 moves to 2, X3 stays at 3 and the new spelling is kept.
TEST_F(BasesMemorisees, MemoriserDecaleLesEntrees) {
  struct Cas {
    std::vector<std::string> Avant;
    std::string Chemin;
    std::vector<std::string> Apres;
  };
  const Cas Cas[] = {
      {{"A", "B", "C"}, "B", {"B", "A", "C"}},
      {{"A", "B", "C"}, "D", {"D", "A", "B", "C"}},
      {{"A", "B", "C"}, "A", {"A", "B", "C"}},
      {{}, "A", {"A"}},
      {{"X1", "C:\\X.SMP", "X3"}, "c:\\x.SMP", {"c:\\x.SMP", "X1", "X3"}},
      {{"A", "", "C"}, "D", {"D", "A", "C"}},  // the first empty entry is overwritten
  };
  for (const auto& C : Cas) {
    // PoserBases only overwrites, so entries of a longer previous row would remain without this.
    std::filesystem::remove(Dossier / "Machine.reglages");
    PoserBases(C.Avant);
    MemoriserBase(C.Chemin);
    EXPECT_EQ(Bases(), C.Apres) << C.Chemin;
  }
}

TEST_F(BasesMemorisees, LaVingtiemeTombe) {
  std::vector<std::string> Vingt;
  for (int i = 1; i <= 20; ++i) Vingt.push_back("base" + std::to_string(i));
  PoserBases(Vingt);
  MemoriserBase("nouvelle");
  std::vector<std::string> Attendu = {"nouvelle"};
  // Stops one short of the end: base20 is the entry that falls off.
  Attendu.insert(Attendu.end(), Vingt.begin(), Vingt.end() - 1);
  EXPECT_EQ(Bases(), Attendu);
  EXPECT_EQ(LireBaseMemorisee(1), "nouvelle");
  EXPECT_EQ(LireBaseMemorisee(20), "base19");
}

TEST_F(BasesMemorisees, LectureDeSessionMachinePuisUtilisateur) {
  Poser(Utilisateur, Session, "Base 1", TypeValeurReglage::Chaine("de l'utilisateur"));
  EXPECT_EQ(LireBaseMemorisee(1), "de l'utilisateur");
  // An empty text at the machine level counts as no entry, and the user's value is still returned.
  Poser(Machine, Session, "Base 1", TypeValeurReglage::Chaine(""));
  EXPECT_EQ(LireBaseMemorisee(1), "de l'utilisateur");
  Poser(Machine, Session, "Base 1", TypeValeurReglage::Chaine("de la machine"));
  EXPECT_EQ(LireBaseMemorisee(1), "de la machine");
  EXPECT_EQ(LireBaseMemorisee(2), "");
  // "Base 2" exists at neither level, so the empty answer comes with the error flag set.
  EXPECT_TRUE(Registre::Instance()->Erreur());
}

// A remembered base is proposed as it is when its folder exists and its extension fits. With
// another extension its folder and the pattern are proposed; when the folder cannot be found, the
// pattern is simply added to the whole text.
TEST_F(BasesMemorisees, CheminProposePourOuvrir) {
  // Nothing remembered: the executable's folder (which exists) and the pattern.
  EXPECT_EQ(CheminBaseParDefaut("SMP", ""), plateforme::RepertoireExecutable() + "*.SMP");
  EcrireFichierEssai(Dossier / "b.SMP", "");
  struct Cas {
    std::string Base1;
    std::string Attendu;
  };
  const Cas Cas[] = {
      {Dossier / "b.SMP", Dossier / "b.SMP"},
      {Dossier / "b.smp", Dossier / "b.smp"},  // same extension: kept even when missing
      {Dossier / "x.DAT", Dossier.Chemin() + "/*.SMP"},
      {Dossier / "absent/b.SMP", Dossier / "absent/b.SMP*.SMP"},
      {"C:\\Bases\\b.SMP", "C:\\Bases\\b.SMP*.SMP"},
  };
  for (const auto& C : Cas) {
    Poser(Machine, Session, "Base 1", TypeValeurReglage::Chaine(C.Base1));
    // The extension has its dot here and none in the first call; both give "*.SMP".
    EXPECT_EQ(CheminBaseParDefaut(".SMP", "Bases/"), C.Attendu) << C.Base1;
  }
}

}  // namespace
