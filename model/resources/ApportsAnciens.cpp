#include "model/resources/ApportsAnciens.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/resources/CommandesRessources.h"
#include "model/resources/Cours.h"
#include "model/resources/Matieres.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/ApportsMatiere.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/CodesCommandes.h"
#include "model/tables/Cursus.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/RelationsCursusModule.h"
#include "model/tables/TypologiesCours.h"

namespace {

// The record of the row of that name and an empty code in Table (Trouver finds it, Creer makes it), 0
// when neither works; the position kept.
uint32_t TrouverOuCreer(TTableUniteBase& Table, bool (*Trouver)(std::string_view, std::string_view),
                        bool (*Creer)(std::string_view), const std::string& Nom) {
  TRetourPosition Retour(Table);
  if (Trouver("", Nom) || (Creer(Nom) && Trouver("", Nom))) return Table.NumeroCourant();
  return 0;
}
bool CreerCursusSansCode(std::string_view Nom) {
  return CreerCursus(Nom, "");
}

// The contributions of kind Genre, collected first.
std::vector<uint32_t> ApportsDeGenre(uint8_t Genre) {
  std::vector<uint32_t> R;
  TRetourPosition Retour(TableApportsMatiere);
  for (const uint32_t N : TableApportsMatiere.Tous())
    if (XiAllerA(TableApportsMatiere.Magasin(), N) && TableApportsMatiere.Ligne().Genre == Genre)
      R.push_back(N);
  return R;
}

// The current contribution becomes one of the module named Nom, linked to the cursus of that name;
// answers the cursus (0 when none is at hand or the contribution went).
uint32_t ConvertirEnModule(const std::string& Nom) {
  const uint32_t Module = TrouverOuCreer(TableModules, TrouverModuleParNom, CreerModuleParNom, Nom);
  TypeApportMatiere Nouvelle = TableApportsMatiere.Ligne();
  Nouvelle.Genre = GA_Module;
  Nouvelle.Element = Module;
  if (Module == 0 || !ModifierApportMatiere(Nouvelle)) {
    SupprimerApportMatiereCourant();
    return 0;
  }
  const uint32_t Cursus = TrouverOuCreer(TableCursus, TrouverCursusParNom, CreerCursusSansCode, Nom);
  if (Cursus != 0) LierModuleACursus(Cursus, Module);
  return Cursus;
}

// The module's first cursus (in the order of the relations' module index), 0 when none.
uint32_t PremierCursusDuModule(uint32_t Module) {
  uint32_t Premier = 0;
  ParcourirRelationsDuModule(
      Module,
      [](void* A) {
        uint32_t& P = *static_cast<uint32_t*>(A);
        const uint32_t C = TableRelationsCursusModule.Ligne().Cursus;
        if (P == 0 || C < P) P = C;
        return false;
      },
      &Premier);
  return Premier;
}

struct TypeRechercheCours {
  uint32_t Cursus;
  uint32_t Typologie = 0;
  bool Trouve = false;
};
// A course resource walk: a class or a part of the cursus sought.
bool RessourceDuCursus(void* A) {
  const TypeRessource& R = TableRessources.Ligne();
  return (R.Genre == GR_Classe || EstPartie(R.Genre)) &&
         R.Cursus == static_cast<TypeRechercheCours*>(A)->Cursus;
}
// A subject's course walk: the first course held by a class or a part of the cursus gives its typology.
bool CoursDuCursus(void* A) {
  auto& Recherche = *static_cast<TypeRechercheCours*>(A);
  if (!ParcourirRessourcesDuCours(RessourceDuCursus, A, false, true, {})) return false;
  Recherche.Trouve = true;
  Recherche.Typologie = TableCours.Ligne().Typologie;
  return true;
}

// The current module contribution takes the typology of a course of its subject held by a class or a
// part of the module's first cursus; "Aucun" of structure 0 is given structure 1 first.
void TypologieDesCours() {
  const TypeApportMatiere A = TableApportsMatiere.Ligne();
  if (A.Genre != GA_Module) return;
  TypeRechercheCours Recherche{PremierCursusDuModule(A.Element)};
  if (Recherche.Cursus == 0 || !TableMatieres.Existe() || !TableCours.Existe()) return;
  {
    TRetourPosition Retour(TableMatieres), RetourRessources(TableRessources);
    if (!XiAllerA(TableMatieres.Magasin(), A.Matiere)) return;
    ParcourirCoursDeMatiere(CoursDuCursus, &Recherche);
  }
  if (!Recherche.Trouve) return;
  const uint32_t Aucun = TypologieCoursParDefaut();
  const uint32_t Typologie = Recherche.Typologie != 0 ? Recherche.Typologie : Aucun;
  if (Typologie == 0) return;
  if (Typologie == Aucun) {
    TRetourPosition Retour(TableTypologiesCours);
    if (XiAllerA(TableTypologiesCours.Magasin(), Aucun) && TableTypologiesCours.Ligne().Structure == 0)
      ModifierStructureTypologieCours(1);
  }
  TypeApportMatiere Nouvelle = TableApportsMatiere.Ligne();
  Nouvelle.Typologie = Typologie;
  ModifierApportMatiere(Nouvelle);
}

}  // namespace

void ConvertirApportsAnciens() {
  if (!TableApportsMatiere.Existe() || !TableModules.Existe() || !TableCursus.Existe()) return;
  TRetourPosition Retour(TableApportsMatiere);
  // The contributions of resources: the module and cursus take the name of a class's or a part's
  // cursus, else the resource's own name (the field is another reference for the other kinds).
  for (const uint32_t N : ApportsDeGenre(GA_Ressource)) {
    if (!XiAllerA(TableApportsMatiere.Magasin(), N)) continue;
    const uint32_t Ressource = TableApportsMatiere.Ligne().Element;
    std::string Nom;
    uint32_t CursusRessource = 0;
    if (TableRessources.Existe()) {
      TRetourPosition RetourRessource(TableRessources);
      if (XiAllerA(TableRessources.Magasin(), Ressource)) {
        const TypeRessource& R = TableRessources.Ligne();
        if (R.Genre == GR_Classe || EstPartie(R.Genre)) CursusRessource = R.Cursus;
        Nom = CursusRessource != 0 ? NomCursus(CursusRessource) : std::string(VueChaineCourte(R.Nom));
      }
    }
    Nom = Nom.substr(0, LongueurNomCursus);
    const uint32_t Cursus = ConvertirEnModule(Nom);
    if (Cursus == 0 || CursusRessource != 0 || !TableRessources.Existe()) continue;
    TRetourPosition RetourRessource(TableRessources);
    if (XiAllerA(TableRessources.Magasin(), Ressource))
      ModifierReferenceRessource(CM_MODIFIER_CURSUS_RESSOURCE, static_cast<uint32_t>(TableCursus.IdentDe(
                                                                   Cursus, offsetof(TypeCursus, Ident))));
  }
  // The contributions of cursus, under their cursus's name.
  for (const uint32_t N : ApportsDeGenre(GA_Cursus))
    if (XiAllerA(TableApportsMatiere.Magasin(), N))
      ConvertirEnModule(NomCursus(TableApportsMatiere.Ligne().Element).substr(0, LongueurNomCursus));
  for (const uint32_t N : TableApportsMatiere.Tous())
    if (XiAllerA(TableApportsMatiere.Magasin(), N)) TypologieDesCours();
}

void ActiverModulesEtCursusAnciens() {
  if (!ParametresBase) return;
  const bool Existent = (TableModules.Existe() && TableModules.NombreLignes() > 0) ||
                        (TableCursus.Existe() && TableCursus.NombreLignes() > 0);
  ParametresBase->SetActivationModulesEtCursus(Existent);
}
