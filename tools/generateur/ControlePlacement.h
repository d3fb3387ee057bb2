// An independent look at the placed courses of the open base, for the tests and the benchmarks of the
// placement: the conflicts a base holds, and a plain placement of one course that rescans the whole
// base for every attempt. Written from the rules of a conflict alone, sharing no code with the
// placement it checks; never linked by the server.
//
// A conflict, among the placed courses (states 1, 2 and 5) other than split parents (which mirror
// their pieces):
// - occupation: two courses holding the same resource (the same resource row) on overlapping spans in
//   a week of both placed weeks and both rows' weeks; a room group is taken up to its place count;
// - end of day: a course running past the end of its day;
// - unavailability: a course on an imperative unavailability of itself (of its parent for a piece) or
//   of one of its resources (a part's being its class's) in one of its placed weeks;
// - public holiday: a course on a public holiday, in a placed week, on a day of the grid.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Domaine.h"

namespace generateur {

enum class TypeConflit : uint8_t { TC_Occupation, TC_FinDeJour, TC_Indisponibilite, TC_JourFerie };

// The kinds ListerConflits looks for, bit n for TypeConflit n.
inline constexpr uint8_t ConflitsOccupation = 1u << static_cast<int>(TypeConflit::TC_Occupation);
inline constexpr uint8_t TousConflits = 0x0F;

struct TypeConflitPlacement {
  TypeConflit Genre = TypeConflit::TC_Occupation;
  uint32_t Cours1 = 0;     // course record
  uint32_t Cours2 = 0;     // the other course of an occupation, else 0
  uint32_t Ressource = 0;  // the resource of an occupation or of an unavailability, else 0
  int32_t Place = 0;       // the first place concerned
  int32_t Semaine = 0;     // the first week concerned (0 for an end of day)
  bool operator==(const TypeConflitPlacement&) const = default;
};

// Every conflict of the kinds Genres among the courses of the open base, by course record; for a room
// group over its place count, one conflict a place and week naming two of its courses. The tables'
// positions are kept.
std::vector<TypeConflitPlacement> ListerConflits(uint8_t Genres = TousConflits);
// One line saying the conflict, for a failing test or a benchmark.
std::string DecrireConflit(const TypeConflitPlacement& Conflit);

// Places the course of record Cours (simple or piece) at the first start place, in order, where the
// rules above leave it at least its number of weeks free: the first of them become its placed weeks,
// in state 2 (`EC_Pose`), the row written through. Every attempt reads the whole base again (every
// placed course, every resource row, the unavailabilities, the holidays): the yardstick of a plain
// algorithm. False, nothing changed, for a split parent, a missing course or one that fits nowhere.
// Takes its place and weeks from scratch: a placed course is judged as if it were not there.
bool PlacerCoursNaif(uint32_t Cours);

// The same first fit as PlacerCoursNaif, as an implementer would write it to place many courses: the
// base is read once, into per-place week grids (each resource's occupied weeks, or a room group's
// count per week; the unavailable weeks of each resource and course; the holidays), and each course
// placed is added to them. A course takes the place and weeks PlacerCoursNaif gives it, as long as
// the base changes only through Placer between the reading and the call. Placer is for courses not
// placed (a placed course is refused: the grids hold it already).
class TPlacementPremierLibre {
 public:
  TPlacementPremierLibre();
  ~TPlacementPremierLibre();
  TPlacementPremierLibre(const TPlacementPremierLibre&) = delete;
  TPlacementPremierLibre& operator=(const TPlacementPremierLibre&) = delete;

  // Places course Cours as PlacerCoursNaif does; false, nothing changed, where it would.
  bool Placer(uint32_t Cours);

 private:
  struct TypeGrilles;
  std::unique_ptr<TypeGrilles> FGrilles;
};

}  // namespace generateur
