// Which partition each part belonged to, as bases older than 3.0.0 kept it.
//
// Table ".RLP", family 0x15, on the table-unit design of model/tables/TablesUnite.h. A part now names
// its partition itself (its `IdentPartition`, the partition's `Numero`); the table is still read: a
// file row is 8 bytes, 0 the partition's `Ident`, 4 the part's `Ident`, and a row naming a missing
// partition or resource is refused. When an older base is read, each row is moved into its part and
// deleted, leaving the table empty. A row is never written through nor sent to the clients; only the
// rewrite of the whole file, which needs a save converter for every table, writes the rows it holds.
//
// The same unit walks the partitions of a resource.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/tables/TablesUnite.h"

struct TypeRelationPartition {
  int32_t Ident;  // the row's slot identifier
  uint32_t Partition;
  uint32_t Ressource;
};
static_assert(offsetof(TypeRelationPartition, Ident) == 0);

inline constexpr uint32_t TailleLigneRelationPartition = 8;
inline constexpr uint32_t DecalageRLPPartition = 0, DecalageRLPRessource = 4;

inline constexpr int32_t IndexPartitionRessourceRLP = 1;  // Partition, Ressource; unique
inline constexpr int32_t IndexRessourcePartitionRLP = 2;  // Ressource, Partition
inline constexpr int32_t IndexIdentRLP = 3;               // Ident

extern TTableUnite<TypeRelationPartition> TableRelationsPartitions;

void LibererTableRelationsPartitions();
void CreerTableRelationsPartitions();
void EmpilerRelationPartitionCourante();
void DepilerRelationPartitionCourante();
bool TrouverRelationPartition(uint32_t Ident);
// `CM_CREER_RELATIONS_PARTITION_PAR_DEFAUT`: pushes and pops its code.
void CreerRelationsPartitionParDefaut();
// `CM_CREER_RELATION_PARTITION` from records: both must exist and the pair be new. In memory only.
bool CreerRelationPartition(uint32_t Partition, uint32_t Ressource);
// `CM_SUPPRIMER_RELATION_PARTITION` on the current row, in memory only as the rows are made; False
// without one.
bool SupprimerRelationPartitionCourante();
// `CM_SUPPRIMER_TOUTES_RELATIONS_PARTITION`: every row.
void SupprimerToutesRelationsPartition();
// Deletes the rows naming partition record Partition or resource record Ressource (0: neither), whose
// record numbers the next rows made would take.
void SupprimerRelationsPartitionNommant(uint32_t Partition, uint32_t Ressource);
// The family 0x15 dispatcher: partitions and resources by their `Ident`; any other code False. Nothing
// is answered: the creation's status is the request's.
bool ExecuterCommandeRelationsPartition(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                        const void* Parametre);

// Action(Argument) with the partitions table on each partition of the current resource: every
// partition of a class (by name), the partition of a part; nothing for other kinds (False). Stops at
// the first True; the partitions' position is put back.
bool ParcourirPartitionsDeRessourceCourante(TypeRoutineXi Action, void* Argument);
// The same for resource record Ressource (False when it is no class or part); the resources' position
// is put back.
bool ParcourirPartitionsDeRessource(uint32_t Ressource, TypeRoutineXi Action, void* Argument);

void InscrireRelationsPartitions();

void InitialiserUniteRelationsPartitions();
void FinaliserUniteRelationsPartitions();
