// The stand-in controller's users file: its users base (server profiles, user groups, users,
// assignments), one record a line, fields separated by a tab, texts in Windows-1252.
//
//   profil      NUMBER NAME PORT [BASE [HOST]]   (written: profil HEX, the whole 640-byte record)
//   groupe      NUMBER KIND NAME [RIGHTS-HEX]    (kind 0 to 3; no rights: every right)
//   utilisateur NUMBER CODE LOGIN ADMIN MODIFIABLE PASSWORD-HOLDER-HEX NAME [FREE-TEXT]
//   affectation NUMBER PROFILE GROUP USER
//
// Blank lines and lines starting with '#' are skipped. A password is kept only as its coded holder
// (runtime/Protocole.h), never in clear. The file holds secrets: it is read only with mode 0600 or
// 0400 and the owner's account (platform/FichierPrive.h), and rewritten whole and at once.
//
// Two writers would lose each other's changes (each rewrites the file from its own tables): the
// controller holds the file's lock (FILE.verrou beside it) while it serves, and the tool that adds a
// user takes it for its read, change and rewrite, so the second of two is refused and changes nothing.
#pragma once

#include <string>
#include <string_view>

#include "platform/FichierVerrou.h"

// Takes the lock of the users file Chemin in Verrou, without waiting. False, with Erreur, when it
// cannot; `Verrou.VerrouRefuse()` then tells that another process holds it.
bool VerrouillerFichierUtilisateurs(const std::string& Chemin, plateforme::TFichierVerrou& Verrou, std::string& Erreur);

// Empties the four tables, then fills them from Chemin. False, with Erreur (the line's number and
// why), when the file is refused or a line is not understood; the tables are then empty.
bool ChargerFichierUtilisateurs(const std::string& Chemin, std::string& Erreur);

// The four tables as the file's text, in number order.
std::string TexteFichierUtilisateurs();

// Rewrites Chemin from the four tables, atomically, mode 0600.
bool EnregistrerFichierUtilisateurs(const std::string& Chemin, std::string& Erreur);

// Fills the tables from a file's text; False with Erreur at the first line not understood (the
// tables then hold the lines before it).
bool LireTexteFichierUtilisateurs(std::string_view Texte, std::string& Erreur);
