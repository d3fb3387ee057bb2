#include "model/tables/PileCommandes.h"

#include <memory>
#include <new>
#include <utility>

#include "runtime/Dialogues.h"
#include "runtime/Unites.h"

namespace {

constexpr uint32_t PasCapacite = 50;
constexpr uint32_t EntreesLibresAvantReduction = 100;

uint32_t GProfondeur = 0;
uint32_t GCapacitePile = 0;
// Entry k of the stack (1 the outermost) is GCodes[k - 1].
std::unique_ptr<CodeCommandeModification[]> GCodes;
TypeSurRetourProfondeurNulle GSurRetourProfondeurNulle = nullptr;

// The storage at NouvelleCapacite entries, the codes in use kept. Throws before changing anything.
void Reallouer(uint32_t NouvelleCapacite) {
  auto Codes = std::make_unique<CodeCommandeModification[]>(NouvelleCapacite);
  for (uint32_t i = 0; i < GProfondeur && i < NouvelleCapacite; ++i) Codes[i] = GCodes[i];
  GCodes = std::move(Codes);
  GCapacitePile = NouvelleCapacite;
}

// The depth set to Profondeur (not above the current one), the hook told when it reaches 0.
void Abaisser(uint32_t Profondeur) {
  if (Profondeur >= GProfondeur) return;
  GProfondeur = Profondeur;
  if (GProfondeur == 0 && GSurRetourProfondeurNulle) GSurRetourProfondeurNulle();
}

bool RequeteEnCours() { return GProfondeur > 0; }

}  // namespace

uint32_t ProfondeurCommandes() { return GProfondeur; }
uint32_t CapaciteCommandes() { return GCapacitePile; }

uint32_t EmpilerCommande(CodeCommandeModification Code) {
  if (GProfondeur >= GCapacitePile) Reallouer(GCapacitePile + PasCapacite);
  GCodes[GProfondeur] = Code;
  return ++GProfondeur;
}

void DepilerCommande() {
  if (GProfondeur == 0) return;
  const uint32_t Profondeur = GProfondeur - 1;
  // Shrinking may fail only for want of memory; the larger storage then simply stays.
  if (Profondeur + EntreesLibresAvantReduction < GCapacitePile) {
    try {
      Reallouer(GCapacitePile - PasCapacite);
    } catch (const std::bad_alloc&) {
    }
  }
  Abaisser(Profondeur);
}

CodeCommandeModification CommandeInitiale() { return GProfondeur ? GCodes[0] : 0; }

void ReinitialiserProfondeurCommandes() { Abaisser(0); }

void RestaurerProfondeurCommandes(uint32_t Profondeur) { Abaisser(Profondeur); }

TypeSurRetourProfondeurNulle DefinirSurRetourProfondeurNulle(TypeSurRetourProfondeurNulle Crochet) {
  return std::exchange(GSurRetourProfondeurNulle, Crochet);
}

void InitialiserUnitePileCommandes() {
  TracerModule("Initialisation du module PileCommandes.");
  DefinirPredicatRequeteEnCours(RequeteEnCours);
}

void FinaliserUnitePileCommandes() {
  TracerModule("Finalisation du module PileCommandes.");
  // A predicate registered over ours stays.
  const TypePredicatRequeteEnCours Predicat = DefinirPredicatRequeteEnCours(nullptr);
  if (Predicat != RequeteEnCours) DefinirPredicatRequeteEnCours(Predicat);
  GProfondeur = 0;
  GCapacitePile = 0;
  GCodes.reset();
}
