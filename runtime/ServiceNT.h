// The service that the server runs as, and the service manager's operations.
//
// One server profile is served by one service. On Linux the service manager is systemd: the
// program does not register itself with it (an administrator installs a unit file), so the
// manager's query and removal operations answer as when no manager can be reached, and the
// installation becomes the text of a unit file that the program prints. A service is recognised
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

// A snapshot of the installed services: always empty here.
class TListeServices {
 public:
  // Fills the snapshot: nothing can be listed.
  void Enumerer() {}
  int32_t Nombre() const { return 0; }
  // Entry N from 1: none.
  const std::string* Element(int32_t) const { return nullptr; }
};

// Class operations over the service manager. No manager can be reached: every query answers
// False, 0 or nothing, as the product does where services do not exist.
class TServiceControlManager {
 public:
  TServiceControlManager() = delete;

  static bool AdvapiDisponible() { return false; }
  static bool Installer(const TServiceNTVelto&) { return false; }
  static bool Desinstaller(const TServiceNTVelto& Service) { return SupprimerService(Service.Nom); }
  static bool SupprimerService(std::string_view) { return false; }
  // The service's state: 0 (cannot be read).
  static int32_t EtatService(std::string_view) { return 0; }
  static int32_t EtatService(const TServiceNTVelto& Service) { return EtatService(Service.Nom); }
  static bool EstInstalle(std::string_view Nom) { return EtatService(Nom) != 0; }
  static bool EstInstalle(const TServiceNTVelto& Service) { return EstInstalle(Service.Nom); }
  // Appends the product's services matching the filters to the lists: none; False.
  static bool ListerServices(std::vector<std::string>&, std::vector<std::string>&, std::string_view,
                             std::string_view) {
    return false;
  }
  static bool ServiceExiste(std::string_view NomPartiel, std::string_view FiltreProgramme) {
    std::vector<std::string> Noms, Libelles;
    return ListerServices(Noms, Libelles, FiltreProgramme, NomPartiel);
  }
  // Removes the product's services whose display name holds NomPartiel: none; always False.
  static bool SupprimerServices(std::string_view) { return false; }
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

// The text of a systemd unit that runs the service: the program at CheminProgramme with
// "--daemon --profil" Profil, as the system account "kyserveur", in the state, logs and
// configuration folders "kyserveur" and with the hardening systemd offers a network daemon; its
// controller credentials are loaded from FichierIdentifiants. The exit statuses of a fault that a
// restart cannot mend (64, 77, 78) stop it; others restart it. Refused (nothing, Erreur says why)
// when a text holds a control character, the paths are not absolute or no profile is given.
std::optional<std::string> ComposerUniteSystemd(const TServiceNTVelto& Service, std::string_view CheminProgramme,
                                                std::string_view Profil, std::string_view FichierIdentifiants,
                                                std::string& Erreur);
// The file name of the unit: the service name in lower case, then ".service".
std::string NomFichierUnite(const TServiceNTVelto& Service);
// Text as one argument of a unit's command line: between double quotes, with the unit file's
// escapes for quotes, backslashes, "%" and "$".
std::string ArgumentUnite(std::string_view Texte);
// The name of the credential that the unit loads and the program reads from $CREDENTIALS_DIRECTORY.
inline constexpr char NomIdentifiantsService[] = "kyserveur-identifiants";
