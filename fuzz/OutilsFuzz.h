// What the fuzz targets share: starting the units once, and the reader chosen by an input's first
// byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

#include "runtime/Flux.h"
#include "runtime/Serialisation.h"
#include "runtime/Unites.h"

// Starts the units of the given layers, lowest first. Never stopped: the fuzzer leaves through
// exit(), where static objects the units use may already be destroyed.
inline void DemarrerUnitesFuzz(std::initializer_list<std::span<const TypeUnite>> Couches) {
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
