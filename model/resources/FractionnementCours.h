// Splitting a course over its weeks: the weeks asked go to one course and the others to another, the
// two being pieces of one split course (model/tables/RelationsParenteCours.h). A simple course
// becomes the parent of two new pieces; a piece keeps the weeks asked and a new sister takes the
// others. Compaction (model/tables/CompactionCours.h) is the reverse step; it is held off while a
// split runs, so that the new pieces are not merged back at once.
//
// A new piece is a copy of the course it comes from, with its own memo, its relation rows over the
// model's weeks, its unavailabilities and its parent relation. When the store refuses the copy, the
// split stops there: the course split is written back as it was (a simple course is a simple course
// again, a piece made for it is deleted) and the split answers False.
//
// Main thread only. Every row changed is written through.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/Domaine.h"

// The two courses of a split, by record: the one holding the weeks asked, then the other (0: none).
using TypeResultatFractionnement = std::array<uint32_t, 2>;

// Whether the current course can give N of its weeks, taken in D, to a piece: N from 1 to below its
// number of weeks, and (unless each piece keeps all the weeks, mode 2) D meets the weeks it takes
// while leaving some of them out.
bool PeutFractionner(const TypeDomaineHebdomadaire& D, int32_t N);
// `CM_FRACTIONNER_COURS` on the current course over the weeks of D it has; the number of weeks of
// the piece asked is N for a floating course not placed (at most the weeks asked), else the number
// of weeks asked that it holds (placed weeks for a floating course), whatever N. Refused (False,
// nothing pushed, no answer) when no week asked is the course's or `PeutFractionner` refuses.
// Otherwise answers the result and the two courses' identifiers, the one holding the weeks asked
// first. The table is left on that course.
bool FractionnerCoursCourantSurDomaine(const TypeDomaineHebdomadaire& D, int32_t N,
                                       TypeResultatFractionnement& Resultat);
// The same on the course of identifier Ident, the courses' position kept; False when none, and for
// a split's parent (refused as a request outside its weeks is, answering nothing): its weeks are its
// pieces', which a request splits one by one.
bool FractionnerCours(uint32_t Ident, const TypeDomaineHebdomadaire& D, int32_t N,
                      TypeResultatFractionnement& Resultat);
// One split of the current course over E (N weeks): E and N lose what was given. A course that cannot
// be split over E keeps what it has of E out of it and answers False with itself as the first
// course.
bool EtapeFractionnement(TypeDomaineHebdomadaire& E, int32_t& N, TypeResultatFractionnement& Resultat);
// Inserts a piece copied from the current course, K weeks fewer and without the placed weeks W, its
// other weeks taken from the model's (course record Modele) placed weeks, under Modele as parent. The
// new piece is current; on a refusal (K not below the course's number of weeks, or the store's) the
// course stays current, unchanged, and nothing is left of the piece.
bool CreerPiece(uint32_t Modele, int32_t K, const TypeDomaineHebdomadaire& W);
// The current piece loses K weeks, the placed weeks W and, unless mode 2, the weeks its placed
// sisters hold; a fixed piece's relations follow its weeks.
void ReduirePiece(int32_t K, const TypeDomaineHebdomadaire& W);
