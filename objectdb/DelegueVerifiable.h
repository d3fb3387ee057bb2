// The verifiable that tables and articles answer through.
//
// A table and an article each have a base of their own, so they are verifiable and traceable through
// a small object they own, made on first use: `_TDELEGUE_VERIFIABLE_<P>`, a verifiable list without
// elements whose Verifier runs its owner's `Verifier(Options, Erreur)`. Its `Tracable` flag is the
// owner's: the owner reads and sets it there. Asked for `IVerifiable` (QueryInterface), the owner
// answers the delegate.
#pragma once

#include "runtime/Verification.h"

template <class P>
class _TDELEGUE_VERIFIABLE_ : public TCustomVerifiable {
 public:
  // A list owning nothing, serving Proprietaire, which outlives it.
  explicit _TDELEGUE_VERIFIABLE_(P& Proprietaire) : TCustomVerifiable(false), FProprietaire(Proprietaire) {}

  // Nothing while inactive; otherwise the owner's Verifier with the options given, then the error
  // event when Erreur is set.
  void Verifier(TypeOptionsVerification Options, TErreur*& Erreur) override {
    if (!GetVerificationActive()) return;
    FProprietaire.Verifier(Options, Erreur);
    Passer(Options, Erreur);
  }

  P& Proprietaire() const { return FProprietaire; }

 private:
  P& FProprietaire;
};
