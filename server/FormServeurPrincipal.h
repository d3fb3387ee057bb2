// The server's main object: it owns the data server and the controller link, and drives the
// start-up sequence one step per idle pass: find the controller (UDP search or fixed address), log
// in, select and load the planning, serve it. It also holds the request hook through which every
// client request runs, and the handlers through which the data server asks before it activates or
// deactivates.
//
// Nobody is asked anything: every message goes through `IDialogues` (the operator log in service
// mode) and answers its call site's default. A stopped search (a refused controller, or the link
// stopped) is taken up again after a pause of 5 s, doubled at each new stop up to 60 s and reset
// once logged in. A refused login ends the program through `SurEchecFatal` (unless a console
// empties `SurLoginRefuse` to ask again), except "already logged in", tried again after the pause. In service mode nobody can choose another planning or base
// either: an unknown profile, a planning without a base and a base that cannot be opened end it the
// same way, as does a controller not reached within the start-up bound (`ArmerAttenteControleur`).
// A failed opening never changes the planning: it keeps naming its base for the next start.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "network/LimitationDemandeDePresence.h"
#include "platform/Boucle.h"
#include "server/AffichageServeur.h"
#include "users/BaseUtilisateurs.h"

class TApplicationVelto;
class TFicheGlobales;
class TRegistre;
class TTraceSimple;
class TVxClient;
class TVxClientServeur;
class TVxServeurDonnees;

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
// The state in words, for the operator's journal (the language module's text).
std::string PhraseEtat(TypeEtatServeurPrincipal Etat);
// The same in UTF-8, as the service manager shows it (its STATUS line).
std::string PhraseEtatConsole(TypeEtatServeurPrincipal Etat);
inline std::string_view NomEtat(TypeEtatServeurPrincipal Etat) {
  return NomEtat(static_cast<uint8_t>(Etat));
}

// The pause before a stopped search is taken up again: from 5 s, doubled up to 60 s.
inline constexpr uint32_t PauseRepriseInitialeMs = 5000;
inline constexpr uint32_t PauseRepriseMaxMs = 60000;

// The dispatcher of the requests (the model's `ExecuterCommandeModification` unless set; tests set
// their own). Answers the previous one.
using TypeExecuteurRequete = bool (*)(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);
TypeExecuteurRequete DefinirExecuteurRequete(TypeExecuteurRequete Executeur);

// Whether a file lies on a file system of another machine or of a user's session (NFS, SMB/CIFS,
// FUSE), which a service may not serve a base from: the file system's type as statfs tells it,
// unless set (tests set their own). Answers the previous one.
using TypeSondeSystemeReseau = bool (*)(const std::string& Fichier);
TypeSondeSystemeReseau DefinirSondeSystemeReseau(TypeSondeSystemeReseau Sonde);
// The probe's answer for Fichier.
bool SurSystemeFichiersReseau(const std::string& Fichier);

class TFormServeurPrincipalNouveau {
 public:
  // In state DeconnecteDuControleur, told to the service manager; its trace "TraceEvents" on the
  // server's trace file at NiveauTrace (0: off). The data server and the controller link are made
  // on Boucle, partners of each other, the data server being the model's (`ServeurDonnees`).
  // Affichage (not owned; null: the headless one) outlives this object.
  explicit TFormServeurPrincipalNouveau(plateforme::IBoucle& Boucle, int32_t NiveauTrace = 0,
                                        IAffichageServeur* Affichage = nullptr);
  ~TFormServeurPrincipalNouveau();
  TFormServeurPrincipalNouveau(const TFormServeurPrincipalNouveau&) = delete;
  TFormServeurPrincipalNouveau& operator=(const TFormServeurPrincipalNouveau&) = delete;

  TVxServeurDonnees& ServeurDonnees() { return *FServeurDonnees; }
  TVxClient& ClientControleur() { return *FClientControleur; }

  TypeEtatServeurPrincipal Etat() const { return FEtat; }
  // ServeurInactif while the controller link's TCP is down reads RechercheSuspendue. Traces
  // "Changement d'état <old> -> <new>", stores it and tells the service manager and the display;
  // the first ServeurActif also tells the service manager that the server is ready.
  void ChangerEtat(TypeEtatServeurPrincipal Nouveau);
  // The operator's stop (the login window's Annuler, the settings' button): the search is suspended
  // and stays so until he starts the link again, whereas a suspension of the sequence resumes after
  // the pause.
  void SuspendreParOperateur();
  bool SuspenduParOperateur() const { return FSuspensionOperateur; }
  // The idle handler: one step of the start-up sequence; Termine cleared when the state changed.
  // The display's menus then follow the state.
  void Idle(TApplicationVelto& Emetteur, bool& Termine);
  // One step, for callers without an application object.
  bool Etape();
  // Loads the planning of that profile; False when refused.
  bool ChargerPlanning(int32_t Numero);
  // Unloads the planning served (a base to save is saved first); True when none is left loaded.
  bool DechargerPlanning();
  // Opens a base for the served planning: refused in service mode on a network file system.
  bool OuvrirBase(const std::string& Fichier);
  // Whether the person at the console may act: accepted unless DemanderLoginAdministrateur is set;
  // when it is (the flag cleared), SurConfirmerMotDePasse decides, in mode 0 when Forcer, mode 1 for
  // a profile (NumeroProfil not 0), else mode 2; refused without it (nobody can type a password).
  bool VerifierLoginAdministrateur(bool Forcer, int32_t NumeroProfil);
  // The password confirmation (Mode, NumeroProfil): the console binds its login window, tests a
  // routine of theirs; empty without a console.
  std::function<bool(int32_t Mode, int32_t NumeroProfil)> SurConfirmerMotDePasse;
  // What a login refused by the controller (not "already logged in") does once its message is told
  // and the state is back at ConnexionPrete: by default the program ends (77) through SurEchecFatal,
  // nobody being there to type another; a console empties it, so that its login window asks again.
  std::function<void()> SurLoginRefuse;
  // The display told from now on (not owned; null: the headless one again). For a window made after
  // this object; it must outlive the object or be taken back before it goes.
  void DefinirAffichage(IAffichageServeur* Affichage);
  IAffichageServeur& Affichage() { return *FAffichage; }
  // Writes a line to the window's trace (when on).
  void Tracer(std::string_view Ligne);

  // The address the data server listens on, TCP and presence alike ("0.0.0.0", the default: every
  // interface), from its next activation.
  void DefinirAdresseEcoute(const std::string& Adresse);
  // The settings of both network components and of the search (read at creation, written at the
  // end by the program).
  void LireParametres(TRegistre& Registre);
  void EcrireParametres(TRegistre& Registre);

  // --- Handlers of the data server (bound at creation; public for the console and the tests)
  void ServeurDonneesExecuterRequete(TVxClientServeur& Emetteur, int32_t Client, uint32_t CodeRequete,
                                     int32_t Valeur, std::span<const uint8_t> Parametre);
  bool ServeurDonneesSurRequeteActivationTcp();
  bool ServeurDonneesSurRequeteDesactivationTcp();
  void ServeurActivationChange();
  void ServeurBaseChargeeChange();
  void ServeurNomBaseChange();
  // The server's exclusive mode changed: write-through off while it holds, and the journal's line of
  // entering or leaving it, the changes said saved when the requester's kind (Genre) is not 0.
  void ServeurDonneesSurChangementModeExclusif(bool Exclusif, uint8_t Genre);
  void ServeurSurChangementBaseUtilisateurs();

  bool DesactivationSilencieuse = false;
  bool EnIdle = false;
  bool LoginConnu = false;
  bool RechercheUdp = true;
  bool ControleurRefuse = false;
  bool DemanderLoginAdministrateur = false;
  bool Visible = false;
  // Service mode: a base on a network file system is refused; no login can be typed.
  bool ModeService = false;
  // The controller login.
  std::string CodeApplication = "SPR";
  std::string GenreUtilisateur;
  std::string Login;
  std::string MotDePasse;
  // The session state asked of the controller at login (a TypeStatutConnection).
  uint8_t EtatDemandeLogin = 0;
  // The server profile named on the command line, consumed by the sequence.
  std::string ProfilALancer;
  // The automatic export's folder the settings give to every base opened (empty: none).
  std::string DossierExportQuivel;
  // The base given on the command line (--base): the first planning loaded serves it, whatever base
  // the planning named; empty once used.
  std::string BaseImposee;
  // True while that base opens: an opened base is published to the planning (its profile names
  // it), except this one, served for this run only.
  bool OuvertureBaseImposee = false;
  // The current profile saved when the link was lost; zero-filled otherwise.
  TypeProfilServeur CopieProfilCourant{};
  // The base's globals of the program (null: none, as in some tests).
  TFicheGlobales* Fiche = nullptr;
  // What the program cannot go on from: the exit status (sysexits) and one line saying what failed
  // and what to do. Called once; the program ends.
  std::function<void(int Code, const std::string& Ligne)> SurEchecFatal;
  // Service mode: ends the program (status 69) when no login was accepted within DelaiMs.
  void ArmerAttenteControleur(uint32_t DelaiMs);

  // --- The automatic export for Quivel (the base's settings; the globals route their changes here)
  // Arms the export timer from the open base's settings: mode 2 at the next `Heure` (today, or
  // tomorrow when that is not later than now), mode 3 every `NombreHeures` hours; stopped otherwise,
  // without a base, or while the export is off.
  void ProgrammerExportAutomatique();
  // The timer's event: the export with the base's settings in their own mode, then re-armed. Fired
  // inside a wait (a request running under it), the export is held until the loop is idle at its
  // outermost level: it swaps every table.
  void TimerExportAutoQuivelTimer();
  plateforme::IMinuterie& TimerExportAutoQuivel() { return *FTimerExportAutoQuivel; }
  // An export held back until the next idle pass.
  bool ExportEnAttente() const { return FExportEnAttente; }

  uint32_t PauseReprise() const { return FPauseReprise; }

  // --- The automatic backup and archive (the open base's settings, base/Sauvegardes.h)
  // Re-arm their timers for the next backup or archive; one already due is made at once, and the
  // next one (a period on, or the archive's time of day tomorrow) written into the base's header.
  // A period of more than 23 hours is a day. The interval is the whole time left, days included.
  void ProgrammerSauvegarde();
  void ProgrammerArchivage();
  // The event of both timers: Tag 1 backs up, tag 2 archives, then the schedule moves on and the
  // timer is re-armed. A firing inside a wait (a request running) is held until the next idle pass
  // at the outermost level: the copy closes and reopens the base's files.
  void TimerSauvegardesEtArchivagesTimer(int32_t Tag);
  plateforme::IMinuterie& TimerSauvegarde() { return *FTimerSauvegarde; }
  plateforme::IMinuterie& TimerArchivage() { return *FTimerArchivage; }

  // --- The connection journal (users/ParametreSecuriteClientServeur.h)
  // Runs its timer while the security parameters keep a journal, at their interval; stops it
  // otherwise. For the security settings to call after a change.
  void ArmerJournalConnexions();
  // The security settings' new text: given to the parameters (`Appliquer`), then the journal's
  // timer armed again for the level now in force. A text refused raises with nothing changed, the
  // timer included, so that the settings window tells it and shows the text in force again.
  void AppliquerParametresSecurite(const std::string& Texte);
  // Each firing: one snapshot of the connections; a failure is traced, the timer runs on.
  void EnregistrementConnexionClientServeur();
  plateforme::IMinuterie& TimerEnregistrementconnexionclientserveur() { return *FTimerJournalConnexions; }

 private:
  void TraiterReponseLogin(uint8_t Etat, uint8_t Raison);
  void TraiterLienPerdu();
  // Arms the pause, then runs Suite in state Attendu (nothing when the state moved meanwhile).
  void ReprendreApresPause(TypeEtatServeurPrincipal Attendu, TypeEtatServeurPrincipal Suite);
  void DechargerForcement();
  void EchecFatal(int Code, const std::string& Ligne);
  void Message(const std::string& Texte, const std::string& Titre = {}, int32_t DelaiMs = 0);
  // The security parameters put in force on the data server's black list and presence limiter.
  void ChargerParametresSecurite();
  void ExecuterExportAutomatique();
  bool RequeteEnCours() const;
  void ArreterSauvegardes();
  void ProgrammerCopie(bool Sauvegarde);

  plateforme::IBoucle& FBoucle;
  TypeEtatServeurPrincipal FEtat = TypeEtatServeurPrincipal::DeconnecteDuControleur;
  TTraceSimple* FTrace = nullptr;
  TAffichageSansFenetre FSansFenetre;
  IAffichageServeur* FAffichage;
  TClassLimitationDemandeDePresence FLimitationPresence;
  std::unique_ptr<TVxServeurDonnees> FServeurDonnees;
  std::unique_ptr<TVxClient> FClientControleur;
  std::unique_ptr<plateforme::IMinuterie> FMinuteriePause;
  std::unique_ptr<plateforme::IMinuterie> FMinuterieAttenteControleur;
  std::unique_ptr<plateforme::IMinuterie> FTimerExportAutoQuivel;
  std::unique_ptr<plateforme::IMinuterie> FTimerSauvegarde;
  std::unique_ptr<plateforme::IMinuterie> FTimerArchivage;
  std::unique_ptr<plateforme::IMinuterie> FTimerJournalConnexions;
  // Tags of the backup (1) and archive (2) firings held back until the next idle pass.
  bool FSauvegardeEnAttente[2] = {false, false};
  bool FExportEnAttente = false;
  // The last activation was refused by its handler (not by a port held elsewhere).
  bool FActivationRefusee = false;
  bool FLogueUneFois = false;
  // The controller refused the login known: not sent again until given again.
  bool FLoginRefuse = false;
  // The controller's refusal of this server's address was told, and the link not made since.
  bool FAdresseRefuseeDite = false;
  bool FEchecFatal = false;
  uint32_t FPauseReprise = PauseRepriseInitialeMs;
  TVxClient* FClientPrecedent = nullptr;
  bool FDestruction = false;
  bool FSuspensionOperateur = false;
};
