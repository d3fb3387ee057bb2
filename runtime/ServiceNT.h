// The service that the server runs as, and the service manager's operations.
//
// One server profile is served by one service. On Linux the service manager is systemd: the
// program does not register itself with it (an administrator installs a unit file), so the
// manager's query and removal operations answer as when no manager can be reached (only tests
// register one, `IGestionnaireServices`), and the installation becomes the text of a unit file that
// the program prints. A service is recognised
// by its command line ("--daemon", or "svc" after "-" or "/", in any case), never by the account it
// runs under; its stop comes as SIGTERM to the event loop, with no thread of its own.
//
// The service's identity (name, display name, description, parameters) and its credentials text
// (the controller's login and password, "<length of the login> <login><password>") are the same
// as on the product's other platforms.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The service object of the application.
class TServiceNTVelto {
 public:
  std::string Nom;          // the service name
  std::string Libelle;      // the display name
  std::string Description;
  std::string Parametres;   // the program's arguments before the service switch
  uint8_t Arrete = 0;       // the stop has begun
  uint8_t ModeService = 0;  // the program runs as a service
};

// An installed service as the manager lists it.
struct TypeServiceInstalle {
  std::string Nom;
  std::string Libelle;
  std::string LigneCommande;  // the registered command line
};

// A service manager that the class operations can reach. The program registers none (systemd is
// not asked by it); tests register one of their own to run the console's service commands.
class IGestionnaireServices {
 public:
  virtual ~IGestionnaireServices() = default;
  // Creates the service under its identity with the command line of the program; True when made.
  virtual bool Creer(const TServiceNTVelto& Service) = 0;
  virtual bool Supprimer(std::string_view Nom) = 0;
  // The service's state (1 stopped to 7 paused), 0 when it cannot be read.
  virtual int32_t Etat(std::string_view Nom) = 0;
  virtual std::vector<TypeServiceInstalle> Enumerer() = 0;
  // The pause that lets a removal take effect before the state is read again.
  virtual void AttendreSuppression() {}
};
// Registers the manager the operations reach (null: none). Answers the previous one.
IGestionnaireServices* DefinirGestionnaireServices(IGestionnaireServices* Gestionnaire);

// A snapshot of the installed services (empty without a manager).
class TListeServices {
 public:
  void Enumerer();
  int32_t Nombre() const { return static_cast<int32_t>(FServices.size()); }
  // Entry N from 1; null outside 1..Nombre.
  const TypeServiceInstalle* Element(int32_t N) const {
    return N >= 1 && N <= Nombre() ? &FServices[static_cast<size_t>(N - 1)] : nullptr;
  }

 private:
  std::vector<TypeServiceInstalle> FServices;
};

// Class operations over the service manager. Without one every query answers False, 0 or nothing,
// as the product does where services do not exist.
class TServiceControlManager {
 public:
  TServiceControlManager() = delete;

  // A manager can be reached.
  static bool AdvapiDisponible();
  // Refused in service mode.
  static bool Installer(const TServiceNTVelto& Service);
  static bool Desinstaller(const TServiceNTVelto& Service) { return SupprimerService(Service.Nom); }
  static bool SupprimerService(std::string_view Nom);
  // The service's state: 1 stopped, 2 start pending, 3 stop pending, 4 running, 5 continue pending,
  // 6 pause pending, 7 paused; 0 when it cannot be read.
  static int32_t EtatService(std::string_view Nom);
  static int32_t EtatService(const TServiceNTVelto& Service) { return EtatService(Service.Nom); }
  static bool EstInstalle(std::string_view Nom) { return EtatService(Nom) != 0; }
  static bool EstInstalle(const TServiceNTVelto& Service) { return EstInstalle(Service.Nom); }
  // Appends to the lists the product's services (display name beginning "Velto -") whose display
  // name holds NomPartiel (any when empty) and, with a FiltreProgramme, whose command line begins
  // with it, alone or quoted, without regard to case. True when any was added.
  static bool ListerServices(std::vector<std::string>& Noms, std::vector<std::string>& Libelles,
                             std::string_view FiltreProgramme, std::string_view NomPartiel);
  static bool ServiceExiste(std::string_view NomPartiel, std::string_view FiltreProgramme) {
    std::vector<std::string> Noms, Libelles;
    return ListerServices(Noms, Libelles, FiltreProgramme, NomPartiel);
  }
  // Removes the product's services whose display name holds NomPartiel, then tells through the
  // application's message what became of each, one line each by the state it is left in. Always False.
  static bool SupprimerServices(std::string_view NomPartiel);
  // The line of SupprimerServices for a service left in Etat (0 removed).
  static std::string TexteEtatSuppression(int32_t Etat, std::string_view Libelle);
};

// True when the command line (without the program's path) asks for service mode: "--daemon", or
// "svc" introduced by "-" or "/" in any case.
bool ArgumentsModeService(std::span<const std::string> Arguments);

// The controller's credentials of a service.
struct TypeIdentifiantsService {
  std::string Login;
  std::string MotDePasse;
};
// "<length of the login> <login><password>".
std::string ComposerIdentifiantsService(std::string_view Login, std::string_view MotDePasse);
// The reverse: the digits before the first blank are the login's length (0 when they are not a
// number, or more than the text holds: the login is then what there is), the login follows the
// blank, the password is the rest, cut to 255 characters.
TypeIdentifiantsService LireIdentifiantsService(std::string_view Texte);

// What a systemd unit of the service names.
struct TypeUniteSystemd {
  std::string Programme;     // the program, an absolute path
  std::string Profil;        // the planning served; empty: a template unit whose instance is the planning
  std::string Controleur;    // ADDRESS[:PORT] of the controller (a template's default); empty: this machine's
  std::string Identifiants;  // the controller credentials file, an absolute path
};
// The variable a template unit passes to --controleur, its default (this machine's controller) and
// the file of the machine's configuration folder that may set it for every planning.
inline constexpr char VariableControleurUnite[] = "KY_CONTROLEUR";
inline constexpr char ControleurUniteParDefaut[] = "127.0.0.1:49300";
inline constexpr char FichierEnvironnementUnite[] = "/etc/kyserveur/kyserveur.conf";
// The file name of the template unit.
inline constexpr char NomFichierModeleUnite[] = "kyserveur@.service";

// The text of a systemd unit that runs the service, its file name on a first comment line: the
// program with "--daemon --profil" and the planning (the instance name, "%I", for a template),
// "--controleur" and the controller's address (for a template, its variable, whose default the
// environment file may change) and "--recherche-udp 0", as the system account "kyserveur", in the state,
// logs and configuration folders "kyserveur" and with the hardening systemd offers a network
// daemon; its controller credentials are loaded from the credentials file. The exit statuses of a
// fault that a restart cannot mend (64, 77, 78) stop it; others restart it. Refused (nothing, Erreur
// says why) when a text holds a control character or the paths are not absolute.
std::optional<std::string> ComposerUniteSystemd(const TServiceNTVelto& Service, const TypeUniteSystemd& Unite,
                                                std::string& Erreur);
// The file name of the unit: the service name in lower case, then ".service".
std::string NomFichierUnite(const TServiceNTVelto& Service);
// Text as one argument of a unit's command line: between double quotes, with the unit file's
// escapes for quotes, backslashes, "%" and "$".
std::string ArgumentUnite(std::string_view Texte);
// The name of the credential that the unit loads and the program reads from $CREDENTIALS_DIRECTORY.
inline constexpr char NomIdentifiantsService[] = "kyserveur-identifiants";
