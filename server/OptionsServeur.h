// The command line of the server program.
//
//   kyserveur [--profil NOM | NOM] [--base CHEMIN] [--controleur ADRESSE[:PORT]]
//             [--recherche-udp 0|1] [--port-udp PORT] [--adresse-ecoute ADRESSE] [--reglages DOSSIER]
//             [--traces DOSSIER] [--identifiants FICHIER] [--daemon | -svc | /svc]
//   kyserveur --unite-systemd [--profil NOM] [--identifiants FICHIER]
//   kyserveur --ecrire-identifiants FICHIER     (login and password read from standard input)
//   kyserveur --version | --aide
//
// --port-udp: the UDP port on which the served planning answers presence searches (clients find it
// by its name there); without it, the settings' port ("Port UDP Serveur"), else 49100.
// --adresse-ecoute: the IPv4 address the data server listens on, TCP and presence alike (127.0.0.1:
// this machine only); without it, every interface.
// An option takes its value as the next argument or after "=". The one positional argument is
// the server profile, as the product always took it; a second one (where the product took the
// controller's credentials) is refused, since credentials on a command line can be read by every
// user of the machine.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// What the program is asked to do.
enum class TypeCommandeServeur : uint8_t {
  CS_Servir,              // run the server
  CS_Version,             // print the version
  CS_Aide,                // print the usage
  CS_UniteSystemd,        // print a systemd unit
  CS_EcrireIdentifiants,  // write a credentials file
  CS_CreerBase,           // create an empty base
};

// The exit statuses (those of sysexits.h that the server uses).
inline constexpr int SortieNormale = 0;
inline constexpr int SortieUsage = 64;
inline constexpr int SortieLoginRefuse = 77;
inline constexpr int SortieConfiguration = 78;

struct TypeOptionsServeur {
  TypeCommandeServeur Commande = TypeCommandeServeur::CS_Servir;
  bool ModeService = false;  // --daemon, -svc or /svc
  std::string Profil;
  std::string Base;
  std::string AdresseControleur;            // empty: the settings' address
  std::optional<uint16_t> PortControleur;   // when given with the address
  std::optional<bool> RechercheUdp;
  std::optional<uint16_t> PortUdp;          // --port-udp: the planning's presence port
  std::string AdresseEcoute;                // --adresse-ecoute: a dotted IPv4 address; empty: every interface
  std::string Reglages;
  std::string Traces;
  std::string Identifiants;  // the credentials file (--identifiants or --ecrire-identifiants)
};

// The options of Arguments (without the program's path). Nothing, with Erreur saying why, when an
// option is unknown, lacks its value or has a wrong one, or a second positional argument is given.
std::optional<TypeOptionsServeur> AnalyserOptionsServeur(std::span<const std::string> Arguments, std::string& Erreur);

// The usage text printed by --aide and after a usage error.
std::string_view TexteUsageServeur();
