/*
 * Carries events from publishers to subscribers through two mirrored records: the publisher's
 * address-ordered map of lists and the subscriber's vector of publishers. Abonner and Desabonner
 * change the map first, then the vector, so both agree once the call returns. Notifier walks the
 * map while subscribers may alter it, and chains a TypeLivraison record on its stack through which
 * the destructor tells each running delivery that its publisher is gone. The list functions treat
 * vectors as small sets searched linearly.
 */
#include "runtime/Abonnement.h"

#include <algorithm>

#include "runtime/Unites.h"

namespace {

// One counter for the whole program: identifiers are compared, never interpreted.
TypeEventId CompteurEvenements = 0;

// An integer key gives a total order, and it can still be compared after the subscriber has been
// freed, which Notifier relies on.
uintptr_t Adresse(const TObjetAbonne* Abonne) {
  return reinterpret_cast<uintptr_t>(Abonne);
}

// The size test matters: subscribing [3] and then [-1] gives [3, -1], which does not count as
// every event, so event 7 is not delivered.
bool EstTousEvenements(const TypeListeEventId& Liste) {
  return Liste.size() == 1 && Liste[0] == -1;
}

}  // namespace

TypeListeEventId ListeDe(TypeEventId Id) {
  return {Id};
}

TypeListeEventId ListeDepuisTableau(std::span<const TypeEventId> Ids) {
  return TypeListeEventId(Ids.begin(), Ids.end());
}

bool Contient(const TypeListeEventId& Liste, TypeEventId Id) {
  return std::find(Liste.begin(), Liste.end(), Id) != Liste.end();
}

// An empty A is included in any list, and repetitions or order play no part.
bool Inclus(const TypeListeEventId& A, const TypeListeEventId& B) {
  return std::all_of(A.begin(), A.end(), [&B](TypeEventId Id) { return Contient(B, Id); });
}

bool StrictementInclus(const TypeListeEventId& A, const TypeListeEventId& B) {
  return Inclus(A, B) && !Egales(A, B);
}

// Order does not matter: [1, 2] equals [2, 1]. One-way inclusion is enough because the sizes
// match, provided the lists hold no repeated member.
bool Egales(const TypeListeEventId& A, const TypeListeEventId& B) {
  return A.size() == B.size() && Inclus(A, B);
}

TypeListeEventId Union(const TypeListeEventId& A, const TypeListeEventId& B) {
  TypeListeEventId Resultat = A;
  // Membership is tested against the growing result, not A, so repeats inside B are dropped too:
  // [1] with [2, 2] gives [1, 2].
  for (TypeEventId Id : B)
    if (!Contient(Resultat, Id)) Resultat.push_back(Id);
  return Resultat;
}

int32_t Longueur(const TypeListeEventId& Liste) {
  return static_cast<int32_t>(Liste.size());
}

// --- TObjetAbonnant ------------------------------------------------------------------------------

// A delivery under way, on the stack of Notifier. The publisher's destructor marks it so that the
// delivery does not touch the freed publisher again.
struct TObjetAbonnant::TypeLivraison {
  TObjetAbonnant* Emetteur;
  TypeLivraison* Englobante;
  bool EmetteurLibere = false;

  explicit TypeLivraison(TObjetAbonnant* E) : Emetteur(E), Englobante(E->FLivraisons) {
    E->FLivraisons = this;
  }
  ~TypeLivraison() {
    // Deliveries nest on the stack, so the innermost record is removed first. Once the publisher
    // is freed, Emetteur dangles and must not be touched.
    if (!EmetteurLibere) Emetteur->FLivraisons = Englobante;
  }
  TypeLivraison(const TypeLivraison&) = delete;
  TypeLivraison& operator=(const TypeLivraison&) = delete;
};

TObjetAbonnant::~TObjetAbonnant() {
  // The records live in Notifier frames still on the stack, so the whole chain can be marked.
  for (TypeLivraison* L = FLivraisons; L; L = L->Englobante) L->EmetteurLibere = true;
  for (auto& [Cle, Abonnement] : FAbonnes) Abonnement.Abonne->DelierEmetteur(this);
}

TypeEventId TObjetAbonnant::NouvelEvenement() {
  return ++CompteurEvenements;
}

void TObjetAbonnant::Abonner(TObjetAbonne* Abonne, std::span<const TypeEventId> Ids) {
  if (!Abonne) return;
  const TypeListeEventId Nouvelle = ListeDepuisTableau(Ids);
  const auto Trouve = FAbonnes.find(Adresse(Abonne));
  if (Trouve == FAbonnes.end()) {
    // Union with the empty list: the new identifiers without their repetitions.
    TypeListeEventId Liste = Union(ListeAucunEvenement(), Nouvelle);
    if (Liste.empty()) return;
    FAbonnes.emplace(Adresse(Abonne), TypeAbonnement{Abonne, std::move(Liste)});
    Abonne->LierEmetteur(this);
    return;
  }
  TypeListeEventId& Actuelle = Trouve->second.Liste;
  // For example, [2] then {2, 5} gives [2, 5], while [-1] then {5} gives [5].
  TypeListeEventId Liste = EstTousEvenements(Actuelle) ? Nouvelle : Union(Actuelle, Nouvelle);
  if (Liste.empty()) {
    // [-1] followed by an empty subscription: the subscriber is left with nothing.
    FAbonnes.erase(Trouve);
    // Trouve and Actuelle are invalid after the erase; only Abonne may still be used.
    Abonne->DelierEmetteur(this);
    return;
  }
  Actuelle = std::move(Liste);
}

void TObjetAbonnant::Desabonner(TObjetAbonne* Abonne) {
  if (!Abonne) return;
  if (FAbonnes.erase(Adresse(Abonne)) > 0) Abonne->DelierEmetteur(this);
}

void TObjetAbonnant::OublierAbonne(TObjetAbonne* Abonne) {
  // Calling DelierEmetteur here would erase from the vector that the subscriber's destructor is
  // iterating.
  FAbonnes.erase(Adresse(Abonne));
}

void TObjetAbonnant::Notifier(TypeEventId IdEvenement, TObjetInterfacable* Parametre) {
  if (FAbonnes.empty()) return;
  TypeLivraison Livraison(this);
  auto Courant = FAbonnes.begin();
  while (Courant != FAbonnes.end()) {
    const TypeAbonnement& Abonnement = Courant->second;
    if (!Contient(Abonnement.Liste, IdEvenement) && !EstTousEvenements(Abonnement.Liste)) {
      ++Courant;
      continue;
    }
    // The walk goes on from this address: the subscriptions may change while the event is received.
    const uintptr_t Place = Courant->first;
    // Recevoir may remove this subscription, leaving Abonnement and Courant dangling; neither is
    // read afterwards.
    const bool Continuer = Abonnement.Abonne->Recevoir(this, IdEvenement, Parametre);
    // EmetteurLibere comes before any use of FAbonnes, which no longer exists if the publisher was
    // freed.
    if (Livraison.EmetteurLibere || !Continuer) return;
    // With subscribers at 100, 200 and 300, if 200 unsubscribes while receiving, the walk still
    // finds 300.
    Courant = FAbonnes.upper_bound(Place);
  }
}

TypeListeEventId TObjetAbonnant::ListeAbonne(const TObjetAbonne* Abonne) const {
  const auto Trouve = FAbonnes.find(Adresse(Abonne));
  return Trouve == FAbonnes.end() ? ListeAucunEvenement() : Trouve->second.Liste;
}

// --- TObjetAbonne --------------------------------------------------------------------------------

TObjetAbonne::~TObjetAbonne() {
  for (TObjetAbonnant* Emetteur : FEmetteurs) Emetteur->OublierAbonne(this);
}

void TObjetAbonne::SAbonnerA(IAbonnant* Emetteur, std::span<const TypeEventId> Ids) {
  if (Emetteur) Emetteur->Abonner(this, Ids);
}

void TObjetAbonne::SeDesabonnerDe(IAbonnant* Emetteur) {
  if (Emetteur) Emetteur->Desabonner(this);
}

bool TObjetAbonne::Recevoir(TObjetInterfacable*, TypeEventId, TObjetInterfacable*) {
  return true;
}

void TObjetAbonne::LierEmetteur(TObjetAbonnant* Emetteur) {
  if (std::find(FEmetteurs.begin(), FEmetteurs.end(), Emetteur) == FEmetteurs.end())
    FEmetteurs.push_back(Emetteur);
}

void TObjetAbonne::DelierEmetteur(TObjetAbonnant* Emetteur) {
  std::erase(FEmetteurs, Emetteur);
}

void InitialiserUniteAbonnement() {
  TracerModule("Initialisation du module Abonnement.");
  EnregistrerInterface<IAbonnant>();
  EnregistrerInterface<IAbonne>();
}

void FinaliserUniteAbonnement() {
  TracerModule("Finalisation du module Abonnement.");
}
