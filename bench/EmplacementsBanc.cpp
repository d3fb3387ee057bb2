// Every benchmark program keeps what the code it measures writes (its traces above all, which a
// long run fills with thousands of lines a second) in the build folder, never in the person's own
// folders: the program's places are set here, before main starts the units that read them. A
// benchmark that starts the programs as processes gives them folders of their own on top of these.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/tools/CheminsEssai.h"

namespace {

struct TEmplacementsBanc {
  TEmplacementsBanc() {
    const std::filesystem::path Racine = KY_DOSSIER_EMPLACEMENTS_BANC;
    for (const auto& [Nom, Sous] : {std::pair{"KY_TRACES", "traces"}, std::pair{"KY_ETAT", "etat"},
                                    std::pair{"KY_REGLAGES", "reglages"}, std::pair{"KY_DONNEES", "donnees"}}) {
      const std::filesystem::path Dossier = Racine / Sous;
      std::error_code Erreur;
      std::filesystem::create_directories(Dossier, Erreur);
      setenv(Nom, Dossier.c_str(), 1);
    }
    // A service manager's folders are not a benchmark's.
    for (const char* Nom : {"LOGS_DIRECTORY", "STATE_DIRECTORY", "KY_REGLAGES_MACHINE", "KY_REGLAGES_UTILISATEUR"})
      unsetenv(Nom);
  }
} EmplacementsBanc;

}  // namespace
