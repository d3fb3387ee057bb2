#include "model/tables/Cursus.h"

#include <utility>

#include "model/tables/ChampsDisque.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeCursus> TableCursus(CT_CUR);
constinit TTableUnite<TypeCursus> TableModules(CT_MDL);

namespace {

uint8_t GTamponCursus[TailleLigneCursus];
uint8_t GTamponModule[TailleLigneCursus];

// What differs between the two tables.
struct TypeTableCursus {
  TTableUnite<TypeCursus>& Table;
  CodeCommandeModification CodeCreer;
};
constexpr TypeTableCursus Cursus{TableCursus, CM_CREER_CURSUS};
constexpr TypeTableCursus Modules{TableModules, CM_CREER_MODULEAVECCODE};

template <const TypeTableCursus& C>
bool ConvertirLecture(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeCursus& R = C.Table.Ligne();
  R = TypeCursus{};
  R.Ident = static_cast<int32_t>(Ident);
  CopierChaineCourte(R.Nom, Tampon + DecalageCursusNom);
  CopierChaineCourte(R.Code, Tampon + DecalageCursusCode);
  R.Indicateur = 1;
  return true;
}

// A cursus of a base older than 4.0.99: its name alone, in 31 bytes.
bool ConvertirLectureCursus31(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeCursus& R = TableCursus.Ligne();
  R = TypeCursus{};
  R.Ident = static_cast<int32_t>(Ident);
  CopierChaineCourte(R.Nom, Tampon + DecalageCursusNom);
  R.Indicateur = 1;
  return true;
}
constexpr TTableUniteBase::TypeDispositionAncienne AnciennesCursus[] = {{{4, 0, 99}, 31, ConvertirLectureCursus31}};

template <const TypeTableCursus& C>
bool ConvertirEcriture(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeCursus& R = C.Table.Ligne();
  PoserChaineCourte(Tampon + DecalageCursusNom, R.Nom);
  PoserChaineCourte(Tampon + DecalageCursusCode, R.Code);
  R.Ident = static_cast<int32_t>(Ident);
  return true;
}

void Creer(TTableUnite<TypeCursus>& Table) {
  if (!Table.Creer(4)) return;
  void* T = Table.Magasin();
  TypeCursus& R = Table.Ligne();
  constexpr int32_t Nom = LongueurNomCursus + 1, Code = LongueurCodeCursus + 1;
  XiDefinirIndex(T, IndexNomCursus, 2, true);
  XiDefinirPartieCle(T, IndexNomCursus, 1, R.Nom, Nom, ComparerChainesCourtes);
  XiDefinirPartieCle(T, IndexNomCursus, 2, R.Code, Code, ComparerChainesCourtes);
  Table.DefinirIndex(IndexIdentCursus, false, offsetof(TypeCursus, Ident), 4, ComparerEntier);
  XiDefinirIndex(T, IndexCodeCursus, 2, true);
  XiDefinirPartieCle(T, IndexCodeCursus, 1, R.Code, Code, ComparerChainesCourtes);
  XiDefinirPartieCle(T, IndexCodeCursus, 2, R.Nom, Nom, ComparerChainesCourtes);
  XiDefinirIndex(T, IndexIndicateurCursus, 2, false);
  XiDefinirPartieCle(T, IndexIndicateurCursus, 1, &R.Indicateur, 1, ComparerOctetDecroissant);
  XiDefinirPartieCle(T, IndexIndicateurCursus, 2, R.Nom, Nom, ComparerChainesCourtes);
}

bool Trouver(TTableUnite<TypeCursus>& Table, uint32_t Ident) {
  return Table.TrouverIdent(IndexIdentCursus, offsetof(TypeCursus, Ident), Ident);
}

bool TrouverParNom(TTableUnite<TypeCursus>& Table, std::string_view Code, std::string_view Nom) {
  if (!Table.Existe()) return false;
  const uint32_t Avant = Table.NumeroCourant();
  EcrireChaineCourte(Table.Ligne().Nom, Nom);
  EcrireChaineCourte(Table.Ligne().Code, Code);
  XiChercher(Table.Magasin(), IndexNomCursus);
  if (XiResultat == XiCleEgale) return true;
  XiAllerA(Table.Magasin(), Avant);
  return false;
}

bool Parcourir(TTableUnite<TypeCursus>& Table, TypeRoutineXi Action, void* Argument) {
  return Table.Existe() &&
         XiParcourir(Table.Magasin(), IndexNomCursus, Action, Argument, nullptr, nullptr, true);
}

bool CreerLigne(const TypeTableCursus& C, std::string_view Nom, std::string_view Code) {
  if (!DroitsRequete().PeutCreerCursus()) return false;
  EmpilerCommande(C.CodeCreer);
  bool Succes = false;
  if (C.Table.Existe()) {
    TypeCursus& R = C.Table.Ligne();
    R = TypeCursus{};
    EcrireChaineCourte(R.Nom, Nom);
    EcrireChaineCourte(R.Code, Code);
    R.Indicateur = 1;
    Succes = C.Table.Inserer();
  }
  C.Table.RepondreCreation(C.CodeCreer, Succes);
  DepilerCommande();
  return Succes;
}

bool CompleterCursusApresLecture() {
  return CompleterTableApresLecture(CreerCursusParDefaut);
}
bool CompleterModulesApresLecture() {
  return CompleterTableApresLecture(CreerModulesParDefaut);
}

}  // namespace

void LibererTableCursus() {
  TableCursus.Liberer();
}
void LibererTableModules() {
  TableModules.Liberer();
}
void CreerTableCursus() {
  Creer(TableCursus);
}
void CreerTableModules() {
  Creer(TableModules);
}

void EmpilerCursusCourant() {
  TableCursus.Empiler();
}
void DepilerCursusCourant() {
  TableCursus.Depiler();
}
void EmpilerModuleCourant() {
  XiEmpiler(TableModules.Magasin());
}
void DepilerModuleCourant() {
  XiDepiler(TableModules.Magasin());
}

bool TrouverCursus(uint32_t Ident) {
  return Trouver(TableCursus, Ident);
}
bool TrouverModule(uint32_t Ident) {
  return Trouver(TableModules, Ident);
}
bool TrouverCursusParNom(std::string_view Code, std::string_view Nom) {
  return TrouverParNom(TableCursus, Code, Nom);
}
bool TrouverModuleParNom(std::string_view Code, std::string_view Nom) {
  return TrouverParNom(TableModules, Code, Nom);
}

std::string NomCursus(uint32_t Numero) {
  if (!TableCursus.Existe() || Numero == 0) return {};
  EmpilerCursusCourant();
  std::string Nom;
  if (XiAllerA(TableCursus.Magasin(), Numero)) Nom = VueChaineCourte(TableCursus.Ligne().Nom);
  DepilerCursusCourant();
  return Nom;
}

bool ParcourirCursus(TypeRoutineXi Action, void* Argument) {
  return Parcourir(TableCursus, Action, Argument);
}
bool ParcourirModules(TypeRoutineXi Action, void* Argument) {
  return Parcourir(TableModules, Action, Argument);
}

bool CreerCursus(std::string_view Nom, std::string_view Code) {
  return CreerLigne(Cursus, Nom, Code);
}
bool CreerModule(std::string_view Nom, std::string_view Code) {
  return CreerLigne(Modules, Nom, Code);
}

void CreerCursusParDefaut() {
  EmpilerCommande(CM_CREER_CURSUS_PAR_DEFAUT);
  DepilerCommande();
}

void CreerModulesParDefaut() {
  EmpilerCommande(CM_CREER_MODULE_PAR_DEFAUT);
  DepilerCommande();
}

void InscrireCursus() {
  TableCursus.Inscrire(".CUR", GTamponCursus, TailleLigneCursus, ConvertirLecture<Cursus>,
                       ConvertirEcriture<Cursus>, CompleterCursusApresLecture, TrouverCursus, AnciennesCursus);
}
void InscrireModules() {
  TableModules.Inscrire(".MDL", GTamponModule, TailleLigneCursus, ConvertirLecture<Modules>,
                        ConvertirEcriture<Modules>, CompleterModulesApresLecture, TrouverModule);
}

void InitialiserUniteCursus() {
  TracerModule("Initialisation du module Cursus.");
  TableCursus.Demarrer();
  TableModules.Demarrer();
}

void FinaliserUniteCursus() {
  TracerModule("Finalisation du module Cursus.");
  TableModules.Arreter();
  TableCursus.Arreter();
}
