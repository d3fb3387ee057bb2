#include "runtime/Unites.h"

void TracerModule(std::string_view) {}

TSequenceUnites::~TSequenceUnites() { Arreter(); }

void TSequenceUnites::Ajouter(std::span<const TypeUnite> Unites) {
  FUnites.insert(FUnites.end(), Unites.begin(), Unites.end());
}

void TSequenceUnites::Demarrer() {
  while (FDemarrees < FUnites.size()) {
    const TypeUnite& Unite = FUnites[FDemarrees];
    // Counted once its start has returned: a unit whose start throws is not stopped.
    if (Unite.Initialiser) Unite.Initialiser();
    ++FDemarrees;
  }
}

void TSequenceUnites::Arreter() {
  while (FDemarrees > 0) {
    const TypeUnite& Unite = FUnites[--FDemarrees];
    if (Unite.Finaliser) Unite.Finaliser();
  }
}
