// Whole resources made, copied and removed: the codes of family 0x11 that create the blank resources
// and one resource, duplicate one under a new name, and delete one, a set or all of them.
//
// A resource is named by rows of nearly every other table. Its deletion removes it from each of them
// first, in a fixed order (room group, a class's partitions and their parts, student memberships with
// their links, contribution periods, access grants, resource relations, part links, labels,
// unavailabilities, family assignments, subject contributions and subject relations, a teacher's
// quotas, every course row, the in-memory partition relations), then the row itself: its record number
// goes to the next row made, which must not inherit anything. A kind's blank resource is never
// deleted.
#pragma once

#include <cstdint>
#include <vector>

// `DupliquerRessource` on the current resource S, into partition record Partition (0: none): a
// resource of S's kind, code and first name named after S (a class's name behind the text of
// "SupConstCopieDe" and a blank; the suffixes " (2)", " (3)" ... while the name is taken, written
// over the end of a name too long for them), with S's unavailabilities, contribution periods, daily
// and weekly maxima, kind fields A and B, out-of-teaching flag and links flag (a teacher his service
// and quotas, a room its site), and, for a class, a copy of each of its partitions. False, with no
// answer, when the right, the partition or a name is missing; else the copy is current and answers
// its status and `Ident`.
bool DupliquerRessource(uint32_t Partition);
// Positions on resource record Ressource and duplicates it into partition record Partition; the
// former current resource comes back when the record is none or the duplication failed.
bool DupliquerRessourceDeLigne(uint32_t Ressource, uint32_t Partition);

// `SupprimerRessource` on the current resource: False, nothing done, for its kind's blank resource or
// without the right to delete its kind; else the cascade above, the row deleted and, for a part, its
// class's partitions recoloured (the class then current). Answers whether the row was deleted.
bool SupprimerRessource();
// `CM_SUPPRIMER_TABLEAU_RESSOURCES`: the second resource of each resource-relation record of
// Relations, taken before anything is deleted, each deleted when it still exists.
void SupprimerTableauRessources(const std::vector<uint32_t>& Relations);
// `CM_SUPPRIMER_TOUTES_RESSOURCES`: every resource but the blank ones.
void SupprimerToutesRessources();

// The codes of family 0x11 this unit serves (`CM_CREER_RESSOURCES_PAR_DEFAUT`, `CM_CREER_RESSOURCE`,
// `CM_DUPLIQUER_RESSOURCE` and the three deletions); Traitee is set when Requete is one of them.
bool ExecuterCommandeCreationRessources(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                        const void* Parametre, bool& Traitee);
