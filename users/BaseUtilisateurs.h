// The users base: the server's copy of the controller's four tables (users, user groups, server
// profiles, assignments of users to server profiles with a group).
//
// The server never creates these rows on its own authority: the controller link fills the tables
// from the controller's records and change orders, and every change made at the server is sent to
// the controller first. Each applied change is announced to the notifiers of its table, through
// which the data server forwards it to its own clients.
//
// The tables live in the Xi record engine: each is known by its working record (`TableUtilisateurs`
// and the others), on which finds position and from which adds and modifications copy. The group,
// profile and assignment rows are the controller's byte-exact records (they travel as they are); the
// user row is held in memory only and owns its password holder, which the table frees with the row
// and never shares with a caller. Operations that look at another row to check something save and
// restore the table's current row, so callers keep their position.
//
// Outcomes: Trouver… answers True on an exact match and leaves the table where the search left it;
// Ajouter/Modifier/Supprimer answer True on success, then notify, and leave `XiResultat` telling why
// they failed (a duplicate unique key, no such row). Main thread only.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Sockets.h"
#include "runtime/Octets.h"

class TMotDePasse;

// ---- Short strings and sets -----------------------------------------------------------------------

// A short string of at most N characters: a length byte, then N bytes (zero past the text).
template <int N>
struct TypeChaineCourte {
  uint8_t Octets[N + 1];

  static constexpr int Longueur = N;
  // The text; a length byte above N is cut to N.
  std::string Texte() const {
    const int L = Octets[0] > N ? N : Octets[0];
    return std::string(reinterpret_cast<const char*>(Octets + 1), static_cast<size_t>(L));
  }
  // Texte cut to N characters, the rest zero-filled.
  void Definir(std::string_view Texte) {
    const size_t L = Texte.size() > static_cast<size_t>(N) ? static_cast<size_t>(N) : Texte.size();
    std::memset(Octets, 0, sizeof(Octets));
    Octets[0] = static_cast<uint8_t>(L);
    if (L > 0) std::memcpy(Octets + 1, Texte.data(), L);
  }
};

// A user's code ("SPR" the supervisor, "INV" the guest) and a login.
using TypeCodeUtilisateur = TypeChaineCourte<3>;
using TypeLoginUtilisateur = TypeChaineCourte<30>;

inline constexpr char CodeSuperviseur[] = "SPR";
inline constexpr char CodeInvite[] = "INV";

// The kind of a change announced to notifiers and carried by change orders.
enum TypeGenreModif : uint8_t {
  GM_Creation = 0,
  GM_Modification = 1,
  GM_Suppression = 2,
};

// The kind of a user group; it bounds the rights the group can hold.
enum TypeGenreGroupeUtilisateurs : uint8_t {
  GGU_Administration = 0,
  GGU_Modification = 1,
  GGU_ModificationRestreinte = 2,
  GGU_Consultation = 3,
};
inline constexpr uint8_t GenreGroupeMaximal = GGU_Consultation;

// A set of right numbers 0..255: bit n of byte n div 8 is right n.
struct TypeEnsembleDroits {
  uint8_t Octets[32] = {};

  bool Contient(int Droit) const {
    return Droit >= 0 && Droit <= 255 && (Octets[Droit / 8] >> (Droit % 8) & 1) != 0;
  }
  void Ajouter(int Droit) {
    if (Droit >= 0 && Droit <= 255) Octets[Droit / 8] |= static_cast<uint8_t>(1u << (Droit % 8));
  }
  void Retirer(int Droit) {
    if (Droit >= 0 && Droit <= 255) Octets[Droit / 8] &= static_cast<uint8_t>(~(1u << (Droit % 8)));
  }
  // Adds every right from Premier to Dernier.
  void AjouterIntervalle(int Premier, int Dernier) {
    for (int D = Premier; D <= Dernier; ++D) Ajouter(D);
  }
  bool EstVide() const {
    for (uint8_t O : Octets)
      if (O != 0) return false;
    return true;
  }
  TypeEnsembleDroits operator&(const TypeEnsembleDroits& Autre) const {
    TypeEnsembleDroits R;
    for (int i = 0; i < 32; ++i) R.Octets[i] = static_cast<uint8_t>(Octets[i] & Autre.Octets[i]);
    return R;
  }
  TypeEnsembleDroits operator|(const TypeEnsembleDroits& Autre) const {
    TypeEnsembleDroits R;
    for (int i = 0; i < 32; ++i) R.Octets[i] = static_cast<uint8_t>(Octets[i] | Autre.Octets[i]);
    return R;
  }
  bool operator==(const TypeEnsembleDroits&) const = default;
};
static_assert(sizeof(TypeEnsembleDroits) == 32);

// ---- Rows -----------------------------------------------------------------------------------------

// A user, in memory only (its wire forms are the serialised records). MotDePasse is the row's own
// holder: the table frees it with the row.
struct TypeUtilisateur {
  int32_t Numero;
  TypeChaineCourte<32> Nom;
  TypeCodeUtilisateur Code;
  TypeLoginUtilisateur Login;
  TMotDePasse* MotDePasse;
  // 1 when the user may change his own password.
  uint8_t MotDePasseModifiable;
  // Kept, searchable and relayed; the server gives it no meaning.
  TypeChaineCourte<20> TexteLibre;
  // 1 when the user may be given administration groups.
  uint8_t Administrateur;
  // The mark of a full reception.
  uint8_t Recu;
};
static_assert(std::is_trivially_copyable_v<TypeUtilisateur>);
// The key routines read numbers byte-wise as little-endian: the in-memory row holds them natively.
static_assert(std::endian::native == std::endian::little);

// A user group, 72 bytes, also the body of a group change order.
struct TypeGroupeUtilisateurs {
  static constexpr int Taille = 72;
  static constexpr int PosNumero = 0, PosNom = 4, PosGenre = 37, PosDroits = 38, PosRecu = 70;
  uint8_t Octets[Taille];

  int32_t Numero() const { return LireLE<int32_t>(Octets + PosNumero); }
  void SetNumero(int32_t V) { EcrireLE<int32_t>(Octets + PosNumero, V); }
  std::string Nom() const { return Champ<32>(PosNom).Texte(); }
  void SetNom(std::string_view V) { Champ<32>(PosNom).Definir(V); }
  uint8_t Genre() const { return Octets[PosGenre]; }
  void SetGenre(uint8_t V) { Octets[PosGenre] = V; }
  TypeEnsembleDroits Droits() const {
    TypeEnsembleDroits E;
    std::memcpy(E.Octets, Octets + PosDroits, 32);
    return E;
  }
  void SetDroits(const TypeEnsembleDroits& E) { std::memcpy(Octets + PosDroits, E.Octets, 32); }
  uint8_t Recu() const { return Octets[PosRecu]; }
  void SetRecu(uint8_t V) { Octets[PosRecu] = V; }

 private:
  template <int N>
  TypeChaineCourte<N>& Champ(int Pos) { return *reinterpret_cast<TypeChaineCourte<N>*>(Octets + Pos); }
  template <int N>
  const TypeChaineCourte<N>& Champ(int Pos) const {
    return *reinterpret_cast<const TypeChaineCourte<N>*>(Octets + Pos);
  }
};
static_assert(sizeof(TypeGroupeUtilisateurs) == TypeGroupeUtilisateurs::Taille);

// A server profile (one planning served by a server), 640 bytes, also the payload of the profile
// messages. Bytes the server gives no meaning (flags 374-377 and 632, the controller's reserved
// block 380-631) are kept as received.
struct TypeProfilServeur {
  static constexpr int Taille = 640;
  static constexpr int PosNumero = 0, PosNom = 4, PosPort = 37, PosFichierBase = 68, PosNomHote = 324,
                       PosAdresseHote = 356, PosCharge = 372, PosPublie = 373, PosDrapeau374 = 374,
                       PosDrapeau375 = 375, PosDrapeau376 = 376, PosDrapeau377 = 377,
                       PosReserve = 380, TailleReserve = 252, PosDrapeau632 = 632;
  uint8_t Octets[Taille];

  int32_t Numero() const { return LireLE<int32_t>(Octets + PosNumero); }
  void SetNumero(int32_t V) { EcrireLE<int32_t>(Octets + PosNumero, V); }
  std::string Nom() const { return Texte<32>(PosNom); }
  void SetNom(std::string_view V) { Definir<32>(PosNom, V); }
  // The planning's TCP port, as text.
  std::string Port() const { return Texte<30>(PosPort); }
  void SetPort(std::string_view V) { Definir<30>(PosPort, V); }
  // Full path of the planning's ".SMP" file; empty when none.
  std::string FichierBase() const { return Texte<255>(PosFichierBase); }
  void SetFichierBase(std::string_view V) { Definir<255>(PosFichierBase, V); }
  std::string NomHote() const { return Texte<30>(PosNomHote); }
  void SetNomHote(std::string_view V) { Definir<30>(PosNomHote, V); }
  // The 16 bytes of the host's address: family (little-endian), port and IPv4 in network order.
  std::span<uint8_t, plateforme::TailleAdresseSocketOctets> AdresseHote() {
    return std::span<uint8_t, plateforme::TailleAdresseSocketOctets>(Octets + PosAdresseHote, plateforme::TailleAdresseSocketOctets);
  }
  std::span<const uint8_t, plateforme::TailleAdresseSocketOctets> AdresseHote() const {
    return std::span<const uint8_t, plateforme::TailleAdresseSocketOctets>(Octets + PosAdresseHote,
                                                               plateforme::TailleAdresseSocketOctets);
  }
  bool Charge() const { return Octets[PosCharge] != 0; }
  void SetCharge(bool V) { Octets[PosCharge] = V ? 1 : 0; }
  bool Publie() const { return Octets[PosPublie] != 0; }
  void SetPublie(bool V) { Octets[PosPublie] = V ? 1 : 0; }

 private:
  template <int N>
  std::string Texte(int Pos) const {
    return reinterpret_cast<const TypeChaineCourte<N>*>(Octets + Pos)->Texte();
  }
  template <int N>
  void Definir(int Pos, std::string_view V) {
    reinterpret_cast<TypeChaineCourte<N>*>(Octets + Pos)->Definir(V);
  }
};
static_assert(sizeof(TypeProfilServeur) == TypeProfilServeur::Taille);
static_assert(TypeProfilServeur::PosReserve + TypeProfilServeur::TailleReserve ==
              TypeProfilServeur::PosDrapeau632);

// The assignment of a user to a server profile with a group, 20 bytes, also the payload of the
// assignment messages. A user has at most one assignment per server profile.
struct TypeAffectationUtilisateur {
  static constexpr int Taille = 20;
  static constexpr int PosNumero = 0, PosProfil = 4, PosGroupe = 8, PosUtilisateur = 12, PosRecu = 16;
  uint8_t Octets[Taille];

  int32_t Numero() const { return LireLE<int32_t>(Octets + PosNumero); }
  void SetNumero(int32_t V) { EcrireLE<int32_t>(Octets + PosNumero, V); }
  int32_t Profil() const { return LireLE<int32_t>(Octets + PosProfil); }
  void SetProfil(int32_t V) { EcrireLE<int32_t>(Octets + PosProfil, V); }
  int32_t Groupe() const { return LireLE<int32_t>(Octets + PosGroupe); }
  void SetGroupe(int32_t V) { EcrireLE<int32_t>(Octets + PosGroupe, V); }
  int32_t Utilisateur() const { return LireLE<int32_t>(Octets + PosUtilisateur); }
  void SetUtilisateur(int32_t V) { EcrireLE<int32_t>(Octets + PosUtilisateur, V); }
  uint8_t Recu() const { return Octets[PosRecu]; }
  void SetRecu(uint8_t V) { Octets[PosRecu] = V; }
};
static_assert(sizeof(TypeAffectationUtilisateur) == TypeAffectationUtilisateur::Taille);

// ---- Tables ---------------------------------------------------------------------------------------

// The working records of the four tables; null while a table does not exist. Keys:
// users 1 number (unique), 2 code (unique), 3 name, 4 free text, 5 login (unique);
// groups 1 name (unique), 2 kind, 3 number (unique);
// profiles 1 name (unique), 2 number (unique), 3 port text (unique), 4 published then loaded, both
// descending; assignments 1 number (unique), 2 profile then user (unique), 3 group, 4 user.
// Numbers compare as unsigned, names case-insensitively in the collation locale.
extern TypeUtilisateur* TableUtilisateurs;
extern TypeGroupeUtilisateurs* TableGroupesUtilisateurs;
extern TypeProfilServeur* TableProfilsServeurs;
extern TypeAffectationUtilisateur* TableAffectationsUtilisateurs;

// Default group names, translated at unit start.
extern std::string NomGroupeAdministration;
extern std::string NomGroupeModification;
extern std::string NomGroupeConsultation;

// ---- Notifiers ------------------------------------------------------------------------------------

// A handler of changes of one table: called with the change kind, the row's number and the row (null
// for GM_Suppression). Two notifiers are the same when both routine and object are.
template <typename TLigne>
struct TypeNotifierChangement {
  void* Objet = nullptr;
  void (*Routine)(void* Objet, TypeGenreModif Genre, int32_t Numero, const TLigne* Ligne) = nullptr;
  bool operator==(const TypeNotifierChangement&) const = default;
};
using TypeNotifierChangementUtilisateurs = TypeNotifierChangement<TypeUtilisateur>;
using TypeNotifierChangementGroupesUtilisateurs = TypeNotifierChangement<TypeGroupeUtilisateurs>;
using TypeNotifierChangementProfilsServeurs = TypeNotifierChangement<TypeProfilServeur>;
using TypeNotifierChangementAffectationsUtilisateurs = TypeNotifierChangement<TypeAffectationUtilisateur>;

// Appends a handler; removing takes away the first entry equal to it, keeping the others' order
// (nothing when none matches). Notifying calls the entries in order.
void AjouterNotifieurUtilisateurs(TypeNotifierChangementUtilisateurs Notifieur);
void RetirerNotifieurUtilisateurs(TypeNotifierChangementUtilisateurs Notifieur);
void AjouterNotifieurGroupesUtilisateurs(TypeNotifierChangementGroupesUtilisateurs Notifieur);
void RetirerNotifieurGroupesUtilisateurs(TypeNotifierChangementGroupesUtilisateurs Notifieur);
void AjouterNotifieurProfilsServeurs(TypeNotifierChangementProfilsServeurs Notifieur);
void RetirerNotifieurProfilsServeurs(TypeNotifierChangementProfilsServeurs Notifieur);
void AjouterNotifieurAffectationsUtilisateurs(TypeNotifierChangementAffectationsUtilisateurs Notifieur);
void RetirerNotifieurAffectationsUtilisateurs(TypeNotifierChangementAffectationsUtilisateurs Notifieur);

// A walk's action: called with the table positioned on the row; True ends the walk.
using TypeActionParcours = std::function<bool()>;

// ---- Users ----------------------------------------------------------------------------------------

// Creates the table empty (nothing when it exists); frees it after deleting every user (and their
// holders), unnotified.
void CreerTableUtilisateurs();
void LibererTableUtilisateurs();
// The defaults of a new row in the working row: all zero, administrator 1, received 1, no holder.
void InitialiserUtilisateur();
// Inserts a copy of Ligne with a fresh holder given the code of Ligne's holder (none: an empty
// code); the caller keeps its own holder. Notifies GM_Creation.
bool AjouterUtilisateur(const TypeUtilisateur& Ligne);
// Finds the user by Ligne's number and copies name, code, login, password code (into the row's own
// holder), password modifiable, free text and received mark. The administrator flag becomes 1 when
// Ligne has it, when the code is "SPR", or when the user holds an administration group on some
// server profile; else 0. Notifies GM_Modification. The current row is restored.
bool ModifierUtilisateur(const TypeUtilisateur& Ligne);
// Deletes the current user and frees its holder; notifies GM_Suppression.
bool SupprimerUtilisateurCourant();
// Deletes every user, but "SPR" when GarderSuperviseur; each deletion notified.
void SupprimerUtilisateurs(bool GarderSuperviseur);
// Clears every user's received mark; deletes every user whose mark is clear (notified).
void DemarquerUtilisateurs();
void SupprimerUtilisateursNonMarques();
bool TrouverUtilisateur(int32_t Numero);
bool TrouverUtilisateurParCode(std::string_view Code);
bool TrouverUtilisateurParLogin(std::string_view Login);
// Walks the users in row-number order until Action answers True, and answers that; the current
// row is restored, and the walk survives the deletion of the row visited.
bool ParcourirUtilisateurs(const TypeActionParcours& Action);

// Questions about the current user (the users table's current row).
bool EstSuperviseur();
bool EstInvite();
bool EstAdministrateur();
// The administrator flag of the user with that login (cut to 30 characters); False when none.
bool LoginEstAdministrateur(std::string_view Login);
// Supervisor: True; guest: False; else the current user's group on the profile is of kind 0.
bool EstUtilisateurAdministration(int32_t NumeroProfil);
// EstUtilisateurAdministration on the current server profile row.
bool EstAdministrateurProfilServeurCourant();
// Supervisor and guest: True; else the current user has a group on the profile.
bool EstAffecteAuProfilServeur(int32_t NumeroProfil);
// Supervisor: True; else some server profile, in name order, gives the current user a group of
// kind 0.
bool EstAdministrateurDUnProfilServeur();
// Supervisor: True; else some assignment names the current user.
bool EstAffecteAUnProfilServeur();

// Outcome of a password check.
enum TypeStatutMotDePasse : int32_t {
  SMP_Accepte = 0,
  SMP_CodeInconnu = 1,
  SMP_MotDePasseFaux = 2,
};
// Finds the user by Code (cut to 3 characters) and compares his password with MotDePasse, both
// upper-cased. A stored no-password marker is the empty password, or accepts any password when
// MarqueurAccepte. Answers Statut == SMP_Accepte.
bool VerifierMotDePasseUtilisateur(std::string_view Code, std::string_view MotDePasse, bool MarqueurAccepte,
                                   TypeStatutMotDePasse& Statut);
// Windows-1252 upper case, as passwords are compared (and as the login key texts take them).
std::string Majuscules1252(std::string_view Texte);
// True when the holder's code decodes to the no-password marker.
bool EstMotDePasseVide(const TMotDePasse& MotDePasse);

// ---- Groups ---------------------------------------------------------------------------------------

void CreerTableGroupesUtilisateurs();
void LibererTableGroupesUtilisateurs();
// All zero, kind modification, every right 1..255, received 1.
void InitialiserGroupeUtilisateurs();
bool AjouterGroupeUtilisateurs(const TypeGroupeUtilisateurs& Ligne);
// Finds by number and copies name, kind, rights and received mark.
bool ModifierGroupeUtilisateurs(const TypeGroupeUtilisateurs& Ligne);
bool SupprimerGroupeUtilisateursCourant();
void SupprimerGroupesUtilisateurs();
void DemarquerGroupesUtilisateurs();
void SupprimerGroupesUtilisateursNonMarques();
bool TrouverGroupeUtilisateurs(int32_t Numero);
bool TrouverGroupeUtilisateursParNom(std::string_view Nom);
bool ParcourirGroupesUtilisateurs(const TypeActionParcours& Action);
// The current group's kind is administration.
bool EstGroupeAdministration();
// No assignment names the current group.
bool GroupeUtilisateursNonAffecte();

// ---- Server profiles ------------------------------------------------------------------------------

void CreerTableProfilsServeurs();
void LibererTableProfilsServeurs();
// All zero with the flags at 374, 375 and 632 set.
void InitialiserProfilServeur(TypeProfilServeur& Profil);
bool AjouterProfilServeur(const TypeProfilServeur& Profil);
// Finds by number and copies the whole record.
bool ModifierProfilServeur(const TypeProfilServeur& Profil);
bool SupprimerProfilServeurCourant();
void SupprimerProfilsServeurs();
bool TrouverProfilServeurParNom(std::string_view Nom);
// False when the table does not exist.
bool TrouverProfilServeurParNumero(int32_t Numero);
// Offers Adresse as the host of Profil; a loopback address stands for this machine's first
// non-loopback IPv4 address. Written (all 16 bytes) only when the record's address already equals
// it or the record holds no host; answers whether it was.
bool AttribuerHoteProfilServeur(TypeProfilServeur& Profil, const plateforme::TypeAdresseSocket& Adresse);

// ---- Assignments ----------------------------------------------------------------------------------

void CreerTableAffectationsUtilisateurs();
void LibererTableAffectationsUtilisateurs();
// All zero, received 1.
void InitialiserAffectationUtilisateur();
// Both refuse (False, nothing changed) unless the group and the user exist and, for an
// administration group, the user's administrator flag is set.
bool AjouterAffectationUtilisateur(const TypeAffectationUtilisateur& Ligne);
bool ModifierAffectationUtilisateur(const TypeAffectationUtilisateur& Ligne);
bool SupprimerAffectationUtilisateurCourante();
void SupprimerAffectationsUtilisateurs();
void DemarquerAffectationsUtilisateurs();
void SupprimerAffectationsUtilisateursNonMarquees();
bool TrouverAffectationParNumero(int32_t Numero);
// Positions the groups table on the group of the user (numbers) on the profile; the users table's
// current row is restored.
bool TrouverGroupeUtilisateurSurProfil(int32_t NumeroUtilisateur, int32_t NumeroProfil);
// The same for the current user; the supervisor's group is the one named NomGroupeAdministration.
bool TrouverGroupeUtilisateurCourantSurProfil(int32_t NumeroProfil);
bool ParcourirAffectations(const TypeActionParcours& Action);

// ---- Full reception from the controller -----------------------------------------------------------

// Clears the received marks of users, groups and assignments, before the controller's records.
void CommencerReceptionComplete();
// Deletes the users, groups and assignments not received since (each notified); profiles stay.
void TerminerReceptionComplete();
// A received row: modified when its number is known, else added (the user with a fresh holder).
bool RecevoirUtilisateur(const TypeUtilisateur& Ligne);
bool RecevoirGroupeUtilisateurs(const TypeGroupeUtilisateurs& Ligne);
// A received profile or assignment record; one of another length is ignored (False).
bool RecevoirProfilServeur(std::span<const uint8_t> Enregistrement);
bool RecevoirAffectationUtilisateur(std::span<const uint8_t> Enregistrement);

void InitialiserUniteBaseUtilisateurs();
void FinaliserUniteBaseUtilisateurs();
