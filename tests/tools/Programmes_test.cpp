// What every program says to a person who asks it: its usage, its version, and a refused option, as
// real processes, in the language of the run (UTF-8 French).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/Environnement.h"
#include "tests/tools/CheminsEssai.h"
#include "tests/tools/ProcessusEssai.h"

namespace {

TEST(Programmes, AideVersionEtOptionInconnue) {
  const struct {
    const char* Nom;
    std::string Chemin;
  } Programmes[] = {
      {"kyserveur", KY_PROGRAMME_SERVEUR},
      {"kycontroleur", KY_PROGRAMME_CONTROLEUR},
      {"kyclient", KY_PROGRAMME_CLIENT},
      {"kybasedemo", KY_PROGRAMME_BASEDEMO},
  };
  const struct {
    const char* Option;
    int Statut;
    bool SurLaSortie;  // else on the standard error
    const char* Debut;  // before the program's name
    std::vector<std::string> Attendus;
  } Cas[] = {
      {"--help", 0, true, "usage : ", {"Codes de sortie", "64 ligne de commande", "Exemple : ", "\xC3\xA9"}},
      {"--version", 0, true, "", {" CORVALA"}},
      {"--inconnue", 64, false, "", {": option inconnue : --inconnue\n", "usage : "}},
  };
  for (const auto& P : Programmes)
    for (const auto& C : Cas) {
      TProcessusEssai Processus(P.Chemin, {C.Option});
      EXPECT_EQ(Processus.Attendre(), C.Statut) << P.Nom << " " << C.Option << "\n" << Processus.Erreur();
      const std::string& Texte = C.SurLaSortie ? Processus.Sortie() : Processus.Erreur();
      EXPECT_EQ(Texte.rfind(C.Debut + std::string(P.Nom), 0), 0u) << Texte;
      for (const std::string& Attendu : C.Attendus)
        EXPECT_NE(Texte.find(Attendu), std::string::npos) << P.Nom << " " << C.Option << " lacks " << Attendu << ":\n"
                                                          << Texte;
      // Text for people is UTF-8: no Windows-1252 byte of an accented letter stands alone.
      EXPECT_EQ(Texte.find('\xE9'), std::string::npos) << Texte;
      EXPECT_EQ(Texte.find('\r'), std::string::npos);
    }
}

// kybasedemo's random base: the same seed writes the same table files; another seed other courses
// and unavailabilities; without the first placement the same unavailabilities, other courses.
TEST(Programmes, KybasedemoEcritLaBaseAleatoireDeSaGraine) {
  namespace fs = std::filesystem;
  const fs::path Dossier = fs::path(testing::TempDir()) / ("kybasedemo-" + std::to_string(getpid()));
  fs::remove_all(Dossier);
  // The table files of the base written by kybasedemo with Options, by extension (the header aside:
  // it holds the save's date).
  auto Ecrire = [&](const std::string& Nom, std::vector<std::string> Options) {
    Options.insert(Options.begin(),
                   {"--sortie", (Dossier / (Nom + ".SMP")).string(), "--taille", "aleatoire"});
    TProcessusEssai Processus(KY_PROGRAMME_BASEDEMO, Options);
    EXPECT_EQ(Processus.Attendre(), 0) << Processus.Erreur();
    std::map<std::string, std::string> Fichiers;
    for (const auto& Entree : fs::directory_iterator(Dossier)) {
      if (Entree.path().stem() != Nom || Entree.path().extension() == ".SMP") continue;
      std::ifstream Flux(Entree.path(), std::ios::binary);
      std::ostringstream Contenu;
      Contenu << Flux.rdbuf();
      Fichiers[Entree.path().extension().string()] = Contenu.str();
    }
    return Fichiers;
  };
  const auto A = Ecrire("a", {"--graine", "5"}), B = Ecrire("b", {"--graine", "5"});
  const auto C = Ecrire("c", {"--graine", "6"}), D = Ecrire("d", {"--sans-placement", "--graine", "5"});
  ASSERT_FALSE(A.empty());
  EXPECT_TRUE(A == B);
  for (const auto* Autre : {&C, &D}) {
    ASSERT_TRUE(Autre->count(".CRS") && Autre->count(".IRS"));
    EXPECT_NE(A.at(".CRS"), Autre->at(".CRS"));
  }
  EXPECT_NE(A.at(".IRS"), C.at(".IRS"));
  EXPECT_EQ(A.at(".IRS"), D.at(".IRS"));
  fs::remove_all(Dossier);
}

// kybasedemo says what goes wrong on standard error: without KY_TRACES it writes no trace file in the
// user's state folder; with it, the trace goes there.
TEST(Programmes, KybasedemoNeTraceQueSiKyTracesLeDemande) {
  namespace fs = std::filesystem;
  const fs::path Dossier = fs::path(testing::TempDir()) / ("kybasedemo-traces-" + std::to_string(getpid()));
  fs::remove_all(Dossier);
  for (const bool Demandee : {false, true}) {
    SCOPED_TRACE(Demandee);
    const fs::path Etat = Dossier / (Demandee ? "etat-trace" : "etat"), Traces = Dossier / "traces";
    fs::create_directories(Etat);
    fs::create_directories(Traces);
    TEnvironnement Environnement;
    Environnement.Definir("XDG_STATE_HOME", Etat.c_str());
    Environnement.Definir("KY_TRACES", Demandee ? Traces.c_str() : nullptr);
    TProcessusEssai Processus(KY_PROGRAMME_BASEDEMO,
                              {"--sortie", (Etat.parent_path() / "base" / (Demandee ? "b.SMP" : "a.SMP")).string(),
                               "--taille", "unite"});
    EXPECT_EQ(Processus.Attendre(), 0) << Processus.Erreur();
    EXPECT_TRUE(fs::is_empty(Etat));
    EXPECT_EQ(fs::is_empty(Traces), !Demandee);
  }
  fs::remove_all(Dossier);
}

}  // namespace
