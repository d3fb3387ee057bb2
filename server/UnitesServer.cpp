/*
 * Declares the server layer's one unit, which makes TApplicationServeur the program's application
 * class, and assembles the server program's unit sequence by appending each layer's span, ending
 * with this one.
 */
#include "server/UnitesServer.h"

#include "base/UnitesBase.h"
#include "containers/UnitesContainers.h"
#include "model/UnitesModel.h"
#include "network/UnitesNetwork.h"
#include "objectdb/UnitesObjectDB.h"
#include "runtime/ApplicationVelto.h"
#include "runtime/UnitesRuntime.h"
#include "server/ApplicationServeur.h"

namespace {

// The program's application class is the server's.
void InitialiserUniteApplicationServeur() {
  TracerModule("Initialisation du module ApplicationServeur.");
  DefinirClasseApplication(&TApplicationServeur::ClasseStatique());
}

void FinaliserUniteApplicationServeur() {
  TracerModule("Finalisation du module ApplicationServeur.");
}

}  // namespace

std::span<const TypeUnite> UnitesServer() {
  // Static because the returned span points into the array and doesn't copy it; a local array
  // would be gone once the function returned.
  static const TypeUnite Unites[] = {
      {"ApplicationServeur", InitialiserUniteApplicationServeur, FinaliserUniteApplicationServeur},
  };
  return Unites;
}

void AjouterUnitesProgrammeServeur(TSequenceUnites& Sequence) {
  // The order is the header's promise, lowest layer first, so a new layer goes after those it
  // depends on.
  Sequence.Ajouter(UnitesRuntime());
  Sequence.Ajouter(UnitesContainers());
  Sequence.Ajouter(UnitesObjectDB());
  Sequence.Ajouter(UnitesModel());
  Sequence.Ajouter(UnitesBase());
  Sequence.Ajouter(UnitesNetwork());
  Sequence.Ajouter(UnitesServer());
}
