// Finalisable classes and the class-name registry.
//
// Class-level singletons and registries do not rely on static destructors: their class registers
// itself once with the finalisable classes, and at shutdown each registered class's static
// `Finaliser()` runs, in order of first registration (registries filled at unit start first, then
// singletons in the order of their first use). A finaliser may register further classes, which are
// finalised in the same pass; the pass is capped so that finalisers registering one another cannot
// loop for ever.
//
// The class-name registry finds a class from its exact, case-sensitive name: names travel on the
// wire ("TErreur"), and an object read back is recreated by its class's virtual constructor
// (`TClasse::Creer`). A class is registered by the units that may read it and by every serialisable
// object when constructed.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/Objet.h"

// Base of the classes that hold class-level state freed at shutdown; never instantiated. A
// descendant declares `static void Finaliser()` and registers with EnregistrerClasse when its state
// comes into being.
class TClasseFinalisable : public TObjetInterfacable {
  KY_CLASSE(TClasseFinalisable, TObjetInterfacable)
 public:
  TClasseFinalisable() = delete;

  // Adds the class to the finalisable classes unless it is already there. A class without a
  // finaliser is accepted and skipped at shutdown.
  static void EnregistrerClasse(const TClasse& Classe);
  // True when the class is registered and not yet finalised.
  static bool EstEnregistree(const TClasse& Classe);
  // The registered classes, in the order they will be finalised.
  static std::vector<const TClasse*> ClassesEnregistrees();
};

// A list of finalisable classes and its shutdown pass. One global list serves the program
// (TClasseFinalisable, FinaliserClasses); tests build their own.
class TListeClassesFinalisables {
 public:
  // Finalisers beyond the number of classes registered when the pass starts.
  static constexpr int32_t MargeFinalisations = 101;

  // Appends the class unless it is there; False when it was.
  bool Ajouter(const TClasse& Classe);
  bool Contient(const TClasse& Classe) const;
  int32_t Nombre() const { return static_cast<int32_t>(FClasses.size()); }
  const std::vector<const TClasse*>& Classes() const { return FClasses; }

  // Takes the first class out and runs its finaliser, again and again while classes remain, at most
  // N + MargeFinalisations times (N: the count at the start); classes still there are dropped
  // unfinalised. Answers the number of finalisers run.
  int32_t Finaliser();

 private:
  std::vector<const TClasse*> FClasses;
};

// The shutdown pass over the global list: run by the finalisation of this unit.
void FinaliserClasses();

// The class-name registry; never instantiated.
class TGestionnaireNomsDeClasse : public TClasseFinalisable {
  KY_CLASSE(TGestionnaireNomsDeClasse, TClasseFinalisable)
 public:
  // Associates the class's name with the class, creating the registry if needed; a second class of
  // the same name replaces the first.
  static void Enregistrer(const TClasse& Classe);
  // The class registered under exactly that name (byte for byte), or null.
  static const TClasse* Chercher(std::string_view Nom);
  // A new object of the class registered under that name, or null when there is none or the class
  // cannot be instantiated.
  static std::unique_ptr<TObjetInterfacable> Creer(std::string_view Nom);
  // Every registered class, by name.
  static std::vector<const TClasse*> Enregistrees();
  // Frees the registry; Chercher answers null until the next registration.
  static void Finaliser();
};

void InitialiserUniteClasses();
void FinaliserUniteClasses();
