// The diagnostics of the places: while a course is placed with diagnostics on, every rule that strikes
// or weighs a place of the grid reports which weeks of that place it spoils and why (a reason 0 to
// 23); the placement and the course operations then ask which weeks of a place are spoiled by public
// holidays, by the other hard reasons, or by a given set of reasons.
//
// A placement reports hundreds of thousands of times, so each array of entries is one zeroed block
// made once for the grid, and a report is a few unions on one entry: nothing is allocated per report.
// A report outside the block (a place not below `NombreEntrees`, a reason above 23) is dropped.
//
// The singleton `Diagnostics` is one of the structures sized by the grid (model/tables/ToutesTables.h):
// made for `NombrePlaces` entries with them, freed with them and at the unit's stop. The unit's start
// registers the diagnostics with the values per place (model/tables/ValeursPlaces.h), so that their
// strikes report to `Diagnostics` while `DiagnosticsActifs`.
//
// Main thread only, within one request.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "runtime/Domaine.h"

inline constexpr int32_t NombreRaisonsDiagnostic = 24;
inline constexpr uint8_t RaisonJourFerie = 15;

// One place's reports.
struct TypeEntreeDiagnostic {
  TypeDomaineHebdomadaire SemainesJoursFeries;  // reason 15
  TypeDomaineHebdomadaire SemainesAutres;       // the hard reasons (`RaisonCompteDansAutres`)
  std::array<TypeDomaineHebdomadaire, NombreRaisonsDiagnostic> SemainesParRaison;
};

// Whether a reason counts among the other hard reasons: every one but 0, 7, 9 to 13, 15 to 17.
constexpr bool RaisonCompteDansAutres(uint8_t Raison) {
  constexpr uint32_t HorsAutres = 1u << 0 | 1u << 7 | 1u << 9 | 1u << 10 | 1u << 11 | 1u << 12 | 1u << 13 |
                                  1u << 15 | 1u << 16 | 1u << 17;
  return Raison < NombreRaisonsDiagnostic && (HorsAutres >> Raison & 1) == 0;
}

// N entries, zeroed, in one block.
class TDiagnostic {
 public:
  explicit TDiagnostic(int32_t N);
  int32_t NombreEntrees() const { return FNombre; }
  // Every entry back to zero.
  void Vider();
  // Adds Semaines to the sets of reason Raison at Place. Reason 0 records nothing; the caller has
  // checked Place and Raison.
  void Enregistrer(int32_t Place, const TypeDomaineHebdomadaire& Semaines, uint8_t Raison);
  const TypeEntreeDiagnostic& Entree(int32_t Place) const { return FEntrees[static_cast<size_t>(Place)]; }

 private:
  int32_t FNombre;
  std::unique_ptr<TypeEntreeDiagnostic[]> FEntrees;
};

class TDiagnostics {
 public:
  // The three arrays of N entries (at least 0), zeroed.
  explicit TDiagnostics(int32_t N);

  int32_t NombreEntrees() const { return FNombre; }
  TDiagnostic DefautsCours;       // reports on the course itself
  TDiagnostic DefautsRessources;  // reports caused by one of its resources
  TDiagnostic DefautsTous;        // every report
  // Set by the placement when it resets them: the course's placed weeks, and its weeks.
  TypeDomaineHebdomadaire SemainesCours;
  TypeDomaineHebdomadaire SemainesPotentielles;

  // Zeroes every array. ParRessourceSeule (the course is the parent of a split course) changes
  // nothing that is read back.
  void Reinitialiser(bool ParRessourceSeule);
  // Records that the weeks Semaines of Place are spoiled for Raison: in `DefautsRessources` when
  // DuFaitDUneRessource, else in `DefautsCours`, and in `DefautsTous`. Relation and Ressource name
  // what caused it and change nothing recorded. Nothing for empty weeks, a place outside the entries
  // or a reason above 23.
  void Signaler(int32_t Place, const TypeDomaineHebdomadaire& Semaines, uint32_t Relation, uint32_t Ressource,
                bool DuFaitDUneRessource, uint8_t Raison);
  // The public-holiday weeks of Place, of the course and of its resources, filtered: Filtre 1 removes
  // `SemainesCours`, 2 keeps only them, 3 keeps only `SemainesPotentielles`, any other keeps all.
  // Empty for a place outside the entries.
  void SemainesEnDefaut(int32_t Place, int32_t Filtre, TypeDomaineHebdomadaire& Semaines) const;
  // The same over the other hard reasons.
  void SemainesEnDefautBis(int32_t Place, int32_t Filtre, TypeDomaineHebdomadaire& Semaines) const;
  // Bit r set when reason r spoiled Place in a week of Semaines (any report): 24 bits.
  uint32_t RaisonsEnDefaut(int32_t Place, const TypeDomaineHebdomadaire& Semaines) const;

 private:
  TypeDomaineHebdomadaire Filtrer(TypeDomaineHebdomadaire Semaines, int32_t Filtre) const;
  bool PlaceValide(int32_t Place) const { return Place >= 0 && Place < FNombre; }

  int32_t FNombre;
};

// Whether the placement's strikes are reported (set by the placement for a diagnosed run).
extern bool DiagnosticsActifs;

// The diagnostics of the placement: none before the grid's structures are made.
extern std::unique_ptr<TDiagnostics> Diagnostics;

// For its life, `Diagnostics` is a separate object of N entries; the previous one is put back when
// it goes, on every exit (the course operations that need diagnostics of their own).
class TDiagnosticsPretes {
 public:
  explicit TDiagnosticsPretes(int32_t N);
  ~TDiagnosticsPretes();
  TDiagnosticsPretes(const TDiagnosticsPretes&) = delete;
  TDiagnosticsPretes& operator=(const TDiagnosticsPretes&) = delete;

 private:
  std::unique_ptr<TDiagnostics> FPrecedentes;
};

// The pair of the structures sized by the grid: `Diagnostics` for NombrePlaces entries, and its freeing.
void CreerDiagnostics(int32_t NombrePlaces);
void LibererDiagnostics();

// Registers the diagnostics with the values per place; the stop puts back what was registered before
// and frees `Diagnostics`.
void InitialiserUniteDiagnostics();
void FinaliserUniteDiagnostics();
