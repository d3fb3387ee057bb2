// The chain of calls that led somewhere, named by source file, line and routine.
//
// `TPileDAppel` captures the calls of the running thread (platform/PileAppels: libgcc's unwinder,
// stack copies bounded to the thread's stack) and writes them as text, innermost first, one line per
// call: its address, then, when debug symbols cover it, its unit (the source file), its line and its
// routine, with the bytes of the routine's frame-relative parameters and locals. The symbols come from
// the executable's DWARF (platform/SymbolesDwarf), loaded once on the first lookup; a stripped
// executable gives empty tables and every call then reads "@address (pas d'info de debug)".
//
// Offsets count from the start of the executable's code at its load address; an address outside the
// executable's code counts as lying before that start and has no unit, line or routine.
//
// `TErreurDExecution` is a debugging hook on the application's exception event
// (runtime/EvenementException.h); the system never switches it on by itself.
//
// The tables, the hooks and the singleton belong to the main thread; the first lookup may come from
// any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/EvenementException.h"

// One line entry of a unit: the code from Decalage on was made from line Ligne.
struct TAddresseEnLigne {
  uint32_t Decalage = 0;
  int32_t Ligne = 0;
};

// One unit's line table: entries ascending by offset, the last one closing the unit.
struct TInfosDebugUnite {
  std::string Nom;  // the source file's name without its folder
  std::vector<TAddresseEnLigne> Lignes;

  // The line holding Decalage as decimal text, or empty when Decalage precedes the first entry (or
  // the table is empty). Binary search: the entry at or before Decalage among all but the last, the
  // last entry answering only for its own offset when the search meets it.
  std::string TexteLigne(uint32_t Decalage) const;
};

// How a parameter or local is kept.
enum TypeGenreParametre : int32_t {
  GPR_Autre = 0,           // a register, a location list, or nowhere: its value is not shown
  GPR_RelatifAuCadre = 1,  // at Decalage from the routine's frame address
};

struct TParametreRoutine {
  std::string Nom;
  TypeGenreParametre Genre = GPR_Autre;
  int32_t Decalage = 0;  // for GPR_RelatifAuCadre; negative below the frame address
};

// One routine: its code [Premier, Dernier] and its parameters and locals, in the order shown (a
// frame-relative one's bytes run up to the offset of the one before it, or to the frame address).
struct TInfosDebugRoutine {
  std::string Nom;
  uint32_t Premier = 0;
  uint32_t Dernier = 0;
  std::vector<TParametreRoutine> Parametres;
};

// What the lookups search: the code's place and the two tables, ascending and never overlapping.
struct TSymbolesDebug {
  uintptr_t DebutCode = 0;  // load address of the code's first byte
  uintptr_t FinCode = 0;    // one past its last byte
  std::vector<TInfosDebugUnite> Unites;
  std::vector<TInfosDebugRoutine> Routines;
};

// Unit name of an address, or empty.
std::string UniteDAdresse(uintptr_t Adresse);
// Line of an address as decimal text, or empty.
std::string LigneDAdresse(uintptr_t Adresse);
// Routine holding an address, or null. The routine lives until the unit stops or the symbol source
// is replaced.
const TInfosDebugRoutine* RoutineDAdresse(uintptr_t Adresse);

// Where the tables come from: by default the running executable's DWARF. For tests: installs
// Source (null for the default), forgets the tables loaded (the next lookup loads them from it) and
// returns the source it replaces.
using TypeSourceSymboles = std::function<TSymbolesDebug()>;
TypeSourceSymboles DefinirSourceSymboles(TypeSourceSymboles Source);

// The symbols of the running executable as the default source reads them.
TSymbolesDebug SymbolesExecutable();

// One call of a chain: its address (return address minus 1) and a copy of its frame, the stack from
// Debut up to the call's frame address, so that a frame-relative offset o lies at index Taille + o.
class TAppel {
 public:
  TAppel(uintptr_t Adresse, uintptr_t Debut, std::vector<uint8_t> Octets);

  uintptr_t Adresse() const { return FAdresse; }
  uintptr_t Debut() const { return FDebut; }
  int32_t Taille() const { return static_cast<int32_t>(FOctets.size()); }
  const std::vector<uint8_t>& Octets() const { return FOctets; }

  // The call's line of text (without the number): unit names padded to W1 characters, line texts to
  // W2, then the routine and, when it has some and bytes were saved, its parameters.
  std::string Texte(int32_t W1, int32_t W2) const;

 private:
  uintptr_t FAdresse;
  uintptr_t FDebut;
  std::vector<uint8_t> FOctets;
};

// A captured chain of calls, innermost first.
class TPileDAppel {
 public:
  // Captures the calls of the current thread, the first being the call in the routine that builds
  // this object, unless Sauter (≥ 0) skips that many innermost ones. Captures nothing while the main
  // form is being destroyed.
  explicit TPileDAppel(int32_t Sauter);
  // A chain given call by call.
  explicit TPileDAppel(std::vector<TAppel> Appels);

  int32_t Nombre() const { return static_cast<int32_t>(FAppels.size()); }
  const TAppel& Appel(int32_t Index) const { return FAppels.at(static_cast<size_t>(Index)); }

  // "\r\n", then per call k from 1: its number in two places, " : ", the call's text, "\r\n"; unit
  // names and line texts padded to the longest of the chain.
  std::string Texte() const;

 private:
  std::vector<TAppel> FAppels;
};

// "Is the main form being destroyed?", asked before every capture. The window layer installs it;
// until then (and after a null) the answer is no. Returns the predicate replaced.
using TypeTestFichePrincipaleDetruite = std::function<bool()>;
TypeTestFichePrincipaleDetruite DefinirTestFichePrincipaleDetruite(TypeTestFichePrincipaleDetruite Test);

// A debugging hook on the application's exception event. While active with a routine, `EAbort` is
// ignored and any other exception goes to the routine with its sender; while inactive, or without a
// routine, the event that was in place when it was switched on (the saved one) is called.
class TErreurDExecution {
 public:
  using TypeRoutine = std::function<void(TObjetInterfacable* Emetteur, const std::exception& E)>;

  explicit TErreurDExecution(TypeRoutine Routine);
  TErreurDExecution(const TErreurDExecution&) = delete;
  TErreurDExecution& operator=(const TErreurDExecution&) = delete;
  // Switches off.
  ~TErreurDExecution();

  // On: saves the application's exception event and puts this hook in its place. Off: puts the saved
  // event back. Switching to the state already held does nothing.
  void DefinirActive(bool Active);
  bool Active() const { return FActive; }

  void GererException(TObjetInterfacable* Emetteur, const std::exception& E);

 private:
  bool FActive = false;
  TypeEvenementException FPrecedent;
  TypeRoutine FRoutine;
};

// Makes the hook singleton with Routine (or gives it Routine when it exists) and switches it on. The
// unit's stop frees it. The system never calls this.
void ActiverErreurDExecution(TErreurDExecution::TypeRoutine Routine);
// The singleton, or null.
TErreurDExecution* ErreurDExecution();

// Empty: the error log calls it at its start.
void InitialiserDebug();

void InitialiserUniteDebug();
void FinaliserUniteDebug();
