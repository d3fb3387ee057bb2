/*
 * Keeps a 1-based list over a zero-based vector whose size is the capacity, while a separate count
 * tells how many leading entries are in use. The accessors and setters check their range first and
 * leave through Erreur, which throws, so a refused argument changes nothing. SetNombre goes
 * through SetCapacite when it needs room, and Vider calls both to empty the list.
 */
#include "containers/TableauCardinaux.h"

#include "runtime/Formatage.h"
#include "runtime/Unites.h"

TypeChaineRessource TableauCardinaux_RS_IndiceHorsLimites_D{"TableauCardinaux_RS_IndiceHorsLimites_D",
                                                            "Indice de liste hors limites (%d)"};
TypeChaineRessource TableauCardinaux_RS_CapaciteHorsLimites_D{"TableauCardinaux_RS_CapaciteHorsLimites_D",
                                                              "Capacit\xE9 de liste hors limites (%d)"};
TypeChaineRessource TableauCardinaux_RS_CompteHorsLimites_D{"TableauCardinaux_RS_CompteHorsLimites_D",
                                                            "Compte de liste hors limites (%d)"};

uint32_t TTableauCardinaux::Get(int32_t Indice) const {
  if (Indice < 1 || Indice > FNombre) Erreur(TableauCardinaux_RS_IndiceHorsLimites_D, Indice);
  return FListe[static_cast<size_t>(Indice - 1)];
}

void TTableauCardinaux::Put(int32_t Indice, uint32_t Valeur) {
  if (Indice < 1 || Indice > FNombre) Erreur(TableauCardinaux_RS_IndiceHorsLimites_D, Indice);
  FListe[static_cast<size_t>(Indice - 1)] = Valeur;
}

void TTableauCardinaux::SetCapacite(int32_t N) {
  if (N < FNombre || N > CapaciteMaximum) Erreur(TableauCardinaux_RS_CapaciteHorsLimites_D, N);
  // An unchanged capacity leaves here, before the resize and the possible reallocation.
  if (N == Capacite()) return;
  FListe.resize(static_cast<size_t>(N));
  FListe.shrink_to_fit();
}

void TTableauCardinaux::SetNombre(int32_t N) {
  if (N < 0 || N > CapaciteMaximum) Erreur(TableauCardinaux_RS_CompteHorsLimites_D, N);
  if (N > Capacite()) SetCapacite(N);
  // Lowering the count does not clear the slots above it, so a later rise would bring old values
  // back without this loop.
  for (int32_t i = FNombre; i < N; ++i) FListe[static_cast<size_t>(i)] = 0;
  FNombre = N;
}

void TTableauCardinaux::Vider() {
  // The count must drop first: with 3 entries, SetCapacite(0) would be refused as smaller than the
  // count.
  SetNombre(0);
  SetCapacite(0);
}

void TTableauCardinaux::Grandir() {
  const int32_t C = Capacite();
  // From empty the capacities run 4, 8, 12, 28, 44, 60, 76, then 76 + 19 = 95.
  const int32_t Delta = C > 64 ? C / 4 : (C > 8 ? 16 : 4);
  SetCapacite(C + Delta);
}

void TTableauCardinaux::Erreur(const TypeChaineRessource& Message, int32_t Valeur) const {
  throw ETableauCardinauxError(FormaterTexte(ChargerChaineRessource(Message), {Valeur}));
}

void InitialiserUniteTableauCardinaux() {
  TracerModule("Initialisation du module TableauCardinaux.");
  static TypeChaineRessource* const Chaines[] = {&TableauCardinaux_RS_IndiceHorsLimites_D,
                                                 &TableauCardinaux_RS_CapaciteHorsLimites_D,
                                                 &TableauCardinaux_RS_CompteHorsLimites_D};
  EnregistrerChainesRessources(Chaines);
}

void FinaliserUniteTableauCardinaux() { TracerModule("Finalisation du module TableauCardinaux."); }
