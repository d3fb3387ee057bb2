/*
 * Runs one collection pass per step of the application's service and hands the errors gathered
 * back as a single tree.
 */
#include "objectdb/ServiceCollectables.h"

#include "runtime/Unites.h"

TServiceCollectables::TServiceCollectables(std::string Nom, uint8_t Priorite, const TypeAccesseurService* Accesseur)
    : _TSERVICE_OPTIONS_(std::move(Nom), Priorite, Accesseur, {OC_Globale}) {}

void TServiceCollectables::Collecter(TypeOptionsCollecte Options, TErreur*& Erreur) {
  // A transient table that collects hands itself to the collector and may leave the service.
  PasserService(Options, Erreur, "TServiceCollectables.Collecter");
}

TErreur* TServiceCollectables::ExecuterService() {
  TErreur* Erreur = nullptr;
  // Since the options passed are the service's own, the test in Collecter that they meet can fail
  // only when they are empty.
  Collecter(OptionsService(), Erreur);
  return Erreur;
}

TServiceCollectables* TServiceCollectablesApplication::CreerService() {
  return new TServiceCollectables("TServiceCollectablesApplication", 2, Descripteur());
}

void InitialiserUniteServiceCollectables() { TracerModule("Initialisation du module ServiceCollectables."); }
