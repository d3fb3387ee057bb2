// The modules of each cursus: a module belongs to any number of cursus, one row a membership.
//
// Table ".RCM", family 0x35, on the table-unit design of model/tables/TablesUnite.h, no default rows,
// with a record verifier. Linking keeps the rule of the subject contributions
// (model/tables/ApportsMatiere.h): within one cursus, its own contributions and those of its modules
// hold a pair (subject, typology) at most once.
//
// File rows of 8 bytes: 0 the `Ident` of the cursus, 4 that of the module. A row whose cursus or module
// is missing is dropped at the load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "model/tables/TablesUnite.h"
#include "model/tables/VerificateurNetXi.h"

struct TypeRelationCursusModule {
  int32_t Ident;    // the row's slot identifier
  uint32_t Cursus;  // cursus record
  uint32_t Module;  // module record
};
static_assert(offsetof(TypeRelationCursusModule, Ident) == 0);

inline constexpr uint32_t TailleLigneRelationCursusModule = 8;
inline constexpr uint32_t DecalageRelationCursus = 0, DecalageRelationModule = 4;

inline constexpr int32_t IndexCursusModule = 1;  // (Cursus, Module), unique
inline constexpr int32_t IndexModuleCursus = 2;  // (Module, Cursus), unique
inline constexpr int32_t IndexIdentCursusModule = 3;

extern TTableUnite<TypeRelationCursusModule> TableRelationsCursusModule;

void LibererTableRelationsCursusModule();
void CreerTableRelationsCursusModule();
void EmpilerRelationCursusModuleCourante();
void DepilerRelationCursusModuleCourante();
// Positions the table on the relation of identifier Ident; True on an exact hit. The registered find
// routine.
bool TrouverRelationCursusModule(uint32_t Ident);

// Action(Argument) on every relation in record-number order, the next noted before the call, until one
// answers True.
bool ParcourirRelationsCursusModule(TypeRoutineXi Action, void* Argument);
// The same for the relations of the current cursus, of cursus record Cursus, of the current module;
// the relation current during each call, the positions put back.
bool ParcourirRelationsDuCursusCourant(TypeRoutineXi Action, void* Argument);
bool ParcourirRelationsDuCursus(uint32_t Cursus, TypeRoutineXi Action, void* Argument);
bool ParcourirRelationsDuModuleCourant(TypeRoutineXi Action, void* Argument);
bool ParcourirRelationsDuModule(uint32_t Module, TypeRoutineXi Action, void* Argument);

// `CM_CREER_RELATIONCURSUSMODULE` from records: needs the right to modify cursus (else False, nothing
// pushed); False without answer when either is missing. Refused when a contribution of the module has
// the subject and typology of one of the cursus or of its other modules; answers its status and
// identifier.
bool LierModuleACursus(uint32_t Cursus, uint32_t Module);
// `CM_SUPPRIMER_RELATIONCURSUSMODULE` on the current relation: needs the right; the contributions of its
// module lose their contributions per period; True when the relation is gone.
bool SupprimerRelationCursusModuleCourante();
// `CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_CURSUS` / `..._DE_MODULE` /
// `CM_SUPPRIMER_TOUTES_RELATIONCURSUSMODULE`: each pushes its code, then deletes the relations of cursus
// record Cursus, of module record Module, or all of them, each as `SupprimerRelationCursusModuleCourante`.
// Nothing without the right.
void SupprimerRelationsDuCursus(uint32_t Cursus);
void SupprimerRelationsDuModule(uint32_t Module);
void SupprimerToutesRelationsCursusModule();
// The family 0x35 dispatcher; any other code answers False.
bool ExecuterCommandeRelationsCursusModule(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                           const void* Parametre);
// `CM_CREER_RELATIONCURSUSMODULE_PAR_DEFAUT`: push and pop only.
void CreerRelationsCursusModuleParDefaut();

// The current relation is faulty (its cursus or its module is missing); with Reparer it is deleted.
bool VerifierRelationCursusModuleCourante(bool Reparer);

// The verifier of the relations: a faulty row stops the check with "Erreur sur la
// RelationCursusModule numero = <record>".
class TVerificateurRelationCursusModule : public TVerificateurNetXi {
  KY_CLASSE_FABRIQUE(TVerificateurRelationCursusModule, TVerificateurNetXi, nullptr)
 public:
  using TVerificateurNetXi::TVerificateurNetXi;
  bool VerifierArticle(TErreur*& Erreur) override;
};

void InscrireRelationsCursusModule();

void InitialiserUniteRelationsCursusModule();
void FinaliserUniteRelationsCursusModule();
