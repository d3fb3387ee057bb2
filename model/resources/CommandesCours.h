// The courses' command family (0x19): its dispatcher, and the creation, duplication and deletion of
// courses.
//
// The dispatcher reads a request whole before anything changes (a short request answers False and
// changes nothing), writes the journal line, sets `DomaineCourant` from the request and calls the
// operation: those below, those of the fields, placement, states and resources
// (model/resources/CommandesCoursChamps.h), the week modes, the splitting and the compaction. A
// single form names its course by `Ident` in the request's value and is journaled before anything is
// looked up; a set form names its courses by a set in the data, those that name no course dropped.
//
// Each operation pushes its code, writes every row it changes through (broadcast and stamped) and
// pops it; only the outermost command of a nest answers the client. Deletion and duplication are
// also run by other operations (the deletion of a subject, the verification and the merge of
// bases), which do not go through the request's rights checks.
//
// Main thread only, one request at a time.
#pragma once

#include <cstdint>

#include "model/tables/CodesCommandes.h"
#include "runtime/Domaine.h"
#include "runtime/Memoire.h"

inline constexpr CodeCommandeModification CM_CREER_COURS = 0x80190100;
inline constexpr CodeCommandeModification CM_DUPLIQUER_COURS = 0x80190101;
inline constexpr CodeCommandeModification CM_DUPLIQUER_LISTE_COURS = 0x80190102;
inline constexpr CodeCommandeModification CM_SUPPRIMER_COURS = 0x80190300;
inline constexpr CodeCommandeModification CM_SUPPRIMER_LISTE_COURS = 0x80190301;
inline constexpr CodeCommandeModification CM_SUPPRIMER_TOUS_COURS = 0x80190302;

// States as a bit set (bit n: state n), as the deletions take them.
inline constexpr uint8_t EtatsImposeEtTjsPose = (1u << 1) | (1u << 5);

// `CM_CREER_COURS`: a new simple course of subject record Matiere, to be placed, of Duree places
// and weeks Semaines. A floating course gets no placed weeks and NombreSemaines as given; another
// course is fixed on those of SemainesPlacees that are among Semaines and counts the weeks of
// Semaines. False without the right to
// create courses, for a duration outside 1 to `NombrePlacesParJour`, a floating course's negative
// number of weeks or a missing subject, changing nothing; otherwise answers the insertion's status and the
// new course's identifier. The new course is current.
bool CreerCours(uint32_t Matiere, int32_t Duree, int32_t NombreSemaines, bool Flottant,
                const TypeDomaineHebdomadaire& Semaines, const TypeDomaineHebdomadaire& SemainesPlacees);

// `CM_DUPLIQUER_COURS`: a copy of the current course S over the weeks D (`DomaineCourant` := D),
// to be placed, owned by the requesting user, with a copy of its memo, its unavailable places and
// its resources that the user may work on over those weeks; a parent's pieces are copied under the
// copy. Modele (a parent's copy, course record) is given when a piece is copied for it: the piece
// keeps Modele's weeks and is attached to it; a piece copied without Modele becomes a simple course.
// Refused (False, nothing written) when S is missing, D misses its weeks, none of its resources on
// those weeks is open to the user, or no week would be left. Answers the status and the current
// course's identifier (the copy's on success, which is then current).
bool DupliquerCoursCourant(const TypeDomaineHebdomadaire& D, uint32_t Modele);
// The course of identifier Ident duplicated over D, then compacted and its group rows (each of its
// pieces' for a parent) brought up to date. False when no course has that identifier, else True;
// the courses' position kept.
bool DupliquerCoursParLigne(uint32_t Ident, const TypeDomaineHebdomadaire& D);
// `CM_DUPLIQUER_LISTE_COURS`: each course record of Liste as `DupliquerCoursParLigne`; Liste then
// holds the course current after each (the copy when one was made). Answers True and the set.
bool DupliquerListeCours(TypeEnsembleTrie& Liste, const TypeDomaineHebdomadaire& D);

// `CM_SUPPRIMER_COURS` on the current course: deletes it whole (with Tout, or when no week of it is
// left out of `DomaineCourant`), with its resource rows, parent relations, unavailabilities and
// access grants, a deleted piece's parent rebuilt from the pieces left; otherwise takes the weeks
// of `DomaineCourant` out of it through placement's period change. A course in state 1 or 5 whose
// state is not in Autorises (bit n: state n) is left alone, a parent's pieces each judged so; a
// parent that keeps such a piece, or whose placed weeks meet the locked weeks, loses weeks only.
// With RestaurerDomaine, works over every week and gives `DomaineCourant` back afterwards. Answers
// the number of courses not processed (0 for a course deleted, reduced, left alone or missing).
// Sends no answer.
int32_t SupprimerCoursCourant(bool Tout, uint8_t Autorises, bool RestaurerDomaine);
// The same on the course of identifier Ident, the courses' position kept; 1 when there is none.
int32_t SupprimerCoursParLigne(uint32_t Ident, bool Tout, uint8_t Autorises);
// `CM_SUPPRIMER_LISTE_COURS`: each course record of Liste deleted as above; Compte := the courses not
// processed, each one the user may not delete or that is gone counting 1. Answers True and Compte.
bool SupprimerListeCours(const TypeEnsembleTrie& Liste, int32_t& Compte, bool Tout, uint8_t Autorises);
// `CM_SUPPRIMER_TOUS_COURS`: every course deleted whole, in record-number order, the locked and
// soft-locked too. True.
bool SupprimerTousCours();

// The family 0x19 dispatcher. False for a code without operation.
bool ExecuterCommandeCours(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);
