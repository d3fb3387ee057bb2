// The command stack.
//
// Every operation that changes the base pushes its command code while it runs and pops it when it
// ends. Operations call one another for their cascades, so one request may nest many commands; the
// depth tells an operation whether it is the outermost one (only the outermost answers the client),
// the bottom entry is the command that started it all (stamped on every course written), and a depth
// above 0 means a request is executing: no message box may then wait for a person
// (runtime/Dialogues.h, the predicate this unit registers at its start).
//
// The storage grows by steps of 50 entries and shrinks by 50 only when more than 100 entries are
// free, so a request that nests around a step does not reallocate at each push and pop.
//
// Layers above are told each time the depth comes back to 0 (the end of the outermost command, or a
// reset): that is where a request's changes are complete, and where write-through syncs its files.
//
// Main thread only, one request at a time: nothing here takes a lock.
#pragma once

#include <cstdint>

#include "model/tables/CodesCommandes.h"

// The number of codes on the stack.
uint32_t ProfondeurCommandes();
// The number of codes the storage holds (0 before the first push).
uint32_t CapaciteCommandes();

// Pushes Code and answers the new depth. When the storage is full it first grows by 50 entries; if
// that allocation fails, std::bad_alloc leaves the stack as it was.
uint32_t EmpilerCommande(CodeCommandeModification Code);
// Pops the top code; nothing on an empty stack. Then, when more than 100 entries are free, the
// storage shrinks by 50. The pop that brings the depth to 0 tells the hook (below).
void DepilerCommande();
// Pushes a code for its life: every exit pops it, exceptions included.
class TCommandeEmpilee {
 public:
  explicit TCommandeEmpilee(CodeCommandeModification Code) { EmpilerCommande(Code); }
  ~TCommandeEmpilee() { DepilerCommande(); }
  TCommandeEmpilee(const TCommandeEmpilee&) = delete;
  TCommandeEmpilee& operator=(const TCommandeEmpilee&) = delete;
};
// The outermost code (the first pushed) while the stack is not empty; 0 otherwise.
CodeCommandeModification CommandeInitiale();

// Empties the stack at once, keeping its storage: the data server's forced answer ends whatever
// command was running. Tells the hook when the depth was above 0.
void ReinitialiserProfondeurCommandes();
// Brings the depth back to Profondeur when it is above it (nothing otherwise), as if the codes above
// had been popped, keeping the storage: what a caller does when an operation it called threw between
// its push and its pop. Tells the hook when the depth goes from above 0 to 0.
void RestaurerProfondeurCommandes(uint32_t Profondeur);

// Called each time the depth comes back to 0 from above (last pop, reset, restore), after the stack
// is updated. It may throw: the exception goes to the caller of the routine that popped, the stack
// already empty. Null: nobody is told.
using TypeSurRetourProfondeurNulle = void (*)();
// Installs the hook and answers the previous one, for the caller to put back (a unit's stop, a test).
TypeSurRetourProfondeurNulle DefinirSurRetourProfondeurNulle(TypeSurRetourProfondeurNulle Crochet);

// Unit start: registers with runtime/Dialogues.h that a request executes while the depth is above 0.
void InitialiserUnitePileCommandes();
// Unit stop: withdraws that predicate and frees the storage (depth and capacity back to 0).
void FinaliserUnitePileCommandes();
