// The command line of the server program.
//
//   kyserveur [--profil NOM | NOM] [--base CHEMIN] [--controleur ADRESSE[:PORT]]
//             [--recherche-udp 0|1] [--port-udp PORT] [--adresse-ecoute ADRESSE] [--reglages DOSSIER]
//             [--traces DOSSIER] [--identifiants FICHIER] [--attente-controleur SECONDES]
//             [--daemon | -svc | /svc | --console [--galerie DOSSIER]]
//   kyserveur --unite-systemd [--profil NOM] [--controleur ADRESSE[:PORT]] [--identifiants FICHIER]
//   kyserveur --ecrire-identifiants FICHIER     (login and password read from standard input)
//   kyserveur --trace FICHIER                    (a trace file printed in UTF-8)
//   kyserveur --verifier CHEMIN | --reparer CHEMIN (a base verified on a copy, or repaired)
//   kyserveur --version | --help | --aide
//
// --port-udp: the UDP port on which the served planning answers presence searches (clients find it
// by its name there); without it, the settings' port ("Port UDP Serveur"), else 49100.
// --adresse-ecoute: the IPv4 address the data server listens on, TCP and presence alike (127.0.0.1:
// this machine only); without it, every interface.
// --base: the base served in this run, in place of the one the planning names; the planning keeps
// naming its own.
// --attente-controleur: how long a daemon waits at start for the controller (found, reached and
// logged in to) before it ends with status 69; 0 waits for ever. Once logged in, a lost controller
// is sought again without bound.
// --console: the same server with its windows on the desktop in place of the operator log; a
// person chooses the planning when none is named. Refused with --daemon, which nobody sits at.
// --unite-systemd: the unit of the planning NOM, or without a profile the template unit whose
// instance is the planning; either names the installed program and the controller (--controleur,
// else this machine's).
// --galerie: with --console only; SIGUSR1 then has the console picture each window of its gallery
// into that folder (a daemon's SIGUSR1 stays a save of its base).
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
  CS_AfficherTrace,       // print a trace file in UTF-8
  CS_VerifierBase,        // verify a base on a copy of its files
  CS_ReparerBase,         // repair a base, then verify it
};

// The exit statuses (those of sysexits.h that the server uses). A daemon ends with one of them, after
// one line on the standard error saying what failed and what to do, when it cannot start serving:
// 64 a wrong command line; 65 (--verifier, --reparer) defects found in a base, or left after its
// repair; 69 no controller within the start-up bound (--attente-controleur);
// 77 the controller refused its credentials; 78 a configuration it cannot serve with (credentials
// file, unknown profile, a base missing, damaged, held by another server or not writable).
inline constexpr int SortieNormale = 0;
inline constexpr int SortieUsage = 64;
inline constexpr int SortieDefauts = 65;
inline constexpr int SortieControleurInjoignable = 69;
inline constexpr int SortieLoginRefuse = 77;
inline constexpr int SortieConfiguration = 78;

// The start-up bound of a daemon without --attente-controleur.
inline constexpr uint32_t AttenteControleurParDefautS = 60;

struct TypeOptionsServeur {
  TypeCommandeServeur Commande = TypeCommandeServeur::CS_Servir;
  bool ModeService = false;  // --daemon, -svc or /svc
  bool Console = false;      // --console
  std::string Profil;
  std::string Base;
  std::string AdresseControleur;            // empty: the settings' address
  std::optional<uint16_t> PortControleur;   // when given with the address
  std::optional<bool> RechercheUdp;
  std::optional<uint16_t> PortUdp;          // --port-udp: the planning's presence port
  std::string AdresseEcoute;                // --adresse-ecoute: a dotted IPv4 address; empty: every interface
  std::string Reglages;
  std::string Traces;
  std::string Trace;         // --trace: the trace file to print
  std::string Identifiants;  // the credentials file (--identifiants or --ecrire-identifiants)
  std::string Galerie;       // --galerie: where the console writes its windows' pictures
  uint32_t AttenteControleurS = AttenteControleurParDefautS;  // 0: no bound
};

// The options of Arguments (without the program's path). Nothing, with Erreur saying why, when an
// option is unknown, lacks its value or has a wrong one, a second positional argument is given,
// --console comes with a service, a systemd unit with a service, --galerie without
// --console or with another command than serving, or --verifier or
// --reparer comes twice, with --base, with another command, with a service or with --console.
std::optional<TypeOptionsServeur> AnalyserOptionsServeur(std::span<const std::string> Arguments, std::string& Erreur);

