// The weeks of the current course seen from the current resource: on which weeks the resource already
// takes part in the course, and on which it is free to take part where the course stands. Adding,
// replacing or keeping a resource in a course, the period changes and the verification of a base ask
// these two questions, the verification once per relation: an answer walks the resource's own rows,
// unavailabilities and courses (and, for a room group, its place states), never the whole base.
//
// The unit's state lives only within one call. `RelationsExclues` holds the relation rows a call asks
// to ignore; `ReserveSalles` the rooms of a room group kept free. A call puts both back as it found
// them on every exit, exceptions included: a leftover exclusion would make every later answer of the
// process wrong. The room arithmetic is signed, so a reserve above a room group's count removes the
// week rather than wrapping into a huge number of rooms.
//
// A room group is a room whose `NombreSalles` is 2 or more.
//
// Main thread only, one request at a time.
#pragma once

#include <cstdint>

#include "runtime/Domaine.h"
#include "runtime/Memoire.h"

// Relation rows (record numbers) to ignore: made at the unit's start, freed at its end, empty at rest.
extern TypeEnsembleTrie RelationsExclues;
// The weeks asked of the call in progress / the weeks found free by its placed courses.
extern TypeDomaineHebdomadaire SemainesDemandees;
extern TypeDomaineHebdomadaire SemainesLibres;
// Whether the resource's unavailabilities count in the call in progress.
extern bool AvecIndisponibilites;
// Rooms of a room group to keep free in the call in progress; 0 at rest.
extern int32_t ReserveSalles;

// Semaines |= the weeks of the current resource's rows in the current course, those in
// `RelationsExclues` left out; nothing for a room group. Positions kept.
void CumulerSemainesRessourceDuCours(TypeDomaineHebdomadaire& Semaines);
// Semaines := the union of `CumulerSemainesRessourceDuCours` over the current resource and its
// components (a group stands for its classes and parts and is not taken itself). Positions kept.
void SemainesRessourceDuCours(TypeDomaineHebdomadaire& Semaines);

// Resultat := the weeks of Semaines on which the current resource, with its components, can take
// part in the current course (each piece of a split parent) where the course stands:
//   - a room is first tested through its room group;
//   - a room group keeps a week while its count covers Reserve plus the rooms the course itself uses
//     that week, and no place of the course's span uses more than its count less Reserve (nor is
//     unavailable, with Indisponibilites);
//   - any other resource loses the weeks it already takes part in the course (but the tested
//     resource's own first group row, when Reserve is 0), and on the course's placed weeks the weeks
//     of its unavailabilities meeting the span (with Indisponibilites) and of its placed courses
//     overlapping the span.
// On a placed course, the placed weeks answer by these tests; the other weeks asked stay unless a
// test removed them. Relation row RelationExclue (0: none) is ignored for the call. Empty without a
// current course or resource. Positions kept; `RelationsExclues` and `ReserveSalles` put back.
void SemainesLibresRessource(bool Indisponibilites, const TypeDomaineHebdomadaire& Semaines, int32_t Reserve,
                             uint32_t RelationExclue, TypeDomaineHebdomadaire& Resultat);

// Sorts the courses of Liste by whether resource record Ressource (0: the current resource, whose
// rows are then not ignored) can join each of them over Semaines. A course that does not exist, or
// that the user may not change for the resource when SeulementAccessibles, leaves Gardes and is passed
// by; a piece stands for every piece of its split. For each course examined over Semaines ∩ its
// weeks: without a row of the resource it leaves Gardes; otherwise the resource's rows in it (for a
// group, its members' too) are ignored while the free weeks are computed (with a reserve of one
// room). A course free on all those weeks joins LibresToutes, one free on some joins LibresCertaines.
// SemainesTrouvees is the intersection (Intersection) or the union of the weeks found free per course,
// starting from Semaines / from none. Positions kept.
void ClasserCoursPourRessource(const TypeEnsembleTrie& Liste, uint32_t Ressource,
                               const TypeDomaineHebdomadaire& Semaines,
                               TypeDomaineHebdomadaire& SemainesTrouvees, TypeEnsembleTrie& LibresToutes,
                               TypeEnsembleTrie& LibresCertaines, TypeEnsembleTrie& Gardes,
                               bool SeulementAccessibles, bool Indisponibilites, bool Intersection);

// Whether the current course keeps resources covering it without the current resource:
//   - not a group: False when the resource takes part in the course (its row meets the course's
//     placed weeks, any row for a floating course) and the course has fewer than 2 resources;
//   - a group: False without its row in the course; True when the course holds another resource that
//     is not one of its members, or a member whose weeks go beyond the group's row.
// Positions kept.
bool RessourceNonIndispensable();

// Called on each resource the walk of `SemainesLibresRessource` tests, before its test; null (the
// default) calls nothing. Answers the former routine. Lets a test stop a walk midway.
using TypeSurComposanteTestee = void (*)();
TypeSurComposanteTestee DefinirSurComposanteTestee(TypeSurComposanteTestee Routine);

void InitialiserUniteSemainesRessources();
void FinaliserUniteSemainesRessources();
