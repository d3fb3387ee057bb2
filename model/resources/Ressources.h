// The resources: teachers, groups, classes, the parts of a class's partitions and rooms, everything a
// course can be given.
//
// Table ".RES", family 0x11, on the table-unit design of model/tables/TablesUnite.h. Nearly every
// other table names rows of it; its current row is the current resource. Each kind has one blank
// resource (empty name and code, no partition), made by the default rows: it sorts first of its kind
// by name and cannot be deleted.
//
// References in memory are record numbers of the other tables (0: none); in the file they are the
// other rows' `Ident`. The load never refuses a row: a calendar not found becomes the first calendar
// (record 1), a status not found the status nearest to the ratio 4887, a civility or cursus not found
// none, a site not found the default site; each replacement made while a base is read marks it
// modified. `Numero` is kept as stored and the resources' counter raised to it.
//
// A base of an older version is read through one of twenty older layouts, chosen by its version: the
// fields a layout lacks take their defaults (no `Numero`: the counter's next; no status: the default
// one or the nearest by a stored ratio; a teacher's one name split into name and first name, the
// password the name; a room's site the default site), and the save writes the current layout.
//
// The first name is written and read for every kind: index 1 is unique on (kind, partition, name,
// first name, code), so a first name the file dropped would make two rows that differ only by it
// collide at the next load, and one would be lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/tables/TablesUnite.h"
#include "runtime/Domaine.h"

// The kinds of resources; no other value is stored.
enum TypeGenreRessource : uint8_t {
  GR_Professeur = 0,
  GR_Groupe = 1,
  GR_Classe = 2,
  GR_Partie = 3,   // part of a partition, first family of parts
  GR_Partie2 = 4,  // second family of parts
  GR_Salle = 5,
};
inline constexpr uint8_t NombreGenresRessources = 6;
inline constexpr bool EstPartie(uint8_t Genre) {
  return Genre == GR_Partie || Genre == GR_Partie2;
}

inline constexpr size_t LongueurIdentifiantRessource = 80, LongueurCodeRessource = 16, LongueurNomRessource = 30,
                        LongueurProprietaireRessource = 3, LongueurMotDePasseRessource = 30,
                        LongueurPrenomRessource = 30, LongueurEmailRessource = 50, LongueurNomJeuneFilleRessource = 30,
                        LongueurAdresseRessource = 60, LongueurCodePostalRessource = 5,
                        LongueurTelephoneRessource = 20;

// The in-memory row. The three fields whose meaning depends on the kind have one name per meaning.
struct TypeRessource {
  int32_t Ident;  // the row's slot identifier
  uint8_t Genre;
  uint8_t HorsEnseignement;  // kept on file for parts of the first family only
  uint8_t ModeCalculHS;      // teacher
  uint8_t LiensSelonEleves;  // group, class, part: links between parts according to students
  int32_t IdentPartition;    // parts: the `Numero` of their partition (not a record number); 0 else
  int32_t MaxHeuresJour;
  int32_t MaxHeuresHebdo;
  int32_t EffectifSaisi;    // rooms: capacity
  int32_t EffectifCalcule;  // from the students, or a group's members
  uint32_t Numero;          // unique, from the resources' counter
  // Teacher: civility, status (records), service quota. Group, class, part: calendar, cursus
  // (records). Room: number of rooms it stands for, protection flag, site (record).
  uint32_t Civilite;
  uint32_t Statut;
  int32_t QuotiteService;
  uint32_t Calendrier;
  uint32_t Cursus;
  int32_t NombreSalles;
  uint8_t Protection;
  uint8_t Reserve[3];
  uint32_t Site;
  int32_t QuotiteT1;
  int32_t QuotiteT1MaxHebdo;
  int32_t QuotiteT1MaxCycle;
  int32_t QuotiteT2;
  int32_t QuotiteT3;
  int32_t NombreMois;
  int32_t QuotiteMensuelle;
  uint32_t Ville;    // teacher: record of the places table
  uint8_t Date[8];   // teacher: as the client sends it
  int32_t Charge;    // memory only: workloads
  int32_t Charge2;
  int32_t ChargePonderee;
  int32_t ChargePonderee2;
  TypeDomaineHebdomadaire DomaineModifie;
  uint8_t Identifiant[LongueurIdentifiantRessource + 1];
  uint8_t Code[LongueurCodeRessource + 1];
  uint8_t Nom[LongueurNomRessource + 1];
  uint8_t Proprietaire[LongueurProprietaireRessource + 1];
  uint8_t MotDePasse[LongueurMotDePasseRessource + 1];
  uint8_t Prenom[LongueurPrenomRessource + 1];
  uint8_t Email[LongueurEmailRessource + 1];
  uint8_t NomJeuneFille[LongueurNomJeuneFilleRessource + 1];
  uint8_t Adresse1[LongueurAdresseRessource + 1];
  uint8_t Adresse2[LongueurAdresseRessource + 1];
  uint8_t CodePostal[LongueurCodePostalRessource + 1];
  uint8_t TelFixe[LongueurTelephoneRessource + 1];
  uint8_t TelPortable[LongueurTelephoneRessource + 1];
  uint32_t DefautsVerification[2];  // memory only
};
static_assert(offsetof(TypeRessource, Ident) == 0 && offsetof(TypeRessource, Genre) == 4);

// The file row of 560 bytes (short strings as length byte and characters; values little-endian).
inline constexpr uint32_t TailleLigneRessource = 560;
namespace disque_ressource {
inline constexpr uint32_t Identifiant = 0, Nom = 81, Code = 112, IdentPartition = 132, EffectifSaisi = 140,
                          EffectifCalcule = 144, HorsEnseignement = 152, MaxHeuresJour = 156, MaxHeuresHebdo = 160,
                          DomaineModifie = 164, Proprietaire = 171, Numero = 176, Genre = 180,
                          ChampA = 184,  // teacher: service quota; room: number of rooms; else calendar
                          ChampB = 188,  // teacher: T1; room: protection flag; else cursus
                          ChampC = 192,  // teacher: T1 weekly maximum; room: site; else links flag
                          QuotiteT1MaxCycle = 196, QuotiteT2 = 200, QuotiteT3 = 204, NombreMois = 208,
                          QuotiteMensuelle = 212, ModeCalculHS = 216, Civilite = 220, Statut = 224,
                          MotDePasse = 228, Prenom = 259, Email = 290, NomJeuneFille = 341, Adresse1 = 372,
                          Adresse2 = 433, CodePostal = 494, Ville = 500, TelFixe = 504, TelPortable = 525,
                          Date = 552;
static_assert(Nom == Identifiant + LongueurIdentifiantRessource + 1 && Code == Nom + LongueurNomRessource + 1 &&
              Code + LongueurCodeRessource + 1 <= IdentPartition && Proprietaire == DomaineModifie + 7 &&
              Prenom == MotDePasse + LongueurMotDePasseRessource + 1 && Email == Prenom + LongueurPrenomRessource + 1 &&
              NomJeuneFille == Email + LongueurEmailRessource + 1 &&
              Adresse1 == NomJeuneFille + LongueurNomJeuneFilleRessource + 1 &&
              Adresse2 == Adresse1 + LongueurAdresseRessource + 1 && CodePostal == Adresse2 + LongueurAdresseRessource + 1 &&
              Ville == CodePostal + LongueurCodePostalRessource + 1 &&
              TelPortable == TelFixe + LongueurTelephoneRessource + 1 &&
              TelPortable + LongueurTelephoneRessource + 1 <= Date && Date + 8 == TailleLigneRessource);
}  // namespace disque_ressource

// A row of the current file layout (TailleLigneRessource bytes) into R as a load converts it, its
// `Ident` 0; the resources' counter untouched.
void LireLigneRessource(const uint8_t* Ligne, TypeRessource& R);

// The indexes ("kind" as one unsigned byte; strings in the user's locale without case).
inline constexpr int32_t IndexUniqueRessource = 1;        // kind, partition, name, first name, code; unique
inline constexpr int32_t IndexCodeRessource = 2;          // kind, partition, code, name
inline constexpr int32_t IndexIdentRessource = 3;         // Ident
inline constexpr int32_t IndexPrenomRessource = 4;        // kind, first name, name
inline constexpr int32_t IndexEmailRessource = 5;         // kind, e-mail
inline constexpr int32_t IndexNumeroRessource = 6;        // Numero, unique
inline constexpr int32_t IndexNomRessource = 7;           // name
inline constexpr int32_t IndexPartitionRessource = 8;     // partition (unsigned), name
inline constexpr int32_t IndexGenreNomRessource = 9;      // kind, name: a kind's blank resource first
inline constexpr int32_t IndexGenreIdentRessource = 10;   // kind, Ident
inline constexpr int32_t IndexGenreRessource = 11;        // kind
inline constexpr int32_t IndexGenreCodeRessource = 12;    // kind, code
inline constexpr int32_t IndexIdentifiantRessource = 13;  // external identifier
inline constexpr int32_t IndexGenreIdentifiantRessource = 14;  // kind, external identifier

extern TTableUnite<TypeRessource> TableRessources;
// The current row of `TableRessources`: the resource its last search or move reached.
inline TypeRessource& RessourceCourante() { return TableRessources.Ligne(); }

// A base verification is running (family 0x26): a blank resource must then also be the first of its
// kind by name. Set by the verification, above this layer.
extern bool VerificationBaseEnCours;

void LibererTableRessources();
// Frees any store and makes an empty one with its fourteen indexes.
void CreerTableRessources();
void EmpilerRessourceCourante();
void DepilerRessourceCourante();

// Positions the table on the resource of identifier Ident (index 3): True on an exact hit; otherwise
// the row that was current stays current. The registered find routine.
bool TrouverRessource(uint32_t Ident);
// The same among the resources of kind Genre (index 10).
bool TrouverRessourceDeGenre(uint32_t Ident, uint8_t Genre);
// The record number of the resource of kind Genre and identifier Ident, for teachers, classes and
// parts only (0 for groups, rooms and when none); the position kept.
uint32_t ChercherRessource(uint32_t Ident, uint8_t Genre);
// The identifier of resource record Enregistrement, 0 when it is none; the position kept.
int32_t IdentRessource(uint32_t Enregistrement);
// The record of the resource of identifier Ident, 0 when none; the position kept.
uint32_t RessourceDIdent(uint32_t Ident);
// Positions the table on the first resource of kind Genre by name (its blank resource); False when
// the kind has none.
bool PositionnerPremiereRessourceDeGenre(uint8_t Genre);
// The kind of resource record Enregistrement (0 when it is none); the position kept.
uint8_t GenreDeRessource(uint32_t Enregistrement);
// Record Enregistrement is a resource; the position kept.
bool RessourceExiste(uint32_t Enregistrement);
// The current resource is its kind's blank resource: empty code and name and, during a base
// verification, the first of its kind by name.
bool RessourceCouranteEstVierge();
// The working record := a new resource of kind Genre: zeros, all weeks modified, the requesting user
// as owner, then the kind's defaults (teacher: the default status's figures, the months of the general
// parameters; class: calendar 1, the default headcount, links by students; room: one room, the default
// capacity, the default site).
void InitialiserRessourceCourante(uint8_t Genre);

// Adds the current resource to those whose derived values wait to be recomputed. The resources'
// relations unit installs the routine; none installed: nothing. Answers the previous one.
using TypeAjouterRessource = void (*)();
TypeAjouterRessource DefinirAjoutRessourceAMettreAJour(TypeAjouterRessource Ajouter);

// `CreerRessource`: needs the right to create the kind (groups need none; else False, nothing
// pushed). A part needs a partition (record of the partitions table, its class giving the calendar)
// unless code and name are empty. Pushes `CM_CREER_RESSOURCE`, inserts the row (strings cut to their
// fields, `Numero` from the counter, a teacher's password its name, a class or a room the headcount
// Effectif when given, else its kind's default) and writes it through. An ordinary new resource then
// gets its companion rows: a teacher's quota row, a label, its kind's blank resource's
// unavailabilities, a class's unnamed partition, its relation to itself; a part the relation from its
// class, with Liens an optional link from each named part of the first family of its class in another
// partition (itself of the first family), its class's partitions recoloured and its family
// assignments. Answers its status and identifier (0 on a duplicate).
bool CreerRessource(uint8_t Genre, std::string_view Code, std::string_view Nom, bool Liens,
                    uint32_t Partition, std::string_view Prenom,
                    std::optional<int32_t> Effectif = std::nullopt);
// `CM_CREER_RESSOURCES_PAR_DEFAUT`: the blank resource of each kind (those present refused).
void CreerRessourcesParDefaut();

bool CompleterRessourcesApresLecture();
void InscrireRessources();

void InitialiserUniteRessources();
void FinaliserUniteRessources();
