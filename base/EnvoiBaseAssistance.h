// A base sent to the maker's support service: the base compacted into a zip archive in a working
// folder, and an HTML mail carrying the sender's particulars with the archive attached
// (base/CourrierHTML.h).
//
// The particulars are collected by the console's dialog (`IDialoguesCourrier`, base/DialoguesCourrier.h);
// without one nothing is sent. The mail leaves off the loop: `EnvoyerBaseAssistance` answers once the
// mail is on its way, and the user is told whether it left when the outcome arrives. Nothing of the
// particulars is stored; the archive stays in the working folder, replaced by the next sending of a
// base of the same name.
//
// How it fails: a base that could not be compacted is not mailed, and the user is told why; the
// mail's own failures come back as `TCourrierHTML`'s text. The particulars the user typed enter the
// HTML escaped, so they never become markup.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Version.h"

// Where the installation's customer data are read (machine level): "NumeroClient" (at most 5
// characters, "00000" when absent) and "EditionLUXO" (1: the LUXO edition).
inline constexpr char CheminReglagesAssistance[] = "Software\\Veltoria\\Corvala\\Assistance";
// The customer number of an installation that has none: its line is left out of the mail.
inline constexpr char NumeroClientAucun[] = "00000";

// The particulars of one sending.
struct TypeInfosEnvoiBase {
  std::string NumeroClient = NumeroClientAucun;
  bool EditionLUXO = false;
  TypeVersion Version;
  std::string FichierBase;  // full path of the base's header file (".SMP")
  std::string FichierZip;   // full path of the archive attached
  std::vector<std::string> Description;
  std::string NomEtablissement;
  std::string NomExpediteur;
  std::string Telephone;     // digits, no spaces
  bool LigneDirecte = true;  // a direct line (True) or the switchboard
  std::string Contact;       // the usual contact at the support service (optional)
  std::string EmailDestinataire;
};

// What `VerifierInfosEnvoiBase` answers: the first required particular missing.
enum TypeVerificationEnvoiBase : uint8_t {
  VEB_Complet = 0,
  VEB_BaseAbsente = 1,
  VEB_DescriptionVide = 2,
  VEB_EtablissementVide = 3,
  VEB_ExpediteurVide = 4,
  VEB_TelephoneVide = 5,
  VEB_DestinataireVide = 6,
};

// The particulars a sending starts with: the customer data of the settings; the open base and its
// establishment's name when its file exists (both empty otherwise); the program's version; a direct
// line; the support service's address (the text of "SupEnvoiBaseAssitanceEmailSAV").
void InitialiserInfosEnvoiBase(TypeInfosEnvoiBase& Infos);
// The first required particular missing (a description of blank lines only is empty), or
// VEB_Complet; the contact is optional.
uint8_t VerifierInfosEnvoiBase(const TypeInfosEnvoiBase& Infos);

// The working folder: the text of "EcrAffEnvoiBaseAssitanceRepertoire" when it is an absolute path,
// else a folder of that name in the server's state folder; with its final separator.
std::string RepertoireEnvoiBaseAssistance();
// Compacts the base Fichier into the working folder as its file name with the extension ".zip" (an
// existing archive of that name replaced); Fichier becomes the archive's path. BaseCourante: Fichier
// is the open base. False when no archive was made.
bool CompacterBaseAEnvoyer(const std::string& RepertoireTravail, std::string& Fichier, bool BaseCourante);

// The lines of the mail's body, each ended by "<br>": contact (when given), customer number (unless
// "00000"), version (with the LUXO word), establishment, sender, telephone with direct line or
// switchboard, two blank lines, the description's title, a blank line, the description.
std::vector<std::string> CorpsEnvoiBaseAssistance(const TypeInfosEnvoiBase& Infos);
// Mails the particulars with the archive `FichierZip` attached to `EmailDestinataire`. False, with
// the reason in Erreur, when refused before any exchange; else True, and SurFin gets the outcome on
// the loop. The connection is closed after.
using TypeRappelEnvoiBase = std::function<void(bool Envoye, const std::string& MessageErreur)>;
bool EnvoiBaseAssistance(const TypeInfosEnvoiBase& Infos, TypeRappelEnvoiBase SurFin, std::string& Erreur);

// The whole command: the dialog; the open base saved first when it is the base sent; the
// compaction; the mail; the user told of the outcome once it arrives (SurFin then gets it too).
// True when the mail is on its way.
bool EnvoyerBaseAssistance(std::function<void(bool Envoye)> SurFin = {});

// The mails to the support service still on their way or closing their connection.
size_t NombreEnvoisBaseAssistance();

// The telephone as stored: every space removed.
std::string TelephoneSansEspaces(std::string_view Texte);
// The telephone as shown: filled with spaces to 12 characters; twelve spaces show empty.
std::string TelephoneAffiche(std::string_view Texte);

// The unit's end abandons the mails still on their way.
void InitialiserUniteEnvoiBaseAssistance();
void FinaliserUniteEnvoiBaseAssistance();
