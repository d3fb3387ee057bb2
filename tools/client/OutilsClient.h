// The command line of kyclient, its credentials, and the lines it prints.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/ProfilProtocole.h"
#include "runtime/Version.h"

struct TOptionsClient {
  std::string Adresse;                 // --serveur ADDRESS:PORT
  std::string Port;
  std::string Chercher;                // --chercher NAME: the planning searched by UDP on loopback
  std::string PortUdp = PortUdpServeurDonneesParDefaut;  // --port-udp PORT: where the search is broadcast
  std::string Identifiants;            // --identifiants FILE, or "-" for standard input
  uint8_t Etat = 3;                    // --etat, a session state asked (3 DemandeModif)
  std::string Commande;                // utilisateurs, profils, requete, ecouter
  std::vector<std::string> Arguments;  // the command's
  std::optional<double> Pendant;       // --pendant S; ecouter without it listens until stopped, the others 10 s
  int Nombre = 0;                      // ecouter --nombre N (0: no bound)
  int PeriodeMs = 100;                 // sonder --periode MS
};

// False, with Erreur, for an unknown or incomplete option, a missing server (or search), credentials
// or command, both a server and a search, or a command unknown or with arguments it cannot take.
bool AnalyserOptionsClient(const std::vector<std::string>& Arguments, TOptionsClient& Options, std::string& Erreur);

// Code, login, password and second password, one a line (the last two may be missing or empty).
struct TIdentifiantsClient {
  std::string Code, Login, MotDePasse, MotDePasse2;
  ~TIdentifiantsClient();
};
// From a text; nothing when it holds no code and login.
std::optional<TIdentifiantsClient> LireIdentifiantsClient(std::string_view Texte);

// Whether a server's announced planning is the one searched: its name as announced, or without
// its ".SMP" extension.
bool PlanningCherche(std::string_view Annonce, std::string_view Cherche);

// CODE [VALUE] [DATA-HEX] of a request (CODE and VALUE decimal or 0x...).
struct TypeRequeteLigne {
  uint32_t Code = 0;
  int32_t Valeur = 0;
  std::vector<uint8_t> Donnees;
};
// From the arguments of `requete`; nothing when they are not one to three well-formed fields.
std::optional<TypeRequeteLigne> LireRequete(const std::vector<std::string>& Arguments);
// The requests of `flux`, one a line: CODE [VALUE [DATA-HEX|-]]; blank lines and lines starting with
// "#" are skipped. Nothing, with the line's number and text in Erreur, when a line is not a request:
// a stream is sent whole or not at all.
std::optional<std::vector<TypeRequeteLigne>> LireRequetesFlux(std::string_view Texte, std::string& Erreur);

// The lines printed for what a listening client receives.
std::string LigneOrdreModif(std::span<const uint8_t> Ordre);
std::string LigneOrdreModifUtil(std::span<const uint8_t> Ordre);
std::string LigneParametreRelaye(uint32_t Code, int32_t Valeur, std::span<const uint8_t> Donnees);
std::string Hexadecimal(std::span<const uint8_t> Octets);
// "MOT MAJOR.MINOR.RELEASE.BUILD TEXT" of a version (the text as it came, Windows-1252).
std::string LigneVersion(std::string_view Mot, const TypeVersion& Version);
