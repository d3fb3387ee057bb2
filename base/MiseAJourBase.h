// The upgrades run once on every base read, numbered 1 to 25 and run in that order.
//
// Each step is declared once, in one table: its number, its name for the trace, its gate and its
// routine. A gate is either none (every base) or "older than a.b.c" against `VersionBaseCourante`,
// over three parts, or over four (the build) for the one step that needs it; the table is the only
// place a step's version is named, so the step routines themselves never look at the version.
//
// The steps work the same with write-through on (a current base: every changed row reaches its file
// at once) and off (a base being converted: the tables change in memory, and the whole base is
// written afterwards). None writes a row that does not change, and each one run again on its own
// result changes nothing, so a load cut short among them is completed by the next one.
//
// `EtapesExecutees` answers the steps whose gate passed in the last run, in order. A step whose
// gate passed is listed even when its routine finds nothing to do or a condition of the base keeps
// it from acting (7 outside a conversion, 13 with no verification registered, 22 and 23 with their
// switch off): such a routine traces why it did nothing. The list thus depends on the version alone.
//
// Main thread only, from the lifecycle's load (base/OuvertureBase.h), under the wait screen.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/Version.h"

// A version gate: the step runs on a base older than Majeur.Mineur.Release(.Build) compared over
// Parties parts (3 or 4); Parties 0 runs it on every base.
struct TypePorteVersion {
  uint32_t Majeur = 0, Mineur = 0, Release = 0, Build = 0;
  int32_t Parties = 0;
};

// One upgrade of a loaded base.
struct TypeEtapeMiseAJour {
  int32_t Numero;
  const char* Nom;
  TypePorteVersion Porte;
  void (*Executer)();
};

// Whether Version passes Porte (is older than it; always with no gate).
bool PorteOuverte(const TypePorteVersion& Porte, const TypeVersion& Version);
// The 25 upgrades, in the order they run (numbers 1 to 25).
std::span<const TypeEtapeMiseAJour> EtapesMiseAJour();
// Runs each step whose gate `VersionBaseCourante` passes, each traced. Whatever a step throws, the
// suspension of the courses' stamping that step 8 takes is given back before the exception leaves.
void MettreAJourBaseChargee();
// The numbers of the steps the last `MettreAJourBaseChargee` ran, in order (empty before any run).
const std::vector<int32_t>& EtapesExecutees();

// ---- Steps of their own, exposed for the tests of their rules ----------------------------------

// Step 8: the courses after a load. While `ConversionEnCours`, every course in a placed state is
// first taken off the grid (state 3, its place kept in `PlaceProposee`); then a simple course or piece
// takes that place back with its state when the placement's values per place, computed without
// evaluation over its placed weeks, leave them all free there, and otherwise gets state 0; a split
// parent keeps its state with no place. On every base a course of duration 0 gets a whole day and
// state 0, unplaced. Each changed course is written (stamping suspended until step 14).
void MettreAJourCoursCharges();
