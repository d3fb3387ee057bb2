/*
 * Checks trace files written line by line: time stamps, filtering by level, appending, the report
 * of lost lines and the turning of files that grow too big. The fixture supplies a temporary
 * directory and a file path in subdirectories that the trace has to create. Tests write through a
 * trace, destroy it where its closing line matters, then read the file back as lines. Two of them
 * call the platform's append function directly, and the last looks at how the server's trace path
 * is chosen.
 */
#include "runtime/TraceSimple.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/Emplacements.h"
#include "platform/FluxFichier.h"
#include "platform/RotationFichier.h"
#include "tests/platform/DossierTemporaire.h"

namespace {

// Debut moves past each terminator, so it reaches the size of the text only if the file ends with
// a complete line. For "ab\r\ncd" it stops at 4 while the size is 6, and the check fails. An empty
// file gives no lines and passes.
std::vector<std::string> Lignes(const std::string& Chemin) {
  const std::string Texte = LireFichierEssai(Chemin);
  std::vector<std::string> Resultat;
  size_t Debut = 0;
  for (size_t Fin; (Fin = Texte.find("\r\n", Debut)) != std::string::npos; Debut = Fin + 2)
    Resultat.push_back(Texte.substr(Debut, Fin - Debut));
  EXPECT_EQ(Debut, Texte.size()) << "every line ends with CR LF";
  return Resultat;
}

using TLignes = std::vector<std::string>;

class Trace : public testing::Test {
 protected:
  TDossierTemporaire T;
  const std::string Fichier = T / "journaux/sous/KyServeur.Trace";
};

TEST_F(Trace, LigneHorodatee) {
  auto* Trace = new TTraceSimple("TraceEvents", Fichier, true, 0, false);
  Trace->SetIndentation(2);
  // The clock is read on both sides of the write because the second may change in between; the
  // stamp has to match one of the two readings.
  const std::time_t Avant = std::time(nullptr);
  Trace->Ecrire("Connexion de dupont");
  const std::time_t Apres = std::time(nullptr);
  delete Trace;

  const TLignes Texte = Lignes(Fichier);
  ASSERT_EQ(Texte.size(), 1u);
  // Three spaces follow the last colon: one belongs to the separator, two come from the
  // indentation set above.
  EXPECT_TRUE(
      std::regex_match(Texte[0], std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d :   Connexion de dupont)")))
      << Texte[0];
  char Attendu[2][32];
  for (int i = 0; i < 2; ++i) {
    const std::time_t Instant = i == 0 ? Avant : Apres;
    std::tm Local{};
    localtime_r(&Instant, &Local);
    std::strftime(Attendu[i], sizeof Attendu[i], "%d/%m/%Y %H:%M:%S", &Local);
  }
  EXPECT_TRUE(Texte[0].starts_with(Attendu[0]) || Texte[0].starts_with(Attendu[1])) << Texte[0];
}

TEST_F(Trace, NiveauxEtMessagesDeLaTrace) {
  // The last argument asks for the creation line. LUniteLibereLesTracesRestantes passes false and
  // gets its activation and closing lines, but no creation line.
  auto* Trace = new TTraceSimple("TraceEvents", Fichier, false, 7, true);
  EXPECT_EQ(Trace->Valeur(), 7);
  // A new trace is off whatever its value, so the 7 lets nothing through, not even a message of
  // level 0.
  Trace->Tracer("niveau 0 sur une trace eteinte", 0);
  Trace->Activer(0);
  // Activating writes a line only when the level changes: the first call with 0 and the second
  // with 2 leave nothing in the file. At level 2, messages of level 2 and 1 pass and level 3 is
  // dropped.
  Trace->Activer(2);
  Trace->Tracer("niveau 3", 3);
  Trace->Tracer("niveau 2", 2);
  Trace->Tracer("niveau 1", 1);
  Trace->Activer(2);
  Trace->Activer(0);
  Trace->Tracer("eteinte", 1);
  // Ecrire does not look at the level, so the line is written although the trace is off.
  Trace->Ecrire("toujours");
  Trace->Activer(1);
  // The trace is on when it is deleted, which adds the closing line. In LigneHorodatee the trace
  // is never activated and no such line appears.
  delete Trace;
  // The accented letter is the single byte E9, as in Latin-1. The literals are split after it
  // because a hexadecimal escape takes in the hexadecimal digits that follow, and a and e are such
  // digits.
  EXPECT_EQ(Lignes(Fichier), (TLignes{"Cr\xE9"
                                "ation de la trace ...",
                                "Trace activ\xE9"
                                "e (2).",
                                "niveau 2", "niveau 1",
                                "Trace activ\xE9"
                                "e (0).",
                                "toujours",
                                "Trace activ\xE9"
                                "e (1).",
                                "Trace d\xE9"
                                "sactiv\xE9"
                                "e."}));
}

TEST_F(Trace, LesLignesSAjoutentEtUnFichierImpossibleNeLevePas) {
  EcrireFichierEssai(T / "avant.Trace", "ancien\r\n");
  auto* Trace = new TTraceSimple("A", T / "avant.Trace", false, 0, false);
  Trace->Ecrire("nouveau");
  delete Trace;
  EXPECT_EQ(Lignes(T / "avant.Trace"), (TLignes{"ancien", "nouveau"}));

  EcrireFichierEssai(T / "fichier", "");
  testing::internal::CaptureStderr();
  // A regular file stands where the path needs a directory, so creating the trace fails whatever
  // rights the user has, root included.
  auto* Perdue = new TTraceSimple("B", T / "fichier/sous/x.Trace", true, 0, true);
  Perdue->Ecrire("perdu");
  delete Perdue;
  EXPECT_FALSE(std::filesystem::exists(T / "fichier/sous"));
  TTraceSimple Bonne("C", T / "avant.Trace", false, 0, false);
  Bonne.Ecrire("repart");  // the process's report of lost lines is left as it was found
  testing::internal::GetCapturedStderr();
}

// Lost lines are said on standard error once, not once per line, and said again once lines were
// written in between.
TEST_F(Trace, UneLignePerdueEstSigneeUneFois) {
  EcrireFichierEssai(T / "fichier", "");
  TTraceSimple Perdue("Perdue", T / "fichier/x.Trace", false, 0, false);
  TTraceSimple Bonne("Bonne", Fichier, false, 0, false);
  Bonne.Ecrire("avant");
  testing::internal::CaptureStderr();
  Perdue.Ecrire("un");
  Perdue.Ecrire("deux");
  const std::string Premier = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(Premier.begin(), Premier.end(), '\n'), 1) << Premier;
  EXPECT_NE(Premier.find(T / "fichier"), std::string::npos) << Premier;
  testing::internal::CaptureStderr();
  // The state of the report is shared by the traces of the process, so a line written by Bonne
  // ends the silence begun by Perdue. Here pendant is reported as a recovery, trois as a loss,
  // quatre says nothing, and apres is a recovery again: three lines.
  Bonne.Ecrire("pendant");
  Perdue.Ecrire("trois");
  Perdue.Ecrire("quatre");
  Bonne.Ecrire("apres");
  const std::string Second = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(Second.begin(), Second.end(), '\n'), 3) << Second;  // again, lost, again
  EXPECT_NE(Second.find("lost"), std::string::npos) << Second;
  EXPECT_EQ(Lignes(Fichier), (TLignes{"avant", "pendant", "apres"}));
}

// A FIFO in place of the trace file is refused at once rather than waited on.
TEST_F(Trace, UnFifoEstRefuse) {
  // Opening a FIFO for writing normally blocks until a reader opens it, and there is no reader
  // here.
  const std::string Fifo = T / "fifo.Trace";
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0644), 0);
  std::string Raison;
  EXPECT_FALSE(plateforme::AjouterAuFichier(Fifo, "ligne\r\n", Raison));
  EXPECT_NE(Raison.find("not a regular file"), std::string::npos) << Raison;
}

// A line the file system takes only part of is taken back: the file never ends in half a line.
TEST_F(Trace, UneLigneEstEcriteEntiereOuPasDuTout) {
  std::filesystem::create_directories(T / "journaux/sous");
  EcrireFichierEssai(Fichier, "ancien\r\n");
  // The size limit and the ignored signal apply to a whole process, so a child takes them and the
  // test program keeps its own. SIGXFSZ would end the child by default; once it is ignored, a
  // write beyond the limit returns an error instead.
  const pid_t Enfant = fork();
  ASSERT_GE(Enfant, 0);
  if (Enfant == 0) {
    // A file-size limit a few bytes past the end cuts the next write short, as a full disk does.
    signal(SIGXFSZ, SIG_IGN);
    rlimit Limite{};
    getrlimit(RLIMIT_FSIZE, &Limite);
    // The file already holds 8 bytes, "ancien" and its CR LF. Five more fit, out of the 23 of the
    // new line.
    Limite.rlim_cur = 8 + 5;
    setrlimit(RLIMIT_FSIZE, &Limite);
    std::string Raison;
    const bool Ecrite = plateforme::AjouterAuFichier(Fichier, "une ligne trop longue\r\n", Raison);
    // Status 0 means that the append reported failure, as expected. _exit leaves at once:
    // returning would run the fixture's cleanup in the child and remove the directory that the
    // parent still reads.
    _exit(Ecrite ? 1 : 0);
  }
  int Etat = 0;
  ASSERT_EQ(waitpid(Enfant, &Etat, 0), Enfant);
  EXPECT_TRUE(WIFEXITED(Etat) && WEXITSTATUS(Etat) == 0);
  EXPECT_EQ(Lignes(Fichier), (TLignes{"ancien"}));
}

// A trace past the size set is turned: its files stay within it, its first line ("Création de la
// trace") is kept, and the size set goes back as found.
TEST_F(Trace, UneTraceTropGrandeTourneEtGardeSaPremiereLigne) {
  const int64_t Avant = TailleMaximaleTraces();
  DefinirTailleMaximaleTraces(1024);
  auto* Trace = new TTraceSimple("TraceEvents", Fichier, true, 1, true);
  Trace->Activer(1);
  // With its stamp a line takes about 33 bytes, so 400 of them make some 13,000 bytes, around
  // thirteen times the size set, and the trace turns many times.
  for (int n = 0; n < 400; ++n) Trace->Tracer("ligne " + std::to_string(n), 1);
  delete Trace;
  DefinirTailleMaximaleTraces(Avant);
  for (const std::string& F : {Fichier, plateforme::FichierTourne(Fichier, 1), plateforme::FichierTourne(Fichier, 3),
                               plateforme::FichierDebutConserve(Fichier)}) {
    ASSERT_TRUE(std::filesystem::exists(F)) << F;
    EXPECT_LE(std::filesystem::file_size(F), 1024u) << F;
  }
  // Three turned files are kept, however often the trace turns.
  EXPECT_FALSE(std::filesystem::exists(plateforme::FichierTourne(Fichier, 4)));
  EXPECT_NE(Lignes(plateforme::FichierDebutConserve(Fichier)).front().find("Cr\xE9" "ation de la trace ..."),
            std::string::npos);
  EXPECT_NE(Lignes(Fichier).back().find("Trace d\xE9" "sactiv\xE9" "e."), std::string::npos);
}

TEST_F(Trace, LUniteLibereLesTracesRestantes) {
  auto* Trace = new TTraceSimple("Oubliee", Fichier, false, 0, false);
  Trace->Activer(1);
  // Nothing deletes this trace: ending the unit frees the traces still alive, which writes the
  // closing line. The unit is then started again, since the test program goes on running.
  FinaliserUniteTraceSimple();
  InitialiserUniteTraceSimple();
  EXPECT_EQ(Lignes(Fichier), (TLignes{"Trace activ\xE9"
                                "e (1).",
                                "Trace d\xE9"
                                "sactiv\xE9"
                                "e."}));
}

TEST(TraceServeur, DansLeDossierDesTraces) {
  // The sources are tried one at a time: the environment variable, then the directory set by the
  // program, then neither. Both settings belong to the whole process, so each is cleared before
  // the next step.
  setenv("KY_TRACES", "/srv/traces", 1);
  EXPECT_EQ(CheminTraceServeur(), "/srv/traces/KyServeur.Trace");
  unsetenv("KY_TRACES");
  plateforme::DefinirRepertoireTraces("/var/log/ky");
  EXPECT_EQ(CheminTraceServeur(), "/var/log/ky/KyServeur.Trace");
  plateforme::DefinirRepertoireTraces("");
  EXPECT_NE(CheminTraceServeur().find("kyserveur/KyServeur.Trace"), std::string::npos)
      << CheminTraceServeur();
}

}  // namespace
