#include "model/tables/Voisinage.h"

#include <utility>

#include "runtime/TraceSimple.h"

namespace {

TypeTraceTables GTrace = nullptr;

}  // namespace

TypeTraceTables DefinirTraceTables(TypeTraceTables Trace) { return std::exchange(GTrace, Trace); }

void TracerTables(std::string_view Ligne) {
  if (GTrace) {
    GTrace(Ligne);
    return;
  }
  // Written whatever the trace's level: a refused row or an interrupted load is always worth its line.
  TTraceSimple Trace("FichiersTables", CheminTraceServeur(), true, 0, false);
  Trace.Ecrire(Ligne);
}
