// The application classes of the server program.
//
// `TApplicationCommuneVelto` adds the service operations run behind the wait screen, with their
// last results; `TApplicationKy` is the product's family class; `TApplicationServeur` is the
// server: its service identity, and its initialisation, which switches the verification service
// off, names the supervisor as the current user, registers the program's version with the
// settings, installs the header reader and writer, creates the main object and the base's globals
// and, in service mode, reads the controller credentials from the service's credentials file.
// Its finalisation tells the service manager that the server stops and unloads the planning.
//
// Nothing here shows a window: messages and reports go to the operator log, and in service mode
// every question of the program answers its default without waiting for anybody.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/Boucle.h"
#include "platform/SignalBoucle.h"
#include "runtime/ApplicationVelto.h"
#include "runtime/ServiceNT.h"
#include "network/VxServeurDonnees.h"
#include "server/ConsoleServeur.h"
#include "server/FicheGlobales.h"
#include "server/FormServeurPrincipal.h"
#include "server/OptionsServeur.h"

// A configuration the server cannot run with (exit status 78).
class EErreurConfiguration : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command line the server cannot run with (exit status 64).
class EErreurUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TApplicationCommuneVelto : public TApplicationDBVelto {
  KY_CLASSE(TApplicationCommuneVelto, TApplicationDBVelto)
 public:
  void AfficherMessageApplication(std::string_view Titre, std::string_view Texte) override;
  void AfficherRapport(std::string_view Titre, std::string_view Texte) override;

  // The service operations behind the wait screen; each answers and keeps its result.
  bool InstallerServiceAvecAttente();
  bool DesinstallerServiceAvecAttente();
  bool SupprimerServicesAvecAttente(std::string_view NomPartiel);

  uint8_t ResultatInstallation() const { return FResultatInstallation; }
  uint8_t ResultatDesinstallation() const { return FResultatDesinstallation; }
  uint8_t ResultatSuppressionServices() const { return FResultatSuppressionServices; }
  const std::string& NomPartielSuppression() const { return FNomPartielSuppression; }

 private:
  uint8_t FResultatInstallation = 0;
  uint8_t FResultatDesinstallation = 0;
  uint8_t FResultatSuppressionServices = 0;
  std::string FNomPartielSuppression;
};

class TApplicationKy : public TApplicationCommuneVelto {
  KY_CLASSE(TApplicationKy, TApplicationCommuneVelto)
};

class TApplicationServeur : public TApplicationKy {
  KY_CLASSE(TApplicationServeur, TApplicationKy)
 public:
  TApplicationServeur();
  ~TApplicationServeur() override;

  // "SERVEURKY50Service" and "Velto - Serveur KY50", followed by the profile (its number when a
  // planning is served, else the name given on the command line); the description's text; the
  // parameters: the profile's name, quoted, when there is one. Never any credentials.
  void DefinirIdentiteService() override;
  void Initialiser() override;
  void Finaliser() override;

  TFormServeurPrincipalNouveau* FormServeurPrincipal() const { return FForm.get(); }
  TFicheGlobales* FicheGlobales() const { return FFiche.get(); }
  // The title shown for the program.
  const std::string& Titre() const { return FTitre; }

 protected:
  int CodeSortieEchecInitialisation(const std::exception* Exception) const override;

 private:
  // Step 6 in service mode: the credentials from the service's file.
  void LireIdentifiantsService();
  // The operator's asks by signal, run when the loop is idle (between two requests): SIGUSR1 a whole
  // save of the served base, SIGUSR2 a copy of it beside it ("<base>-copie.SMP"). Each outcome is
  // one line of the server's trace.
  void ExecuterDemandesSignaux();

  std::string FTitre;
  std::unique_ptr<TFormServeurPrincipalNouveau> FForm;
  std::unique_ptr<TFicheGlobales> FFiche;
  IFicheGlobales* FFichePrecedente = nullptr;
  std::unique_ptr<TConsoleServeur> FConsole;
  IConsoleBase* FConsolePrecedente = nullptr;
  TypeCrochetReponseRequete FCrochetPrecedent = nullptr;
  std::unique_ptr<plateforme::IMinuterie> FSurveillance;
  // The checkpoint of the write-ahead log at idle (model/tables/EcritureLignes.h).
  static constexpr uint32_t DelaiPointControleMs = 1000;
  std::unique_ptr<plateforme::IMinuterie> FPointControle;
  bool FJournalAvant = false;
  std::unique_ptr<plateforme::TSignalSurBoucle> FSignalEnregistrer, FSignalCopier;
  bool FEnregistrementDemande = false, FCopieDemandee = false;
  bool FInitialise = false;
};

// A new empty base at Chemin, saved and closed, for a planning the daemon will serve (a headless
// server has no console button to make one). Refuses a path that holds a base: nothing is replaced.
// SortieNormale, or SortieConfiguration with Erreur.
int CreerBaseVide(const std::string& Chemin, std::string& Erreur);
// Runs Action as the program's base commands run outside a served planning: the server's own account
// as the current user, the program's version registered, the header's reader and writer installed and
// a globals' sheet on the current event loop; all given back after. Answers Action's answer. A
// read-only Action (a verification) runs on the settings' defaults: the settings are not opened,
// so that nothing is written there.
bool ExecuterHorsService(const std::function<bool()>& Action, bool LectureSeule = false);

// The options the program was started with (set by the entry before the application is made).
void DefinirOptionsServeur(const TypeOptionsServeur& Options);
const TypeOptionsServeur& OptionsServeur();

// The profile whose planning is served, as the service's identity names it: its number and name,
// or a number of 0 when none. The start-up sequence sets the routine; none: no planning served.
struct TypeProfilServi {
  int32_t Numero = 0;
  std::string Nom;
};
using TypeRoutineProfilServi = TypeProfilServi (*)();
void DefinirRoutineProfilServi(TypeRoutineProfilServi Routine);

// The service of the planning of a profile: "SERVEURKY50Service" followed by the profile's number
// when known (not 0), else by "-" and its name; "Velto - Serveur KY50" followed by its name; the
// description's text; the parameters: the name, quoted. Without a name, the generic service.
TServiceNTVelto IdentiteServicePlanning(int32_t Numero, const std::string& NomProfil);
// The systemd unit that serves the planning of Profil with the installed program
// (server/Installation.h), reaching the controller at Controleur (its default when empty), its
// credentials loaded from FichierIdentifiants (FichierIdentifiantsUniteParDefaut when empty): what
// `kyserveur --unite-systemd --profil` prints. Without a profile, the template unit
// "kyserveur@.service", whose instance is the planning: what `make install` installs. Nothing, with
// Erreur, when refused.
std::optional<std::string> UniteSystemdPlanning(const std::string& Profil, const std::string& Controleur,
                                                std::string_view FichierIdentifiants, std::string& Erreur);
inline constexpr char FichierIdentifiantsUniteParDefaut[] = "/etc/kyserveur/identifiants";

// The application object as the common class; std::bad_cast when it is not one.
TApplicationCommuneVelto* ApplicationCommune();
// The application object as the server; null when it is not one.
TApplicationServeur* ApplicationServeur();

// The size in kilobytes past which the trace file is turned (runtime/TraceSimple.h): an integer of
// the server's key, 0 for never, the default (10 MB) when absent or below 0.
inline constexpr char NomReglageTailleTraces[] = "Taille Maximale Traces Ko";

// The settings key of the server ("Traces" and the sub-key "Connexion").
inline constexpr char CleRegistreServeur[] = "SOFTWARE\\Veltoria\\Corvala\\Serveur";
