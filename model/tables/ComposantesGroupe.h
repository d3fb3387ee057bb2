// Walks over a resource and the resources it is made of or belongs to: a group stands for its
// classes and parts, a class for its parts, a part for its class.
//
// A walk calls its action on the current resource and, by its kind, on those related resources,
// each reached resource at most once per walk even when several paths lead to it (the classes of a
// group's parts excepted, as said below). Walks nest: an action may start another walk. Each walk in
// progress is one level of a stack holding its action and its own set of the resources already
// visited; the stack grows with the nesting, with no fixed bound.
//
// By the kind of the current resource (the resources table on each resource reached while the
// action runs; the current resource put back at the end, on every path):
//   - group: without Developper, the action on the group alone. With it, the action on the group,
//     then for each resource it holds (`ParcourirRessourcesLiees` in mode 0): a class gets the action,
//     then each resource related to it (in the walk's Mode) not yet visited is added and gets it; a
//     part makes the action run on each class it belongs to, then each resource related to it (in the
//     walk's Mode) not yet visited is added and gets it; other kinds nothing;
//   - class: the action on the class, then each resource related to it (in Mode) not yet visited is
//     added and gets the action;
//   - part: the action on each class it belongs to, then, with Developper, each resource related to
//     it (in Mode) not yet visited is added and gets the action; without, the action on the part;
//   - teacher or room: the action on it; any other kind value: nothing.
// The walk stops at the first action answering True and answers True; False when none did.
// Mode is `ParcourirRessourcesLiees`'s (model/tables/RelationsRessources.h): 1 adds the resources
// linked to a class through the part links.
//
// Main thread only, one request at a time.
#pragma once

#include <cstdint>

#include "runtime/Xi.h"

// The Mode of the walk most recently started; 0 when the unit starts. Each level keeps its own Mode
// for its inner steps, so that a walk started by an action leaves the mode of the walk that called
// it as it was.
extern uint8_t ModeLiaison;

bool ParcourirComposantesGroupe(bool Developper, uint8_t Mode, TypeRoutineXi Action, void* Argument);
// The same with a method of an object in place of the routine.
bool ParcourirComposantesGroupeMethode(bool Developper, uint8_t Mode, void* Argument, TypeMethodeXi Methode);
// The walks in progress (levels of the stack).
int32_t ProfondeurComposantesGroupe();

void InitialiserUniteComposantesGroupe();
void FinaliserUniteComposantesGroupe();
