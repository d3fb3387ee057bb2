// The course placement as the course operations see it: the seam between the courses (which split,
// compact, change modes and delete) and the placement engine that places them.
//
// The courses call the placement while the placement calls the courses back (it splits and compacts
// the courses it touches), so the engine is behind an interface, `IPlacementCours`, which the server
// registers at its start and tests replace by a fake. The routines of the same names below forward
// to the registered object; with none registered they do nothing and answer their "nothing done"
// value. Beside the seam, plain data the two sides share: the placement option byte, the option block
// of the workloads, the two records of a period change and their contexts.
//
// Main thread only, one request at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <bit>
#include <memory>

#include "runtime/Domaine.h"
#include "runtime/Memoire.h"

// What a placement made of the course: when it split it, the record numbers of the two courses of the
// split (0 otherwise). The caller makes and keeps it.
struct TResultPoserCoursCourant {
  uint32_t Cours1 = 0;
  uint32_t Cours2 = 0;
};

// The weeks of a list of courses to change (code 0x801c0200); the same bytes in memory and in a
// payload, little-endian.
struct TypeModificationPeriodeCours {
  TypeDomaineHebdomadaire SemainesAjoutees;
  TypeDomaineHebdomadaire SemainesRetirees;
  TypeDomaineHebdomadaire SemainesPlaceesAjoutees;
  TypeDomaineHebdomadaire SemainesPlaceesRetirees;
  uint8_t SansSemainesPlacees = 0;  // a re-placed course keeps none of its former placed weeks
  uint8_t Reserve1[3] = {};
  int32_t NombreSemaines = 0;         // 0 or less: unchanged
  uint8_t RetirerDesRessources = 0;   // the weeks taken leave the course's resource rows too
  uint8_t EtatsModifiables = 0;       // bit n: state n; a course in state 1 or 5 changes only when set
  uint8_t IgnorerJoursFeries = 0;
  uint8_t Reserve2 = 0;
  int32_t PlaceCible = 0;  // the place of the added placed weeks; `PlaceNonPlacee`: the course's own
};
static_assert(sizeof(TypeModificationPeriodeCours) == 44 && offsetof(TypeModificationPeriodeCours, SemainesRetirees) == 7 &&
              offsetof(TypeModificationPeriodeCours, SemainesPlaceesAjoutees) == 14 &&
              offsetof(TypeModificationPeriodeCours, SemainesPlaceesRetirees) == 21 &&
              offsetof(TypeModificationPeriodeCours, SansSemainesPlacees) == 28 &&
              offsetof(TypeModificationPeriodeCours, NombreSemaines) == 32 &&
              offsetof(TypeModificationPeriodeCours, RetirerDesRessources) == 36 &&
              offsetof(TypeModificationPeriodeCours, EtatsModifiables) == 37 &&
              offsetof(TypeModificationPeriodeCours, IgnorerJoursFeries) == 38 &&
              offsetof(TypeModificationPeriodeCours, PlaceCible) == 40);

// The weeks on which the current resource joins or leaves courses (codes 0x801c0201, 0x801c0202); the
// same bytes in memory and in a payload, little-endian.
struct TypeChangementPeriodeRessource {
  TypeDomaineHebdomadaire SemainesAjout;
  TypeDomaineHebdomadaire SemainesRetrait;
  uint8_t CreerRelation = 0;  // a resource without a row in the course gets one for the weeks added
  uint8_t ForcerAjout = 0;    // weeks where the resource is not free are dropped, not refused
  uint8_t ForcerRetrait = 0;  // the resource may leave a course that cannot do without it
  uint8_t Reserve[3] = {};
  int32_t NombreCoursModifies = 0;  // output
};
static_assert(sizeof(TypeChangementPeriodeRessource) == 24 &&
              offsetof(TypeChangementPeriodeRessource, SemainesRetrait) == 7 &&
              offsetof(TypeChangementPeriodeRessource, CreerRelation) == 14 &&
              offsetof(TypeChangementPeriodeRessource, ForcerAjout) == 15 &&
              offsetof(TypeChangementPeriodeRessource, ForcerRetrait) == 16 &&
              offsetof(TypeChangementPeriodeRessource, NombreCoursModifies) == 20);
static_assert(std::endian::native == std::endian::little, "the period records are their payload's bytes");

// A period change in progress: its record, zeroed at creation, and two course lists, the courses to
// change and those not changed. The caller owns it; the lists are freed with it.
template <typename TRecord>
struct TContextePeriode {
  TRecord Enregistrement{};
  TypeEnsembleTrie CoursDemandes;
  TypeEnsembleTrie CoursNonModifies;
  TContextePeriode() {
    EnsembleInitialiser(CoursDemandes);
    EnsembleInitialiser(CoursNonModifies);
  }
  ~TContextePeriode() {
    EnsembleLiberer(CoursDemandes);
    EnsembleLiberer(CoursNonModifies);
  }
  TContextePeriode(const TContextePeriode&) = delete;
  TContextePeriode& operator=(const TContextePeriode&) = delete;
};
using TContexteModificationPeriode = TContextePeriode<TypeModificationPeriodeCours>;
using TContexteChangementPeriode = TContextePeriode<TypeChangementPeriodeRessource>;

// A new zeroed context with two empty lists / the context freed and the pointer reset.
std::unique_ptr<TContexteModificationPeriode> CreerContexteModificationPeriode();
void LibererContexteModificationPeriode(std::unique_ptr<TContexteModificationPeriode>& Contexte);
std::unique_ptr<TContexteChangementPeriode> CreerContexteChangementPeriode();
void LibererContexteChangementPeriode(std::unique_ptr<TContexteChangementPeriode>& Contexte);

// The placement engine.
class IPlacementCours {
 public:
  virtual ~IPlacementCours() = default;
  // Places the current course at Place for the weeks of Semaines with state NouvelEtat, moving the
  // courses in its way, or takes it off its place for those weeks (Place `PlaceNonPlacee`); the row's
  // `Place`, `Etat` and `SemainesPlacees` change and are written through. At its end the current
  // course and the courses touched are compacted with the option byte cleared (and then put back).
  // Reserve1 and Reserve3 go unchanged to the placements of a split's pieces. The table is left on
  // the course placed (after a split, its first course). 1 when the course changed, 0 otherwise.
  virtual int32_t PoserCoursCourant(uint8_t Reserve1, uint8_t NouvelEtat, uint8_t Reserve3, int32_t Place,
                                    const TypeDomaineHebdomadaire& Semaines, bool IgnorerJoursFeries,
                                    TResultPoserCoursCourant* Resultat, bool SansVerification) = 0;
  // Fills the values per place of `ValPlaces` and the diagnostics for the current course over the
  // weeks; nothing while placement is suspended.
  virtual void CalculerValeursPlacesCoursCourant(bool Diagnostic, bool Evaluer, bool SemainesTelles,
                                                 bool IgnorerJoursFeries, const TypeDomaineHebdomadaire& Semaines) = 0;
  // The weeks in which the current resource (or, AvecComposantes, one of its components for a group,
  // class or part) already takes part in the current course. True when there are any.
  virtual bool SemainesRessourceDansCours(bool AvecComposantes, TypeDomaineHebdomadaire& Semaines) = 0;
  // The weeks that placement gives the current course (each piece of a parent) over Semaines, with
  // the resources table on the resource concerned, leaving the relation row RelationExclue out.
  virtual void CalculerSemainesRessourceCours(bool Option, const TypeDomaineHebdomadaire& Semaines, uint8_t Mode,
                                              TypeDomaineHebdomadaire& Resultat, uint32_t RelationExclue) = 0;
  // The course change of every course of Contexte's `CoursDemandes` (code 0x801c0200); those not
  // changed go to `CoursNonModifies`.
  virtual bool ModifierPeriodeCours(TContexteModificationPeriode& Contexte) = 0;
  // The current resource joins or leaves the current course over the record's weeks (code 0x801c0202);
  // `NombreCoursModifies` is set.
  virtual bool ChangerPeriodeCoursCourant(TypeChangementPeriodeRessource& Changement) = 0;
};

// Registers the engine (null: none); answers the previous one, for the caller to put back.
IPlacementCours* EnregistrerPlacementCours(IPlacementCours* Placement);
IPlacementCours* PlacementCoursEnregistre();

// The forwarding routines: with no engine registered, nothing is done (0, False, Resultat and
// Semaines emptied).
int32_t PoserCoursCourant(uint8_t Reserve1, uint8_t NouvelEtat, uint8_t Reserve3, int32_t Place,
                          const TypeDomaineHebdomadaire& Semaines, bool IgnorerJoursFeries,
                          TResultPoserCoursCourant* Resultat, bool SansVerification);
void CalculerValeursPlacesCoursCourant(bool Diagnostic, bool Evaluer, bool SemainesTelles, bool IgnorerJoursFeries,
                                       const TypeDomaineHebdomadaire& Semaines);
bool SemainesRessourceDansCours(bool AvecComposantes, TypeDomaineHebdomadaire& Semaines);
void CalculerSemainesRessourceCours(bool Option, const TypeDomaineHebdomadaire& Semaines, uint8_t Mode,
                                    TypeDomaineHebdomadaire& Resultat, uint32_t RelationExclue);
bool ModifierPeriodeCours(TContexteModificationPeriode& Contexte);
bool ChangerPeriodeCoursCourant(TypeChangementPeriodeRessource& Changement);

// The placement option byte `PoserCoursCourant` reads; the compaction sets it around its own call
// when asked to force the option. False at start.
extern bool OptionPlacementCours;
// True once the placement command has placed a course; never cleared.
extern bool PlacementInteractif;

// How the workloads count: failed, to-be-placed and kept-out courses count (`CompterCoursNonPlaces`,
// 1); public holidays are not subtracted (`GarderJoursFeries`, 0). Defaults set once at start.
struct TypeBlocOptionsPlacement {
  uint8_t CompterCoursNonPlaces = 1;
  uint8_t GarderJoursFeries = 0;
};
extern TypeBlocOptionsPlacement BlocOptionsPlacement;
