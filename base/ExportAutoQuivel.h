// The automatic export for Quivel: the export (base/RemodelageQuivel.h) run so that the served base
// comes out of it as it went in, plus the groups the files name.
//
// The export reshapes the tables it writes; so write-through is switched off (nothing of the
// reshaping reaches the files or the clients), the per-table counters and every table are set aside,
// and all three are put back once the export is over, whatever it raised. Only then are the export's
// groups made for real, through the ordinary commands: written, broadcast, and found again by the
// next export instead of being made anew.
//
// Main thread only, at the outermost level of the loop: the tables are swapped under everything that
// stands on them.
#pragma once

#include <cstdint>
#include <string>

#include "model/tables/ParametresBase.h"

// What one call did.
enum class TypeResultatExportAuto : uint8_t {
  REA_Ignore,   // not active, another mode, a mode that never exports here, or no such folder
  REA_Exporte,  // the export ran (its files may have failed: told by the export) and the groups made
  REA_Echec,    // the export raised, or the tables could not be set aside: the base as before, nothing made
};

// Runs the export into Parametres.Dossier when Parametres is active, Moment is its Mode, that mode is
// 2 or 3 and the folder is an absolute one that exists; the export's date is DateExport. The
// failure of the export is traced and told through the message seam.
TypeResultatExportAuto ExporterAutomatiquementQuivel(TParametresExportAutoQuivel Parametres, uint8_t Moment,
                                                     TypeDateHeure DateExport);
// The same at the current date and time.
TypeResultatExportAuto ExporterAutomatiquementQuivel(TParametresExportAutoQuivel Parametres, uint8_t Moment);
