// Where a test program keeps what the code under test writes: its settings store, its traces, its
// state and its data go to a folder of the run's own under the system's temporary folder, removed
// when the program ends, never to the user's own folders (a developer's trace file filled with
// test noise, or grown so big that a test run with a file-size limit fails on it). Every test
// program makes one of these first in its main (or as a global, for a program on gtest's main),
// before the units start and read their settings. The programs the tests start inherit the
// environment, so they keep out of the user's folders too.
#pragma once

#include <filesystem>
#include <string>

#include "tests/platform/DossierTemporaire.h"
#include "tests/platform/Environnement.h"

class TEmplacementsProgrammeEssai {
 public:
  TEmplacementsProgrammeEssai() {
    // The program's own places (platform/Emplacements.h), then those of the libraries that follow
    // the XDG conventions; a service manager's folders are not this run's.
    const char* const Variables[][2] = {
        {"KY_REGLAGES", "reglages"},  {"KY_TRACES", "traces"},    {"KY_ETAT", "etat"},
        {"KY_DONNEES", "donnees"},    {"XDG_CONFIG_HOME", "config"}, {"XDG_STATE_HOME", "state"},
        {"XDG_DATA_HOME", "data"},    {"XDG_CACHE_HOME", "cache"},
    };
    for (const auto& [Nom, Sous] : Variables) {
      const std::string Chemin = Dossier / Sous;
      std::filesystem::create_directory(Chemin);
      FEnvironnement.Definir(Nom, Chemin.c_str());
    }
    for (const char* Nom : {"KY_REGLAGES_MACHINE", "KY_REGLAGES_UTILISATEUR", "LOGS_DIRECTORY", "STATE_DIRECTORY"})
      FEnvironnement.Definir(Nom, nullptr);
  }

  TDossierTemporaire Dossier;

 private:
  TEnvironnement FEnvironnement;
};
