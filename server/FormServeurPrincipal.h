// The server's main object: the start-up state and the controller login that the start-up
// sequence drives.
//
// The server has no window; this object holds what the console's main window held for the rest of
// the program: the start-up state (each change traced and told to the service manager), the
// controller login known at start, the flag of a deactivation made by the program itself, and the
// idle handler that drives the start-up sequence one step per idle pass. The sequence itself (find
// and log in to the controller, load the planning, serve it) is added over this object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TApplicationVelto;
class TTraceSimple;

// The start-up state, by value (scoped: `BaseChargee` is also the base layer's flag).
enum class TypeEtatServeurPrincipal : uint8_t {
  SuspendreRecherche,
  RechercheSuspendue,
  DeconnecteDuControleur,
  EnRechercheDuControleur,
  ControleurTrouve,
  EnCoursDeConnexion,
  ConnecteAuControleur,
  ConnexionPrete,
  EnCoursDeSaisieDuLogin,
  LoginSaisi,
  EnCoursDeLogin,
  Logue,
  EnCoursDeSelectionDePlanning,
  PlanningSelectionne,
  EnCoursDeChargementBase,
  BaseChargee,
  ServeurInactif,
  ServeurAActiver,
  EnCoursDActivation,
  EnCoursDeReactivation,
  ServeurActif,
};

// The state's name; "???" for a value outside the list.
std::string_view NomEtat(uint8_t Etat);
inline std::string_view NomEtat(TypeEtatServeurPrincipal Etat) {
  return NomEtat(static_cast<uint8_t>(Etat));
}

class TFormServeurPrincipalNouveau {
 public:
  // In state DeconnecteDuControleur, told to the service manager; its trace "TraceEvents" on the
  // server's trace file at Niveau (0: off).
  explicit TFormServeurPrincipalNouveau(int32_t NiveauTrace = 0);
  ~TFormServeurPrincipalNouveau();
  TFormServeurPrincipalNouveau(const TFormServeurPrincipalNouveau&) = delete;
  TFormServeurPrincipalNouveau& operator=(const TFormServeurPrincipalNouveau&) = delete;

  TypeEtatServeurPrincipal Etat() const { return FEtat; }
  // Traces "Changement d'état <old> -> <new>", stores it and tells the service manager; the first
  // ServeurActif also tells it that the server is ready.
  void ChangerEtat(TypeEtatServeurPrincipal Nouveau);
  // The idle handler: one step of the start-up sequence.
  void Idle(TApplicationVelto& Emetteur, bool& Termine);
  // Unloads the planning served; True when none is left loaded.
  bool DechargerPlanning();
  // Writes a line to the window's trace (when on).
  void Tracer(std::string_view Ligne);

  bool DesactivationSilencieuse = false;
  bool EnIdle = false;
  bool LoginConnu = false;
  bool Visible = false;
  // The controller login.
  std::string CodeApplication = "SPR";
  std::string GenreUtilisateur;
  std::string Login;
  std::string MotDePasse;
  // The session state asked of the controller at login (a TypeStatutConnection).
  uint8_t EtatDemandeLogin = 0;
  // The server profile named on the command line, consumed by the sequence.
  std::string ProfilALancer;

 private:
  TypeEtatServeurPrincipal FEtat = TypeEtatServeurPrincipal::DeconnecteDuControleur;
  TTraceSimple* FTrace = nullptr;
};
