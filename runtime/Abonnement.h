// Publish and subscribe between objects.
//
// A publisher (`TObjetAbonnant`) keeps, for each subscriber (`TObjetAbonne`), the list of event
// identifiers it listens to, and notifies an event (an identifier and one parameter object) to the
// subscribers concerned, in ascending order of their addresses; a subscriber answering False stops
// the delivery of that event. The list [-1] means every event, but only while it is exactly [-1]:
// subscribing to particular events afterwards narrows it to them.
//
// Both sides know each other, so that neither outlives the link: a subscriber freed is unsubscribed
// from every publisher, and a publisher freed is forgotten by every subscriber; no delivery ever
// reaches a freed object. A delivery walks the subscribers by address, not by position, so a
// subscriber may subscribe, unsubscribe or be freed during a delivery without breaking it: one
// removed before its turn does not receive the event, one added after the current place does.
// The publisher itself may be freed by a subscriber: the delivery then stops.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <span>
#include <vector>

#include "runtime/Objet.h"

// An event identifier; -1 stands for every event and is never allocated.
using TypeEventId = int32_t;
// A list of event identifiers, copied by value.
using TypeListeEventId = std::vector<TypeEventId>;

// The empty list: no event, the value of no subscription.
inline TypeListeEventId ListeAucunEvenement() {
  return {};
}
// The list [-1]: every event.
inline TypeListeEventId ListeTousEvenements() {
  return {-1};
}

// The list holding only Id.
TypeListeEventId ListeDe(TypeEventId Id);
// The given identifiers, in the given order (duplicates kept).
TypeListeEventId ListeDepuisTableau(std::span<const TypeEventId> Ids);
// True when Id is a member of Liste.
bool Contient(const TypeListeEventId& Liste, TypeEventId Id);
// True when every member of A is a member of B.
bool Inclus(const TypeListeEventId& A, const TypeListeEventId& B);
// Inclus(A, B) and not Egales(A, B).
bool StrictementInclus(const TypeListeEventId& A, const TypeListeEventId& B);
// Same number of members and Inclus(A, B).
bool Egales(const TypeListeEventId& A, const TypeListeEventId& B);
// A, followed by each member of B not yet in the result, in B's order.
TypeListeEventId Union(const TypeListeEventId& A, const TypeListeEventId& B);
// The number of members.
int32_t Longueur(const TypeListeEventId& Liste);

class TObjetAbonne;

// The publisher interface.
class IAbonnant : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{2976B4CE-F0DA-4151-81AC-A00A6696ECA1}");

  // Adds the identifiers to the subscriber's list (see TObjetAbonnant). Abonne must stay valid
  // while subscribed; it unsubscribes itself when freed. A null subscriber is ignored.
  virtual void Abonner(TObjetAbonne* Abonne, std::span<const TypeEventId> Ids) = 0;
  // Removes the subscriber; nothing when it is not subscribed.
  virtual void Desabonner(TObjetAbonne* Abonne) = 0;
  // Delivers the event to the subscribers concerned; Parametre (null allowed) is handed on untouched.
  virtual void Notifier(TypeEventId IdEvenement, TObjetInterfacable* Parametre) = 0;

  void Abonner(TObjetAbonne* Abonne, std::initializer_list<TypeEventId> Ids) {
    Abonner(Abonne, std::span<const TypeEventId>(Ids.begin(), Ids.size()));
  }

 protected:
  ~IAbonnant() = default;
};

// The subscriber interface.
class IAbonne : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{08E95E7E-B296-47C2-8EA9-AFB8DAEB133F}");

  // Emetteur.Abonner(this, Ids); nothing when Emetteur is null.
  virtual void SAbonnerA(IAbonnant* Emetteur, std::span<const TypeEventId> Ids) = 0;
  // Emetteur.Desabonner(this); nothing when Emetteur is null.
  virtual void SeDesabonnerDe(IAbonnant* Emetteur) = 0;
  // Receives an event: True lets the delivery go on to the next subscriber, False stops it.
  virtual bool Recevoir(TObjetInterfacable* Emetteur, TypeEventId IdEvenement,
                        TObjetInterfacable* Parametre) = 0;

  void SAbonnerA(IAbonnant* Emetteur, std::initializer_list<TypeEventId> Ids) {
    SAbonnerA(Emetteur, std::span<const TypeEventId>(Ids.begin(), Ids.size()));
  }

 protected:
  ~IAbonne() = default;
};

// The publisher. Main thread only.
class TObjetAbonnant : public TObjetInterfacable, public IAbonnant {
  KY_CLASSE(TObjetAbonnant, TObjetInterfacable)
 public:
  TObjetAbonnant() = default;
  // Every subscriber forgets this publisher; a delivery under way stops.
  ~TObjetAbonnant() override;

  // A new event identifier from the one global counter: 1, 2, 3... in order of allocation.
  static TypeEventId NouvelEvenement();

  using IAbonnant::Abonner;
  // The subscriber's list becomes the union of its list and Ids, or Ids alone when its list was
  // exactly [-1]. An empty result leaves the subscriber absent.
  void Abonner(TObjetAbonne* Abonne, std::span<const TypeEventId> Ids) override;
  void Desabonner(TObjetAbonne* Abonne) override;
  // Visits the subscribers by ascending address from the first; each whose list holds IdEvenement or
  // is exactly [-1] receives it, until one answers False.
  void Notifier(TypeEventId IdEvenement, TObjetInterfacable* Parametre) override;

  // The subscriber's list; the empty list when it is not subscribed.
  TypeListeEventId ListeAbonne(const TObjetAbonne* Abonne) const;
  int32_t NombreAbonnes() const { return static_cast<int32_t>(FAbonnes.size()); }

 private:
  friend class TObjetAbonne;
  struct TypeAbonnement {
    TObjetAbonne* Abonne;
    TypeListeEventId Liste;
  };
  struct TypeLivraison;

  // Forgets the subscriber without telling it (it is being freed).
  void OublierAbonne(TObjetAbonne* Abonne);

  // Subscriptions by subscriber address, as an unsigned number.
  std::map<uintptr_t, TypeAbonnement> FAbonnes;
  // The deliveries under way, innermost first, told when this publisher is freed.
  TypeLivraison* FLivraisons = nullptr;
};

// The subscriber. Subclasses override Recevoir. Main thread only.
class TObjetAbonne : public TObjetInterfacable, public IAbonne {
  KY_CLASSE(TObjetAbonne, TObjetInterfacable)
 public:
  TObjetAbonne() = default;
  // Unsubscribes from every publisher.
  ~TObjetAbonne() override;

  using IAbonne::SAbonnerA;
  void SAbonnerA(IAbonnant* Emetteur, std::span<const TypeEventId> Ids) override;
  void SeDesabonnerDe(IAbonnant* Emetteur) override;
  // Answers True.
  bool Recevoir(TObjetInterfacable* Emetteur, TypeEventId IdEvenement,
                TObjetInterfacable* Parametre) override;

  // The publishers this object is subscribed to, in order of first subscription.
  const std::vector<TObjetAbonnant*>& Emetteurs() const { return FEmetteurs; }

 private:
  friend class TObjetAbonnant;
  void LierEmetteur(TObjetAbonnant* Emetteur);
  void DelierEmetteur(TObjetAbonnant* Emetteur);

  std::vector<TObjetAbonnant*> FEmetteurs;
};

void InitialiserUniteAbonnement();
void FinaliserUniteAbonnement();
