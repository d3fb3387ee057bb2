// Room groups (family 0x24): a room whose `NombreSalles` is above 1 stands for that many rooms, the
// rooms it holds joined to it by resource relations (group first). A course that needs some of them
// without naming them holds one row of the group per room needed, each with its weeks; the
// distribution replaces those rows week by week with rows of real rooms of the group, taking a room
// away from another course when it must (that course then gets the group back for those weeks and is
// distributed again in a further pass).
//
// Also the measures the check of a room's room count reads; none of them changes anything.
//
// Every row changed is written through and broadcast; each operation pushes its code, so that only
// the outermost command answers. Main thread only, one request at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "containers/TableauCardinaux.h"
#include "model/tables/CodesCommandes.h"
#include "runtime/Domaine.h"


// The rooms a distribution may try: at most this many cells.
inline constexpr int32_t NombreSallesAEssayerMaximum = 100;

// Resource record Ressource is a room standing for several rooms.
bool EstGroupeDeSalles(uint32_t Ressource);

// On the current room: it leaves its room group and, with Groupe (a record, 0 for none), joins it,
// its site becoming the group's. False, nothing changed, when Groupe is given and is no room group.
bool AffecterGroupeDeSallesASalle(uint32_t Groupe);
// Each room of Salles (records) leaves its group and joins Groupe (0: none). True for an empty set;
// False, nothing changed, when Groupe is no room group. The rooms' sites are kept.
bool ModifierGroupeDeSallesDesSalles(uint32_t Groupe, const std::vector<uint32_t>& Salles);
// On the current course: each week of Semaines asks one more room of room group Groupe (record):
// the group's rows take the weeks they lack in creation order, the weeks left over go to a new row.
bool AjouterGroupeDeSallesAuCours(uint32_t Groupe, const TypeDomaineHebdomadaire& Semaines);
// On the current resource, a room group: every relation from it to the rooms it holds is deleted.
bool DissocierSallesDuGroupeDeSalles();
// The distribution of room group Groupe (record) over the weeks of `DomaineCourant`, trying the rooms
// of Salles (records; cells from 1, an empty cell ends the list, at most 100 cells read). It sorts the
// courses created since the base was opened and every course holding a row of the group, read from
// the base's files or not (those are marked `TriSecondaire` 1 first).
void GenererSallesDuGroupeDeSalles(uint32_t Groupe, const TTableauCardinaux& Salles);

// After a distribution over `DomaineCourant`, on the current course when it is a split's parent: its
// rows of room group Groupe left with no week go with their pieces' rows, unless its pieces each keep
// its whole weeks (`ModeSemaines` 2) and one of them still holds the corresponding row on placed
// weeks outside the distribution. For such a parent, then, each of its rows of a room of the group
// takes the weeks of the distribution that every placed piece holding the corresponding row holds
// in it and on its placed weeks.
void NettoyerGroupeDuParent(uint32_t Groupe);

// The course a place-state word names: 0 for a free place and for a place of several courses.
uint32_t CoursDeLaPlace(uint32_t Mot);

// The courses holding a row of resource record Ressource, each once, ascending; positions kept.
std::vector<uint32_t> CoursAvecRessource(uint32_t Ressource);

// ---- Measures ---------------------------------------------------------------------------------------
// Rows of the current course for room group Groupe or for a room of it.
int32_t SallesDuGroupeDansCours(uint32_t Groupe);
// Per week (index 1 to 52 of Compteurs; 0 unused), the rows of the current course for Groupe or its
// rooms holding that week, only the weeks of Semaines; Maximum the largest count.
void CompterSallesDuGroupeDansCours(uint32_t Groupe, const TypeDomaineHebdomadaire& Semaines, int32_t& Maximum,
                                    int32_t (&Compteurs)[53]);
// For the current resource (a group) and course: the largest number of the group's own rows holding
// one week of Semaines.
int32_t MaxSallesDuGroupeDansCours(const TypeDomaineHebdomadaire& Semaines);
// The largest `MaxSallesDuGroupeDansCours` (every week) over the courses of the current resource.
int32_t MaxSallesDuGroupeParCours();
// The largest count of courses at one place of one week of Semaines for the current resource.
int32_t OccupationMaximale(const TypeDomaineHebdomadaire& Semaines);
// The smallest room count the current room group can take: its rooms, the rows one course holds of
// it, and the most courses at one place and week.
int32_t NombreSallesMinimal();
// Two placed courses of the current resource meet at a place in a common week.
bool CoursSeChevauchent();

// Whether the current resource may stand for N rooms; below 5 accepted: 0 nothing else to do, 1 a
// room becoming a room group, 2 more rooms during a walk of room courses, 3 fewer rooms that its
// courses still fit in, 4 a group of at most one room becoming a room again (its rooms to be let go);
// refused: 5 a room of a room group made a group, 6 no room, 7 fewer rooms than the group needs, 8 a
// course holding two of its rows, 9 courses of it overlapping, 10 a group still holding rooms.
uint8_t VerifierNombreSalles(int32_t N);

// The family 0x24 dispatcher. False for a code without operation.
bool ExecuterCommandeGroupesDeSalles(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);
