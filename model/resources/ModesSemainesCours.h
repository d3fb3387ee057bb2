// The week modes of a course: whether placement chooses its weeks (`Flottant`, the mobility) and
// whether it may be split over its weeks (`ModeSemaines`), and the operations that change them.
//
// The two settings belong to the whole course: a split's parent carries them and every change
// carries them to its pieces, whose weeks follow (a floating piece keeps its placed weeks and the
// parent's weeks no placed piece holds; a fixed piece only its placed weeks). A course in failure is
// then re-examined by placement. Leaving mode 2, where each piece kept all the weeks, may leave
// pieces identical: the split is compacted.
//
// The single operations work on the current course; the wrappers by identifier and the set forms
// keep the courses' position. Every row changed is written through. Main thread only.
#pragma once

#include <cstdint>

#include "model/resources/Cours.h"
#include "runtime/Memoire.h"

// The mobility: 0 fixed weeks, 1 floating, 2 floating with `ModeSemaines` 2 (each piece of a split
// keeps all the weeks, only the number of weeks is shared).
constexpr uint8_t Mobilite(const TypeCours& C) { return static_cast<uint8_t>(C.Flottant + (C.ModeSemaines == 2)); }
// The splitting flag: the course may be split over its weeks.
constexpr bool Fractionne(const TypeCours& C) { return C.ModeSemaines != 0; }

// The mobilities `ModifierMobilite` accepts for the current course, bit n for value n.
uint8_t ValeursMobilitePermises();
// When the current course is in failure (`Etat` 0), placement takes it again as to be placed.
void ReexaminerEchecCoursCourant();
// Switches `Flottant` of the current course (and of its pieces) with the weeks it implies, written
// through. True; nothing for a piece or an unchanged value; False when a write failed.
bool ChangerFlottant(bool Valeur);
// `CM_MODIFIER_MOBILITE_COURS`: the mobility of the current course becomes Valeur (0 to 2), carried
// to its pieces. Refused (False, nothing pushed) for a piece or a value `ValeursMobilitePermises`
// leaves out.
bool ModifierMobilite(uint8_t Valeur);
// `CM_MODIFIER_FRACTIONNEMENT_COURS`: the splitting flag becomes Valeur (0 or 1). Refused for a piece,
// an unchanged flag, or a course of mode 2 that may not become fixed. A parent's pieces follow, and
// the parent keeps the unions of their weeks.
bool ModifierFractionnement(uint8_t Valeur);
// Whether the splitting flag F and the mobility M may be given together to the current course.
bool PeutModifierStatutPlace(bool F, uint8_t M);
// `CM_MODIFIER_STATUT_PLACE_COURS`: both at once, in the order that keeps each step allowed. Refused
// without the right to modify courses, for a piece, or when `PeutModifierStatutPlace` refuses.
bool ModifierStatutPlace(bool F, uint8_t M);

// The same on the course of identifier Ident, the courses' position kept; False when none.
bool ModifierMobiliteCours(uint32_t Ident, uint8_t Valeur);
bool ModifierFractionnementCours(uint32_t Ident, uint8_t Valeur);
bool ModifierStatutPlaceCours(uint32_t Ident, bool F, uint8_t M);

// The set forms (`..._LISTE_COURS`) over course records: nothing at all for an empty set; otherwise
// the operation on each course, Ensemble keeping those it changed, and the answer True with the set
// as identifiers. The courses' position is kept.
bool ModifierMobiliteListe(TypeEnsembleTrie& Ensemble, uint8_t Valeur);
bool ModifierFractionnementListe(TypeEnsembleTrie& Ensemble, uint8_t Valeur);
bool ModifierStatutPlaceListe(TypeEnsembleTrie& Ensemble, bool F, uint8_t M);
