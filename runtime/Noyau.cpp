/*
 * Gives the current event loop one turn between two replaceable hooks, kept as plain pointers
 * shared by the whole process.
 */
#include "runtime/Noyau.h"

#include "platform/Boucle.h"
#include "runtime/Unites.h"

namespace {

TypeCrochetMessages GAvant = nullptr;
TypeCrochetMessages GApres = nullptr;

}  // namespace

void TraiterMessagesApplication() {
  if (GAvant) GAvant();
  if (plateforme::IBoucle* Boucle = plateforme::BoucleCourante()) Boucle->TraiterTour(false);
  // Read only after the turn: a hook installed by an event handler during it already runs here.
  if (GApres) GApres();
}

// A caller that installs a hook temporarily keeps the answer and passes it back to restore the
// former one.
TypeCrochetMessages DefinirCrochetAvantMessages(TypeCrochetMessages Crochet) {
  const TypeCrochetMessages Precedent = GAvant;
  GAvant = Crochet;
  return Precedent;
}

TypeCrochetMessages DefinirCrochetApresMessages(TypeCrochetMessages Crochet) {
  const TypeCrochetMessages Precedent = GApres;
  GApres = Crochet;
  return Precedent;
}

void TracerEntree(std::string_view, int32_t) {}
void TracerSortie(std::string_view, int32_t) {}

void InitialiserUniteNoyau() {
  TracerModule("Initialisation du module Noyau.");
  GAvant = nullptr;
  GApres = nullptr;
}

void FinaliserUniteNoyau() {
  TracerModule("Finalisation du module Noyau.");
}
