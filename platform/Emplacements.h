// Where the program keeps its settings store and its trace files on Linux.
//
// The original program wrote beside its executable and into the Windows registry; a packaged Linux
// program can do neither. Each place is decided here, once: an environment variable wins (so an
// operator, or a test, points the program at another folder), then a place the program set at
// start-up (from its own command line), then a built-in default that follows the usual Linux
// conventions (systemd's directories for a service, the XDG folders for a user). An account whose
// home folder is missing or not writable (a service account's "/nonexistent") gets the machine's
// folders, as an account without a home does.
//
//   KY_REGLAGES              folder holding both levels of the settings store
//   KY_REGLAGES_MACHINE      file of the machine level (wins over KY_REGLAGES)
//   KY_REGLAGES_UTILISATEUR  file of the user level (wins over KY_REGLAGES)
//   KY_TRACES                folder of the trace files
//   KY_ETAT                  folder of the server's state (security parameters, connection journals)
//   KY_LANGUES               folder of "Config.lng" and the language modules
//   KY_DONNEES               folder of the files the program makes for people (the HTML pages)
#pragma once

#include <string>

namespace plateforme {

// File of the machine level of the settings store, shared by every server of the machine.
// Default: /var/lib/kyserveur/Machine.reglages.
std::string FichierReglagesMachine();
// File of the user level of the settings store, the account's own.
// Default: $XDG_CONFIG_HOME/kyserveur/Utilisateur.reglages, else ~/.config/kyserveur/...
std::string FichierReglagesUtilisateur();
// Sets the two files from the program's own configuration; an empty text restores the default.
void DefinirFichiersReglages(const std::string& Machine, const std::string& Utilisateur);

// Folder of the trace files, with its final separator.
// Default: $LOGS_DIRECTORY (a systemd service), else $XDG_STATE_HOME/kyserveur/, else
// ~/.local/state/kyserveur/, else /var/log/kyserveur/.
std::string RepertoireTraces();
// Sets the folder from the program's own configuration; an empty text restores the default.
void DefinirRepertoireTraces(const std::string& Repertoire);

// Folder of what the server keeps between runs besides its settings ("serveur.txt", the folder
// "journaux"), with its final separator. Default: $STATE_DIRECTORY (a systemd service), else
// $XDG_STATE_HOME/kyserveur/, else ~/.local/state/kyserveur/, else /var/lib/kyserveur/.
std::string RepertoireEtat();
// Sets the folder from the program's own configuration; an empty text restores the default.
void DefinirRepertoireEtat(const std::string& Repertoire);

// Folder of the files the program makes for people to read or publish (the folder "Dossier_HTML"
// of the web pages), with its final separator. Default: $XDG_DATA_HOME/kyserveur/, else
// ~/.local/share/kyserveur/, else /var/lib/kyserveur/.
std::string RepertoireDonnees();
// Sets the folder from the program's own configuration; an empty text restores the default.
void DefinirRepertoireDonnees(const std::string& Repertoire);

// Folder of "Config.lng" and of the language modules, with its final separator: $KY_LANGUES, else
// the executable's folder when it holds "Config.lng" (a build), else "../share/kyserveur/" from the
// executable's folder when that holds it (an installed program: bin/ beside share/), else the
// executable's folder. Found from where the program is, never from where it was built.
std::string RepertoireLangues();

}  // namespace plateforme
