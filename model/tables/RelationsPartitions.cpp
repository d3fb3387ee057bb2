/*
 * Holds links between partitions and resources, and walks the partitions of a resource. When an
 * older base is converted, the loaded rows are moved into the resources' own IdentPartition field
 * and deleted. Later creations and deletions act on the memory store and mark the base as
 * modified. The walks at the end do not read this table: they start from the current resource and
 * find its partitions from its class or from that field. Partitions and resources must be loaded
 * first, because reading a row resolves both identifiers to record numbers.
 */
#include "model/tables/RelationsPartitions.h"

#include <vector>

#include "model/resources/Ressources.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/Partitions.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"
#include "runtime/Version.h"

constinit TTableUnite<TypeRelationPartition> TableRelationsPartitions(CT_RLP);

namespace {

uint8_t GTamponRelationsPartitions[TailleLigneRelationPartition];

TypeRelationPartition& RelationPartitionCourante() {
  return TableRelationsPartitions.Ligne();
}

bool ConvertirLectureRelationsPartitions(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  const uint32_t Partition = TablePartitions.ChercherIdent(
      IndexIdentPartition, offsetof(TypePartition, Ident), LireLE<uint32_t>(Tampon + DecalageRLPPartition));
  const uint32_t Ressource = TableRessources.ChercherIdent(
      IndexIdentRessource, offsetof(TypeRessource, Ident), LireLE<uint32_t>(Tampon + DecalageRLPRessource));
  // Both ends are resolved before the current row is touched, so a refused row leaves it
  // unchanged.
  if (Partition == 0 || Ressource == 0) return false;
  TypeRelationPartition& R = RelationPartitionCourante();
  R = TypeRelationPartition{};
  R.Ident = static_cast<int32_t>(Ident);
  R.Partition = Partition;
  R.Ressource = Ressource;
  return true;
}

// Only the rewrite of the whole file, which needs a save converter for every table it rewrites, gets
// here: a single row is never written nor sent (see CreerRelationPartition).
bool ConvertirEcritureRelationsPartitions(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeRelationPartition& R = RelationPartitionCourante();
  // Record numbers are turned back into identifiers, which is what the reading converter looks up.
  EcrireLE<int32_t>(Tampon + DecalageRLPPartition,
                    TablePartitions.IdentDe(R.Partition, offsetof(TypePartition, Ident)));
  EcrireLE<int32_t>(Tampon + DecalageRLPRessource, IdentRessource(R.Ressource));
  R.Ident = static_cast<int32_t>(Ident);
  return true;
}

// An older base kept here what its parts now hold: each row moves into its part (in memory) and goes.
void DeplacerDansLesParties() {
  void* T = TableRelationsPartitions.Magasin();
  std::vector<uint32_t> Lignes;
  // The numbers are listed before anything is deleted, since deleting during the walk would remove
  // the very row from which the next one is sought.
  for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0))
    Lignes.push_back(XiNumeroCourant(T));
  EmpilerRessourceCourante();
  EmpilerPartitionCourante();
  for (const uint32_t Ligne : Lignes) {
    if (!XiAllerA(T, Ligne)) continue;
    // The copy needs both records to be reached. The row is deleted in either case, so one whose
    // partition or resource is gone disappears without effect.
    if (XiAllerA(TablePartitions.Magasin(), RelationPartitionCourante().Partition) &&
        XiAllerA(TableRessources.Magasin(), RelationPartitionCourante().Ressource)) {
      // The part receives the partition's Numero, not its record number;
      // ParcourirPartitionsDeRessourceCourante later passes this field to TrouverPartition. If
      // several rows name the same resource, the last one visited decides.
      TableRessources.Ligne().IdentPartition = TablePartitions.Ligne().Numero;
      XiModifier(TableRessources.Magasin());
    }
    XiSupprimer(T);
  }
  DepilerPartitionCourante();
  DepilerRessourceCourante();
}

bool CompleterRelationsPartitionsApresLecture() {
  // The move reads and changes all three tables, so each must exist. When the base is not to be
  // converted, or is not old enough, the loaded rows stay in this table.
  if (TableRelationsPartitions.Existe() && TableRessources.Existe() && TablePartitions.Existe() &&
      BaseAConvertir && VersionAnterieureA(VersionBaseCourante, 3, 0, 0, 0, 3))
    DeplacerDansLesParties();
  return CompleterTableApresLecture(CreerRelationsPartitionParDefaut);
}

}  // namespace

void LibererTableRelationsPartitions() {
  TableRelationsPartitions.Liberer();
}

void CreerTableRelationsPartitions() {
  if (!TableRelationsPartitions.Creer(3)) return;
  void* T = TableRelationsPartitions.Magasin();
  // The key parts below are addresses inside the table's row, so they are defined only once Creer
  // has succeeded.
  TypeRelationPartition& R = RelationPartitionCourante();
  // Unique on the pair, not on the resource alone: (2, 5) and (3, 5) can both exist, but a second
  // (2, 5) is refused.
  XiDefinirIndex(T, IndexPartitionRessourceRLP, 2, true);
  XiDefinirPartieCle(T, IndexPartitionRessourceRLP, 1, &R.Partition, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexPartitionRessourceRLP, 2, &R.Ressource, 4, ComparerCardinal);
  // The same two fields with the resource first, for searches that start from a resource. It need
  // not be unique, since the index above already refuses a repeated pair.
  XiDefinirIndex(T, IndexRessourcePartitionRLP, 2, false);
  XiDefinirPartieCle(T, IndexRessourcePartitionRLP, 1, &R.Ressource, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexRessourcePartitionRLP, 2, &R.Partition, 4, ComparerCardinal);
  TableRelationsPartitions.DefinirIndex(IndexIdentRLP, false, offsetof(TypeRelationPartition, Ident), 4,
                                        ComparerEntier);
}

void EmpilerRelationPartitionCourante() {
  TableRelationsPartitions.Empiler();
}
void DepilerRelationPartitionCourante() {
  TableRelationsPartitions.Depiler();
}

bool TrouverRelationPartition(uint32_t Ident) {
  return TableRelationsPartitions.TrouverIdent(IndexIdentRLP, offsetof(TypeRelationPartition, Ident), Ident);
}

void CreerRelationsPartitionParDefaut() {
  EmpilerCommande(CM_CREER_RELATIONS_PARTITION_PAR_DEFAUT);
  DepilerCommande();
}

bool CreerRelationPartition(uint32_t Partition, uint32_t Ressource) {
  if (!TablePartitions.Existe() || !RessourceExiste(Ressource)) return false;
  EmpilerPartitionCourante();
  // Existence is tested by moving to the record, so the current partition is saved around the
  // attempt.
  const bool PartitionExiste = Partition != 0 && XiAllerA(TablePartitions.Magasin(), Partition);
  DepilerPartitionCourante();
  if (!PartitionExiste) return false;
  // Pushed only after the checks above, so their early returns have no command to pop.
  EmpilerCommande(CM_CREER_RELATION_PARTITION);
  // Stays false when the table does not exist; a pair already present makes the insertion fail.
  // The base is marked as modified only when a row was really added.
  bool Succes = false;
  if (TableRelationsPartitions.Existe()) {
    RelationPartitionCourante() = TypeRelationPartition{};
    RelationPartitionCourante().Partition = Partition;
    RelationPartitionCourante().Ressource = Ressource;
    // Kept in memory only: the row is neither written through nor sent.
    Succes = XiInserer(TableRelationsPartitions.Magasin());
    if (Succes) MarquerBaseModifiee();
  }
  DepilerCommande();
  return Succes;
}

bool SupprimerRelationPartitionCourante() {
  if (TableRelationsPartitions.NumeroCourant() == 0) return false;
  // The object keeps the code pushed until the function returns, so no explicit pop is needed.
  TCommandeEmpilee Commande(CM_SUPPRIMER_RELATION_PARTITION);
  // In memory only, as the rows are made.
  const bool Succes = XiSupprimer(TableRelationsPartitions.Magasin());
  if (Succes) MarquerBaseModifiee();
  return Succes;
}

void SupprimerToutesRelationsPartition() {
  if (!TableRelationsPartitions.Existe()) return;
  TCommandeEmpilee Commande(CM_SUPPRIMER_TOUTES_RELATIONS_PARTITION);
  TRetourPosition Retour(TableRelationsPartitions);
  // The list is made once, before the loop starts, so deleting rows does not change what is
  // visited.
  for (const uint32_t N : TableRelationsPartitions.Tous())
    if (XiAllerA(TableRelationsPartitions.Magasin(), N)) SupprimerRelationPartitionCourante();
}

// Either criterion is enough to delete a row, and 0 switches a criterion off: (4, 0) removes the
// rows of partition 4 whatever their resource, (0, 5) those of resource 5, and (0, 0) removes
// nothing.
void SupprimerRelationsPartitionNommant(uint32_t Partition, uint32_t Ressource) {
  if (!TableRelationsPartitions.Existe()) return;
  TRetourPosition Retour(TableRelationsPartitions);
  for (const uint32_t N : TableRelationsPartitions.Tous())
    if (XiAllerA(TableRelationsPartitions.Magasin(), N) &&
        ((Partition != 0 && RelationPartitionCourante().Partition == Partition) ||
         (Ressource != 0 && RelationPartitionCourante().Ressource == Ressource)))
      SupprimerRelationPartitionCourante();
}

bool ExecuterCommandeRelationsPartition(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                        const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_CREER_RELATIONS_PARTITION_PAR_DEFAUT:
      CreerRelationsPartitionParDefaut();
      return true;
    case CM_CREER_RELATION_PARTITION: {
      // Two separate statements fix the reading order: the partition's identifier, then the
      // resource's. As arguments of one call they could be read in either order.
      const uint32_t Partition = Lecteur.Cardinal();
      const uint32_t Ressource = Lecteur.Cardinal();
      // An unknown partition identifier becomes record 0, which the creation refuses.
      return CreerRelationPartition(
          TablePartitions.ChercherIdent(IndexIdentPartition, offsetof(TypePartition, Ident), Partition),
          RessourceDIdent(Ressource));
    }
    case CM_SUPPRIMER_RELATION_PARTITION:
      return TableRelationsPartitions.AppliquerDIdent(TrouverRelationPartition, Valeur,
                                                      SupprimerRelationPartitionCourante);
    case CM_SUPPRIMER_TOUTES_RELATIONS_PARTITION:
      SupprimerToutesRelationsPartition();
      return true;
    default:
      return false;
  }
}

// Only classes and parts have partitions here: a class may give several, a part gives at most the
// one its IdentPartition names. Any other genre answers false without calling Action.
bool ParcourirPartitionsDeRessourceCourante(TypeRoutineXi Action, void* Argument) {
  if (!TablePartitions.Existe() || !TableRessources.Existe() || TableRessources.NumeroCourant() == 0)
    return false;
  const TypeRessource& R = TableRessources.Ligne();
  if (R.Genre != GR_Classe && !EstPartie(R.Genre)) return false;
  EmpilerPartitionCourante();
  // The list is complete before the first Action, and R is not read after that, so an Action that
  // moves the resources table does not change which partitions are visited.
  std::vector<uint32_t> Partitions;
  if (R.Genre == GR_Classe) {
    Partitions = PartitionsDeClasse(TableRessources.NumeroCourant());
  } else if (TrouverPartition(R.IdentPartition)) {
    Partitions.push_back(TablePartitions.NumeroCourant());
  }
  bool Arrete = false;
  // A partition that can no longer be reached is skipped. The flag in the loop condition ends the
  // walk after the first true answer and still lets the pop below run.
  for (size_t i = 0; i < Partitions.size() && !Arrete; ++i)
    if (XiAllerA(TablePartitions.Magasin(), Partitions[i])) Arrete = Action(Argument);
  DepilerPartitionCourante();
  return Arrete;
}

bool ParcourirPartitionsDeRessource(uint32_t Ressource, TypeRoutineXi Action, void* Argument) {
  if (!TableRessources.Existe()) return false;
  EmpilerRessourceCourante();
  // If the resource cannot be reached, the walk is not started, so it never runs on whichever
  // resource was current. Both outcomes go on to the pop.
  const bool Arrete = XiAllerA(TableRessources.Magasin(), Ressource) &&
                      ParcourirPartitionsDeRessourceCourante(Action, Argument);
  DepilerRessourceCourante();
  return Arrete;
}

void InscrireRelationsPartitions() {
  TypeInscriptionTable I;
  I.Tampon = GTamponRelationsPartitions;
  I.TailleLigne = TailleLigneRelationPartition;
  I.Extension = ".RLP";
  I.ConvertirLecture = ConvertirLectureRelationsPartitions;
  I.ConvertirEcriture = ConvertirEcritureRelationsPartitions;
  I.CompleterApresLecture = CompleterRelationsPartitionsApresLecture;
  I.Trouver = TrouverRelationPartition;
  // The description is handed over by move, so it must be complete before this line and is not
  // used after it.
  TableRelationsPartitions.Inscrire(std::move(I));
}

void InitialiserUniteRelationsPartitions() {
  TracerModule("Initialisation du module RelationsPartitions.");
  TableRelationsPartitions.Demarrer();
}

void FinaliserUniteRelationsPartitions() {
  TracerModule("Finalisation du module RelationsPartitions.");
  TableRelationsPartitions.Arreter();
}
