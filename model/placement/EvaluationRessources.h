// The evaluation of places per resource: when a course is evaluated, every teacher, class and part
// among its resources gives each free start place and week a value that says how well the course
// would fit into that resource's day (whether it opens a new working day, how it cuts the free runs of
// places, how far it lands from the resource's other courses), added to the values per place by
// `TValPlaces::AjouterCouts` (model/tables/ValeursPlaces.h).
//
// `TEvalOldRess` keeps, per place and per week, a few counters of the resource's day in one 256-byte
// block a place, updated around each busy span recorded rather than recomputed per place: `CoutPlace`
// runs for every free place and week of every evaluated resource, so it reads one block and allocates
// nothing. A memo of its last call short-cuts the repeated calls for one place and duration across the
// weeks; it is the evaluator's own, emptied by `Preparer`, and keyed on everything the value was
// computed from (the counters of the course's last place too when they were read), so that it never
// answers for another resource's kind or for counters changed since.
//
// Main thread only, for one computation of the placement.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "model/tables/ValeursPlaces.h"
#include "runtime/Domaine.h"

// The evaluator of one resource at a time, in this order of use: `Preparer` for each resource, then
// its busy spans (`EvaluerSemaines`, `EvaluerSemainesCoursCourant`), then `CoutPlace` through
// `AjouterCouts`.
class TEvalRess : public IEvaluateurPlaces {
 public:
  // Resets the evaluator for a resource of kind Genre (0 teacher, 2 class, 3 part...).
  virtual void Preparer(uint8_t Genre) = 0;
  // The current row of the resources' unavailabilities is a busy span of the resource in Semaines.
  virtual void EvaluerSemaines(const TypeDomaineHebdomadaire& Semaines) = 0;
  // The current course (its place and duration) is a busy span of the resource in Semaines.
  virtual void EvaluerSemainesCoursCourant(const TypeDomaineHebdomadaire& Semaines) = 0;
  // The value, for the resource, of a course of Duree places starting at Place in week Semaine.
  int16_t CoutPlace(int32_t Place, int32_t Semaine, int32_t Duree) override = 0;
};

// One place's counters. Week w's counters are at index w − 1:
//   - X: the weeks in which a course of the resource covers the place;
//   - Y: the weeks in which the resource has a course on the place's day;
//   - F: the free places between the place and the nearest course of the day;
//   - G: the free places between the previous obstacle (segment start, course or unavailability) and it;
//   - H: the free places between it and the next obstacle (segment end, course or unavailability).
struct alignas(64) TypeBlocEvaluation {
  uint64_t X;  // bit w for week w
  uint64_t Y;
  uint8_t F[52];
  uint8_t G[52];
  uint8_t H[52];
  uint8_t Reserve[256 - 16 - 3 * 52];
};
static_assert(sizeof(TypeBlocEvaluation) == 256, "a place's counters are one block of 256 bytes");

class TEvalOldRess final : public TEvalRess {
 public:
  // For a grid of NombrePlaces places (at least 1) of `NombrePlacesParJour` places a day; the day's
  // segments are taken now from the half-board window when it is active, else from `PlaceDemiJournee`.
  explicit TEvalOldRess(int32_t NombrePlaces);
  TEvalOldRess(const TEvalOldRess&) = delete;
  TEvalOldRess& operator=(const TEvalOldRess&) = delete;

  // Every day free in every week; the weights of the placement options taken for this resource
  // (`OptionsPlacement` 1, then 2 for a teacher or 3 for another kind, and 5); the memo emptied.
  void Preparer(uint8_t Genre) override;
  // Reads `TableIndisponibilitesRessources`' current row: `EnregistrerIndisponibilite`.
  void EvaluerSemaines(const TypeDomaineHebdomadaire& Semaines) override;
  // Reads `TableCours`' current row: `EnregistrerCours`.
  void EvaluerSemainesCoursCourant(const TypeDomaineHebdomadaire& Semaines) override;
  // The value, in −32766 to 32766. 0 for a place, week or duration outside the grid.
  int16_t CoutPlace(int32_t Place, int32_t Semaine, int32_t Duree) override;
  // `CoutPlace` for each week of Semaines, in one call (0 for a place or duration outside the grid).
  void CoutsPlace(int32_t Place, uint64_t Semaines, int32_t Duree, int16_t* Couts) override;

  // A course of the resource on Debut to Debut + Duree − 1 in Semaines (cut to the grid; nothing for
  // a start outside it or a duration below 1).
  void EnregistrerCours(int32_t Debut, int32_t Duree, const TypeDomaineHebdomadaire& Semaines);
  // An unavailability of the resource on Premiere to Derniere in Semaines: cut to the grid; nothing
  // when Premiere is after Derniere or outside the grid.
  void EnregistrerIndisponibilite(int64_t Premiere, int64_t Derniere, const TypeDomaineHebdomadaire& Semaines);

  int32_t NombrePlaces() const { return FNombrePlaces; }
  const TypeBlocEvaluation& Bloc(int32_t Place) const { return FBlocs[static_cast<size_t>(Place)]; }
  // The longest segment of the day, then the segments' boundaries from 0 upwards, then 0.
  const std::array<int32_t, 7>& Bornes() const { return FBornes; }
  // The calls of `CoutPlace` since the creation, and those the memo answered.
  int64_t AppelsCoutPlace() const { return FAppels; }
  int64_t ReponsesMemo() const { return FReponsesMemo; }

 private:
  // Step 1 to 3 of the recording of a busy span Debut to Fin (in the grid, Debut <= Fin).
  void EnregistrerPlage(int32_t Debut, int32_t Fin, uint64_t Semaines, bool Cours);

  struct TypeMemo {
    int32_t Place = -1;
    int32_t Duree = 0;
    uint64_t Cle = 0;  // the bits X and Y, then F, G, H, and G and H of the last place when read
    int16_t Valeur = 0;
  };

  int16_t Evaluer(const TypeBlocEvaluation& B, const TypeBlocEvaluation& Q, int32_t Place, int w, int32_t Duree,
                  int64_t Impair, TypeMemo& Memo, int64_t& Reponses) const;

  int32_t FNombrePlaces;
  int32_t FParJour;
  std::array<int32_t, 7> FBornes{};
  int32_t FNombreLimites = 0;  // the boundaries in FBornes[1..]
  std::unique_ptr<TypeBlocEvaluation[]> FBlocs;
  int64_t FPoidsJour = 0;      // option 1
  int64_t FPoidsGenre = 0;     // option 2 or 3
  int64_t FPoidsImpair = 0;    // option 5
  TypeMemo FMemo;
  int64_t FAppels = 0;
  int64_t FReponsesMemo = 0;
};
