// Values per place of the weekly grid: for every place (0 to NombrePlaces − 1) the weeks on which it
// is taken, and a value or a capacity per week.
//
// The placement fills one (`ValPlaces`, mode 2) with the value of putting the current course on each
// place and week, strikes the weeks that are impossible, and asks it for the best place and weeks; it
// also uses instances of mode 1 as per-week capacity counters. The placement walks every place and
// week of a course, so the cells are one flat block addressed by place, allocated once and only
// cleared between uses:
//   - mode 1, one 64-byte block a place (`TypeCelluleCapacite`): the weeks taken, then one unsigned
//     byte of remaining capacity per week;
//   - mode 2, two 64-byte blocks a place (`TypeCelluleValeurs`): the weeks taken, the weeks and value
//     the last `ChoisirPlace` chose there, one 16-bit value per week and whether the place offered
//     enough weeks. A week's value is summed with saturation: +0x7FFF is plus infinity, −0x7FFF minus
//     infinity, a forbidden week; a week that falls to minus infinity is struck (joins `Occupe`).
//
// Limits are the callers': `Place` in 0 to NombrePlaces − 1, `Duree` in 1 to NombrePlaces, weeks 1 to
// 52 (other bits of a domain are ignored); debug builds assert them.
//
// Main thread only, within one request.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "runtime/Domaine.h"
#include "runtime/Memoire.h"

// ---- The diagnostics of the placement ----------------------------------------------------------

// What the caller of `Occuper` or `AjouterValeur` tells the diagnostics about the weeks it strikes,
// passed on as it is.
struct TypeSignalementPlaces {
  uint32_t Relation = 0;   // the course-resource row that struck the weeks, 0 none
  uint32_t Ressource = 0;  // the resource whose rule struck them, 0 none
  bool Avec = false;       // the caller's flag
  uint8_t Raison = 0;      // the kind of defect
};

// The placement's diagnostics, as the values per place report to them. The diagnostics live in a
// layer above; they register here (`EnregistrerDiagnosticsPlaces`); with none registered nothing is
// reported.
class IDiagnosticsPlaces {
 public:
  virtual ~IDiagnosticsPlaces() = default;
  // `DiagnosticsActifs`: whether weeks struck are to be reported.
  virtual bool Actifs() = 0;
  // `TDiagnostics.Signaler`: the weeks Semaines of place Place were struck.
  virtual void Signaler(int32_t Place, const TypeDomaineHebdomadaire& Semaines,
                        const TypeSignalementPlaces& Origine) = 0;
};
// Registers the diagnostics (null: none) and answers the previous ones, for the caller to put back.
// Not owned.
IDiagnosticsPlaces* EnregistrerDiagnosticsPlaces(IDiagnosticsPlaces* Diagnostics);
// The registered diagnostics when they are on, else null.
IDiagnosticsPlaces* DiagnosticsPlacesActifs();

// ---- The evaluator of a resource -----------------------------------------------------------------

// What `AjouterCouts` asks of the evaluator of one resource; the placement's evaluators derive from it.
class IEvaluateurPlaces {
 public:
  virtual ~IEvaluateurPlaces() = default;
  // The value of putting a course of Duree places at Place in week Semaine for the resource, in the
  // 16-bit range with +0x7FFF and −0x7FFF as the infinities.
  virtual int16_t CoutPlace(int32_t Place, int32_t Semaine, int32_t Duree) = 0;
  // The values at Place for each week w of Semaines (bit w, weeks 1 to 52), week w's in Couts[w − 1],
  // the other entries untouched. By default `CoutPlace` week by week, upwards; an evaluator may answer
  // a place's weeks in one call, since `AjouterCouts` asks them for every place.
  virtual void CoutsPlace(int32_t Place, uint64_t Semaines, int32_t Duree, int16_t* Couts);
};

// ---- Cells ---------------------------------------------------------------------------------------

inline constexpr int32_t NombreSemainesValeurs = 52;

// A place of mode 1: the weeks taken, and week w's remaining capacity at Restant[w − 1].
struct alignas(64) TypeCelluleCapacite {
  TypeDomaineHebdomadaire Occupe;
  uint8_t Restant[NombreSemainesValeurs];
};
static_assert(sizeof(TypeCelluleCapacite) == 64, "a place of mode 1 is one block");

// A place of mode 2: week w's value at ValeurSemaine[w − 1].
struct alignas(64) TypeCelluleValeurs {
  TypeDomaineHebdomadaire Occupe;  // weeks taken or forbidden
  TypeDomaineHebdomadaire Choisi;  // the weeks the last `ChoisirPlace` chose here
  int32_t Valeur;                  // the value the last `ChoisirPlace` gave the place
  int16_t ValeurSemaine[NombreSemainesValeurs];
  bool Suffisant;  // at the last `ChoisirPlace`, at least the weeks asked were free
};
static_assert(sizeof(TypeCelluleValeurs) == 128, "a place of mode 2 is two blocks");

// What `ChoisirPlace` answers.
struct TypeChoixPlace {
  int32_t PlaceChoisie = 0;  // NombrePlaces when no place
  TypeDomaineHebdomadaire DomaineChoisi;
  int32_t ValeurMeilleure = 0;
  int32_t ValeurSuivante = 0;  // the best value among the places that lost
  int32_t NombrePossibles = 0;  // places that offered the weeks asked
};

// ---- Values per place ----------------------------------------------------------------------------

class TValPlaces {
 public:
  // The cells of NombrePlaces places (at least 1) in Mode 1 or 2, their contents undefined until
  // `Vider`; the mask empty.
  TValPlaces(int32_t NombrePlaces, int32_t Mode);
  TValPlaces(const TValPlaces&) = delete;
  TValPlaces& operator=(const TValPlaces&) = delete;

  int32_t Mode() const { return FMode; }
  int32_t NombrePlaces() const { return FNombrePlaces; }
  // The weeks of interest (the placement sets it to the current course's weeks).
  TypeDomaineHebdomadaire Masque;

  // The cells: of mode 1 (`CelluleCapacite`) or 2 (`CelluleValeurs`) only.
  TypeCelluleCapacite& CelluleCapacite(int32_t Place);
  TypeCelluleValeurs& CelluleValeurs(int32_t Place);
  const TypeCelluleValeurs& CelluleValeurs(int32_t Place) const;

  // Valeur 0: every cell zero-filled. Mode 1: every capacity Valeur, every place free. Mode 2: every
  // place free and every week's value Valeur; the rest of the cells kept.
  void Vider(uint8_t Valeur);
  // `Masque` ∩ the weeks taken at Place.
  TypeDomaineHebdomadaire DomaineOccupe(int32_t Place) const;
  // The cell of place 0 copied over every other place.
  void DupliquerPremierePlace();
  // The weeks Domaine taken at Place, reported to the diagnostics when they are on.
  void Occuper(int32_t Place, const TypeDomaineHebdomadaire& Domaine, const TypeSignalementPlaces& Origine = {});
  // For each week of Domaine still free at Place: mode 1, capacity += Increment (8 bits, wrapping);
  // mode 2, value += Increment with saturation, the weeks that fall to minus infinity struck and
  // reported to the diagnostics when they are on.
  void AjouterValeur(int32_t Place, const TypeDomaineHebdomadaire& Domaine, int16_t Increment,
                     const TypeSignalementPlaces& Origine = {});
  // For each week of Domaine still free at Place: mode 1, capacity −= Decrement when Decrement is
  // below it (unsigned), else capacity 0 and the week blocked; mode 2, value −= Decrement with
  // saturation, blocked when it falls to minus infinity. Bloquees receives the weeks blocked, which
  // are struck.
  void RetirerValeur(int32_t Place, const TypeDomaineHebdomadaire& Domaine, int16_t Decrement,
                     TypeDomaineHebdomadaire& Bloquees);
  // Place by place, the weeks taken in Autre are taken here too (the modes may differ; the places
  // both hold).
  void Unir(const TValPlaces& Autre);
  // Mode 2: for every start place 0 to NombrePlaces − Duree not taken on every week, every week of
  // Semaines still free there gets Eval.CoutPlace(place, week, Duree) added with saturation, and is
  // struck when it falls to minus infinity.
  void AjouterCouts(IEvaluateurPlaces& Eval, const TypeDomaineHebdomadaire& Semaines, int32_t Duree);

  // Chooses Nombre weeks among Libres, which holds more (Preferees ⊆ Libres), on the values of
  // Cellule: the preferred weeks first (Nombre of them at most, on their values when more), then the
  // levels of equal value from the highest down, each taken whole while it fits; the first level
  // that does not fit gives its weeks one by one, those between two weeks chosen first, then those
  // next to one, then the others, in week order. Valeur is the sum of the chosen weeks' values,
  // NombrePreferees the preferred weeks among them.
  static void ChoisirSemaines(const TypeCelluleValeurs& Cellule, const TypeDomaineHebdomadaire& Libres,
                              const TypeDomaineHebdomadaire& Preferees, int32_t Nombre,
                              TypeDomaineHebdomadaire& Choisies, int32_t& Valeur, int32_t& NombrePreferees);
  // Mode 2: the best place for NombreSemaines weeks of Domaine. A place that offers more free weeks
  // is better; among places that offer enough, more preferred weeks (Preferees) then a higher value
  // (its chosen weeks' sum); at equal value a place of PlacesPrivilegiees (a sorted set; the last one
  // met wins), then the place whose start, or end for Duree places, is nearer the half-day
  // (`PlaceDemiJournee`, when `DepartagerParDemiJournee`) or else earlier in its day; then the first.
  // Fills each cell's `Choisi`, `Valeur` and `Suffisant`, and `PlacesPossiblesParJour`. Both values
  // are minus infinity when no place offers enough weeks.
  TypeChoixPlace ChoisirPlace(const TypeDomaineHebdomadaire& Domaine, int32_t NombreSemaines,
                              const TypeEnsembleTrie& PlacesPrivilegiees, int32_t Duree,
                              const TypeDomaineHebdomadaire& Preferees);

 private:
  TypeDomaineHebdomadaire& Occupe(int32_t Place);
  const TypeDomaineHebdomadaire& Occupe(int32_t Place) const;

  int32_t FMode;
  int32_t FNombrePlaces;
  std::unique_ptr<TypeCelluleCapacite[]> FCapacites;  // mode 1
  std::unique_ptr<TypeCelluleValeurs[]> FValeurs;     // mode 2
};

// The placement's values per place: made in mode 2 for NombrePlaces places with the structures sized
// by the grid (model/tables/ToutesTables.h), which free it; null before. A computation may put another
// in its place for its time.
extern std::unique_ptr<TValPlaces> ValPlaces;
// Per day of the grid (index 0 to 6), the places of that day that offered enough weeks at the last
// `ChoisirPlace`.
extern std::array<uint8_t, 7> PlacesPossiblesParJour;

// The pair of the structures sized by the grid: `ValPlaces` for NombrePlaces places, and its freeing
// (`PlacesPossiblesParJour` cleared by both).
void CreerValPlaces(int32_t NombrePlaces);
void LibererValPlaces();

void InitialiserUniteValeursPlaces();
void FinaliserUniteValeursPlaces();
