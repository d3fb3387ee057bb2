// The period change of courses (family 0x1C): the weeks a course runs on, the weeks it is placed on
// and the number of weeks it wants change for a list of courses, and a placed course that must take
// new weeks is taken off the grid and placed back where it stood, on its old placed weeks and the new
// ones that are free there. The course deletion takes weeks out of courses through the same change.
//
// A course is changed only after a check on its own row (`VerifierModificationPeriode`) that clips
// the request to what the course holds and refuses what its split or its locked weeks forbid; the
// check works on the row in the store and `EssayerModificationPeriode` puts the row back whatever
// happens, so a refused course is left exactly as it was and only joins the list of courses not
// changed.
//
// The payload comes from a peer: the record, then two sized blocks of course identifiers. A record
// cut short, a block length negative or past the data, or a count its block cannot hold refuses the
// request before anything is journaled or changed; the bits of the week sets that stand for no week
// are cleared as they are read.
//
// Main thread only, one request at a time. The treatment level, the courses' position and the row
// set aside by the check are given back on every exit, exceptions included.
#pragma once

#include <cstdint>
#include <vector>

#include "model/placement/ServicePlacement.h"
#include "model/tables/CodesCommandes.h"
#include "runtime/Domaine.h"
#include "runtime/Memoire.h"

class TLecteurRequete;

// ---- The payload: record, L1, block 1 (`CoursDemandes`), L2, block 2 (`CoursNonModifies`) --------

// The payload of the record and both lists, courses by record written as their identifiers (those
// that no longer exist left out); reserved bytes 0.
std::vector<uint8_t> EncoderModificationPeriode(const TypeModificationPeriodeCours& Enregistrement,
                                                const TypeEnsembleTrie& CoursDemandes,
                                                const TypeEnsembleTrie& CoursNonModifies);
std::vector<uint8_t> EncoderChangementPeriode(const TypeChangementPeriodeRessource& Enregistrement,
                                              const TypeEnsembleTrie& CoursDemandes,
                                              const TypeEnsembleTrie& CoursNonModifies);
// Reads a payload into Contexte: the record (reserved bytes 0, the week sets' non-week bits cleared)
// and both lists as course records (identifiers no longer found dropped). False for a malformed
// payload, Contexte then holding a zero record and two empty lists.
bool DecoderModificationPeriode(TLecteurRequete& Lecteur, TContexteModificationPeriode& Contexte);
bool DecoderChangementPeriode(TLecteurRequete& Lecteur, TContexteChangementPeriode& Contexte);

// ---- The family ---------------------------------------------------------------------------------

// The family 0x1C dispatcher. Each code decodes its payload (False when malformed, nothing journaled),
// journals itself over `CoursDemandes` and runs: 0x801C0200 the course change, True whatever its
// outcome (the answer carries it); 0x801C0201 and 0x801C0202 a resource (of Ident Valeur) joining or
// leaving courses (0x801C0202: the first course of `CoursDemandes`; 0x801C0201: each course of the
// list, True whatever it changed); an unknown resource, or an unknown code, answers False.
bool ExecuterCommandePeriodes(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

// ---- The course change ----------------------------------------------------------------------------

// The change of every course of CoursDemandes (records, in order) that still exists; a course not
// changed, or gone, joins CoursNonModifies, and CoursDemandes keeps those changed. A record asking
// nothing (four empty week sets, no week count) answers True at once, nothing pushed or answered.
// Otherwise answers 0x801C0200 with the outcome for the last course that existed and the payload of
// Enregistrement with both lists, and returns that outcome. The current course is kept.
bool ModifierPeriodeCours(const TypeModificationPeriodeCours& Enregistrement, TypeEnsembleTrie& CoursDemandes,
                          TypeEnsembleTrie& CoursNonModifies);
// The change of the current course: checked, then applied to the course (a split's first piece for
// a parent) and its resource rows, a floating piece's sisters and its parent following; a placed
// course that takes placed weeks or another week count is placed back (at `PlaceCible` when given).
// False, nothing changed, when the check refuses or `PlaceCible` is neither `PlaceNonPlacee` nor a
// place where the course fits in its day. The current course is kept.
bool ModifierPeriodeCoursCourant(const TypeModificationPeriodeCours& Enregistrement);

// What the check says of a change.
enum TypeVerdictPeriode : int32_t {
  VP_AModifier = 0,        // a change to make
  VP_RienAModifier = 1,    // nothing to change
  VP_Interdit = 2,         // refused: the user, the course's state, its split or locked weeks forbid it
  VP_NombreImpossible = 3  // refused: the course could not keep its number of weeks
};
// The check of D on the current course: each step it accepts changes the row in the store (never
// written) so that the next ones see it, and D is clipped to what the course holds. The caller puts
// the row back (`EssayerModificationPeriode`).
TypeVerdictPeriode VerifierModificationPeriode(TypeModificationPeriodeCours& D);
// The check with the current row put back and stored afterwards, on every exit; with Mode 1, D keeps
// its clipped week sets, otherwise D is given back as it came.
TypeVerdictPeriode EssayerModificationPeriode(TypeModificationPeriodeCours& D, int32_t Mode);

// D applied to the current course's row (stored and written through when it changes; the base marked
// modified), then to each of its resource rows. Option goes to the update of the resources' modified
// weeks (1: whether the course is placed or not). The courses' position is kept.
void AppliquerModificationPeriodeCours(const TypeModificationPeriodeCours& D, uint8_t Option);
// The three week fields of the current course row in the store's working record, not stored: a
// floating course placed takes |P| weeks, one not placed wants |P| more (and keeps its placed weeks),
// a fixed course runs on its placed weeks; an empty set or a count of 0 leaves its field.
void AppliquerSemainesCours(TypeDomaineHebdomadaire S, TypeDomaineHebdomadaire P, int32_t N);
// D applied to the current relation row of the current course: the resource joins the weeks added
// where it is free (a room not beyond its room group's count), leaves those removed when
// `RetirerDesRessources` asks it, and every group linked to a class or part that left loses those weeks
// too. A row left with no week is deleted for a floating or simple course and kept empty otherwise.
// Positions kept.
void AppliquerModificationPeriodeRelation(const TypeModificationPeriodeCours& D, uint8_t Option);

// ---- Walk routines for the other units ----------------------------------------------------------

// For the walk over a resource's unavailability rows: when the current row's places meet [Place,
// Place + Duree), its weeks leave Semaines. Goes on (False).
struct TypeRetraitIndisponibles {
  int32_t Place;
  int32_t Duree;
  TypeDomaineHebdomadaire Semaines;
};
bool RetirerSemainesIndisponibles(void* Argument);
// For the walk over a split's pieces (Argument: a TypeDomaineHebdomadaire): the weeks of the current
// piece's row with the current resource join the set; ends the walk once the set holds every week.
bool CumulerSemainesRelationFils(void* Argument);
