// The export for Quivel as a whole: the open base reshaped for Quivel, written (base/ExportQuivel.h),
// then its reshaping undone.
//
// Quivel knows a course as one week of teaching and its audience as one resource. So the preparation
// cuts every placed course into one-week pieces and gives each course attended by several classes, or
// by parts of classes, one group standing for them: a group of the base whose classes and parts are
// exactly those, or a new one named "_GR_" and five digits. The restoration removes the group rows it
// added and compacts the pieces again; the new groups stay, and the caller receives one
// `TGroupeEtComposition` for each, so that it can make them for real.
//
// The reshaping goes through the ordinary commands: it must run with write-through off, and the
// caller puts the tables back afterwards (base/ExportAutoQuivel.h). Main thread only, while no
// request runs.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "objectdb/TableauIndices.h"
#include "runtime/DateHeure.h"

// One group made by the preparation: its name as stored, and its classes and parts (record numbers,
// ascending, no duplicates).
class TGroupeEtComposition {
 public:
  std::string Nom;
  TTableauIndices Composantes{16};
};
// The caller's list, which owns its groups, in the order of their creation.
using TypeListeGroupesQuivel = std::vector<std::unique_ptr<TGroupeEtComposition>>;

// The course-resource rows the preparation added, removed by the restoration.
extern std::set<uint32_t> RelationsTemporaires;

// The phases of the export, for `DefinirIncidentExportQuivel`.
enum class TypePhaseExportQuivel : uint8_t { PE_Preparation, PE_Ecriture, PE_Restauration };
// Called at the end of each phase's own work (null: nothing); tests make it throw. Answers the
// previous one.
using TypeIncidentExportQuivel = void (*)(TypePhaseExportQuivel Phase);
TypeIncidentExportQuivel DefinirIncidentExportQuivel(TypeIncidentExportQuivel Incident);

// The whole export into Dossier: `DateExportQuivel` := DateExport, or the base's first date when
// DateExport lies outside the base's year; then the preparation, the writing and the restoration,
// each under the wait hook with its caption. A writing that fails tells "SupDBaseErreurEcriture".
// The restoration runs in every case; an exception of the first two phases passes on after it.
// Compositions receives the groups made.
void ExporterVersQuivel(const std::string& Dossier, TypeListeGroupesQuivel& Compositions, TypeDateHeure DateExport);

// The preparation: a course not a split's parent, placed (states 1, 2, 5) and whose last week's last
// working day is not before `DateExportQuivel` is split until each piece holds one week; the simple
// courses and the placed pieces of the splits go into `CoursExportes`, then each is given its group
// (`RegrouperComposantesCours`). A split that leaves a course's number of weeks as it was ends that
// course's splitting (traced). Raises the course treatment level until the restoration; the current
// course is kept.
void PreparerExportQuivel(TypeListeGroupesQuivel& Compositions);
// For the current course: its classes (A) and parts (B); when B is not empty or A holds more than one
// class, the group of exactly A ∪ B (found, or made and appended to Compositions) joins the course
// over its weeks, the new row's number going into `RelationsTemporaires`. No free name up to
// "_GR_99999", or a creation refused for another reason than a name taken, leaves the course without
// group (traced). The current course is kept.
void RegrouperComposantesCours(TypeListeGroupesQuivel& Compositions);
// The restoration: the rows of `RelationsTemporaires` deleted in the record engine alone (no command,
// write or broadcast), the treatment level lowered, the courses of `CoursExportes` compacted; both
// sets emptied.
void RestaurerApresExportQuivel();
