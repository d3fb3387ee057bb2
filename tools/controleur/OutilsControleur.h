// The command line of kycontroleur, and the addition of a user to its users base.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ProfilProtocole.h"

struct TypeNouvelUtilisateur {
  std::string Code;  // empty: no user to add
  std::string Login;
  std::string Nom;   // empty: the login
  bool Administrateur = false;
  // With --groupe: the group the user gets on that server profile (numbers; 0: none).
  int32_t Profil = 0, Groupe = 0;
};

struct TOptionsControleur {
  std::string Utilisateurs;
  std::string PortTcp = PortTcpControleurParDefaut;
  std::string PortUdp = PortUdpControleurParDefaut;  // "-": no UDP presence
  std::string AdresseEcoute;                          // a dotted IPv4 address; empty: every interface
  std::vector<std::string> Serveurs;                  // none given: the loopback address
  TypeNouvelUtilisateur Nouveau;
};

// False, with Erreur, for an unknown or incomplete option, a listening address that is not a dotted
// IPv4 address, or without --utilisateurs.
bool AnalyserOptionsControleur(const std::vector<std::string>& Arguments, TOptionsControleur& Options,
                               std::string& Erreur);

// Adds the user to the tables with the next free number and the password's coded holder (no
// password: the no-password marker). False, with Erreur, for a code of 1 to 3 characters already
// held, a login already held, or a password longer than a holder keeps, and, when a group is asked,
// for a profile or a group not in the file (nothing added then).
bool AjouterUtilisateurFichier(const TypeNouvelUtilisateur& Nouveau, std::string_view MotDePasse,
                               std::string& Erreur);
