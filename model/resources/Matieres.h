// The subjects that courses teach: a short code, a label, a full name, daily and weekly maxima, a
// colour, a coefficient, a printing flag, an external identifier, the owner's user code and a
// stable number.
//
// Table ".MAT", family 0x0E, on the table-unit design of model/tables/TablesUnite.h. Every base keeps
// one subject with an empty code and label, the first in label order, made by the default rows
// through `CreerMatiere` as any subject is: numbered from the subjects' counter of `CompteursTables`
// and related to itself (model/tables/RelationsMatieres.h). Subjects with an empty code and an empty
// or placeholder label stand for "subject to be given" and cannot be deleted.
//
// File rows of 228 bytes (short strings as length byte and characters; 32-bit values little-endian):
// 0 `Code`[16], 17 `Identifiant`[80], 98 `Libelle`[30], 129 `NomComplet`[65], 196 `Couleur`,
// 200 `CoefficientLUXO`, 204 `MaxHeuresJour`, 208 `MaxHeuresHebdo`, 216 `NonImprimable`,
// 217 `Proprietaire`[3], 224 `Numero`; other bytes 0. Length bytes are clamped to their fields. A row
// whose label and code (without case) or whose number another row has is refused at the load; the
// counter is raised to every number read. A base of an older version is read from the twelve older
// layouts of the file (Matieres.cpp): a coefficient of a base older than 4.0.7 was stored in whole
// units and is kept in hundredths; the rows of a base older than 3.1.99 are numbered anew from the
// counter in file order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/tables/TablesUnite.h"

inline constexpr uint32_t LongueurIdentifiantMatiere = 80, LongueurCodeMatiere = 16,
                          LongueurLibelleMatiere = 30, LongueurNomCompletMatiere = 65,
                          LongueurProprietaireMatiere = 3;

// The in-memory row.
struct TypeMatiere {
  int32_t Ident;  // the row's slot identifier
  uint8_t Identifiant[LongueurIdentifiantMatiere + 1];
  uint8_t Code[LongueurCodeMatiere + 1];
  uint8_t Libelle[LongueurLibelleMatiere + 1];
  uint8_t NomComplet[LongueurNomCompletMatiere + 1];
  uint8_t Reserve1;
  int32_t CoefficientLUXO;  // hundredths
  int32_t MaxHeuresJour;
  int32_t MaxHeuresHebdo;
  int32_t Couleur;
  int32_t Ordre;          // memory only, 0
  uint8_t NonImprimable;  // 1: not printed
  uint8_t TriSecondaire;  // memory only: 1 created since the base was opened, 0 read
  uint8_t TriPrincipal;   // memory only: 1
  uint8_t Proprietaire[LongueurProprietaireMatiere + 1];
  uint8_t Reserve2;
  uint32_t Numero;  // stable number, unique
};
static_assert(sizeof(TypeMatiere) == 232 && offsetof(TypeMatiere, Identifiant) == 4 &&
              offsetof(TypeMatiere, Code) == 85 && offsetof(TypeMatiere, Libelle) == 102 &&
              offsetof(TypeMatiere, NomComplet) == 133 && offsetof(TypeMatiere, CoefficientLUXO) == 200 &&
              offsetof(TypeMatiere, Ordre) == 216 && offsetof(TypeMatiere, NonImprimable) == 220 &&
              offsetof(TypeMatiere, Proprietaire) == 223 && offsetof(TypeMatiere, Numero) == 228);

inline constexpr uint32_t TailleLigneMatiere = 228;
inline constexpr uint32_t DecalageMatiereCode = 0, DecalageMatiereIdentifiant = 17,
                          DecalageMatiereLibelle = 98, DecalageMatiereNomComplet = 129,
                          DecalageMatiereCouleur = 196, DecalageMatiereCoefficient = 200,
                          DecalageMatiereMaxJour = 204, DecalageMatiereMaxHebdo = 208,
                          DecalageMatiereNonImprimable = 216, DecalageMatiereProprietaire = 217,
                          DecalageMatiereNumero = 224;
static_assert(DecalageMatiereIdentifiant == DecalageMatiereCode + LongueurCodeMatiere + 1 &&
              DecalageMatiereLibelle == DecalageMatiereIdentifiant + LongueurIdentifiantMatiere + 1 &&
              DecalageMatiereNomComplet == DecalageMatiereLibelle + LongueurLibelleMatiere + 1 &&
              DecalageMatiereNomComplet + LongueurNomCompletMatiere + 1 < DecalageMatiereCouleur &&
              DecalageMatiereProprietaire + LongueurProprietaireMatiere + 1 <= DecalageMatiereNumero &&
              DecalageMatiereNumero + 4 == TailleLigneMatiere);

// The indexes (strings in the user's locale without case, bytes descending).
inline constexpr int32_t IndexLibelleMatiere = 1;      // (Libelle, Code), unique
inline constexpr int32_t IndexCodeMatiere = 2;         // (Code, Libelle)
inline constexpr int32_t IndexTriMatiere = 3;          // (TriPrincipal, TriSecondaire, Ordre, Libelle)
inline constexpr int32_t IndexIdentMatiere = 4;        // Ident
inline constexpr int32_t IndexOrdreMatiere = 5;        // Ordre
inline constexpr int32_t IndexNomCompletMatiere = 6;   // NomComplet
inline constexpr int32_t IndexNumeroMatiere = 7;       // Numero, unique
inline constexpr int32_t IndexPrincipalMatiere = 8;    // (TriPrincipal, Libelle, Code)
inline constexpr int32_t IndexIdentifiantMatiere = 9;  // Identifiant

// A new subject's colour: the system colour of button faces.
inline constexpr int32_t CouleurMatiereParDefaut = static_cast<int32_t>(0xFF00000F);

extern TTableUnite<TypeMatiere> TableMatieres;

void LibererTableMatieres();
// Frees any store and makes an empty one with its nine indexes.
void CreerTableMatieres();
// The working record := a new subject: zeros, both sorts 1, the requesting user as owner, the default
// colour.
void ViderMatiereCourante();
void EmpilerMatiereCourante();
void DepilerMatiereCourante();
// Positions the table on the subject of identifier Ident: True on an exact hit; otherwise the row
// that was current stays current. The registered find routine.
bool TrouverMatiere(uint32_t Ident);
// The record number of the subject of identifier Ident, 0 when none; the position kept.
uint32_t ChercherMatiere(uint32_t Ident);
// The identifier of subject record Numero, 0 when it is no subject; the position kept.
uint32_t LigneMatiere(uint32_t Numero);
// Positions the table on a subject with that external identifier (without case); the row that was
// current stays current when there is none.
bool TrouverMatiereParIdentifiant(std::string_view Identifiant);
// Action(Argument) on every subject in label order but the first (the default subject when there is
// one), the next noted before the call, until one answers True; the position is put back.
bool ParcourirMatieres(TypeRoutineXi Action, void* Argument);
// The current subject stands for a subject to be given: an empty code and a label empty or equal to
// the text of "SupMatiereMatiereAPreciser" or "SupMatiereRéservationSalles".
bool MatiereCouranteEstGenerique();

// `CM_CREER_MATIERE`: needs the right to create subjects (else False, nothing pushed). A subject of
// that code (cut to 16) and label (cut to 30), numbered from the counter, written through and
// related to itself; answers its status and identifier (0 when refused).
bool CreerMatiere(std::string_view Code, std::string_view Libelle);
// `CM_CREER_MATIERES_PAR_DEFAUT`: the subject of empty code and label (refused when it exists).
void CreerMatieresParDefaut();

// ---- The commands of family 0x0E ------------------------------------------------------------------
// Each needs the right it names (else False, nothing pushed) and acts on the current subject.

// `CM_MODIFIER_IDENT_MATIERE`, `..._LIBELLE_...`, `..._NOM_COMPLET_...`: the code, label or full name
// (cut to its field); a text equal to the one held answers True and writes nothing.
// `CM_MODIFIER_PROPRIETAIRE_MATIERE`: the owner, upper-cased. `CM_MODIFIER_IDENTIFIANT_MATIERE`: the
// external identifier, refused when another subject or this one holds it already (without case).
// False for any other code, or when the store refused the row (a label and code another subject has).
bool ModifierTexteMatiere(uint32_t Code, std::string_view Texte);
// `CM_MODIFIER_MAXHEURESJOUR_MATIERE`, `..._MAXHEURESHEBDO_...`, `..._COULEUR_...`,
// `..._COEFF_LUXO_...`, `..._NON_IMPRIMABLE_...` (the byte's value): written even when unchanged.
bool ModifierValeurMatiere(uint32_t Code, int32_t Valeur);
// `CM_MODIFIER_MATIERE`: every field from a whole row in the file's layout but the identifier, the
// number and the sorts kept in memory, which stay (a stable number is not the client's to change).
bool ModifierMatiere(std::span<const uint8_t, TailleLigneMatiere> Ligne);
// `CM_SUPPRIMER_MATIERE`: False for a placeholder subject, without the right, while a course names
// the subject (the courses' deletion is not here yet), or when contributions the user may not delete
// name it. Its subject relations, contributions, assignments to families and relations to resources
// go first, each written through.
bool SupprimerMatiereCourante();
// `CM_SUPPRIMER_TOUTES_MATIERES`: every subject the user may delete; the placeholder subjects stay.
bool SupprimerToutesMatieres();
// `CM_SUPPRIMER_TABLEAU_MATIERES`: each subject record of Matieres deleted as above; answers status
// True with the identifiers of those that stay and returns them.
std::vector<int32_t> SupprimerTableauMatieres(const std::vector<uint32_t>& Matieres);
// Action(Argument) on each course of the current subject that the course filter admits, in record
// order, until one answers True; the current course put back.
bool ParcourirCoursDeMatiere(TypeRoutineXi Action, void* Argument);
// The family 0x0E dispatcher; any other code answers False (`CM_MODIFIER_APPORT_INITIAL_MATIERE`
// among them: a name without operation).
bool ExecuterCommandeMatieres(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

// Once the subjects are read (not while a base is merged): the default subject is record 1, made
// there when missing (with the right to create subjects) or moved there in memory from its place in
// the file, the subject that held record 1 taking the next free one; every row keeps its identifier.
// An older base being converted only gets the default made. Answers False (the load goes on).
bool CompleterMatieresApresLecture();
void InscrireMatieres();

void InitialiserUniteMatieres();
void FinaliserUniteMatieres();
