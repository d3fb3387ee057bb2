// The relations between resources: ordered pairs (`Ressource1`, `Ressource2`) of resource records.
//
// Four kinds of pairs live here, told apart by the kinds of their resources: every resource related
// to itself; a class to each of its parts; a group to the classes and parts that compose it; a room
// group to each room it holds. Table ".RLR", family 0x14, on the table-unit design of
// model/tables/TablesUnite.h. The rows copy the kinds, codes and names of their two resources for the
// orders of the secondary indexes.
//
// File rows of 12 bytes: 0 the `Ident` of `Ressource1`, 4 that of `Ressource2`, 8 `Indicateur`. A row
// naming a missing resource is refused at the load; a row read has `Reflexive` 0 and `Principale` 1.
// Bases older than 3.1 stored no `Indicateur` (0 when read): rows of 8 bytes, before 3.0.0 of 12.
//
// The same unit keeps `RessourcesAMettreAJour`, the resources whose derived values wait to be
// recomputed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/resources/Ressources.h"
#include "model/tables/TablesUnite.h"

struct TypeRelationRessources {
  int32_t Ident;  // the row's slot identifier
  uint8_t Reflexive;   // made with the same resource twice, not a part
  uint8_t Indicateur;  // as the creating request gave it
  uint8_t Principale;  // 0 for a room in a room group
  uint8_t Genre1;
  uint32_t Ressource1;
  uint8_t Code1[LongueurCodeRessource + 1];
  uint8_t Nom1[LongueurNomRessource + 1];
  uint8_t Genre2;
  uint8_t Reserve[3];
  uint32_t Ressource2;
  uint8_t Code2[LongueurCodeRessource + 1];
  uint8_t Nom2[LongueurNomRessource + 1];
};
static_assert(offsetof(TypeRelationRessources, Ident) == 0);

inline constexpr uint32_t TailleLigneRelationRessources = 12;
inline constexpr uint32_t DecalageRelationRessource1 = 0, DecalageRelationRessource2 = 4,
                          DecalageRelationIndicateur = 8;

inline constexpr int32_t IndexPaireRelation = 1;        // Genre1, Ressource1, Genre2, Ressource2; unique
inline constexpr int32_t IndexPaireInverseRelation = 2; // Genre2, Ressource2, Genre1, Ressource1
inline constexpr int32_t IndexIdentRelation = 5;        // Ident
inline constexpr int32_t IndexGenresRelation = 7;       // Genre1, Genre2, Principale, Reflexive

extern TTableUnite<TypeRelationRessources> TableRelationsRessources;

void LibererTableRelationsRessources();
void CreerTableRelationsRessources();
void EmpilerRelationRessourcesCourante();
void DepilerRelationRessourcesCourante();

// Positions the table on the relation of identifier Ident; otherwise the current row stays. The
// registered find routine.
bool TrouverRelationRessourcesParLigne(uint32_t Ident);
// Positions the table on the relation (Ressource1, Ressource2), records of the resources.
bool TrouverRelationRessources(uint32_t Ressource1, uint32_t Ressource2);
// (A, B) or (B, A) exists, or A and B are linked classes or parts.
bool RelationExiste(uint32_t A, uint32_t B);
// Goes to relation record Relation and positions the resources table on its `Ressource2`.
bool TrouverRessourceDeRelation(uint32_t Relation);

// `CM_CREER_RELATION_RESSOURCES` from resource records: refused when either is missing, when the
// first is a part and the second another resource, from a group to anything but a class or a part,
// from a room to anything but a room that is in no room group, and for a pair that exists. `Principale` is 0
// from a room to another room. Written through; answers its status and identifier. The relation then carries
// the headcount: a group adds its member's (`EffectifRessourceCourante`) to its computed headcount, another
// second resource is recounted from its students; written through when changed.
bool CreerRelationRessources(uint32_t Ressource1, uint32_t Ressource2, uint8_t Indicateur = 0);
// `CM_CREER_RELATIONS_RESSOURCES_PAR_DEFAUT`: pushes and pops its code.
void CreerRelationsRessourcesParDefaut();
// Deletes the current relation, written through.
bool SupprimerRelationRessourcesCourante();
// `CM_SUPPRIMER_RELATION_RESSOURCES` on the current relation: the headcount it carried taken back
// first (a group loses its member's, never going below 0; another second resource is recounted from
// its students), then the relation deleted, both written through.
bool SupprimerRelationRessources();
// `CM_MODIFIER_NOM_RELATIONS_RESSOURCE`: the copies of the code and name of resource record Ressource
// refreshed in each of its relations, both ways; a row written through when its copy changed. True.
bool ModifierNomsRelationsRessources(uint32_t Ressource);
// `CM_SUPPRIMER_RELATIONS_RESSOURCES_DE_RESSOURCE`: every relation of resource record Ressource, both
// ways, each as `SupprimerRelationRessources` deletes it; with SaufClasses, as the walk below keeps them.
void SupprimerRelationsRessourcesDeRessource(uint32_t Ressource, bool SaufClasses);
// The family 0x14 dispatcher; `CM_CREER_RELATIONS_ENTRE_LES_RESSOURCES` and any other code answer
// False, and so does `CM_SUPPRIMER_RELATIONS_RESSOURCES_DE_RESSOURCE`, even when it deleted.
bool ExecuterCommandeRelationsRessources(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

// Action(Argument) on each relation of the current resource (as first, then as second resource); with
// SaufClasses, a relation whose other end is a class is left out and a class has none. The relation is
// current during the call; the positions are put back.
bool ParcourirRelationsDeRessource(TypeRoutineXi Action, void* Argument, bool SaufClasses);
// Action(Argument), with the resources table on each, for every resource that the current resource
// contains: a group its classes and parts, a class its parts (and, with Mode, the resources linked to
// it), a room group its rooms; a part reaches itself, then the parts linked to it of its class (of any
// class with Mode). Nothing for a teacher.
bool ParcourirRessourcesLiees(bool Mode, TypeRoutineXi Action, void* Argument);
// For the current resource when it is a class or of kind Genre: the resources of kind Genre it is
// related to, or, for a part and Genre a part kind, the part itself then the resources linked to it.
// The partitions table is on the partition of each (when it has one); those of partition record
// PartitionExclue (0: none) are passed by.
bool ParcourirRessourcesLieesDeGenre(uint8_t Genre, uint32_t PartitionExclue, TypeRoutineXi Action, void* Argument);
// An action for walks of resources: adds the current resource's record to the std::vector<uint32_t>
// at Ressources; answers False.
bool NoterRessourceCourante(void* Ressources);
// The groups that hold resource record Ressource (relations from a group to it), in index order.
std::vector<uint32_t> GroupesDeRessource(uint32_t Ressource);
// How many distinct resources ParcourirRessourcesLiees(False) reaches.
int32_t NombreRessourcesLiees();
// Action(Argument), with the resources table on R1, for every relation (R1 of kind Genre) -> current
// resource, in the order of index 2. Stops at the first True; the positions are put back.
bool ParcourirRessourcesParentes(uint8_t Genre, TypeRoutineXi Action, void* Argument);
// For a class or a part (kind Genre 2 to 4) record Ressource: Action(Argument), with the resources
// table on the group and the relations table on the relation, for every group that contains it.
bool ParcourirGroupesDe(uint8_t Genre, uint32_t Ressource, TypeRoutineXi Action, void* Argument);
// The same for the current resource.
bool ParcourirRelationsRessourceCourante(TypeRoutineXi Action, void* Argument);
// The same, the positions saved on the stores' own record stacks rather than the units' stacks, for
// callers that walk the units' stacks themselves.
bool ParcourirGroupesDeParPiles(uint8_t Genre, uint32_t Ressource, TypeRoutineXi Action, void* Argument);
// Action(Argument), with the resources table on each, for every member of group record Groupe that is
// not itself a group.
bool ParcourirComposantesDeGroupe(uint32_t Groupe, TypeRoutineXi Action, void* Argument);
// For a room record: the room group that holds it (the first relation from another room to it), 0
// when none.
uint32_t GroupeDeSalle(uint32_t Salle);
uint32_t GroupeDeSalleCourante();
// The class of the current resource: itself for a class, its partition's class for a part, 0 else.
uint32_t ClasseDeRessourceCourante();
// What a resource belongs to: a part its class, a room of a room group the group, else itself (0 when
// the record is no resource).
uint32_t RessourceDeRattachementDe(uint32_t Ressource);
uint32_t RessourceDeRattachement();
// Positions the resources table on RessourceDeRattachement(); True when found.
bool TrouverRessourceDeRattachement();

// The resources whose derived values wait to be recomputed (sorted, without repeats).
void LibererRessourcesAMettreAJour();
void ReinitialiserRessourcesAMettreAJour();
void AjouterRessourceCourante();
// Resource record Ressource (nothing for 0).
void AjouterRessourceAMettreAJour(uint32_t Ressource);
// The current resource and, for a room in a room group, the group.
void AjouterRessourceEtGroupe();
void RetirerRessourceCourante();
const std::vector<uint32_t>& RessourcesAMettreAJour();
// The routine that recomputes the current resource's derived values and takes it out of the set
// (the workloads install theirs); answers the previous one. None installed: nothing is drained.
using TypeMettreAJourRessource = void (*)();
TypeMettreAJourRessource DefinirMiseAJourRessource(TypeMettreAJourRessource Routine);
// Runs the routine on each resource of the set, in record order, the resources table on it, and
// empties the set; a record no longer a resource is dropped. Nothing while a command runs
// (`ProfondeurCommandes` above 0) or without a routine. Answers how many resources were recomputed;
// the resources' position is kept.
int32_t MettreAJourRessourcesEnAttente();

void InscrireRelationsRessources();

void InitialiserUniteRelationsRessources();
void FinaliserUniteRelationsRessources();
