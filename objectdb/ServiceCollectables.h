// The collectables service: the object database's own service, stepped at each turn of the
// application's message loop after the verification (priority 0) and the collector of temporary
// objects (priority 1).
//
// It holds the collectable interfaces (ICollectable, runtime/RamasseMiettes.h) of the article
// factories and of the transient tables, which register when they are made and leave when they are
// freed, and asks each of them to collect at every step: the article objects a table hands out live
// until the next turn. The service is itself collectable: its options and its active flag are those
// it hands on (runtime/ServiceOptions.h).
// Main thread only.
#pragma once

#include <string>

#include "runtime/RamasseMiettes.h"
#include "runtime/ServiceOptions.h"

class TServiceCollectables : public _TSERVICE_OPTIONS_<TypeFamilleCollecte> {
  KY_CLASSE(TServiceCollectables, TServiceInterfaces)
 public:
  // Options [OC_Globale].
  TServiceCollectables(std::string Nom, uint8_t Priorite, const TypeAccesseurService* Accesseur);

  // Ajouter and Retirer take only collectables; AjouterOptions and RetirerOptions reach every one.
  TypeOptionsCollecte GetOptionsCollecte() const override { return OptionsService(); }
  void SetOptionsCollecte(TypeOptionsCollecte Options) override { SetOptionsService(Options); }
  bool GetCollecteActive() const override { return GetActif(); }
  void SetCollecteActive(bool Valeur) override { SetActif(Valeur); }
  // Nothing when Options meet none of the service's. Otherwise each registered collectable collects
  // with the service's whole options, in order of registration; their errors are gathered under
  // Erreur, created as "TServiceCollectables.Collecter" at the first one when Erreur was null.
  void Collecter(TypeOptionsCollecte Options, TErreur*& Erreur) override;

 protected:
  // Collecter with the service's options; answers the error found, or null.
  TErreur* ExecuterService() override;
};

// The class-level accessor of the collectables service; never instantiated. Factories and transient
// tables register through Enregistrer (their collectable interface) and leave through Desenregistrer.
class TServiceCollectablesApplication
    : public TAccesseurServiceInterfaces<TServiceCollectablesApplication, TServiceCollectables> {
  KY_CLASSE(TServiceCollectablesApplication, TServiceInterfacesApp)
 public:
  // The service "TServiceCollectablesApplication", priority 2.
  static TServiceCollectables* CreerService();
};

void InitialiserUniteServiceCollectables();
