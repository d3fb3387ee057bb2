// The debug symbols of the running executable, read from its DWARF with elfutils' libdw.
//
// What the call stack needs from them: which source file and line hold an address, which routine
// holds it, and where that routine keeps its parameters and locals. Addresses are given as offsets
// from the start of the executable's code at its load address (position-independent executables
// included), so the tables do not depend on where the program was loaded.
//
// Units here are runs of consecutive code that one source file produced, not compilation units: code
// inlined from a header interleaves with its includer's, and a compilation unit's code need not be
// contiguous, while the lookups need ranges that never overlap. A unit's line entries ascend by
// offset and its last entry closes it: it holds the unit's last byte and repeats the line of the
// entry before it, so that a search treating the last entry as an end finds the right line.
//
// An executable without DWARF (stripped), or whose DWARF libdw cannot read, gives empty tables;
// reading never fails otherwise. The executable is opened read-only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plateforme {

// The executable code of the running program: its executable segments, from the lowest to the end of
// the highest, at their load addresses [Debut, Fin), and at their link address (AdresseLien, the
// address the DWARF gives to Debut). All 0 when the system cannot tell.
struct TZoneCode {
  uintptr_t Debut = 0;
  uintptr_t Fin = 0;
  uint64_t AdresseLien = 0;
};
TZoneCode ZoneCodeExecutable();

struct TLigneSource {
  uint32_t Decalage = 0;  // from the start of the code
  int32_t Ligne = 0;
};

struct TUniteSource {
  std::string Nom;  // the source file's name without its folder
  std::vector<TLigneSource> Lignes;  // at least one; ascending; the last closes the unit (above)
};

struct TVariableSource {
  std::string Nom;
  bool RelativeAuCadre = false;  // a single location at Decalage from the routine's frame address
  int32_t Decalage = 0;          // meaningful only when RelativeAuCadre
};

struct TRoutineSource {
  std::string Nom;  // demangled
  uint32_t Premier = 0;
  uint32_t Dernier = 0;  // offset of the routine's last byte
  // Those relative to the frame first, from the highest offset down (each then runs up to the one
  // before it), then the others in the order declared.
  std::vector<TVariableSource> Variables;
};

struct TSymbolesSource {
  TZoneCode Zone;
  std::vector<TUniteSource> Unites;      // ascending, never overlapping
  std::vector<TRoutineSource> Routines;  // ascending, never overlapping
};

// The symbols of the running executable (/proc/self/exe) over its code zone.
TSymbolesSource LireSymbolesExecutable();

// The symbols of the ELF file at Chemin, offsets counted from Zone.AdresseLien and kept below
// Zone.Fin - Zone.Debut; empty tables when the file cannot be read or holds no DWARF.
TSymbolesSource LireSymboles(const std::string& Chemin, const TZoneCode& Zone);

}  // namespace plateforme
