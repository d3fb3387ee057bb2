/*
 * Keeps pairs of course records in one store that can be walked from either end, the side being
 * chosen by the index number passed as Cote. Reading and rewriting share one pattern: the numbers
 * of the matching links are gathered first, then each link is reached again by its number, so that
 * changing the store cannot upset a scan in progress. Every routine that works on links first
 * tests that the store exists.
 */
#include "model/tables/CoursLies.h"

#include <vector>

#include "model/resources/Cours.h"
#include "model/tables/TablesUnite.h"

namespace {

void* GStore = nullptr;

// The store's handle is also the address of its current row: call this only with a store present,
// and read the row again after each move.
TypeCoursLies& Lien() { return *static_cast<TypeCoursLies*>(GStore); }

// The records of the links whose Cours (Cote 1) or CoursLie (Cote 2) is Cours, in the side's index order.
std::vector<uint32_t> LiensDe(uint32_t Cours, int32_t Cote) {
  std::vector<uint32_t> Liens;
  if (!GStore) return Liens;
  // Reads the whole index and filters, with no search by key, so the cost follows the size of the
  // store, not the number of matches.
  for (bool Trouve = XiAllerAuPremier(GStore, Cote); Trouve; Trouve = XiAllerAuSuivant(GStore, Cote))
    if ((Cote == IndexCoursLies ? Lien().Cours : Lien().CoursLie) == Cours) Liens.push_back(XiNumeroCourant(GStore));
  return Liens;
}

bool ParcourirCote(int32_t Cote, TypeRoutineXi Action, void* Argument) {
  const uint32_t Cours = TableCours.NumeroCourant();
  if (!GStore || Cours == 0 || Action == nullptr) return false;
  TRetourPosition Retour(TableCours);
  for (const uint32_t N : LiensDe(Cours, Cote)) {
    if (!XiAllerA(GStore, N)) continue;  // deleted by an earlier call
    const uint32_t Autre = Cote == IndexCoursLies ? Lien().CoursLie : Lien().Cours;
    // A link whose other course can no longer be reached is passed over without calling Action.
    if (XiAllerA(TableCours.Magasin(), Autre) && Action(Argument)) return true;
  }
  return false;
}

}  // namespace

void CreerStoreCoursLies() {
  XiLiberer(GStore);
  XiCreer(GStore, 0, static_cast<int32_t>(sizeof(TypeCoursLies)), 2);
  if (!GStore) return;
  TypeCoursLies& L = Lien();
  XiDefinirIndex(GStore, IndexCoursLies, 2, false);
  XiDefinirPartieCle(GStore, IndexCoursLies, 1, &L.Cours, 4, ComparerCardinal);
  XiDefinirPartieCle(GStore, IndexCoursLies, 2, &L.CoursLie, 4, ComparerCardinal);
  XiDefinirIndex(GStore, IndexCoursLiant, 2, false);
  XiDefinirPartieCle(GStore, IndexCoursLiant, 1, &L.CoursLie, 4, ComparerCardinal);
  XiDefinirPartieCle(GStore, IndexCoursLiant, 2, &L.Cours, 4, ComparerCardinal);
}
void LibererStoreCoursLies() { XiLiberer(GStore); }
bool StoreCoursLiesExiste() { return GStore != nullptr; }

bool ParcourirCoursLies(TypeRoutineXi Action, void* Argument) {
  return ParcourirCote(IndexCoursLies, Action, Argument);
}
bool ParcourirCoursLiant(TypeRoutineXi Action, void* Argument) {
  return ParcourirCote(IndexCoursLiant, Action, Argument);
}

void LierCoursCourant(uint32_t Cours) {
  const uint32_t Courant = TableCours.NumeroCourant();
  if (!GStore || Courant == 0) return;
  for (const uint32_t N : LiensDe(Courant, IndexCoursLies))
    if (XiAllerA(GStore, N)) XiSupprimer(GStore);
  Lien() = {Courant, Cours};
  XiInserer(GStore);
}

void RemplacerCoursDansLiens(uint32_t Ancien, uint32_t Nouveau) {
  if (!GStore || Ancien == Nouveau) return;
  // The second side is listed after the first is rewritten: replacing 5 by 7, a link (5, 5)
  // becomes (7, 5), then (7, 7).
  for (const int32_t Cote : {IndexCoursLies, IndexCoursLiant}) {
    for (const uint32_t N : LiensDe(Ancien, Cote)) {
      if (!XiAllerA(GStore, N)) continue;
      (Cote == IndexCoursLies ? Lien().Cours : Lien().CoursLie) = Nouveau;
      if (!XiModifier(GStore) && XiAllerA(GStore, N)) XiSupprimer(GStore);
    }
  }
}

void InitialiserUniteCoursLies() {}
void FinaliserUniteCoursLies() { LibererStoreCoursLies(); }
