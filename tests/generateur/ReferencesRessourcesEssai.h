// The rows of every table that name a resource, checked against the resources table: a row naming a
// record that holds no resource (one deleted without its cascade) is reported, and so is a part whose
// partition is gone and a partition whose class is gone. Plain code, no test framework: the fuzz
// target runs it too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/resources/LiensPartie.h"
#include "model/resources/RelationsApportPeriode.h"
#include "model/resources/RelationsRessourceEleve.h"
#include "model/resources/Ressources.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/ApportsMatiere.h"
#include "model/tables/Familles.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/Libelles.h"
#include "model/tables/Partitions.h"
#include "model/tables/QuotitesProfesseurs.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsFamilles.h"
#include "model/tables/RelationsPartitions.h"
#include "model/tables/RelationsRessourceMatiere.h"
#include "model/tables/RelationsRessources.h"

namespace essai_references {

// Record N of Table exists; the position kept.
template <class T>
bool Existe(TTableUnite<T>& Table, uint32_t N) {
  if (!Table.Existe() || N == 0) return false;
  TRetourPosition Retour(Table);
  return XiAllerA(Table.Magasin(), N);
}

// Each row of Table for which Noms gives a resource record that holds no resource, as "<Quoi> row N
// names resource R". Noms(row, add) calls add(record) for each resource the row names.
template <class T, class F>
void Verifier(TTableUnite<T>& Table, const char* Quoi, F&& Noms, std::vector<std::string>& Fautes) {
  if (!Table.Existe()) return;
  TRetourPosition Retour(Table);
  for (const uint32_t N : Table.Tous()) {
    if (!XiAllerA(Table.Magasin(), N)) continue;
    const T Ligne = Table.Ligne();
    Noms(Ligne, [&](uint32_t R) {
      if (!Existe(TableRessources, R))
        Fautes.push_back(std::string(Quoi) + " row " + std::to_string(N) + " names resource " +
                         std::to_string(R));
    });
  }
}

// Every row naming a resource that does not exist, one text each; empty when none.
inline std::vector<std::string> RessourcesAbsentesNommees() {
  std::vector<std::string> F;
  Verifier(
      TableAccesRestreints, "access grant",
      [](const TypeAccesLimiteRessource& L, auto&& Nom) { Nom(L.Ressource); }, F);
  Verifier(
      TableApportsMatiere, "subject contribution",
      [](const TypeApportMatiere& L, auto&& Nom) {
        if (L.Genre == GA_Ressource) Nom(L.Element);
      },
      F);
  Verifier(
      TableIndisponibilitesRessources, "unavailability",
      [](const TypeIndisponibilite& L, auto&& Nom) {
        if (L.Element != 0) Nom(L.Element);
      },
      F);
  Verifier(
      TableLibellesClasses, "class label",
      [](const TypeLibelleRessource& L, auto&& Nom) { Nom(L.Ressource); }, F);
  Verifier(
      TableLibellesSalles, "room label", [](const TypeLibelleRessource& L, auto&& Nom) { Nom(L.Ressource); },
      F);
  Verifier(
      TablePartitions, "partition", [](const TypePartition& L, auto&& Nom) { Nom(L.Classe); }, F);
  Verifier(
      TableQuotitesProfesseurs, "teacher quotas",
      [](const TypeQuotitesProfesseur& L, auto&& Nom) { Nom(L.Ressource); }, F);
  Verifier(
      TableRelationsCours, "course row", [](const TypeRelationCours& L, auto&& Nom) { Nom(L.Ressource); }, F);
  Verifier(
      TableRelationsFamilles, "family assignment",
      [](const TypeRelationFamille& L, auto&& Nom) {
        TRetourPosition Retour(TableFamilles);
        if (TableFamilles.Existe() && XiAllerA(TableFamilles.Magasin(), L.Famille) &&
            CodeTableEntitesDeGenre(TableFamilles.Ligne().Genre) == CT_RES)
          Nom(L.Element);
      },
      F);
  Verifier(
      TableRelationsPartitions, "partition relation",
      [](const TypeRelationPartition& L, auto&& Nom) { Nom(L.Ressource); }, F);
  Verifier(
      TableRelationsRessourceMatiere, "resource-subject relation",
      [](const TypeRelationRessourceMatiere& L, auto&& Nom) { Nom(L.Ressource); }, F);
  Verifier(
      TableRelationsRessources, "resource relation",
      [](const TypeRelationRessources& L, auto&& Nom) {
        Nom(L.Ressource1);
        Nom(L.Ressource2);
      },
      F);
  Verifier(
      TableLiensPartie, "part link",
      [](const TypeLienPartie& L, auto&& Nom) {
        Nom(L.Ressource1);
        Nom(L.Ressource2);
      },
      F);
  Verifier(
      TableRelationsApportPeriode, "contribution period",
      [](const TypeRelationApportPeriode& L, auto&& Nom) { Nom(L.Ressource); }, F);
  Verifier(
      TableRelationsRessourceEleve, "student membership",
      [](const TypeRelationRessourceEleve& L, auto&& Nom) { Nom(L.Ressource); }, F);
  // A part names its partition by number: a part left by its deleted partition.
  if (TableRessources.Existe() && TablePartitions.Existe()) {
    TRetourPosition Retour(TableRessources), RetourPartition(TablePartitions);
    for (const uint32_t N : TableRessources.Tous())
      if (XiAllerA(TableRessources.Magasin(), N) && EstPartie(TableRessources.Ligne().Genre) &&
          TableRessources.Ligne().IdentPartition != 0 &&
          !TrouverPartition(TableRessources.Ligne().IdentPartition))
        F.push_back("part " + std::to_string(N) + " names a missing partition");
  }
  return F;
}

}  // namespace essai_references
