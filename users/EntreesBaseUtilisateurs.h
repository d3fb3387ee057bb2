// The public entries over the users base: what the windows, the main window and the table handlers
// call instead of touching the controller link or the tables.
//
// A remote operation sends one change to the controller through the connected link and waits for
// its answer (bounded: the answer, the link going down, a stop, or the default delay); the local
// tables change only when the controller's change order comes back. Without a connected link it
// sends nothing and answers False.
//
// The shortcut to a server profile is a freedesktop launcher (".desktop"): its file name keeps no
// folder separator or control character, and the profile's name is quoted in its command line by
// the desktop-entry rules, so no name adds an argument or a command. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "network/VxServeur.h"
#include "users/BaseUtilisateurs.h"

class TVxClient;

// The holder of the controller link, filled by the main window.
struct TClientBaseUtilisateur {
  TVxClient* Client = nullptr;  // not owned
  // The link when its TCP is active, else null.
  TVxClient* ClientConnecte() const;
};
extern TClientBaseUtilisateur ClientBaseUtilisateur;

// --- Remote operations (True: the controller accepted)
// The code cut to 3 characters; the users table then stands on the new user.
bool CreerUtilisateurDistant(std::string_view Code);
bool EnregistrerUtilisateurDistant(const TypeUtilisateur& Utilisateur);
// The current user row.
bool SupprimerUtilisateurDistant();
// The name cut to 32 characters; the groups table then stands on the new group.
bool CreerGroupeUtilisateursDistant(std::string_view Nom);
bool EnregistrerGroupeUtilisateursDistant(const TypeGroupeUtilisateurs& Groupe);
bool SupprimerGroupeUtilisateursDistant();
// The profiles table then stands on the new profile.
bool CreerProfilServeurDistant(const TypeProfilServeur& Profil);
// The record prepared (PreparerProfilServeur) before it goes.
bool EnregistrerProfilServeurDistant(const TypeProfilServeur& Profil);
bool SupprimerProfilServeurDistant();
// The assignments table then stands on the new assignment.
bool CreerAffectationDistante(const TypeAffectationUtilisateur& Affectation);
bool ModifierAffectationDistante(const TypeAffectationUtilisateur& Affectation);
bool SupprimerAffectationDistante();
// Gives the user that group on the profile: True without sending anything when it already has it;
// the assignments table's current row is the same after.
bool AffecterUtilisateur(int32_t NumeroUtilisateur, int32_t NumeroGroupe, int32_t NumeroProfil);
// The link asks the controller to create a user with that code and waits; on success the users
// table stands on the new user.
bool DemanderCreationUtilisateur(std::string_view Code);

// The password check of a login: a stored no-password marker matches only an empty password.
bool VerifierMotDePasseUtilisateur(std::string_view Code, std::string_view MotDePasse,
                                   TypeResultatReponseLogin& Resultat);

// --- Server profiles
// A TCP port for a new profile: PortParDefaut when there is none; else one above the largest port
// used, or below the smallest, or the first free one between; 0 when every one is used.
uint16_t TrouverPortLibre(uint16_t PortParDefaut);
// What is sent of a profile record, from the profiles table's current row.
void PreparerProfilServeur(TypeProfilServeur& Profil);
// Whether the current profile row belongs to this computer.
bool ProfilServeurSurCePoste();
// The desktop launcher starting this program's console on the profile (`--console PROFILE`, the
// profile positional); the outcome told through the message box.
void CreerRaccourciProfilServeur(int32_t NumeroProfil);
// The places of a launcher: 0 the desktop, 3 the applications menu; 1 and 2 have none here.
enum TypeEmplacementRaccourci : uint8_t { ER_Bureau = 0, ER_LancementRapide = 1, ER_EnvoyerVers = 2, ER_Menu = 3 };
inline constexpr int RaccourciCree = 0;
inline constexpr int RaccourciErreur = 1;
inline constexpr int RaccourciExistant = 2;
// Writes "<Nom>.desktop" in the place's folder (and sub-folder): RaccourciCree (also when the place
// has no folder: nothing is made), RaccourciExistant, RaccourciErreur. Cible and each of Arguments
// (Windows-1252) stay one word each on the launcher's command line.
int CreerRaccourci(std::string_view Nom, std::string_view Cible, const std::vector<std::string>& Arguments,
                   std::string_view SousDossier, uint8_t Emplacement, std::string_view DossierTravail,
                   std::string_view Description, std::string_view Icone);
// The folder of a place, "" when it has none; an override for the tests.
std::string DossierEmplacementRaccourci(uint8_t Emplacement);
void DefinirDossierRaccourcis(std::string Dossier);
// The text of a desktop entry's value: its escapes (\s \n \t \r \\) applied.
std::string ValeurEntreeBureau(std::string_view Texte);
// One argument quoted for a desktop entry's Exec key (before the value escapes).
std::string ArgumentExecBureau(std::string_view Argument);
