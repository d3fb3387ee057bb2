// What the table layer asks of its neighbours.
//
// The message box and the wait screen are the one seam of runtime/Dialogues.h (`AfficherMessage`,
// `ExecuterAvecPatience`): the console registers them; with nobody to ask (no box registered,
// daemon mode, a request executing) a question answers the call site's default, which here is always
// the one that leaves the base's files untouched. Message texts come from `TraduireCle`
// (objectdb/localisation/Traduction.h) by their literal keys. What the layer notes for the operator
// (rows refused, partial rows, a load interrupted and why) goes to a trace sink, the server's trace
// file unless a test or the console installs another.
#pragma once

#include <string_view>

#include "objectdb/localisation/Traduction.h"
#include "runtime/Dialogues.h"

// Where the table layer's notes are written, one line each. Null: the server's trace file. Answers
// the previous sink, for the caller to put back.
using TypeTraceTables = void (*)(std::string_view Ligne);
TypeTraceTables DefinirTraceTables(TypeTraceTables Trace);
// Writes one line to the sink; never throws.
void TracerTables(std::string_view Ligne);
