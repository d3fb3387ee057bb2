// Services over a family of lists of options (runtime/ListeOptions.h): the verification service
// and the object database's collectables service are the same thing, a service holding the
// interfaces of the family's elements (never owning them) whose step asks each of them, in order of
// registration, to do its pass with the service's whole option set. The service is an element of the
// family itself, so that its options can be set like any element's; it refuses to hold itself,
// whose pass would never end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ListeOptions.h"
#include "runtime/Services.h"

template <class F>
class _TSERVICE_OPTIONS_ : public TServiceInterfaces, public F::IElement {
 public:
  using IElement = typename F::IElement;
  using TypeOptions = TypeEnsembleOptions<typename F::TypeOption>;

  // Adds only an interface of an element of the family other than the service itself.
  bool Ajouter(IInterface* Interface) override {
    IElement* Element = ElementDe(Interface);
    if (!Element || Element == static_cast<IElement*>(this)) return false;
    return TServiceInterfaces::Ajouter(Interface);
  }
  // Removes only an interface of an element of the family.
  bool Retirer(IInterface* Interface) override { return ElementDe(Interface) && TServiceInterfaces::Retirer(Interface); }
  // The service's options, then each registered element's, in order of registration.
  void AjouterOptions(TypeOptions Options) override {
    FOptions = FOptions + Options;
    for (IInterface* Interface : std::vector<IInterface*>(Interfaces()))
      if (Contient(Interface)) ElementDe(Interface)->AjouterOptions(Options);
  }
  void RetirerOptions(TypeOptions Options) override {
    FOptions = FOptions - Options;
    for (IInterface* Interface : std::vector<IInterface*>(Interfaces()))
      if (Contient(Interface)) ElementDe(Interface)->RetirerOptions(Options);
  }

 protected:
  _TSERVICE_OPTIONS_(std::string Nom, uint8_t Priorite, const TypeAccesseurService* Accesseur, TypeOptions Options)
      : TServiceInterfaces(std::move(Nom), Priorite, Accesseur), FOptions(Options) {}

  TypeOptions OptionsService() const { return FOptions; }
  void SetOptionsService(TypeOptions Options) { FOptions = Options; }

  // Nothing when Options meet none of the service's. Otherwise each registered element does its pass
  // with the service's whole options; their errors are gathered under Erreur, created with the
  // message NomErreur at the first one when Erreur was null. An element may leave the service (or
  // free another) during its pass: the walk is on a copy and skips what has left.
  void PasserService(TypeOptions Options, TErreur*& Erreur, std::string_view NomErreur) {
    if ((Options * FOptions).Vide()) return;
    for (IInterface* Interface : std::vector<IInterface*>(Interfaces())) {
      if (!Contient(Interface)) continue;
      TErreur* ErreurElement = nullptr;
      F::Passer(*ElementDe(Interface), FOptions, ErreurElement);
      RassemblerErreur(Erreur, ErreurElement, NomErreur);
    }
  }

  static IElement* ElementDe(IInterface* Interface) { return Interface ? dynamic_cast<IElement*>(Interface) : nullptr; }

 private:
  TypeOptions FOptions;
};
