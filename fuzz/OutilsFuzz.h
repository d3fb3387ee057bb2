// What the fuzz targets share: starting the units once, and the reader chosen by an input's first
// byte.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>

#include "runtime/Flux.h"
#include "runtime/Serialisation.h"
#include "runtime/Unites.h"

// A folder of this run's own in the temporary folder, removed when the fuzzer leaves through exit();
// empty when none can be made. Kept on the heap: the removal runs after the static objects are gone.
inline const std::string& DossierFuzz() {
  static const std::string* Dossier = [] {
    auto* Chemin = new std::string((std::filesystem::temp_directory_path() / "kyfuzz.XXXXXX").string());
    if (::mkdtemp(Chemin->data()) == nullptr) {
      Chemin->clear();
    } else {
      std::atexit([] {
        std::error_code Erreur;
        std::filesystem::remove_all(DossierFuzz(), Erreur);
      });
    }
    return Chemin;
  }();
  return *Dossier;
}

// Starts the units of the given layers, lowest first. Never stopped: the fuzzer leaves through
// exit(), where static objects the units use may already be destroyed. Settings, traces and state
// go to the run's own folder (unless the environment names others): a target traces every input
// it refuses, which would otherwise grow the user's own trace file without end.
inline void DemarrerUnitesFuzz(std::initializer_list<std::span<const TypeUnite>> Couches) {
  if (!DossierFuzz().empty())
    for (const char* Nom : {"KY_REGLAGES", "KY_TRACES", "KY_ETAT"}) ::setenv(Nom, DossierFuzz().c_str(), 0);
  static TSequenceUnites* Unites = new TSequenceUnites;
  for (std::span<const TypeUnite> Couche : Couches) Unites->Ajouter(Couche);
  Unites->Demarrer();
}

// The reader over Flux that Mode chooses: bit 0 the sized formatter, bit 1 strict mode.
inline std::unique_ptr<TCustomFormatter> LecteurFuzz(uint8_t Mode, TFluxMemoire& Flux) {
  std::unique_ptr<TCustomFormatter> Lecteur;
  if (Mode & 1)
    Lecteur = std::make_unique<TBinaryFormatterWithSize>(&Flux);
  else
    Lecteur = std::make_unique<TBinaryFormatter>(&Flux);
  Lecteur->SetStrict((Mode & 2) != 0);
  return Lecteur;
}
