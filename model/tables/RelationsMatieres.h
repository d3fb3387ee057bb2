// The relations between subjects (model/resources/Matieres.h): placement and the slot states of a
// resource count the courses of related subjects together.
//
// Table ".RLM", family 0x0F, on the table-unit design of model/tables/TablesUnite.h. A relation is
// created in both directions at once; every subject is related to itself from its creation, but a
// subject with a daily maximum of its own does not count as related to itself.
//
// File rows of 8 bytes: the `Ident` of the first subject, then of the second. A row naming a subject
// that is not in the subjects table is refused at the load; a pair already there is refused too.
// Bases older than 4.0.99 stored the subjects' record numbers instead; a row naming a record that is
// no subject is refused likewise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/tables/TablesUnite.h"

// The in-memory row.
struct TypeRelationMatieres {
  int32_t Ident;      // the row's slot identifier
  uint32_t Matiere1;  // record numbers of the subjects
  uint32_t Matiere2;
};
static_assert(sizeof(TypeRelationMatieres) == 12 && offsetof(TypeRelationMatieres, Matiere1) == 4 &&
              offsetof(TypeRelationMatieres, Matiere2) == 8);

inline constexpr uint32_t TailleLigneRelationMatieres = 8;
inline constexpr uint32_t DecalageRelationMatiere1 = 0, DecalageRelationMatiere2 = 4;

// Index 1: (Matiere1, Matiere2), unique. Index 2: (Matiere2, Matiere1), unique. Index 3: `Ident`.
inline constexpr int32_t IndexRelationMatieres = 1, IndexRelationMatieresInverse = 2,
                         IndexIdentRelationMatieres = 3;

extern TTableUnite<TypeRelationMatieres> TableRelationsMatieres;

void LibererTableRelationsMatieres();
// Frees any store and makes an empty one with its three indexes.
void CreerTableRelationsMatieres();
void EmpilerRelationMatieresCourante();
void DepilerRelationMatieresCourante();
// Positions the table on the relation of identifier Ident: True on an exact hit; otherwise the row
// that was current stays current.
bool TrouverRelationMatieres(uint32_t Ident);
// `CM_CREER_RELATIONS_MATIERES_PAR_DEFAUT`: no default rows; only pushes and pops its code.
void CreerRelationsMatieresParDefaut();

// `CM_CREER_RELATION_MATIERES`: the rows (M1, M2) and, when M2 differs, (M2, M1), subject record
// numbers, each written through when inserted. Answers its status (every insertion succeeded) and
// the identifier of the last row inserted.
bool CreerRelationMatieres(uint32_t M1, uint32_t M2);
// Relates subject record Matiere to itself (`CreerRelationMatieres(Matiere, Matiere)`), as every new
// subject is. While the tables are read and the relations' file is not read yet (the default subject
// of a post-load), the row waits for that file to be read: written before, it would be met again in
// its own file and refused there.
void RelierMatiereASoi(uint32_t Matiere);
// The row (M1, M2) exists; for M1 = M2 the subject must also have no daily maximum. The position is
// put back.
bool RelationMatieresExiste(uint32_t M1, uint32_t M2);
// Action(Argument) on every relation in record-number order until one answers True; position put back.
bool ParcourirRelationsMatieres(TypeRoutineXi Action, void* Argument);
// Action(Argument) on the relations where the current subject is first, then where it is second,
// noted before the first call, until one answers True; position put back.
bool ParcourirRelationsDeMatiereCourante(TypeRoutineXi Action, void* Argument);

// `CM_SUPPRIMER_RELATIONS_MATIERES_DE_MATIERE`: every row where subject record Matiere is first or
// second, each written through.
void SupprimerRelationsMatieresDeMatiere(uint32_t Matiere);
// The family 0x0F dispatcher; any other code answers False.
bool ExecuterCommandeRelationsMatieres(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

void InscrireRelationsMatieres();

void InitialiserUniteRelationsMatieres();
void FinaliserUniteRelationsMatieres();
