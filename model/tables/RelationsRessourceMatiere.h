// Which resources (in practice teachers) can teach which subjects.
//
// Table ".RRM", family 0x33, on the table-unit design of model/tables/TablesUnite.h. A file row is 12
// bytes: 0 the resource's kind, 4 the resource's `Ident`, 8 the subject's `Ident`. Only teachers,
// classes and parts (kinds 0, 2, 3, 4) are related; a row of another kind, or whose resource (among
// those of its kind) or subject is gone, is refused at the load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/tables/TablesUnite.h"

struct TypeRelationRessourceMatiere {
  int32_t Ident;  // the row's slot identifier
  uint8_t GenreRessource;
  uint8_t Reserve[3];
  uint32_t Ressource;
  uint32_t Matiere;
};
static_assert(offsetof(TypeRelationRessourceMatiere, Ident) == 0);

inline constexpr uint32_t TailleLigneRelationRessourceMatiere = 12;
inline constexpr uint32_t DecalageRRMGenre = 0, DecalageRRMRessource = 4, DecalageRRMMatiere = 8;

inline constexpr int32_t IndexIdentRRM = 1;             // Ident
inline constexpr int32_t IndexRessourceMatiereRRM = 2;  // GenreRessource, Ressource, Matiere; unique
inline constexpr int32_t IndexMatiereRessourceRRM = 3;  // Matiere, GenreRessource, Ressource
inline constexpr int32_t IndexGenreMatiereRRM = 4;      // GenreRessource, Matiere

extern TTableUnite<TypeRelationRessourceMatiere> TableRelationsRessourceMatiere;

void LibererTableRelationsRessourceMatiere();
void CreerTableRelationsRessourceMatiere();
void EmpilerRelationRessourceMatiereCourante();
void DepilerRelationRessourceMatiereCourante();

// The kinds a resource related to a subject may have.
bool GenreRelationMatiereAdmis(uint8_t Genre);
// Positions the table on the row of identifier Ident; otherwise the current row stays. The
// registered find routine.
bool TrouverRelationRessourceMatiere(uint32_t Ident);
// Positions the table on the relation (resource record Ressource of kind Genre, subject record
// Matiere), by the resource's order and by the subject's; when there is none the row current before
// stays current.
bool RelationRessourceMatiereExiste(uint8_t Genre, uint32_t Ressource, uint32_t Matiere);
bool RelationMatiereRessourceExiste(uint32_t Matiere, uint8_t Genre, uint32_t Ressource);

// `CM_CREER_RELATIONRESSOURCEMATIERE` from records: False for a kind not admitted, a resource missing
// or of another kind (its row would not be found again at the next load), a missing subject, or a
// relation that exists. Written through; answers its status and identifier.
bool CreerRelationRessourceMatiere(uint32_t Ressource, uint32_t Matiere, uint8_t Genre);
// `CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU`: each resource record of Ressources without a teacher's
// relation to subject record Matiere gets one; a refused one is told ("Echec à la création de la
// relation ressource matière", never waiting on anyone during a request) and the next goes on.
// Answers status True with an empty set; nothing for an empty set. Returns False.
bool AffecterRessourcesAMatiere(const std::vector<uint32_t>& Ressources, uint32_t Matiere);
// `CM_SUPPRIMER_RELATIONRESSOURCEMATIERE_TABLEAU_MATIERE`: the teacher's relations (kind 0) of
// resource record Ressource to the subject records of Matieres; answers status True with those
// subjects.
void RetirerMatieresDeRessource(const std::vector<uint32_t>& Matieres, uint32_t Ressource);
// `CM_SUPPRIMER_RELATIONS_TABMATIERES_TABRESSOURCES`: `RetirerMatieresDeRessource` for each
// resource; answers status True with both sets, each preceded by its length in bytes. Nothing when
// either set is empty.
void SupprimerRelationsMatieresRessources(const std::vector<uint32_t>& Matieres,
                                          const std::vector<uint32_t>& Ressources);
// Every relation of subject record Matiere, whatever the kind, written through (the subject's
// deletion).
void SupprimerRelationsRessourceDeMatiere(uint32_t Matiere);
// The family 0x33 dispatcher; any other code answers False.
bool ExecuterCommandeRelationsRessourceMatiere(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                              const void* Parametre);
// Deletes the current relation, written through.
bool SupprimerRelationRessourceMatiereCourante();
// `CM_CREER_RELATIONSRESSOURCEMATIERE_PAR_DEFAUT`: pushes and pops its code.
void CreerRelationsRessourceMatiereParDefaut();

void InscrireRelationsRessourceMatiere();

void InitialiserUniteRelationsRessourceMatiere();
void FinaliserUniteRelationsRessourceMatiere();
