// The state of one place of the weekly grid, for one resource and one week, packed in a 32-bit word;
// the arrays of such words and of place bits; the shared grid of the current resource's states (one
// array of words per week and a summary); and whether the requesting user may change the places of
// the current resource and course.
//
// A place-state word:
//   bits 0-25   the value (`MasqueValeurPlace`): a course's record number, or a count of courses
//   bit 27      D: only with C; a kind-0 unavailability covers every week of the grid's domain
//   bit 28      C: a kind-0 unavailability (should not be placed) covers the place (summary word)
//   bit 29      B: only with A; the unavailability covers every week of the grid's domain
//   bit 30      A: an unavailability covers the place
//   bits 26, 31 unused (0)
//
// The grid is filled for a whole year of a resource by one call and read right after, so its words
// are one flat block, week by week, kept between uses and only cleared; it is made anew when the
// grid of the base changes size (model/tables/ToutesTables.h).
//
// Main thread only, one request at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/Domaine.h"

inline constexpr uint32_t MasqueValeurPlace = 0x03FFFFFF;
inline constexpr uint32_t EtatPlaceA = 0x40000000, EtatPlaceB = 0x20000000, EtatPlaceC = 0x10000000,
                          EtatPlaceD = 0x08000000;
inline constexpr uint32_t MasqueDrapeauxPlace = EtatPlaceA | EtatPlaceB | EtatPlaceC | EtatPlaceD;

// ---- The word ------------------------------------------------------------------------------------

// The word of Valeur (cut to its 26 bits) with A (and B with it), C (and D with it).
uint32_t CoderEtatPlace(bool A, bool B, bool C, bool D, uint32_t Valeur);
// Valeur and the four flags of Mot, B only with A and D only with C; answers D.
bool DecoderEtatPlace(uint32_t Mot, uint32_t& Valeur, bool& A, bool& B, bool& C, bool& D);

// ---- Arrays of words and of place bits -----------------------------------------------------------

// Zero-filled arrays of NombrePlaces words; freeing sets the variable to null; clearing null does
// nothing. Sizes are taken from the grid at each call: an array lives within one grid.
uint32_t* AllouerMotsPlaces();
void LibererMotsPlaces(uint32_t*& Tableau);
void ViderMotsPlaces(uint32_t* Tableau);
void CopierMotsPlaces(const uint32_t* Source, uint32_t* Destination);
// The same for sets of places: NombreMotsPlaces words, bit p mod 32 of word p div 32 for place p.
uint32_t* AllouerBitsPlaces();
void LibererBitsPlaces(uint32_t*& Tableau);
void ViderBitsPlaces(uint32_t* Tableau);

// ---- The shared grid -----------------------------------------------------------------------------

// The states of the current resource: 53 arrays of NombrePlaces words, array 0 the summary over the
// weeks, array w (1 to 52) the states of week w.
class TEtatsPlaces {
 public:
  static constexpr int32_t NombreTableaux = 53;

  // All words zero, the domain empty.
  explicit TEtatsPlaces(int32_t NombrePlaces);

  int32_t NombrePlaces() const { return FNombrePlaces; }
  // The weeks considered.
  TypeDomaineHebdomadaire Domaine;
  // Array w, 0 to 52.
  uint32_t* Semaine(int32_t w) { return FMots.get() + static_cast<size_t>(w) * static_cast<size_t>(FNombrePlaces); }
  const uint32_t* Semaine(int32_t w) const {
    return FMots.get() + static_cast<size_t>(w) * static_cast<size_t>(FNombrePlaces);
  }
  // Every word zero.
  void Vider();

 private:
  int32_t FNombrePlaces;
  std::unique_ptr<uint32_t[]> FMots;
};

// The shared grid, null until first use.
extern std::unique_ptr<TEtatsPlaces> EtatsPlaces;

// Zero-fills the grid, or makes it when there is none or it was made for another NombrePlaces.
void PreparerEtatsPlaces();
// Frees the grid; nothing when there is none.
void LibererEtatsPlaces();

// Sets the shared grid aside for its life, a second grid kept for this between uses taking its place,
// and puts it back at the end, even on an exception: a computation for one resource can run while the
// shared grid holds another's.
class TEtatsPlacesMisDeCote {
 public:
  TEtatsPlacesMisDeCote();
  ~TEtatsPlacesMisDeCote();
  TEtatsPlacesMisDeCote(const TEtatsPlacesMisDeCote&) = delete;
  TEtatsPlacesMisDeCote& operator=(const TEtatsPlacesMisDeCote&) = delete;

 private:
  std::unique_ptr<TEtatsPlaces> FMis;
};

// What marks the courses in `CalculerEtatsPlacesDomaine` in place of its walk: given whether the
// resource is a room group, whose words then count the rooms busy.
using TypeMarquageEtatsPlaces = void (*)(bool Comptage);

// Fills the grid for the current resource over Domaine (the grid's `Domaine`):
//   1. with AvecIndisponibilites, each unavailability row of the resource (kind 1, then kind 0) whose
//      weeks meet Domaine sets, on each of its places and each week of Domaine it holds, the word to A
//      (B when it holds every week of Domaine), value 0; for a room group (a room standing for several
//      rooms) the summary word of the place also takes A (and B) from a kind-1 row, C (and D) from a
//      kind-0 row, keeping its value and other flags;
//   2. Action, when given, marks the courses; otherwise `MarquerCoursEtatsPlaces` marks every course
//      of the resource whose row's weeks meet Domaine (for a room group, every row of the group and
//      of each of its rooms);
//   3. for a room group, each summary word takes as value the largest value of its place over the
//      weeks of Domaine.
// The current rows are put back.
void CalculerEtatsPlacesDomaine(bool AvecIndisponibilites, const TypeDomaineHebdomadaire& Domaine,
                                TypeMarquageEtatsPlaces Action = nullptr);
// On the current course and its current course-resource row: for each week of its placed weeks, the
// grid's domain and the row's weeks, and each of its places (up to the grid's last), the word keeps
// its flags and takes as value its value + 1 with Comptage, else the course's record number. Nothing
// for the parent of a split course, a course not placed or of no duration.
void MarquerCoursEtatsPlaces(bool Comptage);

// The pair of the structures sized by the grid: the shared grid (made) and the one that takes its
// place while it is set aside; and their freeing.
void CreerEtatsPlacesGrille(int32_t NombrePlaces);
void LibererEtatsPlacesGrille();

// ---- Whether the requesting user may change places -----------------------------------------------

// The places of the current resource in the current course: for a room, not when the room is refused
// to the user, nor when the course is and the user may not manage the rooms of protected courses;
// for another kind, unless the course is refused to the user.
bool PlacesRessourceCouranteModifiables();
// The places of the current course for the current resource: for a room, not when the course is
// refused to the user and the room is too or the user may not manage the rooms of protected courses;
// for another kind, unless the course is refused to the user.
bool PlacesCoursModifiablesPourRessource();
// Resource record Ressource exists and the user may not change the current course's places for it
// (`PlacesCoursModifiablesPourRessource`); the current resource is put back.
bool RessourceBloqueCoursCourant(uint32_t Ressource);

void InitialiserUniteEtatsPlaces();
void FinaliserUniteEtatsPlaces();
