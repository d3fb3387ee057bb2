// A resource joining or leaving courses on some weeks (family 0x1C, codes 0x801C0201 and 0x801C0202):
// the request is first checked and clipped for the current course and the current resource, then
// the resource's relation rows with the course change through `AppliquerModificationPeriodeRelation`.
//
// Main thread only. Positions are given back on every exit, exceptions included.
#pragma once

#include "model/placement/ServicePlacement.h"

// The check of T for the current course and the current resource, T clipped on the way: weeks the
// user may not change for the resource are dropped; a withdrawal that would leave the course without
// the resource on all its weeks (its placed weeks unless it is floating) is dropped, unless
// `ForcerRetrait` or another resource covers the course; both sets are cut to the course's weeks (a
// floating piece: its parent's) and lose the locked weeks. Without `ForcerAjout`, one added week on
// which the resource is not free refuses the course; the added weeks are then those it is free on.
// True when either set still holds a week.
bool VerifierChangementPeriode(TypeChangementPeriodeRessource& T);

// The change of T for the current course and the current resource, once the check accepts it (the
// course then counts in `NombreCoursModifies`): the resource (a group: each of its members and
// itself, ascending) joins or leaves the course through its relation row. A room group may hold one
// row per room: weeks added fill its rows in order and at most one row is created, never beyond its
// room count; weeks withdrawn leave its rows from the last one. A resource without a row gets one
// only with `CreerRelation`, for the weeks it is free on. A course where a resource could not join and
// no row changed is not counted (once, however many of a group's members could not). Positions kept.
void ChangerPeriodeRessourceCours(TypeChangementPeriodeRessource& Q);

// The change of the current course for the current resource (a split parent: of each of its pieces,
// then the parent's rows with the resource recomputed from them and the split compacted), answered
// with the record and two empty course lists. True when a course changed; a split course that did not
// is left unwritten. The engine's period change of a resource, which the resource commands of the
// courses run; the current course is kept unless the compaction dissolves it.
bool ChangerPeriodeRessourceCoursCourant(TypeChangementPeriodeRessource& Q);

// The change of each course of CoursDemandes (records) that still exists for the current resource, as
// for one course; then each split parent among the courses or their parents has its rows recomputed
// from its pieces and its split compacted. Courses gone meanwhile leave CoursDemandes, their parent
// taking their place when it still exists. Answered (status 1) with the record, CoursDemandes and
// CoursNonModifies. True. The current course is kept.
bool ChangerPeriodeListeCours(TypeChangementPeriodeRessource& Q, TypeEnsembleTrie& CoursDemandes,
                              const TypeEnsembleTrie& CoursNonModifies);

// Walk routine over the groups a resource belongs to: the current course's (a parent's) rows with the
// resource the walk made current are recomputed from its pieces. Goes on (False).
bool RecalculerRelationRessourceParente(void* Argument);
