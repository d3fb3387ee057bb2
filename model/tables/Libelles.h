// The long labels of classes (and parts) and of rooms, one row per resource beside its short name.
//
// Two twin tables on the table-unit design of model/tables/TablesUnite.h: ".LCL" (family 0x17) for
// classes and parts, ".LSL" (family 0x2C) for rooms. A file row is 80 bytes: 0 the resource's
// `Ident`, 4 the label as a short string of 73 characters, two padding bytes. A row whose resource is
// gone is refused at the load.
//
// Setting or deleting a label needs the right to change the kind of the resource the request names
// (class labels: classes and parts; room labels: rooms); any other kind needs no right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/tables/TablesUnite.h"

inline constexpr size_t LongueurLibelleRessource = 73;

struct TypeLibelleRessource {
  int32_t Ident;  // the row's slot identifier
  uint32_t Ressource;
  uint8_t Libelle[LongueurLibelleRessource + 1];
  uint8_t Remplissage[2];
};
static_assert(offsetof(TypeLibelleRessource, Ident) == 0 && offsetof(TypeLibelleRessource, Libelle) == 8);

inline constexpr uint32_t TailleLigneLibelle = 80;
inline constexpr uint32_t DecalageLibelleRessource = 0, DecalageLibelleTexte = 4;
static_assert(DecalageLibelleTexte + LongueurLibelleRessource + 1 + 2 == TailleLigneLibelle);

// A setting request: the label as in a file row, then the resource's `Ident` at 76.
inline constexpr uint32_t DecalageRequeteLibelleRessource = 76;

inline constexpr int32_t IndexRessourceLibelle = 1;  // Ressource, unique
inline constexpr int32_t IndexIdentLibelle = 2;      // Ident

extern TTableUnite<TypeLibelleRessource> TableLibellesClasses;
extern TTableUnite<TypeLibelleRessource> TableLibellesSalles;

void LibererTableLibellesClasses();
void CreerTableLibellesClasses();
void EmpilerLibelleClasseCourant();
void DepilerLibelleClasseCourant();
bool TrouverLibelleClasse(uint32_t Ident);
void CreerLibellesClasseParDefaut();
// `CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE`: the label of resource record Ressource (cut to 73),
// inserted or, when it has one, changed; written through. False when refused by the right or when the
// resource does not exist.
bool AffecterLibelleClasse(uint32_t Ressource, std::string_view Libelle);
// `CM_SUPPRIMER_LIBELLE_CLASSE_DE_LA_RESSOURCE`: True when a label was deleted.
bool SupprimerLibelleClasse(uint32_t Ressource);

void LibererTableLibellesSalles();
void CreerTableLibellesSalles();
void EmpilerLibelleSalleCourant();
void DepilerLibelleSalleCourant();
bool TrouverLibelleSalle(uint32_t Ident);
void CreerLibellesSalleParDefaut();
bool AffecterLibelleSalle(uint32_t Ressource, std::string_view Libelle);
bool SupprimerLibelleSalle(uint32_t Ressource);

// The upgrades of older bases: every class and part (every room) that has a code or a name and no
// label gets an empty label, in the order of their identifiers.
void CreerLibellesVidesClasses();
void CreerLibellesVidesSalles();

// The family 0x17 and 0x2C dispatchers: `CM_CREER_LIBELLES_..._PAR_DEFAUT` (True); the setting, from
// 80 bytes (the label at 0, the resource's `Ident` at 76), and the deletion of the label of the
// resource of identifier Valeur. An unknown resource answers False; any other code, False.
bool ExecuterCommandeLibellesClasses(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);
bool ExecuterCommandeLibellesSalles(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

void InscrireLibellesClasses();
void InscrireLibellesSalles();

void InitialiserUniteLibelles();
void FinaliserUniteLibelles();
