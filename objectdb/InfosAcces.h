// The access path of a computed champ and the evaluator that a computed champ owns.
//
// A path (TInfosAcces) is the array of its steps in position order; it belongs to the published-
// champ descriptor that declares it (objectdb/ChampPublie.h) and owns its steps' filters. The
// evaluator (TInfosAccesPourChamp) subscribes to the champs its path reads and is marked Invalide
// when one of them publishes a change, so that the computed champ drops its cached values. What is
// here is the part the champs and descriptors hold: the path, the flag and its reception. Walking
// the path (the tables of each step, the articles reached) is the evaluation's own work.
#pragma once

#include "objectdb/ItemInfoAcces.h"
#include "runtime/Abonnement.h"

// The steps of one path: 32 cells a page, dynamic, releasing nothing (the cells are values).
class TInfosAcces : public TArrayOfItemInfoAcces {
  KY_CLASSE(TInfosAcces, TArrayOfItemInfoAcces)
 public:
  TInfosAcces() : TArrayOfItemInfoAcces(32, true, false) {}
};

// The evaluator of one computed champ's path; the path is not owned.
class TInfosAccesPourChamp : public TObjetAbonne {
  KY_CLASSE_FABRIQUE(TInfosAccesPourChamp, TObjetAbonne, nullptr)
 public:
  explicit TInfosAccesPourChamp(const TInfosAcces* InfosAcces) : FInfosAcces(InfosAcces) {}

  const TInfosAcces* InfosAcces() const { return FInfosAcces; }
  // Some champ on the path changed since the last evaluation. False at creation.
  bool Invalide() const { return FInvalide; }
  void SetInvalide(bool Valeur) { FInvalide = Valeur; }

  // Any event received marks the evaluator Invalide; delivery goes on to the other subscribers.
  bool Recevoir(TObjetInterfacable*, TypeEventId, TObjetInterfacable*) override {
    FInvalide = true;
    return true;
  }

 private:
  bool FInvalide = false;
  const TInfosAcces* FInfosAcces;
};
