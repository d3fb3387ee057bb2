#include "model/tables/Familles.h"

#include <utility>

#include "model/tables/ChampsDisque.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeFamille> TableFamilles(CT_FMR);

namespace {

uint8_t GTampon[TailleLigneFamille];

TypeFamille& Courante() {
  return TableFamilles.Ligne();
}

bool ConvertirLecture(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  Courante() = TypeFamille{};
  Courante().Ident = static_cast<int32_t>(Ident);
  Courante().Genre = Tampon[DecalageFamilleGenre];
  CopierChaineCourte(Courante().Nom, Tampon + DecalageFamilleNom);
  return true;
}

bool ConvertirEcriture(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  Tampon[DecalageFamilleGenre] = Courante().Genre;
  PoserChaineCourte(Tampon + DecalageFamilleNom, Courante().Nom);
  Courante().Ident = static_cast<int32_t>(Ident);
  return true;
}

}  // namespace

void LibererTableFamilles() {
  TableFamilles.Liberer();
}

void CreerTableFamilles() {
  if (!TableFamilles.Creer(2)) return;
  void* T = TableFamilles.Magasin();
  XiDefinirIndex(T, IndexNomFamille, 2, true);
  XiDefinirPartieCle(T, IndexNomFamille, 1, &Courante().Genre, 1, ComparerOctet);
  XiDefinirPartieCle(T, IndexNomFamille, 2, Courante().Nom, LongueurNomFamille + 1, ComparerChainesCourtes);
  TableFamilles.DefinirIndex(IndexIdentFamille, false, offsetof(TypeFamille, Ident), 4, ComparerEntier);
}

void ViderFamilleCourante() {
  if (TableFamilles.Existe()) Courante() = TypeFamille{};
}

void EmpilerFamilleCourante() {
  TableFamilles.Empiler();
}
void DepilerFamilleCourante() {
  TableFamilles.Depiler();
}

bool TrouverFamille(uint32_t Ident) {
  return TableFamilles.TrouverIdent(IndexIdentFamille, offsetof(TypeFamille, Ident), Ident);
}

bool TrouverFamilleParNom(std::string_view Nom, uint8_t Genre) {
  if (!TableFamilles.Existe()) return false;
  const uint32_t Avant = TableFamilles.NumeroCourant();
  Courante().Genre = Genre;
  EcrireChaineCourte(Courante().Nom, Nom);
  XiChercher(TableFamilles.Magasin(), IndexNomFamille);
  if (XiResultat == XiCleEgale) return true;
  XiAllerA(TableFamilles.Magasin(), Avant);
  return false;
}

bool ParcourirFamilles(TypeRoutineXi Action, void* Argument, bool Preserver) {
  return TableFamilles.Existe() &&
         XiParcourir(TableFamilles.Magasin(), 0, Action, Argument, nullptr, nullptr, Preserver);
}

bool FamilleProtegee() {
  return TableFamilles.NumeroCourant() != 0 && VueChaineCourte(Courante().Nom) == NomFamilleProtegee;
}

bool CreerFamille(uint8_t Genre, std::string_view Nom) {
  EmpilerCommande(CM_CREER_FAMILLE);
  ViderFamilleCourante();
  if (TableFamilles.Existe()) {
    Courante().Genre = Genre;
    EcrireChaineCourte(Courante().Nom, Nom);
  }
  const bool Succes = TableFamilles.Inserer();
  TableFamilles.RepondreCreation(CM_CREER_FAMILLE, Succes);
  DepilerCommande();
  return Succes;
}

bool ModifierFamille(uint8_t Genre, std::string_view Nom) {
  if (TableFamilles.NumeroCourant() == 0) return false;
  EmpilerCommande(CM_MODIFIER_FAMILLE);
  Courante().Genre = Genre;
  EcrireChaineCourte(Courante().Nom, Nom);
  const bool Succes = TableFamilles.Modifier(static_cast<uint32_t>(Courante().Ident));
  DepilerCommande();
  return Succes;
}

void CreerFamillesParDefaut() {
  EmpilerCommande(CM_CREER_FAMILLES_PAR_DEFAUT);
  EmpilerFamilleCourante();
  if (TrouverFamilleParNom("LUXO", GenreFamilleMatieres))
    ModifierFamille(GenreFamilleMatieres, NomFamilleProtegee);
  else
    CreerFamille(GenreFamilleMatieres, NomFamilleProtegee);  // refused when "CFA" is there already
  DepilerFamilleCourante();
  DepilerCommande();
}

bool CompleterFamillesApresLecture() {
  return CompleterTableApresLecture(CreerFamillesParDefaut);
}

void InscrireFamilles() {
  TableFamilles.Inscrire(".FMR", GTampon, TailleLigneFamille, ConvertirLecture, ConvertirEcriture,
                         CompleterFamillesApresLecture, TrouverFamille);
}

void InitialiserUniteFamilles() {
  TracerModule("Initialisation du module Familles.");
  TableFamilles.Demarrer();
}

void FinaliserUniteFamilles() {
  TracerModule("Finalisation du module Familles.");
  TableFamilles.Arreter();
}
