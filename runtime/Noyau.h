// The message pump with its hooks and the section traces, which every layer may call.
//
// `TraiterMessagesApplication` lets a long routine of the main thread (one running under a wait
// window) have the events already pending handled: one pass of the current loop without waiting,
// between the "before" and "after" hooks. The hooks are empty when the unit starts; nothing of the
// program sets them, tests do. `TracerEntree` and `TracerSortie` mark a traced section and do
// nothing: they are the place a finer trace would hook into.
#pragma once

#include <cstdint>
#include <string_view>

// Runs the "before" hook (when set), one pass over the pending events of the current loop (none:
// nothing), then the "after" hook (when set).
void TraiterMessagesApplication();

// The two hooks (null: none); each answers the previous one.
using TypeCrochetMessages = void (*)();
TypeCrochetMessages DefinirCrochetAvantMessages(TypeCrochetMessages Crochet);
TypeCrochetMessages DefinirCrochetApresMessages(TypeCrochetMessages Crochet);

// Entering and leaving a traced section ("LireLaBase") at a level: nothing is written.
void TracerEntree(std::string_view Nom, int32_t Niveau);
void TracerSortie(std::string_view Nom, int32_t Niveau);

// The unit's start and end: the hooks are emptied.
void InitialiserUniteNoyau();
void FinaliserUniteNoyau();
