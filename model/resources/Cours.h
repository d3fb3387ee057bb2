// The courses: one row per course (a recurring lesson of one subject, its duration in places of the
// weekly grid, the weeks it must take place on, where and when it is placed, its weightings,
// typology, grouping, site, headcount, memo and access rules). A course may be split over its weeks
// into a parent (`GenreCours` 0, the whole course) and pieces (1, the placements); a course that is
// not split is simple (2).
//
// Table ".CRS", family 0x19, table code 27, on the table-unit design of model/tables/TablesUnite.h.
// References to other tables are record numbers in memory and identifiers on disk: the subject's,
// the weightings', the typology's and the grouping's `Ident`, the memo's `Numero`, the site's
// `Ident`. File rows of 102 bytes, little-endian (offsets below); bytes not listed are 0.
//
// Reading a row never refuses it: every row starts from `InitialiserCours` and a reference that
// names no row falls back to its default (subject 1, weighting 1, the default typology, no grouping,
// no memo, no site), the base then marked modified (bases older than 3.0.27 excepted). A file is
// untrusted: a stored place outside the grid, or one from which the course runs past its day, would
// overflow every per-place structure; such a course is read unplaced (`Etat` 0, `Place` =
// `PlaceNonPlacee`) with the stored place kept in `PlaceProposee`, the base marked modified and the
// course traced.
//
// Bases older than 4.0.99 stored eleven older layouts (one table in Cours.cpp, read by the same
// reader as the current one). They had one weighting (read as the second, the first being row 1), a
// memo text in the row (made into a memo), no stamp (the reader's user, now, 0x800100FF), and before
// 3.1.7 a `Differences` kept only as "differs" (2). A course of a base read into another grid
// (`GrilleStockeeDifferente`, model/tables/ParametresBase.h) is moved into it and left unplaced, the
// moved place as its proposal.
//
// Every write-through of a course stamps it first (`MarquerCoursCourant`): who, when and under which
// outermost command, unless stamping is suspended.
//
// Main thread only, one request at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/tables/TablesUnite.h"
#include "model/tables/VerificateurNetXi.h"
#include "runtime/Domaine.h"
#include "runtime/Memoire.h"

// The placement state of a course; 1, 2 and 5 are placed.
enum TypeEtatCours : uint8_t {
  EC_Echec = 0,
  EC_Impose = 1,
  EC_Pose = 2,
  EC_APoser = 3,
  EC_NonPlacable = 4,
  EC_TjsPose = 5,
};
inline constexpr uint8_t NombreEtatsCours = 6;
// The exported names of the states, by value.
inline constexpr std::array<std::string_view, NombreEtatsCours> NomsEtatsCours = {"Echec",       "Impose",
                                                                                  "Pose",        "APoser",
                                                                                  "NonPlacable", "TjsPose"};
constexpr bool EstEtatPlace(uint8_t Etat) { return Etat == EC_Impose || Etat == EC_Pose || Etat == EC_TjsPose; }
// The states of a course waiting for a place: failed, to place, not placeable.
constexpr bool EstEtatNonPlace(uint8_t Etat) {
  return Etat == EC_Echec || Etat == EC_APoser || Etat == EC_NonPlacable;
}

// `GenreCours`.
inline constexpr uint8_t GC_Parent = 0, GC_Piece = 1, GC_Simple = 2;

inline constexpr uint32_t LongueurCodeUtilisateurCours = 3;
// The command stamped on rows of layouts that carried none.
inline constexpr uint32_t CommandeModificationConvertie = 0x800100FF;

// The in-memory row.
struct TypeCours {
  int32_t Ident;  // the row's slot identifier
  uint8_t GenreCours;
  uint8_t Etat;  // TypeEtatCours
  TypeDomaineHebdomadaire SemainesPlacees;
  TypeDomaineHebdomadaire Semaines;
  TypeDomaineHebdomadaire SemainesProposees;
  uint8_t Verrou;         // memory only (`CalculerVerrouCoursCourant`)
  uint8_t TriSecondaire;  // 1 for a new course, 0 for one read
  uint8_t TriPrincipal;   // memory only, 1
  uint8_t Flottant;
  uint8_t Differences;
  uint8_t ModeSemaines;
  uint8_t Reserve1[3];
  int32_t PlaceReference;
  int32_t Place;  // 0 to NombrePlaces − 1, or PlaceNonPlacee
  int32_t Duree;  // places
  int32_t NombreSemaines;
  int32_t PlaceProposee;
  uint32_t Matiere;  // subject record, 1 when none matches
  int32_t Discipline;
  uint32_t Ponderation;   // weighting record
  uint32_t Ponderation2;  // second weighting record
  uint32_t Typologie;     // typology record, 0 none
  uint32_t Regroupement;  // grouping record, 0 none
  int32_t Cout;
  int32_t CoutProposition;
  int32_t ClesPlacement[5];  // memory only
  int32_t CodeEchec;
  int32_t Complement;
  uint8_t Indicateurs;
  uint8_t ModeAcces;
  uint8_t Proprietaire[LongueurCodeUtilisateurCours + 1];
  uint8_t Reserve2[2];
  uint32_t Memo;  // memo record, 0 none
  int32_t Effectif;
  uint8_t ModifiePar[LongueurCodeUtilisateurCours + 1];
  double ModifieLe;
  uint32_t CommandeModification;
  uint32_t DefautsVerification[2];  // memory only
  uint32_t Site;  // site record, 0 none
};
static_assert(sizeof(TypeCours) == 160 && offsetof(TypeCours, SemainesPlacees) == 6 &&
              offsetof(TypeCours, Verrou) == 27 && offsetof(TypeCours, PlaceReference) == 36 &&
              offsetof(TypeCours, Matiere) == 56 && offsetof(TypeCours, ClesPlacement) == 88 &&
              offsetof(TypeCours, Indicateurs) == 116 && offsetof(TypeCours, Memo) == 124 &&
              offsetof(TypeCours, ModifieLe) == 136 && offsetof(TypeCours, Site) == 156);

// The file row (`TailleLigneCours`) and its offsets. Place, duration and number of weeks are 16-bit.
inline constexpr uint32_t TailleLigneCours = 102;
namespace disque_cours {
inline constexpr uint32_t GenreCours = 0, Etat = 1, SemainesPlacees = 2, Semaines = 9, Flottant = 16,
                          Differences = 17, ModeSemaines = 18, Place = 19, Duree = 21, NombreSemaines = 23,
                          Zero16 = 25, Matiere = 27, Ponderation = 31, Ponderation2 = 35, Typologie = 39,
                          Regroupement = 47, Cout = 51, Zero32 = 55, Complement = 64, ModeAcces = 69,
                          Proprietaire = 70, Memo = 74, Effectif = 78, ModifiePar = 82, ModifieLe = 86,
                          CommandeModification = 94, Site = 98;
static_assert(Proprietaire + LongueurCodeUtilisateurCours + 1 == Memo &&
              ModifiePar + LongueurCodeUtilisateurCours + 1 == ModifieLe && ModifieLe + 8 == CommandeModification &&
              Site + 4 == TailleLigneCours);
}  // namespace disque_cours
// The largest row of the layouts of older bases, and the most characters of a memo text they kept in
// the row.
inline constexpr uint32_t TailleLigneCoursMaximale = 200;
inline constexpr size_t LongueurMemoEnLigne = 33;

// The search keys (none unique). 1: TriPrincipal desc, Verrou desc, TriSecondaire desc, Etat,
// GenreCours, Cout. 2: Matiere. 3: TriPrincipal desc, Verrou desc, TriSecondaire desc,
// ClesPlacement 1 to 3, GenreCours, ClesPlacement 4 and 5. 4: Ident (`TrouverCours`). 5: TriPrincipal
// desc, TriSecondaire desc, Place. 6: ModifiePar (locale, without case). 7: GenreCours.
inline constexpr int32_t IndexEtatCours = 1, IndexMatiereCours = 2, IndexPlacementCours = 3, IndexIdentCours = 4,
                         IndexPlaceCours = 5, IndexModifieParCours = 6, IndexGenreCours = 7;

extern TTableUnite<TypeCours> TableCours;
// The current row of `TableCours`: the course its last search or move reached.
inline TypeCours& CoursCourant() { return TableCours.Ligne(); }
// Writes the current course back to `TableCours` (its store, its log): False when refused.
// The table has a store and a current course.
inline bool CoursCourantExiste() { return TableCours.Existe() && TableCours.NumeroCourant() != 0; }
inline bool EcrireCoursCourant() { return TableCours.Modifier(static_cast<uint32_t>(CoursCourant().Ident)); }
// `NombrePlaces` when the store was made: the place of a course that is not placed.
extern int32_t PlaceNonPlacee;
// Course C holds a place in a placed state.
inline bool EstCoursPlace(const TypeCours& C) { return C.Place != PlaceNonPlacee && EstEtatPlace(C.Etat); }
// Weeks 1 to 52.
inline constexpr TypeDomaineHebdomadaire DomaineToutesSemaines =
    TypeDomaineHebdomadaire::Semaines(TypeDomaineHebdomadaire::SemaineMin, TypeDomaineHebdomadaire::SemaineMax);
// A placement switch: a piece takes its parent's lock. True until placement owns it.
extern bool VerrouPiecesDuParent;
// Set after every load: the record of the one-hour weighting (0 when none), the weighting a new course
// takes, and the last step of an hour (`NombrePasParHeure` - 1).
extern uint32_t PonderationCoursParDefaut;
extern int32_t DernierPasHeure;

void LibererTableCours();
// Frees any store and makes an empty one with its seven keys; `PlaceNonPlacee` := `NombrePlaces`.
void CreerTableCours();
void EmpilerCoursCourant();
void DepilerCoursCourant();
// The current course pushed on the courses' stack for the guard's life, popped back at its end.
class TCoursEmpile {
 public:
  TCoursEmpile() { EmpilerCoursCourant(); }
  ~TCoursEmpile() { DepilerCoursCourant(); }
  TCoursEmpile(const TCoursEmpile&) = delete;
  TCoursEmpile& operator=(const TCoursEmpile&) = delete;
};
// Positions the table on the course of identifier Ident: True on an exact hit; otherwise the course
// that was current stays current.
bool TrouverCours(uint32_t Ident);
// The record of the course of identifier Ident, 0 when none / the identifier of record Cours, 0 when
// none; the current course stays current.
uint32_t ChercherCours(uint32_t Ident);
int32_t IdentCours(uint32_t Cours);
// Action(Argument) on every course in record-number order until one answers True.
bool ParcourirCours(TypeRoutineXi Action, void* Argument);

// The working record := a new course: zeros, then simple, to be placed, not placed, both sort bytes
// 1, subject 1, both weightings the default weighting row, the default typology, the default site
// of kind 1 (none).
void InitialiserCours();
// Inserts the working record as a new course (its lock computed first), written through and the
// base marked modified; the new course is current. False when the store refused it. Pushes no
// command: the caller's command, if any, is the one stamped.
bool InsererCoursCourant();
// `CM_CREER_COURS_PAR_DEFAUT`: no default rows; push and pop only.
void CreerCoursParDefaut();

// `Verrou` of the current course from its weeks: 1 when `Semaines` is empty; a piece takes its
// parent's (when `VerrouPiecesDuParent`; a piece whose parent is missing keeps its own); a placed
// course whether its placed weeks meet weeks 1 to 52 (1 when it has none); otherwise whether its
// weeks do.
void CalculerVerrouCoursCourant();
// `SemainesPlacees` of the current course in a placed state, else its `Semaines`.
TypeDomaineHebdomadaire DomaineEffectifCoursCourant();
// A when its priority is greater than B's, else B. From the highest: failed, to be placed, placed,
// soft-locked, locked, kept out of placement.
TypeEtatCours StatutCoursPrioritaire(TypeEtatCours A, TypeEtatCours B);
// The current course's site row.
uint32_t CoursCourantSite();

// The before-write hook: unless suspended, the current course takes the requesting user's code,
// now and the outermost command's code, and is written back into the store.
void MarquerCoursCourant();
// False: one more level of suspension of the stamping; True: one less (never below none).
void SuspendreMarquageCours(bool Reprise);
bool MarquageCoursSuspendu();
// The post-load routine: `CreerCoursParDefaut` unless a merge is read; False.
bool ApresChargementCours();
// After each row of a merge: nothing to do.
void TraiterFusionCours();
// Called when a base is opened, read or closed: nothing to do.
void SurChangementBaseCours();

// ---- Filters and actions of the walks over the courses (`XiParcourir`, or `ParcourirCours`) -------

// Options of `CoursAvecPonderation`: which weighting of the course is compared.
inline constexpr uint32_t AvecPremierePonderation = 1, AvecSecondePonderation = 2;
// Filter: the course's first weighting (with AvecPremierePonderation in the uint32_t at Options) or
// its second (AvecSecondePonderation) is the weightings table's current row.
bool CoursAvecPonderation(void* Options);
// Filters: the course's typology / grouping / subject is the current row of its table; False for a
// parent whose pieces differ in subject.
bool CoursAvecTypologie(void*);
bool CoursAvecRegroupement(void*);
bool CoursDeLaMatiereCourante(void*);
// The current course's pieces all teach its subject: False only when its `Differences` says its
// pieces differ in resources, duration or subject (value 4) and a piece's subject is another.
bool PiecesDeMemeMatiere();
// Action(Argument) on every course whose site row is Site, in record-number order, until one
// answers True; the current course put back. Answers whether an action stopped the walk.
bool ParcourirCoursSi(uint32_t Site, TypeRoutineXi Action, void* Argument);
// Actions adding the current course to the `TypeEnsembleTrie` at Ensemble: always, only for a
// parent, only for a course without site. They never stop the walk.
bool CollecterCours(void* Ensemble);
bool CollecterCoursParent(void* Ensemble);
bool CollecterCoursSansSite(void* Ensemble);
// Action: stops the walk (True) when the current course's parent (`CoursParent`) is not in the
// `TypeEnsembleTrie` at Ensemble.
bool CoursParentHorsEnsemble(void* Ensemble);
// Resultat (a list, emptied first) := for each course of Liste (records, in stored order), its
// parent when it is a piece, else the course itself, at the same position; a record naming no course
// stays as it is. The current course stays current.
void CoursOuParents(const TypeEnsembleTrie& Liste, TypeEnsembleTrie& Resultat);
// The courses of Liste (a sorted set of records) that no longer exist leave it, and the entry at the
// same position of Remplacants joins it when that course exists (once, at its sorted place).
// Positions are those Liste had on entry.
void RemplacerCoursDisparus(TypeEnsembleTrie& Liste, const TypeEnsembleTrie& Remplacants);
// `ModifierSitesCours`: each course of the list (records) takes site row Site (0: none) under the
// course command of that field (0x8019021D), written through and stamped; a record that names no
// course is passed by. The current course is put back. True when every course was changed.
bool ModifierSitesCours(const std::vector<uint32_t>& Cours, uint32_t Site);
// The courses' part of the deletion of a site (model/placement/Sites.h), installed when the unit
// starts: every course on site row Supprime, parents and pieces, gets no site.
void RetirerSiteDesCours(uint32_t Supprime);
// Whether some course names site row Site (the courses' side of the sites' in-use check).
bool SiteNommeParUnCours(uint32_t Site);
// The courses' verifier: a course whose typology is none or names no row is in error ("Erreur sur
// le cours numero = " and its record number), which stops the walk. It repairs nothing.
class TVerificateurCours : public TVerificateurNetXi {
  KY_CLASSE_FABRIQUE(TVerificateurCours, TVerificateurNetXi, nullptr)
 public:
  using TVerificateurNetXi::TVerificateurNetXi;
  bool VerifierArticle(TErreur*& Erreur) override;
};

// Registers ".CRS" (102-byte rows, or the layout of an older base while one is read) with its
// converters and hooks, and gives the table its verifier.
void InscrireCours();

void InitialiserUniteCours();
void FinaliserUniteCours();
