// What the programs write for a person (their usage, standard error, the journal): the texts of the
// language module in UTF-8, with plain line breaks; and the options every program takes.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/FichierPrive.h"
#include "runtime/Formatage.h"
#include "runtime/Protocole.h"
#include "runtime/Unites.h"

// A text of the system (Windows-1252, CR LF allowed) as a terminal shows it: UTF-8, LF.
std::string VersConsole(std::string_view Texte);

// The text of Cle as VersConsole gives it, formatted with Arguments (runtime/Formatage.h; their
// texts in UTF-8); the key itself when the module has no text for it or the units that load it have
// not started (`TLangueConsole`).
std::string TexteConsole(std::string_view Cle, std::initializer_list<TypeArgumentFormat> Arguments = {});

// The units up to the language module, started for a program that ends before it starts its own
// (a usage error, --help): nothing is started when the dictionary already stands.
class TLangueConsole {
 public:
  TLangueConsole();
  ~TLangueConsole();
  TLangueConsole(const TLangueConsole&) = delete;
  TLangueConsole& operator=(const TLangueConsole&) = delete;

 private:
  TSequenceUnites FUnites;
};

// The exit status of a command line refused (sysexits.h's EX_USAGE), for every program.
inline constexpr int SortieLigneDeCommande = 64;

// The answer of the program Programme to --help (also -h and --aide) and --version among Arguments
// (without the program's path): the usage of key CleUsage on standard output, or "Programme" and
// the version of Genre; the exit status then, nothing when neither is asked.
std::optional<int> RepondreOptionsCommunes(std::string_view Programme, std::span<const std::string> Arguments,
                                           std::string_view CleUsage, TypeGenreProcess Genre);

// Tells on standard error, after the program's name, a settings file's line that cannot be read: what
// a program registers with the settings store (platform/Reglages.h), which tells each line once.
void SignalerLigneReglagesIllisible(const std::string& Fichier, int Ligne);

// "Programme: Erreur" then the usage of CleUsage on standard error; answers SortieLigneDeCommande.
int RefuserLigneDeCommande(std::string_view Programme, std::string_view Erreur, std::string_view CleUsage);

// Why the private file Chemin was refused (platform/FichierPrive.h), in the system's text
// (Windows-1252) from the language module; CleQuoi is the key of what the file is ("the users file").
std::string TexteErreurFichierPrive(const plateforme::TypeErreurFichierPrive& Erreur, std::string_view CleQuoi,
                                    const std::string& Chemin);
