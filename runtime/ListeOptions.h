// Lists whose elements are asked, with a set of options, to do one pass over themselves.
//
// The collector's collectable lists, the verifiable lists and, later, the object database's
// collectables are the same thing: a list with an active flag and a set of options, whose pass asks
// every element that implements the family's interface to do its own pass with the options in common,
// and gathers the elements' failures under one error tree. `_TLISTE_OPTIONS_<F>` holds that once;
// the named classes (`TCustomCollectable`, `TCustomVerifiable`) only give the family `F` and the
// interface's names for the flag, the options and the pass. A family is a struct naming:
//   IElement        the interface (which declares AjouterOptions and RetirerOptions),
//   TypeOption      the options' enumeration,
//   NomsOptions     the options' names, in enumeration order,
//   NomActif        the name of the active flag in traces ("CollecteActive"),
//   NomErreur       the message of the tree that gathers the failures ("TCustomCollectable.Collecter"),
//   Passer(Element, Options, Erreur)  the element's own pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/Ensembles.h"
#include "runtime/Objet.h"
#include "runtime/Tracable.h"

class TErreur;

// Gathers one element's failure: nothing when ErreurElement is null; otherwise ErreurElement is
// attached as the last child of Erreur, which is first created as a new tree with the message
// NomErreur when it was null.
void RassemblerErreur(TErreur*& Erreur, TErreur* ErreurElement, std::string_view NomErreur);

// Texts of a family's options.
template <class F>
class TChaineOptions {
 public:
  TChaineOptions() = delete;
  // The option's name ("OC_Globale"), or "Inconnu" for a value outside the family's.
  static std::string OptionEnChaine(typename F::TypeOption Option) {
    const auto Rang = static_cast<size_t>(Option);
    return Rang < std::size(F::NomsOptions) ? std::string(F::NomsOptions[Rang]) : "Inconnu";
  }
  // "[", runs of consecutive options ("OC_Globale,OC_AvecTrace..OC_AvecMessage"), "]".
  static std::string OptionsEnChaine(TypeEnsembleOptions<typename F::TypeOption> Options) {
    return OptionsEnTexte(F::NomsOptions, Options.Bits());
  }
};

// A list of the family F: its elements are of F's interface themselves (elements that are not are
// skipped). Active at its creation; the derived class gives the options it starts with.
template <class F>
class _TLISTE_OPTIONS_ : public TListeObjetsInterfacable,
                         public F::IElement,
                         public _TDELEGUE_TRACABLE_<_TLISTE_OPTIONS_<F>> {
 public:
  using IElement = typename F::IElement;
  using TypeOptions = TypeEnsembleOptions<typename F::TypeOption>;
  using TypeSurChangement = std::function<void(IElement* Element)>;
  using TypeSurErreur = std::function<void(IElement* Element, TErreur* Erreur)>;

  // Its own options, then each element's, in order.
  void AjouterOptions(TypeOptions Options) override {
    FOptions = FOptions + Options;
    for (int32_t i = 0; i < Nombre(); ++i)
      if (auto* Element = Interroger<IElement>(this->Element(i))) Element->AjouterOptions(Options);
  }
  void RetirerOptions(TypeOptions Options) override {
    FOptions = FOptions - Options;
    for (int32_t i = 0; i < Nombre(); ++i)
      if (auto* Element = Interroger<IElement>(this->Element(i))) Element->RetirerOptions(Options);
  }

  // "Options" = the option text, F::NomActif = "True" or "False".
  std::string TracerProprietes(TCustomTraceur* Traceur) const override {
    return Traceur->TracerValeur("Options", TChaineOptions<F>::OptionsEnChaine(FOptions)) +
           Traceur->TracerValeur(F::NomActif, BooleenEnTexte(FActif));
  }
  // Each traceable element's Tracer, in order.
  std::string TracerContenu(bool Complet, TCustomTraceur* Traceur) const override {
    std::string Texte;
    for (int32_t i = 0; i < Nombre(); ++i) Texte += TCustomTracable::TracerObjet(Element(i), Complet, Traceur);
    return Texte;
  }
  std::string Decrire() const override { return this->Tracer(false, nullptr); }

 protected:
  // A list owning its elements or not, active, with the options given.
  _TLISTE_OPTIONS_(bool PossedeObjets, TypeOptions Options)
      : TListeObjetsInterfacable(PossedeObjets), FOptions(Options) {}

  TypeOptions Options() const { return FOptions; }
  void SetOptions(TypeOptions Options) { FOptions = Options; }
  bool Actif() const { return FActif; }
  // When Valeur differs: sets it, then the change event.
  void SetActif(bool Valeur) {
    if (Valeur == FActif) return;
    FActif = Valeur;
    if (FSurChangement) FSurChangement(this);
  }
  void SetSurChangement(TypeSurChangement Evenement) { FSurChangement = std::move(Evenement); }
  void SetSurErreur(TypeSurErreur Evenement) { FSurErreur = std::move(Evenement); }

  // Nothing while inactive or when Options meet none of its own. Otherwise each element does its pass
  // with the options in common; each element's error is gathered, in order, under Erreur, created
  // with the message F::NomErreur at the first one when Erreur was null. When Erreur is set at the
  // end (here or by the caller), the error event is called.
  void Passer(TypeOptions Options, TErreur*& Erreur) {
    if (!FActif) return;
    const TypeOptions Communes = Options * FOptions;
    if (Communes.Vide()) return;
    for (int32_t i = 0; i < Nombre(); ++i) {
      auto* Element = Interroger<IElement>(this->Element(i));
      if (!Element) continue;
      TErreur* ErreurElement = nullptr;
      F::Passer(*Element, Communes, ErreurElement);
      RassemblerErreur(Erreur, ErreurElement, F::NomErreur);
    }
    if (Erreur && FSurErreur) FSurErreur(this, Erreur);
  }

 private:
  bool FActif = true;
  TypeOptions FOptions;
  TypeSurChangement FSurChangement;
  TypeSurErreur FSurErreur;
};
