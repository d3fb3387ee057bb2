// The partitions: each divides one class into parts, the parts being resources of the two part kinds
// whose `IdentPartition` holds the partition's `Numero`.
//
// Table ".PRT", family 0x12, on the table-unit design of model/tables/TablesUnite.h. A row's first
// field is its own `Numero` (from the partitions' counter of `CompteursTables`), its `Ident` the
// second: the registration tells the file layer so (its `DecalageIdent`), so that a merge matches and
// renumbers `Ident` and never touches `Numero`, which the parts name.
//
// File rows of 44 bytes: 0 `Nom`[30], 32 `Numero`, 36 the class's `Ident`, 40 `Couleur`. A row whose
// class names no resource is refused at the load; the counter is raised to every number read. No
// default rows. Bases older than 4.0.8 hold rows of 28 bytes: 0 `Nom`[15], 16 `Numero`, 20 the class,
// 24 `Couleur`; before 3.0.0 of 24, without `Numero`: each row is numbered anew from the counter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "model/tables/TablesUnite.h"

inline constexpr size_t LongueurNomPartition = 30;

// The colours of the parts of a partition: the two that alternate, and that of an unnamed partition.
inline constexpr int32_t CouleurPartitionA = 0x808000, CouleurPartitionB = 0x800080, CouleurPartitionSans = 0xFFFF;

// The in-memory row.
struct TypePartition {
  int32_t Numero;  // what the parts name
  int32_t Ident;   // the row's slot identifier
  uint8_t Nom[LongueurNomPartition + 1];
  uint8_t Reserve;
  uint32_t Classe;  // record of the class it divides
  int32_t Couleur;
};
static_assert(sizeof(TypePartition) == 48 && offsetof(TypePartition, Ident) == 4 &&
              offsetof(TypePartition, Nom) == 8 && offsetof(TypePartition, Classe) == 40);

inline constexpr uint32_t TailleLignePartition = 44;
inline constexpr uint32_t DecalagePartitionNom = 0, DecalagePartitionNumero = 32, DecalagePartitionClasse = 36,
                          DecalagePartitionCouleur = 40;
static_assert(DecalagePartitionNom + LongueurNomPartition + 1 < DecalagePartitionNumero &&
              DecalagePartitionCouleur + 4 == TailleLignePartition);

inline constexpr int32_t IndexClassePartition = 1;  // (Classe, Nom), unique
inline constexpr int32_t IndexIdentPartition = 2;   // Ident
inline constexpr int32_t IndexNumeroPartition = 3;  // Numero

extern TTableUnite<TypePartition> TablePartitions;

void LibererTablePartitions();
void CreerTablePartitions();
void EmpilerPartitionCourante();
void DepilerPartitionCourante();

// The partitions of class record Classe in name order (the unnamed one first); the position kept.
std::vector<uint32_t> PartitionsDeClasse(uint32_t Classe);
// Positions the table on the partition of identifier Ident; otherwise the row that was current stays
// current. The registered find routine.
bool TrouverPartitionParLigne(uint32_t Ident);
// Positions the table on the partition of that `Numero`; the same otherwise.
bool TrouverPartition(int32_t Numero);
// For a resource record of a part kind, positions the table on its partition; False for another kind.
// The resources' position is kept.
bool TrouverPartitionDeRessource(uint32_t Ressource);
// Positions the table on the partition of class record Classe named Nom (cut to 30).
bool TrouverPartitionDeClasse(uint32_t Classe, std::string_view Nom);
// Action(Argument) on every partition in record-number order until one answers True; the position is
// put back.
bool ParcourirPartitions(TypeRoutineXi Action, void* Argument);
// Action(Argument) on every part of the current partition, the resources table on it, until one
// answers True; both positions are put back.
bool ParcourirPartiesPartition(TypeRoutineXi Action, void* Argument);
// For the current resource when it is a class: its named partitions in name order, then the unnamed
// one. The unnamed one gets no colour and the alternation starts again; a named one with parts gets
// the other colour than the one given before it; one without parts keeps its own. Each visited row is
// rewritten and written through; with ChangeesSeulement (the upgrade after every load), only a row
// whose colour changed.
void AlternerCouleursPartitions(bool ChangeesSeulement = false);
// Deletes every partition whose class record is gone (after every load).
void SupprimerPartitionsOrphelines();

// `CM_CREER_PARTITION`: for class record Classe (a class, not its blank resource; else nothing made
// and nothing answered), a partition of that name (cut to 30) numbered from the counter, written
// through, then the class's colours alternated; answers its status and identifier.
bool CreerPartition(std::string_view Nom, uint32_t Classe);
// `CM_CREER_PARTITIONS_PAR_DEFAUT`: pushes and pops its code.
void CreerPartitionsParDefaut();

// `CM_MODIFIER_PARTITION` on the current partition: its name, class and colour from a whole row in
// the file's layout. Its `Numero` stays (its parts name it) and so does its `Ident`; refused when the
// row's class identifier names no class (nothing pushed), or when the class has a partition of that
// name already.
bool ModifierPartition(std::span<const uint8_t, TailleLignePartition> Ligne);
// `CM_MODIFIER_NOM_PARTITION` on the current partition: the name, cut to 30; refused when its class
// has a partition of that name already.
bool ModifierNomPartition(std::string_view Nom);
// `CM_DUPLIQUER_PARTITION` of the current partition into class record Classe (a class, not its blank
// resource; else False, nothing done): a partition of the same name, else of the name followed by 2,
// 3 ... (the number written over the end of a 30-character name); an unnamed one goes to the class's
// own unnamed partition. Each part is duplicated into it. The copy current, answers True and its
// `Ident`.
bool DupliquerPartition(uint32_t Classe);
// `CM_SUPPRIMER_PARTITION` on the current partition: its parts deleted as resources (with all that
// names them), then the row, written through; the current resource, when a class, recoloured.
bool SupprimerPartition();
// `CM_SUPPRIMER_TOUTES_PARTITIONS`: `SupprimerPartition` on every row, in record-number order.
void SupprimerToutesPartitions();
// The family 0x12 dispatcher.
bool ExecuterCommandePartitions(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

void InscrirePartitions();

void InitialiserUnitePartitions();
void FinaliserUnitePartitions();
