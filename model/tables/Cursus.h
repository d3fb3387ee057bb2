// Cursus (courses of study that classes follow) and modules (units of teaching that belong to
// cursus): two tables of one row design and one set of routines.
//
// Tables ".CUR" (family 0x10) and ".MDL" (family 0x34), on the table-unit design of
// model/tables/TablesUnite.h. Two rows of a table may share a name or a code, not both (compared
// without case): the second is refused at the load and at its creation. Neither table has default
// rows. The cursus save their position on the unit's stack, the modules on the store's own stack.
//
// File rows of 52 bytes in both: the name (length byte and 30 characters) at 0, the code (length
// byte and 20 characters) at 31. Length bytes are clamped to their fields. A cursus of a base older
// than 4.0.99 is its name alone, in 31 bytes, read with an empty code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/tables/TablesUnite.h"

inline constexpr uint32_t LongueurNomCursus = 30, LongueurCodeCursus = 20;

// The in-memory row of both tables.
struct TypeCursus {
  int32_t Ident;  // the row's slot identifier
  uint8_t Nom[LongueurNomCursus + 1];
  uint8_t Code[LongueurCodeCursus + 1];
  uint8_t Indicateur;  // 1 for every row
  uint8_t Reserve[3];
};
static_assert(sizeof(TypeCursus) == 60 && offsetof(TypeCursus, Nom) == 4 &&
              offsetof(TypeCursus, Code) == 35 && offsetof(TypeCursus, Indicateur) == 56);

inline constexpr uint32_t TailleLigneCursus = 52;
inline constexpr uint32_t DecalageCursusNom = 0, DecalageCursusCode = 31;
static_assert(DecalageCursusCode == LongueurNomCursus + 1 &&
              DecalageCursusCode + LongueurCodeCursus + 1 == TailleLigneCursus);

// Index 1: (Nom, Code), unique. Index 2: `Ident`. Index 3: (Code, Nom), unique. Index 4:
// (Indicateur descending, Nom).
inline constexpr int32_t IndexNomCursus = 1, IndexIdentCursus = 2, IndexCodeCursus = 3,
                         IndexIndicateurCursus = 4;

extern TTableUnite<TypeCursus> TableCursus;
extern TTableUnite<TypeCursus> TableModules;

void LibererTableCursus();
void LibererTableModules();
// Each frees any store and makes an empty one with its four indexes.
void CreerTableCursus();
void CreerTableModules();
void EmpilerCursusCourant();
void DepilerCursusCourant();
void EmpilerModuleCourant();
void DepilerModuleCourant();
// Position the table on the row of identifier Ident: True on an exact hit; otherwise the row that
// was current stays current.
bool TrouverCursus(uint32_t Ident);
bool TrouverModule(uint32_t Ident);
// Position the table on the row of that code and name (without case); True on a match, the row that
// was current staying current otherwise.
bool TrouverCursusParNom(std::string_view Code, std::string_view Nom);
bool TrouverModuleParNom(std::string_view Code, std::string_view Nom);
// The name of cursus record Numero (the reference a class holds), empty when it is no cursus; the
// position kept.
std::string NomCursus(uint32_t Numero);
// Action(Argument) on every row in name order, the next noted before the call, until one answers
// True; the position is put back.
bool ParcourirCursus(TypeRoutineXi Action, void* Argument);
bool ParcourirModules(TypeRoutineXi Action, void* Argument);

// `CM_CREER_CURSUS` / `CM_CREER_MODULEAVECCODE`: need the right to create cursus (else False,
// nothing pushed). A row of that name (cut to 30) and code (cut to 20); answers its status and
// identifier.
bool CreerCursus(std::string_view Nom, std::string_view Code);
bool CreerModule(std::string_view Nom, std::string_view Code);
// `CM_CREER_MODULE`: the same with an empty code, under its own code.
bool CreerModuleParNom(std::string_view Nom);
// `CM_CREER_CURSUS_PAR_DEFAUT` / `CM_CREER_MODULE_PAR_DEFAUT`: no default rows; push and pop only.
void CreerCursusParDefaut();
void CreerModulesParDefaut();

// `CM_MODIFIER_CURSUS` / `CM_MODIFIER_MODULE`, `..._LIBELLE_...`, `..._CODE_...` on the current row:
// need the right to modify cursus (else False, nothing pushed); False for a duplicate pair.
bool ModifierCursus(std::string_view Nom, std::string_view Code);
bool ModifierModule(std::string_view Nom, std::string_view Code);
bool ModifierLibelleCursus(std::string_view Nom);
bool ModifierLibelleModule(std::string_view Nom);
bool ModifierCodeCursus(std::string_view Code);
bool ModifierCodeModule(std::string_view Code);
// `CM_SUPPRIMER_CURSUS` on the current cursus: needs the right to delete cursus; refused while a
// class follows it, and, for a user who may not modify cursus, while contributions or module
// relations (which that user may not delete) name it. Its contributions, its relations to modules and
// its family assignments go first, each written through. True once deleted.
bool SupprimerCursusCourant();
// `CM_SUPPRIMER_MODULE` on the current module: the same, refused while it belongs to a cursus; its
// contributions and family assignments go first.
bool SupprimerModuleCourant();
// `CM_SUPPRIMER_TOUS_CURSUS` / `CM_SUPPRIMER_TOUS_MODULE`: the deletion on each row in name order.
bool SupprimerTousCursus();
bool SupprimerTousModules();
// The family 0x10 and 0x34 dispatchers; any other code answers False.
bool ExecuterCommandeCursus(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);
bool ExecuterCommandeModules(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

void InscrireCursus();
void InscrireModules();

void InitialiserUniteCursus();
void FinaliserUniteCursus();
