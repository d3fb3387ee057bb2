// The store of linked courses: pairs (course, linked course) of course records, index 1 on (course,
// linked course) and index 2 on (linked course, course).
//
// No operation of the system makes this store: it stays absent, the walks over it visit nothing and
// answer False, and the writers do nothing. The routines are kept so that the courses that merge or
// split carry their links along should a store be made (`CreerStoreCoursLies`, which only tests call);
// the unit's stop frees one that is present.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "runtime/Xi.h"

struct TypeCoursLies {
  uint32_t Cours;
  uint32_t CoursLie;
};
inline constexpr int32_t IndexCoursLies = 1, IndexCoursLiant = 2;

// Makes an empty store (freeing any) / frees it; whether one exists.
void CreerStoreCoursLies();
void LibererStoreCoursLies();
bool StoreCoursLiesExiste();

// Action(Argument) for each course linked to the current course (index 1) / linking to it (index 2),
// the courses table on that course at each call; the links are read before the first call, so that
// Action may delete one. Stops at the first True and answers it; the current course is put back.
bool ParcourirCoursLies(TypeRoutineXi Action, void* Argument);
bool ParcourirCoursLiant(TypeRoutineXi Action, void* Argument);
// Deletes every link of the current course, then stores (current course, Cours).
void LierCoursCourant(uint32_t Cours);
// Every link that names course record Ancien, on either side, names Nouveau instead; a link whose
// rewrite the store refuses is deleted.
void RemplacerCoursDansLiens(uint32_t Ancien, uint32_t Nouveau);

void InitialiserUniteCoursLies();
void FinaliserUniteCoursLies();
