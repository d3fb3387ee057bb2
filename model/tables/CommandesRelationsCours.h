// The operations of family 0x1A on the resources of the courses (model/tables/RelationsCours.h), and
// its dispatcher.
//
// Each operation pushes its code, works on the rows through the store operations (each row inserted,
// changed or deleted is written through and broadcast, and marks the base modified) and pops its code;
// only the outermost command of a nest answers the client. The operations are also called by the course
// operations, which nest them: those internal calls are not checked against the user's access, the
// dispatcher is. A request's data are read whole before anything changes (a short request answers
// False and changes nothing).
//
// Main thread only, one request at a time.
#pragma once

#include <cstdint>

#include "model/tables/CodesCommandes.h"
#include "runtime/Domaine.h"

inline constexpr CodeCommandeModification CM_DUPLIQUER_RELATIONS_COURS = 0x801A0102;
inline constexpr CodeCommandeModification CM_MODIFIER_PRESENCE_RESSOURCE_COURS = 0x801A0200;
inline constexpr CodeCommandeModification CM_RETIRER_RESSOURCE_DU_COURS = 0x801A0300;
inline constexpr CodeCommandeModification CM_RETIRER_TOUTES_RELATIONS_COURS = 0x801A0301;
inline constexpr CodeCommandeModification CM_RETIRER_RESSOURCES_DU_COURS = 0x801A0302;
inline constexpr CodeCommandeModification CM_AJOUTER_SEMAINES_RESSOURCE_AU_COURS = 0x801A0400;
inline constexpr CodeCommandeModification CM_RETIRER_RESSOURCE_COURS = 0x801A0500;

// `CM_MODIFIER_PRESENCE_RESSOURCE_COURS` on the current row: its weeks become Semaines (within its
// course's placed weeks unless the course is floating), written through; a row left with no week is
// removed (`RetirerRessourceDuCours` without the pieces). Answers True and the row's identifier (0
// after a removal). False, nothing done and no answer, when the user may not modify courses or the
// row's course is missing. The courses' position is kept.
bool ModifierPresenceRessourceCours(const TypeDomaineHebdomadaire& Semaines);
// `CM_RETIRER_RESSOURCE_DU_COURS`: deletes the current row; when its course is a split's parent, with
// AvecFils the row of the same resource and rank in every piece first, and then the difference bytes
// of the split are recomputed. A row whose course is gone is simply deleted. No answer; False.
bool RetirerRessourceDuCours(bool AvecFils);
// `CM_DUPLIQUER_RELATIONS_COURS`, courses by record: each row of Source (walk order: kind, resource,
// creation) whose weeks meet Semaines, its resource accessible to the user unless SansInaccessibles
// is clear, reaches Destination over those weeks: it overwrites the next row Destination held
// (keeping that row's identifier; then `ModifierPresenceRessourceCours` clips it to Destination)
// or, once they are all used, is added (`AjouterRessourceAuCours`); the rows of Destination left
// over are removed with their pieces' rows. No answer; False.
bool DupliquerRelationsCours(uint32_t Source, uint32_t Destination, const TypeDomaineHebdomadaire& Semaines,
                             bool SansInaccessibles);
// `CM_AJOUTER_SEMAINES_RESSOURCE_AU_COURS`, course and resource by record: the weeks W =
// `DomaineCourant` and Semaines and the course's weeks join the resource's first row in the course,
// or a new row when it has none or is a room group (several rooms). Answers whether the row was
// written; False for a missing course or resource.
bool AjouterSemainesRessourceAuCours(uint32_t Cours, uint32_t Ressource, const TypeDomaineHebdomadaire& Semaines);
// `CM_RETIRER_RESSOURCE_COURS`: removes the first row joining resource record Ressource to course
// record Cours, without the pieces' rows. False.
bool RetirerRessourceCours(uint32_t Cours, uint32_t Ressource);
// `CM_RETIRER_RESSOURCES_DU_COURS`: `RetirerRessourceDuCours(AvecFils)` on every row of the current
// course, in walk order. False without a current course.
bool RetirerRessourcesDuCours(bool AvecFils);
// `CM_RETIRER_TOUTES_RELATIONS_COURS`: `RetirerRessourceDuCours(False)` on every row of the table, in
// record-number order.
void RetirerToutesRelationsCours();
// Each row of the current course whose weeks leave the course's placed weeks gets the weeks they
// share (`ModifierPresenceRessourceCours`), or is deleted when they share none.
void AjusterRelationsAuxSemainesDuCours();

// The family 0x1A dispatcher (requests and answers in the operations above; a row by its identifier
// in Valeur, courses and resources by identifier in the data). Every form but 0x801A0000 needs the
// right to modify courses, and refuses a course the user may not work on (the destination of a
// duplication, the row's course), answering False with nothing pushed and no journal line. The
// journal is written for each form as the commands' list tells. False for an unknown code.
bool ExecuterCommandeRelationsCours(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);
