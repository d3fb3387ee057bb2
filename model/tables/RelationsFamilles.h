// Which family, and in it which sub-family, an entity belongs to.
//
// Table ".RFM", family 0x13, on the table-unit design of model/tables/TablesUnite.h. The family's kind
// tells which table the entity is a row of: 0 subjects, 3 students, 5 cursus, 6 modules, any other
// the resources. A file row is 12 bytes: 0 the entity's identifier, 4 the family's `Ident`, 8 the
// sub-family's `Ident`. A row whose sub-family, family or entity is gone is refused at the load (but
// for the subjects of bases older than 2.0.19, read without their entity).
//
// An entity has at most one assignment per family.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/tables/TablesUnite.h"

struct TypeRelationFamille {
  int32_t Ident;  // the row's slot identifier
  uint32_t Element;
  uint32_t Famille;
  uint32_t SousFamille;
};
static_assert(offsetof(TypeRelationFamille, Ident) == 0);

inline constexpr uint32_t TailleLigneRelationFamille = 12;
inline constexpr uint32_t DecalageRFMElement = 0, DecalageRFMFamille = 4, DecalageRFMSousFamille = 8;

inline constexpr int32_t IndexElementRFM = 1;         // Element, Famille, SousFamille; unique
inline constexpr int32_t IndexFamilleElementRFM = 2;  // Famille, Element
inline constexpr int32_t IndexSousFamilleRFM = 3;     // Famille, SousFamille
inline constexpr int32_t IndexIdentRFM = 4;           // Ident

// The table code of the entities of a family of kind Genre.
int32_t CodeTableEntitesDeGenre(uint8_t Genre);

extern TTableUnite<TypeRelationFamille> TableRelationsFamilles;

void LibererTableRelationsFamilles();
void CreerTableRelationsFamilles();
void EmpilerRelationFamilleCourante();
void DepilerRelationFamilleCourante();
bool TrouverRelationFamille(uint32_t Ident);
// `CM_CREER_RELATIONS_FAMILLE_PAR_DEFAUT`: pushes and pops its code.
void CreerRelationsFamilleParDefaut();
// `CM_CREER_RELATION_FAMILLE`: assigns entity record Element to sub-family record SousFamille (and so
// to its family). False, nothing pushed, when the sub-family is missing or the entity already belongs
// to that family; written through, answers its status and identifier.
bool CreerRelationFamille(uint32_t SousFamille, uint32_t Element);
// Deletes the current assignment, written through.
bool SupprimerRelationFamilleCourante();
// `CM_CREER_RELATIONFAMILLE_DU_TABLEAU_RESSOURCES`: each entity record of Elements (of the table of
// kind Genre) goes to the N-th sub-family in name order of family record Famille, when there is one,
// through `CreerRelationFamille`. An empty set: True, nothing pushed nor answered. Kinds above 6 name
// no table: nothing is assigned and the answer is a bare status; otherwise the answer is status True
// with an empty set. False, nothing pushed, when the family does not exist or its kind reads its
// entities in another table than Genre does.
bool AffecterElementsAFamille(const std::vector<uint32_t>& Elements, uint32_t Famille, int32_t N, uint8_t Genre);
// `CM_SUPPRIMER_RELATIONS_FAMILLE_ELEMENT_DU_GENRE`: every assignment of entity record Element of the
// table of kind Genre to a family of that kind; the positions of that table kept. False when the entity
// does not exist.
bool SupprimerRelationsFamilleDeEntite(uint32_t Element, uint8_t Genre);
// `CM_SUPPRIMER_RELATIONFAMILLE_TABLEAU`: each assignment of identifier in Idents that exists; answers
// status True with an empty set. An empty set: nothing pushed nor answered.
void SupprimerRelationsFamille(const std::vector<int32_t>& Idents);
// The family 0x13 dispatcher; any other code answers False.
bool ExecuterCommandeRelationsFamille(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);
// The current resource (a new part) takes the assignments to families of kind 2 of the classes it
// belongs to.
void HeriterFamillesDeClasse();

// The walks: Action(Argument) with the table on each row until one answers True, the positions put
// back; the next row is noted before the call, so the action may delete the row.
// Every row, in record-number order.
bool ParcourirRelationsFamille(TypeRoutineXi Action, void* Argument);
// The rows of the current family, of the current sub-family.
bool ParcourirRelationsDeFamilleCourante(TypeRoutineXi Action, void* Argument);
bool ParcourirRelationsDeSousFamilleCourante(TypeRoutineXi Action, void* Argument);
// The rows of the current row of the entities' table of kind Genre whose family has that kind; the
// families and sub-families tables are on the row's during the call.
bool ParcourirRelationsDeElement(uint8_t Genre, TypeRoutineXi Action, void* Argument);

void InscrireRelationsFamilles();

void InitialiserUniteRelationsFamilles();
void FinaliserUniteRelationsFamilles();
