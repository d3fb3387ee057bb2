// The settings of the publication of the timetable on the web: a tree of named, typed values kept
// as a table of the base (".PSI", family 0x2D, on the table-unit design of model/tables/TablesUnite.h).
//
// A node is found by its `Numero` (from the counter `CompteurPublication`), by its `Ident`, or by
// (`Parent`, `Nom`, `Indice`), unique. Every value is held as text (kinds below). After every load
// but a merge the default tree runs (`CreerPublicationParDefaut`): missing settings are added,
// settings no user changed follow the current defaults and language, a user's values stay, and
// nodes outside the tree go.
//
// What the unit guards that a plain reading would not:
// - the nodes seen by a pass are held for any `Numero`, so a node numbered high is never taken for
//   a stray and deleted with a user's value;
// - a change of `Parent` that names no node, the node itself or one of its descendants is refused:
//   a walk up or down the tree would loop;
// - a group of the default tree that cannot be made (a node of another kind holds its place) leaves
//   its children undefined for that pass rather than defining them at the root; the stray node goes
//   at the end of the pass and the next pass builds the group;
// - request data are read through `TLecteurRequete`: names are cut to 30 characters, values to 255,
//   and a row shorter than its layout answers False.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/tables/TablesUnite.h"
#include "runtime/Domaine.h"

// Kinds of node and the text of their values.
enum TypeGenreNoeud : uint8_t {
  GN_Groupe = 0,    // has children; no value
  GN_Entier = 1,    // decimal digits, a minus sign when negative
  GN_Booleen = 2,   // "vrai" or "faux"
  GN_Texte = 3,     // the text itself
  GN_Couleur = 4,   // "#RRGGBB"
  GN_Semaines = 8,  // 52 characters "1" or "0", weeks 1 to 52
  GN_Cle = 9,       // a message key, translated by the reader
};

inline constexpr uint32_t LongueurNomNoeud = 30;
inline constexpr uint32_t LongueurValeurNoeud = 255;

// The in-memory row.
struct TypeNoeudPublication {
  int32_t Ident;    // the row's slot identifier
  int32_t Numero;   // the node's own number; index 1, unique
  int32_t Parent;   // `Numero` of the parent, 0 at the root
  uint8_t Nom[LongueurNomNoeud + 1];  // length byte and characters
  uint8_t Genre;    // TypeGenreNoeud
  int32_t Indice;   // rank among the nodes of one parent and name
  uint8_t Valeur[LongueurValeurNoeud + 1];
  uint8_t ValeurParDefaut[LongueurValeurNoeud + 1];  // the value last given by the defaults
  uint8_t Publie;
  uint8_t ModifieParUtilisateur;  // a user's value, kept by the defaults
  uint8_t Reserve[2];
};
static_assert(offsetof(TypeNoeudPublication, Ident) == 0 && offsetof(TypeNoeudPublication, Numero) == 4 &&
              offsetof(TypeNoeudPublication, Parent) == 8 && offsetof(TypeNoeudPublication, Nom) == 12 &&
              offsetof(TypeNoeudPublication, Genre) == 43 && offsetof(TypeNoeudPublication, Indice) == 44 &&
              offsetof(TypeNoeudPublication, Valeur) == 48 && offsetof(TypeNoeudPublication, ValeurParDefaut) == 304 &&
              offsetof(TypeNoeudPublication, Publie) == 560 && sizeof(TypeNoeudPublication) == 564);

// The disk row, 560 bytes, little-endian; bytes 39 and 559 are padding (0).
inline constexpr uint32_t TailleLigneNoeud = 560;
inline constexpr uint32_t DecalageDisqueNumero = 0, DecalageDisqueParent = 4, DecalageDisqueNom = 8,
                          DecalageDisqueIndice = 40, DecalageDisqueValeur = 44, DecalageDisqueValeurParDefaut = 300,
                          DecalageDisqueGenre = 556, DecalageDisquePublie = 557, DecalageDisqueModifie = 558;
static_assert(DecalageDisqueNom + LongueurNomNoeud + 1 + 1 == DecalageDisqueIndice &&
              DecalageDisqueValeur + LongueurValeurNoeud + 1 == DecalageDisqueValeurParDefaut &&
              DecalageDisqueValeurParDefaut + LongueurValeurNoeud + 1 == DecalageDisqueGenre &&
              DecalageDisqueModifie + 2 == TailleLigneNoeud);
// The creation request carries the disk row without its `Numero`.
inline constexpr uint32_t TailleCreationNoeud = TailleLigneNoeud - 4;

// Index 1: `Numero`, unique. 2: `Ident`. 3: (`Parent`, `Nom` in the user's locale without case,
// `Indice`), unique. 4: `Parent`. 5: (`Parent`, `Nom`).
inline constexpr int32_t IndexNumeroNoeud = 1, IndexIdentNoeud = 2, IndexPlaceNoeud = 3, IndexParentNoeud = 4,
                         IndexParentNomNoeud = 5;

// The store and its position stack; `TablePublicationSurInternet.Ligne()` is the working record.
extern TTableUnite<TypeNoeudPublication> TablePublicationSurInternet;

void LibererTablePublicationSurInternet();
// Frees any store and makes an empty one with its five indexes.
void CreerTablePublicationSurInternet();
// Working record := zeros.
void ViderNoeudCourant();
void EmpilerNoeudCourant();
void DepilerNoeudCourant();

// The working record's fields as texts.
std::string NomNoeud(const TypeNoeudPublication& Noeud);
std::string ValeurNoeud(const TypeNoeudPublication& Noeud);
std::string ValeurParDefautNoeud(const TypeNoeudPublication& Noeud);

// ---- Finding and walking ----------------------------------------------------------------------------

// Position on the node of that `Ident` (index 2) / `Numero` (index 1); True when found, otherwise
// the row current before stays current.
bool TrouverNoeudParLigne(uint32_t Ident);
bool TrouverNoeudParNumero(uint32_t Numero);
// Position on the node (Parent, Nom, Indice) by index 3, whatever its kind; as above.
bool TrouverNoeudParPlace(int32_t Parent, std::string_view Nom, int32_t Indice);
// The `Numero` of the group node (Parent, Nom, Indice), 0 when none or not a group. With an empty
// Nom and Indice 0, Parent itself when a node has that `Numero`. The current row stays current.
int32_t TrouverNoeud(int32_t Parent, std::string_view Nom, int32_t Indice);
// Action(Argument) on every node in record-number order until one answers True; the action may
// delete the node. Position saved and restored.
bool ParcourirNoeuds(TypeRoutineXi Action, void* Argument);

// ---- Operations (each pushes its code, writes through, marks the base) ------------------------------

// `CM_CREER_PUBLICATIONSURINTERNET`: a node numbered from the counter + 1, `Nom` cut to 30
// characters, `ValeurParDefaut` := Valeur. A duplicate (Parent, Nom, Indice) is refused and the
// counter taken back. Answers the client (status, the new `Numero`) when outermost.
bool CreerNoeud(int32_t Parent, std::string_view Nom, int32_t Indice, std::string_view Valeur, uint8_t Genre,
                bool Publie, bool ModifieParUtilisateur);
// `CM_MODIFIER_PUBLICATIONSURINTERNET` on the current node: every field but `Ident` and `Numero`
// from Noeud. False when the new `Parent` names no node (but 0), the node itself or a descendant.
bool ModifierNoeud(const TypeNoeudPublication& Noeud);
// `CM_MODIFIER_VALEUR_PUBLICATIONSURINTERNET` on the current node: nothing when the value and the
// user's flag are unchanged; `ValeurParDefaut` follows when not ParUtilisateur.
bool ModifierValeur(std::string_view Texte, bool ParUtilisateur);
// `CM_MODIFIER_INDICE_PUBLICATIONSURINTERNET`: nothing when equal; refused when a sibling of the
// same name holds that index.
bool ModifierIndice(int32_t Indice);
// `CM_MODIFIER_PUBLIE_PUBLICATIONSURINTERNET`: nothing when `Publie` is unchanged.
bool ModifierPublie(bool Publie, bool ParUtilisateur);
// `CM_SUPPRIMER_PUBLICATIONSURINTERNET`: the current node; its children stay until the next pass of
// the defaults.
bool SupprimerNoeud();

// ---- The default tree -------------------------------------------------------------------------------

// Brings a default node in line (a node of the same place and kind not changed by a user takes the
// default value and publication) and creates it when missing; marks it seen.
void DefinirNoeud(int32_t Parent, std::string_view Nom, int32_t Indice, std::string_view Valeur, uint8_t Genre,
                  bool Publie);
// The typed definers: DefinirNoeud with the kind and the value's text. DefinirGroupe answers the
// group's `Numero` (0 when a node of another kind holds its place).
int32_t DefinirGroupe(int32_t Parent, std::string_view Nom, int32_t Indice, bool Publie);
void DefinirEntier(int32_t Parent, std::string_view Nom, int32_t Indice, int32_t Valeur, bool Publie);
void DefinirBooleen(int32_t Parent, std::string_view Nom, int32_t Indice, bool Valeur, bool Publie);
void DefinirTexte(int32_t Parent, std::string_view Nom, int32_t Indice, std::string_view Valeur, bool Publie);
void DefinirCouleur(int32_t Parent, std::string_view Nom, int32_t Indice, uint32_t Couleur, bool Publie);
void DefinirSemaines(int32_t Parent, std::string_view Nom, int32_t Indice, const TypeDomaineHebdomadaire& Semaines,
                     bool Publie);
void DefinirCle(int32_t Parent, std::string_view Nom, int32_t Indice, std::string_view Cle, bool Publie);

// `CM_CREER_PUBLICATIONSURINTERNET_PAR_DEFAUT`: defines the whole default tree in its order, texts
// of keys in the current language, the establishment `NomEtablissementSPR` (or "VELTORIA" when
// empty), then deletes every node the pass did not see.
void CreerPublicationParDefaut();
// The post-load routine: the defaults unless the base is merged; False.
bool CompleterPublicationApresLecture();
// Registers ".PSI" with its one layout.
void InscrirePublicationSurInternet();
// The family 0x2D dispatcher: the seven codes; any other answers False.
bool ExecuterCommandePublicationSurInternet(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

// ---- Names and colours of the publication -----------------------------------------------------------

// The file name of a page: "PageAccueil"; "Espace" 0, 1, 2: "EspaceEnseignants", "EspaceEtudiants",
// "EspaceInvites"; "PlanningGeneral": "Plannings"; "Ressource" 0 to 3: "Enseignants", "Diplomes",
// "Etudiants", "Salles"; anything else "".
std::string NomPage(std::string_view Nom, int32_t Indice);

class TMethodesConversionGraphique {
 public:
  TMethodesConversionGraphique() = delete;
  // A colour 0x00BBGGRR as "#RRGGBB" in upper-case hexadecimal; the top byte is ignored.
  static std::string CouleurVersHTML(uint32_t Couleur);
};

// The HTML root file of a base without one: the program's data folder (platform/Emplacements.h),
// "Dossier_HTML/", the base's file name without folder ("/" or "\") and extension, trailing blanks
// removed, then "/index.htm".
std::string NomFichierHTMLParDefaut(std::string_view NomBase);

void InitialiserUnitePublicationSurInternet();
void FinaliserUnitePublicationSurInternet();
