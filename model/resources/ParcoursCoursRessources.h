// The walks between courses and resources: the resources of the current course, the courses of the
// current resource, the rooms of a room group, the partitions of a class.
//
// Courses and resources meet in the course-resource relations (model/tables/RelationsCours.h), one
// row per resource and course over a set of weeks; a room that stands for several rooms (a room
// group, `NombreSalles` above 1) holds one row per room the course needs. Almost every operation on
// courses and resources is built on these walks while it rewrites or deletes the very rows it walks,
// so every walk here keeps one contract:
//   - it takes the rows to visit (their record numbers) before the first call, and at each visit goes
//     to the row again and checks that it still joins the same course and resource: the action may
//     delete the row it stands on, or any other; a row gone meanwhile is passed by, and the walk goes
//     on to its end;
//   - during a call the relations table stands on the row visited, the resources table on its
//     resource and, for the courses of a resource, the courses table on its course;
//   - it stops at the first call that answers True and answers True; False when no call did (or
//     there was nothing to visit);
//   - it puts back, on every path (at its end, after a True, or when an action throws), every
//     current row it moved: relation, resource, course, partition; and `SalleMultipleCourante`.
// Actions may start other walks: the lists of the walks in progress are kept one per depth, so that
// a walk allocates nothing once its depth has been reached before.
//
// Main thread only, one request at a time.
#pragma once

#include <cstdint>

#include "runtime/Domaine.h"
#include "runtime/Xi.h"

// True while the resource visited by a walk of this unit is a room that stands for several rooms
// (`EstSalleMultiple`, model/resources/ParcoursRessources.h). Each walk saves it when it starts, sets
// it before each call for the resource visited and gives it back when it ends. Course placement
// reads it.
extern bool SalleMultipleCourante;

// The resources of the current course, its rows in the order of the relations' index 2 (kind, then
// resource, then creation), those whose weeks meet Semaines (every row with ToutesSemaines; none
// when Semaines is empty without it). The rows of one room that stands for several rooms that follow
// one another form a run, which starts at a row that meets the weeks and takes the next rows of that
// room without testing them: with ParRelation each row of the run is visited, without it the run is
// visited once, on its last row. The course is current at every call (an action may move it) and
// after the walk.
bool ParcourirRessourcesDuCours(TypeRoutineXi Action, void* Argument, bool ParRelation, bool ToutesSemaines,
                                const TypeDomaineHebdomadaire& Semaines);
// The same restricted to the resources of kind Genre (0 teacher ... 5 room), each run of a room that
// stands for several rooms visited once, on its last row.
bool ParcourirRessourcesDuCoursDeGenre(uint8_t Genre, TypeRoutineXi Action, void* Argument, bool ToutesSemaines,
                                       const TypeDomaineHebdomadaire& Semaines);

// The courses of the current resource R, its rows in the order of the relations' index 1 (course,
// then creation). A row's weeks X are its own, but for a room that stands for several rooms without
// ParRelation, where the rows of R in one course form a run visited once, on its last row, X being
// the union of their weeks. A row is visited when ToutesSemaines, when X meets Semaines, or when
// AvecSemainesVides and X is empty; nothing is visited when the three fail for every row (Semaines
// empty, both flags off). The action is then called, the courses table on the row's course (a row
// whose course is gone is passed by), when ToutesSemaines, when the row was taken for its empty
// weeks, or when the course's `Semaines`, X and Semaines meet all three; the resources table stands
// on R at every call (an action may move it) and after the walk. `SalleMultipleCourante` is R's
// during the whole walk.
// The action is a method; the routine form wraps its routine in a `TAppelRoutine` for the walk.
bool ParcourirCoursDeRessource(TypeMethodeXi Action, void* Argument, bool ParRelation, bool ToutesSemaines,
                               bool AvecSemainesVides, const TypeDomaineHebdomadaire& Semaines);
bool ParcourirCoursDeRessource(TypeRoutineXi Action, void* Argument, bool ParRelation, bool ToutesSemaines,
                               bool AvecSemainesVides, const TypeDomaineHebdomadaire& Semaines);
// The courses of the current resource for the site rules: each row of the resource whose weeks meet
// Semaines, its course current (`ParcourirCoursDeRessource` by relation, the relations table on the
// row).
bool ContraintesSitesCours(TypeRoutineXi Action, void* Argument, const TypeDomaineHebdomadaire& Semaines);
// For the current room, its courses; for a room group, the courses of the group itself and of each
// room it holds: `ParcourirCoursDeRessource` with the same arguments on each room (kind 5) that is the
// current resource or whose room group it is, in the order of the resources' index 1.
bool ParcourirCoursDeSalleOuGroupe(TypeRoutineXi Action, void* Argument, bool ParRelation, bool ToutesSemaines,
                                   bool AvecSemainesVides, const TypeDomaineHebdomadaire& Semaines);

// The rooms of the current room group: for each relation from the group to another room (kinds 5 and
// 5, the group's relation to itself left out), in the order of the resource relations' index 1, the
// relations table on the relation and the resources table on the room.
bool ParcourirSallesDuGroupe(TypeRoutineXi Action, void* Argument);

// The rows of the current course, every row and every week.
int32_t NombreRessourcesDuCours();

// For the current resource when it is a class: its partitions in name order, the unnamed one (Genre
// 4) or the named ones (Genre 3), the partitions table on each. False for another resource or kind.
bool ParcourirPartitionsDeClasse(uint8_t Genre, TypeRoutineXi Action, void* Argument);
// The parts of partition record Partition (0 when it is none); the current partition kept.
int32_t CompterDansPartition(uint32_t Partition);
