// Temporary objects, the collector and collectable lists.
//
// Objects made for the length of one operation (error trees returned to a caller, visitors,
// intermediate lists) are handed to a collector instead of being freed by hand. The collector,
// `TRamasseMiettes`, is a service of priority 1: at every turn of the application's message loop it
// frees every object still registered with it, oldest first. It runs between two messages, never
// inside an operation, so an object registered during an operation is valid until the operation and
// its callers have returned to the loop. An object that must outlive the turn leaves the collector
// first: freed by its creator, attached to a tree, or taken out by its new owner. A temporary object
// on the stack leaves it when it goes out of scope, which is always before the next turn.
//
// A collectable list (`TCustomCollectable`) is a list of elements that are asked, with a set of
// options, to collect themselves; their failures come back as one error tree. The object database's
// article factories derive from it.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "runtime/Ensembles.h"
#include "runtime/ListeOptions.h"
#include "runtime/Objet.h"
#include "runtime/Services.h"
#include "runtime/Tracable.h"

class TErreur;

// An object that may be handed to the collector at its creation.
class TObjetTemporaire : public TObjetInterfacable {
  KY_CLASSE(TObjetTemporaire, TObjetInterfacable)
 public:
  // AvecRamasseMiettes: hand the object to the collector, which then frees it at the next turn.
  explicit TObjetTemporaire(bool AvecRamasseMiettes);
  // Leaves the collector (nothing when it was not there or the collector does not exist).
  ~TObjetTemporaire() override;
};

// The collector's service: a list owning the objects handed to it.
class TServiceRamasseMiettes : public TServiceObjets {
  KY_CLASSE(TServiceRamasseMiettes, TServiceObjets)
 public:
  using TServiceObjets::TServiceObjets;

  // Adds the object when absent; a collectable list handed over stops collecting first
  // (SetCollecteActive(False)).
  bool Ajouter(TObjetInterfacable* Objet) override;

 protected:
  // Frees the objects oldest first, each one leaving the list as it is freed, until none is left:
  // objects registered by a destructor meanwhile are freed in the same step. Answers null.
  TErreur* ExecuterService() override;
};

// The class-level accessor of the collector; never instantiated. Enregistrer, Desenregistrer and
// PositionDe (-3 before the collector exists) are its operations; Finaliser frees the collector,
// which frees every object it still holds.
class TRamasseMiettes : public TAccesseurServiceObjets<TRamasseMiettes, TServiceRamasseMiettes> {
  KY_CLASSE(TRamasseMiettes, TServiceObjetsApp)
 public:
  // The service "TRamasseMiettes", owning its objects, priority 1.
  static TServiceRamasseMiettes* CreerService();
};

// The collection options. This layer interprets none of them: lists intersect them with their own
// and hand them to their elements.
enum TypeOptionCollecte : uint8_t { OC_Globale, OC_AvecDestruction, OC_AvecTrace, OC_AvecMessage };
using TypeOptionsCollecte = TypeEnsembleOptions<TypeOptionCollecte>;

// The collectable interface.
class ICollectable : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{1EE055C0-D5B4-48C8-897A-B737F2B99A5B}");

  virtual TypeOptionsCollecte GetOptionsCollecte() const = 0;
  virtual void SetOptionsCollecte(TypeOptionsCollecte Options) = 0;
  virtual bool GetCollecteActive() const = 0;
  virtual void SetCollecteActive(bool Valeur) = 0;
  // Adds (removes) the options, its own and those of what it holds.
  virtual void AjouterOptions(TypeOptionsCollecte Options) = 0;
  virtual void RetirerOptions(TypeOptionsCollecte Options) = 0;
  // Collects with the options; a failure comes back in Erreur (a new tree when Erreur was null, else
  // attached under it).
  virtual void Collecter(TypeOptionsCollecte Options, TErreur*& Erreur) = 0;

 protected:
  ~ICollectable() = default;
};

// The family of the collectables (see runtime/ListeOptions.h).
struct TypeFamilleCollecte {
  using IElement = ICollectable;
  using TypeOption = TypeOptionCollecte;
  static constexpr std::string_view NomsOptions[] = {"OC_Globale", "OC_AvecDestruction", "OC_AvecTrace",
                                                     "OC_AvecMessage"};
  static constexpr std::string_view NomActif = "CollecteActive";
  static constexpr std::string_view NomErreur = "TCustomCollectable.Collecter";
  static void Passer(ICollectable& Element, TypeOptionsCollecte Options, TErreur*& Erreur) {
    Element.Collecter(Options, Erreur);
  }
};

// A collectable list: its elements are collectables themselves (elements that are not are skipped).
// Its options, its pass and its traces are those of every list of options (runtime/ListeOptions.h);
// the trace shows "Options" and "CollecteActive".
class TCustomCollectable : public _TLISTE_OPTIONS_<TypeFamilleCollecte> {
  KY_CLASSE(TCustomCollectable, TListeObjetsInterfacable)
 public:
  // A list owning its elements or not; collecting, with [OC_Globale, OC_AvecTrace, OC_AvecMessage].
  explicit TCustomCollectable(bool PossedeObjets)
      : _TLISTE_OPTIONS_(PossedeObjets, {OC_Globale, OC_AvecTrace, OC_AvecMessage}) {}

  TypeOptionsCollecte GetOptionsCollecte() const override { return Options(); }
  void SetOptionsCollecte(TypeOptionsCollecte Options) override { SetOptions(Options); }
  bool GetCollecteActive() const override { return Actif(); }
  // When Valeur differs: sets it, then SurChangementCollecteActive.
  void SetCollecteActive(bool Valeur) override { SetActif(Valeur); }
  // Nothing while inactive or when Options meet none of its own. Otherwise each element collects
  // with the options in common; each element's error is attached, in order, under Erreur, created
  // as "TCustomCollectable.Collecter" at the first one when Erreur was null. When Erreur is set at
  // the end (here or by the caller), SurErreurCollecte is called.
  void Collecter(TypeOptionsCollecte Options, TErreur*& Erreur) override { Passer(Options, Erreur); }

  void SetSurChangementCollecteActive(TypeSurChangement Evenement) { SetSurChangement(std::move(Evenement)); }
  void SetSurErreurCollecte(TypeSurErreur Evenement) { SetSurErreur(std::move(Evenement)); }
};

// Texts of the collection options.
using TChaineCollectable = TChaineOptions<TypeFamilleCollecte>;

void InitialiserUniteRamasseMiettes();
void FinaliserUniteRamasseMiettes();
