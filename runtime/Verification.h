// Verification framework.
//
// Objects that check their own consistency (the verifier of each table, the object database's
// referential, the articles) are verifiables: lists of elements asked, with a set of options, to
// verify themselves and to report what is wrong as error trees. They register with the application's
// verification service, a service of priority 0: while it is active it verifies them all at one turn
// of the message loop, before every other service, publishes the gathered errors with
// IdEvtErreursVerification and makes itself inactive, so that a verification that found errors is
// not repeated at the next turn. The server makes the service inactive at its start; it runs only
// when something makes it active again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/Ensembles.h"
#include "runtime/ListeOptions.h"
#include "runtime/Objet.h"
#include "runtime/ServiceOptions.h"
#include "runtime/Services.h"
#include "runtime/Tracable.h"

class TErreur;

// Published by the application's verification service with the error tree of a verification that
// found errors.
extern TypeEventId IdEvtErreursVerification;

// The verification options. This layer interprets none of them: the verifiers of other layers do.
enum TypeOptionVerification : uint8_t { OV_Globale, OV_AvecCorrection, OV_AvecTrace, OV_AvecMessage };
using TypeOptionsVerification = TypeEnsembleOptions<TypeOptionVerification>;

// The verifiable interface.
class IVerifiable : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{8DA79C1D-901D-4D7B-A53C-B7C615F57A0A}");

  virtual TypeOptionsVerification GetOptionsVerification() const = 0;
  virtual void SetOptionsVerification(TypeOptionsVerification Options) = 0;
  virtual bool GetVerificationActive() const = 0;
  virtual void SetVerificationActive(bool Valeur) = 0;
  // Adds (removes) the options, its own and those of what it holds.
  virtual void AjouterOptions(TypeOptionsVerification Options) = 0;
  virtual void RetirerOptions(TypeOptionsVerification Options) = 0;
  // Verifies with the options; what is wrong comes back in Erreur (a new tree when Erreur was null,
  // else attached under it).
  virtual void Verifier(TypeOptionsVerification Options, TErreur*& Erreur) = 0;

 protected:
  ~IVerifiable() = default;
};

// The family of the verifiables (see runtime/ListeOptions.h).
struct TypeFamilleVerification {
  using IElement = IVerifiable;
  using TypeOption = TypeOptionVerification;
  static constexpr std::string_view NomsOptions[] = {"OV_Globale", "OV_AvecCorrection", "OV_AvecTrace",
                                                     "OV_AvecMessage"};
  static constexpr std::string_view NomActif = "VerificationActive";
  static constexpr std::string_view NomErreur = "TCustomVerifiable.Verifier";
  static void Passer(IVerifiable& Element, TypeOptionsVerification Options, TErreur*& Erreur) {
    Element.Verifier(Options, Erreur);
  }
};

// A verifiable list: its elements are verifiables themselves (elements that are not are skipped).
// Its options, its pass and its traces are those of every list of options (runtime/ListeOptions.h);
// the trace shows "Options" and "VerificationActive". Leaves the application's verification service
// when freed.
class TCustomVerifiable : public _TLISTE_OPTIONS_<TypeFamilleVerification> {
  KY_CLASSE(TCustomVerifiable, TListeObjetsInterfacable)
 public:
  // A list owning its elements or not; verifying, with [OV_Globale, OV_AvecTrace, OV_AvecMessage].
  explicit TCustomVerifiable(bool PossedeObjets)
      : _TLISTE_OPTIONS_(PossedeObjets, {OV_Globale, OV_AvecTrace, OV_AvecMessage}) {}
  ~TCustomVerifiable() override;

  TypeOptionsVerification GetOptionsVerification() const override { return Options(); }
  void SetOptionsVerification(TypeOptionsVerification Options) override { SetOptions(Options); }
  bool GetVerificationActive() const override { return Actif(); }
  // When Valeur differs: sets it, then SurChangementVerificationActive.
  void SetVerificationActive(bool Valeur) override { SetActif(Valeur); }
  // Nothing while inactive or when Options meet none of its own. Otherwise each element verifies
  // with the options in common; each element's error is attached, in order, under Erreur, created as
  // "TCustomVerifiable.Verifier" at the first one when Erreur was null. When Erreur is set at the
  // end (here or by the caller), SurErreurVerification is called.
  void Verifier(TypeOptionsVerification Options, TErreur*& Erreur) override { Passer(Options, Erreur); }

  void SetSurChangementVerificationActive(TypeSurChangement Evenement) {
    SetSurChangement(std::move(Evenement));
  }
  void SetSurErreurVerification(TypeSurErreur Evenement) { SetSurErreur(std::move(Evenement)); }
};

// Texts of the verification options.
using TChaineVerification = TChaineOptions<TypeFamilleVerification>;

// The verification service: holds verifiable interfaces and is verifiable itself, its active flag
// standing for VerificationActive.
class TServiceVerifiables : public _TSERVICE_OPTIONS_<TypeFamilleVerification> {
  KY_CLASSE(TServiceVerifiables, TServiceInterfaces)
 public:
  // Options [OV_Globale].
  TServiceVerifiables(std::string Nom, uint8_t Priorite, const TypeAccesseurService* Accesseur);

  // Ajouter and Retirer take only verifiables; AjouterOptions and RetirerOptions reach every one
  // (runtime/ServiceOptions.h).
  TypeOptionsVerification GetOptionsVerification() const override { return OptionsService(); }
  void SetOptionsVerification(TypeOptionsVerification Options) override { SetOptionsService(Options); }
  bool GetVerificationActive() const override { return GetActif(); }
  void SetVerificationActive(bool Valeur) override { SetActif(Valeur); }
  // Nothing when Options meet none of the service's. Otherwise each registered verifiable verifies
  // with the service's whole options; their errors are gathered under Erreur, created as
  // "TServiceVerifiables.Verifier" at the first one when Erreur was null. When Erreur is set at the
  // end, SignalerErreurs.
  void Verifier(TypeOptionsVerification Options, TErreur*& Erreur) override;

  // When the service belongs to the application (its accessor is TServiceVerifiablesApplication or
  // derives from it): publishes IdEvtErreursVerification with Erreur, then makes the application's
  // verification service inactive.
  virtual void SignalerErreurs(TErreur* Erreur);

 protected:
  // Verifier with the service's options; answers the error found, or null.
  TErreur* ExecuterService() override;
};

// The class-level accessor of the application's verification service; never instantiated.
// Verifiables register through Enregistrer (their verifiable interface) and leave through
// Desenregistrer.
class TServiceVerifiablesApplication
    : public TAccesseurServiceInterfaces<TServiceVerifiablesApplication, TServiceVerifiables> {
  KY_CLASSE(TServiceVerifiablesApplication, TServiceInterfacesApp)
 public:
  // The service "ServiceVerifiablesApplication", priority 0.
  static TServiceVerifiables* CreerService();
};

void InitialiserUniteVerification();
void FinaliserUniteVerification();
