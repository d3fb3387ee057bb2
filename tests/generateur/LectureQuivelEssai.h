// The export for Quivel read back by an independent reader (tests/base/LireExportQuivel.py, dbfread),
// for the tests of the export's phases.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/CheminsEssai.h"
#include "tests/tools/ProcessusEssai.h"

namespace essai_quivel {

// One file as the reader saw it: its rows, each its values by field (blank fields empty; dates
// yyyymmdd; texts in UTF-8).
using TypeLigneLue = std::map<std::string, std::string>;
using TypeExportLu = std::map<std::string, std::vector<TypeLigneLue>>;

// The export of Dossier read by the independent reader. Without the reader (a developer's machine
// that has not run scripts/install-deps) nothing, and the test is skipped; CI has it.
inline std::optional<TypeExportLu> LireExport(const std::string& Dossier) {
  TProcessusEssai Lecteur(KY_LECTEUR_QUIVEL, {Dossier});
  const int Statut = Lecteur.Attendre(120);
  if (Statut == 77) {
    if (std::getenv("CI")) ADD_FAILURE() << "the reader is missing in CI: " << Lecteur.Erreur();
    return std::nullopt;
  }
  if (Statut != 0) {
    ADD_FAILURE() << "the reader refused the export (status " << Statut << "):\n" << Lecteur.Erreur();
    return std::nullopt;
  }
  TypeExportLu Lu;
  std::istringstream Flux(Lecteur.Sortie());
  for (std::string Ligne; std::getline(Flux, Ligne);) {
    std::vector<std::string> Parties;
    std::istringstream Champs(Ligne);
    for (std::string Partie; std::getline(Champs, Partie, '\t');) Parties.push_back(Partie);
    if (Ligne.back() == '\t') Parties.emplace_back();
    if (Parties.size() == 3 && Parties[0] == "file") {
      Lu[Parties[1]].resize(std::stoul(Parties[2]));
    } else if (Parties.size() == 5 && Parties[0] == "value") {
      Lu[Parties[1]].at(std::stoul(Parties[2]) - 1)[Parties[3]] = Parties[4];
    } else {
      ADD_FAILURE() << "unexpected line from the reader: " << Ligne;
    }
  }
  return Lu;
}

#define LIRE_EXPORT(Lu, Dossier)                                                                           \
  const std::optional<TypeExportLu> Lu = LireExport(Dossier);                                              \
  if (!Lu) {                                                                                               \
    if (!HasFailure()) GTEST_SKIP() << "python3-dbfread is not installed: run scripts/install-deps"; \
    return;                                                                                                \
  }

}  // namespace essai_quivel
