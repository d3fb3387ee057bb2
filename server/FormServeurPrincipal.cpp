#include "server/FormServeurPrincipal.h"

#include <array>

#include "runtime/TraceSimple.h"
#include "server/NotificationServeur.h"

namespace {

constexpr std::array<std::string_view, static_cast<size_t>(TypeEtatServeurPrincipal::ServeurActif) + 1> NomsEtats = {
    "SuspendreRecherche",
    "RechercheSuspendue",
    "DeconnecteDuControleur",
    "EnRechercheDuControleur",
    "ControleurTrouve",
    "EnCoursDeConnexion",
    "ConnecteAuControleur",
    "ConnexionPrete",
    "EnCoursDeSaisieDuLogin",
    "LoginSaisi",
    "EnCoursDeLogin",
    "Logue",
    "EnCoursDeSelectionDePlanning",
    "PlanningSelectionne",
    "EnCoursDeChargementBase",
    "BaseChargee",
    "ServeurInactif",
    "ServeurAActiver",
    "EnCoursDActivation",
    "EnCoursDeReactivation",
    "ServeurActif",
};

}  // namespace

std::string_view NomEtat(uint8_t Etat) {
  return Etat < NomsEtats.size() ? NomsEtats[Etat] : "???";
}

TFormServeurPrincipalNouveau::TFormServeurPrincipalNouveau(int32_t NiveauTrace) {
  FTrace = new TTraceSimple("TraceEvents", CheminTraceServeur(), true, NiveauTrace, false);
  if (NiveauTrace > 0) FTrace->Activer(NiveauTrace);
  NotifierEtatServeur(NomEtat(FEtat));
}

TFormServeurPrincipalNouveau::~TFormServeurPrincipalNouveau() {
  delete FTrace;
}

void TFormServeurPrincipalNouveau::Tracer(std::string_view Ligne) {
  if (FTrace) FTrace->Tracer(Ligne, 1);
}

void TFormServeurPrincipalNouveau::ChangerEtat(TypeEtatServeurPrincipal Nouveau) {
  Tracer("Changement d'\xE9" "tat " + std::string(NomEtat(FEtat)) + " -> " + std::string(NomEtat(Nouveau)));
  FEtat = Nouveau;
  NotifierEtatServeur(NomEtat(Nouveau));
  if (Nouveau == TypeEtatServeurPrincipal::ServeurActif) NotifierServeurPret();
}

void TFormServeurPrincipalNouveau::Idle(TApplicationVelto&, bool& Termine) {
  // The start-up sequence takes its steps here; with none to take, the idle work is done.
  Termine = true;
}

bool TFormServeurPrincipalNouveau::DechargerPlanning() {
  return true;
}
