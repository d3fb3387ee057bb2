// The controller credentials of a server that runs as a service.
//
// A service logs in to the controller without anyone to type a password. The credentials never
// travel on the command line, which every user of the machine can read: they lie in a file that
// only the server's account may read, holding the credentials text ("<length of the login>
// <login><password>") scrambled by `BrouillerChaine`. Under systemd the unit loads that file as a
// credential, found in $CREDENTIALS_DIRECTORY; elsewhere `--identifiants` names it. A file that
// another account owns, or that the group or others may read or write, is refused: a secret that
// someone else could have read or replaced is not used.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/ServiceNT.h"

// The file to read: Explicite when given, else $CREDENTIALS_DIRECTORY/kyserveur-identifiants when
// that variable is set, else empty (none).
std::string FichierIdentifiantsService(std::string_view Explicite);

// Reads the credentials of Chemin. Nothing, with Erreur saying why, when the file cannot be opened,
// is not a plain file, belongs to another account than the effective one, has any permission for
// its group or others, is larger than 4 KiB, or does not hold a scrambled credentials text.
std::optional<TypeIdentifiantsService> LireFichierIdentifiants(const std::string& Chemin, std::string& Erreur);

// Writes the credentials into Chemin with mode 0600, atomically (a temporary file in the same
// folder, synced, renamed over it). False, with Erreur, when anything failed (Chemin is then as
// it was).
bool EcrireFichierIdentifiants(const std::string& Chemin, const TypeIdentifiantsService& Identifiants,
                               std::string& Erreur);

// The credentials text with the password replaced by asterisks, for traces.
std::string IdentifiantsMasques(const TypeIdentifiantsService& Identifiants);
inline constexpr char MotDePasseMasque[] = "********";
