// The constraints of the placement: before a course is placed, moved or evaluated,
// `AppliquerContraintes` fills the values per place (`ValPlaces`) with, for every start place, the
// weeks struck and the value of each week left. Each constraint is a `TContrainte`, a flag and a few
// routines, in one of three ordered lists built once at the unit's start:
//   - `ContraintesCours`: of the course itself, applied once;
//   - `ContraintesRessource`: of one resource of the course, applied once per resource;
//   - `ContraintesCoursRessource`: comparing the course with each other course of one resource,
//     gathered once per resource into `RelationsCoursPlaces`; entries 1 to 4 are also
//     `ContraintesOccupation`, which a room of a room group applies to the group's courses.
// Every strike reports its reason (`RaisonContrainte*`) to the diagnostics while they are on.
//
// The other courses of a resource are those of the resource and of what it is made of or belongs to
// (a class's parts, a part's class, a room group's rooms); an ordinary room of a room group is also
// taken where the group's courses are. A room group of N rooms has the capacity N + 1, the course's
// own rows of the group and of its rooms taken first.
//
// Untrusted rows: an unavailability whose range is reversed or leaves the grid, another course that
// leaves its day, are cut to the grid or skipped; option products saturate on 16 bits; a maximum
// counts in 32-bit counters (a capacity may pass a byte), and one no day or week can pass is skipped.
//
// Main thread only. The globals below hold only during one `AppliquerContraintes`, which is not
// reentrant: a call made while one runs throws before touching anything. Globals, flags and table
// positions are given back on every exit, exceptions included.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/placement/EvaluationRessources.h"
#include "model/tables/ValeursPlaces.h"
#include "runtime/Domaine.h"

// The diagnostic reasons of the constraints (the site rules' are in model/placement/ContraintesSites.h).
inline constexpr uint8_t RaisonContrainteAlignement = 0, RaisonContrainteOccupation = 1,
                         RaisonContrainteImpose = 2, RaisonContrainteTjsPose = 3,
                         RaisonContrainteInaccessible = 4, RaisonContrainteGroupeSalles = 5,
                         RaisonContrainteEspacement = 6, RaisonContrainteIndispoCours = 7,
                         RaisonContrainteIndispoRessource = 8, RaisonContraintePreferenceCours = 9,
                         RaisonContraintePreferenceRessource = 10, RaisonContrainteMatieresLiees = 11,
                         RaisonContrainteMaxJourMatiere = 12, RaisonContrainteMaxSemaineMatiere = 13,
                         RaisonContrainteDemiPension = 14, RaisonContrainteJourFerie = 15,
                         RaisonContrainteMaxJourRessource = 16, RaisonContrainteMaxSemaineRessource = 17,
                         RaisonContrainteFinDeJour = 18;

// One constraint. The first list asks `TesterCours` (given the course being placed) whether it applies;
// the third asks it for each other course, the courses table on it; the second and third ask
// `EstApplicable` for the current resource.
struct TContrainte {
  bool AvecGrille = false;  // works on a temporary grid of capacities (mode 1), merged afterwards
  bool (*TesterCours)(uint32_t CoursEnPlacement) = nullptr;
  bool (*EstApplicable)() = nullptr;
  void (*Appliquer)(TValPlaces& Grille, const TypeDomaineHebdomadaire& Semaines) = nullptr;
  uint8_t (*CapaciteInitiale)() = nullptr;  // none: 1
  void (*Remplir)(TValPlaces& Grille) = nullptr;
  // Called once every other course went through `Appliquer`, before the temporary grid is merged:
  // for the constraints that count over a day or a week and strike at the end.
  void (*Terminer)(TValPlaces& Grille) = nullptr;
};

using TypeListeContraintes = std::vector<std::unique_ptr<TContrainte>>;
extern TypeListeContraintes ContraintesCours;
extern TypeListeContraintes ContraintesRessource;
extern TypeListeContraintes ContraintesCoursRessource;
// Entries 1 to 4 of `ContraintesCoursRessource` (not owned).
extern std::vector<TContrainte*> ContraintesOccupation;

// Builds the lists (the unit's start); `LibererContraintes` empties them (its end).
void EnregistrerContraintes();
void LibererContraintes();

// ---- The globals of one computation ----------------------------------------------------------------

extern uint32_t CoursEnPlacement;
extern int32_t DureeEnPlacement;
extern uint32_t MatiereEnPlacement;
extern bool CoursPereEnPlacement;
extern bool SemainesTelles;
extern bool AvecEvaluation;
extern bool IgnorerJoursFeries;
extern uint32_t RessourceEnCours;
extern uint32_t RelationEnCours;
extern TypeDomaineHebdomadaire SemainesRessource;
// The relation rows of the other courses of the current resource that share weeks with the course:
// placed, and not placed.
extern std::vector<uint32_t> RelationsCoursPlaces;
extern std::vector<uint32_t> RelationsCoursNonPlaces;
extern int32_t NombreRessourcesParcourues;
// The evaluator of the computation, null outside one.
extern TEvalRess* EvaluateurEnCours;

// Fills `ValPlaces` for the current course of the courses table over the weeks Semaines and answers
// in NombreRessources the resources visited. Diagnostic: strikes are reported (the diagnostics reset
// first); Evaluer: the teachers, classes and parts add their costs. Every table position is kept.
void AppliquerContraintes(const TypeDomaineHebdomadaire& Semaines, bool Diagnostic, bool Evaluer,
                          bool SemainesTellesDemandees, bool IgnorerJoursFeriesDemande, int32_t& NombreRessources);

// Whether a computation runs (`AppliquerContraintes` refuses a nested one).
bool ContraintesEnCours();

// Where a benchmark wants to know how long the computations take: its clock and two sums in the
// clock's unit, the time inside `AppliquerContraintes` and, within it, inside `AjouterCouts`, and the
// computations counted. Null (as the server leaves it) measures nothing: the computation then only
// tests the pointer.
struct TypeMesureContraintes {
  double (*Horloge)() = nullptr;
  double Contraintes = 0;
  double Couts = 0;
  int64_t Calculs = 0;
};
extern TypeMesureContraintes* MesureContraintes;

void InitialiserUniteContraintes();
void FinaliserUniteContraintes();
