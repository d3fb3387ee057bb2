// Instance visitors: an object applied in turn to each instance of a walk (the children of a tree,
// the nodes of the object database), able to stop the walk through its answer.
//
// Every visitor is created as a temporary object: one made with new and handed to a walk without
// being freed is freed by the collector at the next turn of the message loop. One on the stack
// leaves the collector when it goes out of scope, which within an operation is before the next turn.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/Objet.h"
#include "runtime/RamasseMiettes.h"
#include "runtime/Tracable.h"

// Base of the visitors. Traiter answers 0 to let the walk go on; any other value stops it and is
// what the walk answers.
class TCustomTraiterInstance : public TObjetTemporaire {
  KY_CLASSE(TCustomTraiterInstance, TObjetTemporaire)
 public:
  // Registered with the collector.
  TCustomTraiterInstance() : TObjetTemporaire(true) {}

  // Does nothing; answers 0.
  virtual int32_t Traiter(TObjetInterfacable* Instance);
};

// Counts the instances it is applied to.
class TCompterInstances : public TCustomTraiterInstance {
  KY_CLASSE(TCompterInstances, TCustomTraiterInstance)
 public:
  int32_t Traiter(TObjetInterfacable* Instance) override;
  int32_t Nombre() const { return FNombre; }

 private:
  int32_t FNombre = 0;
};

// Frees each instance it is applied to (nothing for null). The walk must not touch an instance
// after handing it over.
class TSupprimerInstances : public TCustomTraiterInstance {
  KY_CLASSE(TSupprimerInstances, TCustomTraiterInstance)
 public:
  int32_t Traiter(TObjetInterfacable* Instance) override;
};

// Gathers the traces of the instances it is applied to; instances that are not traceable add
// nothing. In description mode each one's Decrire, separated by CR LF (none before the first);
// otherwise each one's Tracer(Complet, Traceur), back to back.
class TTracerInstance : public TCustomTraiterInstance {
  KY_CLASSE_FABRIQUE(TTracerInstance, TCustomTraiterInstance, nullptr)
 public:
  // Traceur: the tracer handed to each trace (null: the default one).
  TTracerInstance(bool Complet, bool EnDescription, TCustomTraceur* Traceur)
      : FTraceur(Traceur), FComplet(Complet), FEnDescription(EnDescription) {}

  int32_t Traiter(TObjetInterfacable* Instance) override;
  const std::string& Texte() const { return FTexte; }

 private:
  TCustomTraceur* FTraceur;
  bool FComplet;
  std::string FTexte;
  bool FEnDescription;
};
