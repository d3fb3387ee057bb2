/*
 * Keeps the rows in a deque that lives between the unit's start and its end, and tells the
 * installed window, if there is one, after each row added.
 */
#include "network/TraceProtocole.h"

#include <memory>

#include "runtime/Unites.h"

namespace {

std::unique_ptr<std::deque<TypeLigneTraceProtocole>> Trace;
IAffichageTraceProtocole* Affichage = nullptr;

}  // namespace

IAffichageTraceProtocole* DefinirAffichageTraceProtocole(IAffichageTraceProtocole* Nouvel) {
  IAffichageTraceProtocole* Avant = Affichage;
  Affichage = Nouvel;
  return Avant;
}

void AfficherTraceProtocole() {
  if (Affichage) Affichage->Afficher();
}

void FermerTraceProtocole() {
  if (Affichage) Affichage->Fermer();
}

void AjouterLigneTraceProtocole(TypeLigneTraceProtocole Ligne) {
  // At 2000 rows one is removed from the front before the push, so the size goes from 2000 to 1999
  // and back.
  if (!Trace) return;
  while (Trace->size() >= NombreMaxLignesTraceProtocole) Trace->pop_front();
  Trace->push_back(std::move(Ligne));
  if (Affichage) Affichage->Rafraichir();
}

const std::deque<TypeLigneTraceProtocole>& LignesTraceProtocole() {
  // A static empty deque gives the returned reference something to point at while no trace exists.
  static const std::deque<TypeLigneTraceProtocole> Aucune;
  return Trace ? *Trace : Aucune;
}

void ViderTraceProtocole() {
  if (Trace) Trace->clear();
}

void InitialiserUniteTraceProtocole() {
  TracerModule("Initialisation du module TraceProtocole.");
  Trace = std::make_unique<std::deque<TypeLigneTraceProtocole>>();
}

void FinaliserUniteTraceProtocole() {
  TracerModule("Finalisation du module TraceProtocole.");
  Trace.reset();
}
