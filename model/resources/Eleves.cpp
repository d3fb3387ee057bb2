#include "model/resources/Eleves.h"

#include <cmath>
#include <span>

#include "model/tables/ChampsDisque.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/PaysLieuxModesAdmission.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Octets.h"
#include "runtime/Protocole.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeEleve> TableEleves(CT_ELE);

namespace {

namespace D = disque_eleve;

uint8_t GTampon[TailleLigneEleve];

TypeEleve& Courant() {
  return TableEleves.Ligne();
}
uint32_t& Compteur() {
  return CompteursTables[CompteurEleves];
}

bool ConvertirLecture(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeEleve& E = Courant();
  E = TypeEleve{};
  E.Ident = static_cast<int32_t>(Ident);
  E.Numero = LireLE<uint32_t>(Tampon + D::Numero);
  if (Compteur() < E.Numero) Compteur() = E.Numero;
  CopierChaineCourte(E.Identifiant, Tampon + D::Identifiant);
  CopierChaineCourte(E.Nom, Tampon + D::Nom);
  CopierChaineCourte(E.NomJeuneFille, Tampon + D::NomJeuneFille);
  CopierChaineCourte(E.Prenom, Tampon + D::Prenom);
  CopierChaineCourte(E.Adresse1, Tampon + D::Adresse1);
  CopierChaineCourte(E.Adresse2, Tampon + D::Adresse2);
  CopierChaineCourte(E.CodePostal, Tampon + D::CodePostal);
  E.Ville = ChercherLieu(LireLE<uint32_t>(Tampon + D::Ville));
  CopierChaineCourte(E.Fixe, Tampon + D::Fixe);
  CopierChaineCourte(E.Portable, Tampon + D::Portable);
  CopierChaineCourte(E.NumeroNational, Tampon + D::NumeroNational);
  // A date that is no number would make the students' order inconsistent: it is read as none.
  const double Date = LireDoubleLE(Tampon + D::DateNaissance);
  E.DateNaissance = std::isfinite(Date) ? Date : 0.0;
  E.LieuNaissance = ChercherLieu(LireLE<uint32_t>(Tampon + D::LieuNaissance));
  E.Pays = ChercherPays(LireLE<uint32_t>(Tampon + D::Pays));
  E.Sexe = Tampon[D::Sexe];
  E.Redoublant = Tampon[D::Redoublant];
  CopierChaineCourte(E.Cursus, Tampon + D::Cursus);
  E.ModaliteAdmission = ChercherModaliteAdmission(LireLE<uint32_t>(Tampon + D::ModaliteAdmission));
  CopierChaineCourte(E.Email, Tampon + D::Email);
  EcrireChaineCourte(E.ValeurCodee, TCustomCodage::ChaineDepuisTampon(
                                        std::span<const uint8_t>(Tampon + D::ValeurCodee, OctetsValeurCodeeEleve),
                                        OctetsValeurCodeeEleve - 1));
  CopierChaineCourte(E.Proprietaire, Tampon + D::Proprietaire);
  E.TriSecondaire = 0;
  E.TriPrincipal = 1;
  return true;
}

bool ConvertirEcriture(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeEleve& E = Courant();
  EcrireLE<uint32_t>(Tampon + D::Numero, E.Numero);
  PoserChaineCourte(Tampon + D::Identifiant, E.Identifiant);
  PoserChaineCourte(Tampon + D::Nom, E.Nom);
  PoserChaineCourte(Tampon + D::NomJeuneFille, E.NomJeuneFille);
  PoserChaineCourte(Tampon + D::Prenom, E.Prenom);
  PoserChaineCourte(Tampon + D::Adresse1, E.Adresse1);
  PoserChaineCourte(Tampon + D::Adresse2, E.Adresse2);
  PoserChaineCourte(Tampon + D::CodePostal, E.CodePostal);
  EcrireLE<int32_t>(Tampon + D::Ville, IdentLieu(E.Ville));
  PoserChaineCourte(Tampon + D::Fixe, E.Fixe);
  PoserChaineCourte(Tampon + D::Portable, E.Portable);
  PoserChaineCourte(Tampon + D::NumeroNational, E.NumeroNational);
  EcrireDoubleLE(Tampon + D::DateNaissance, E.DateNaissance);
  EcrireLE<int32_t>(Tampon + D::LieuNaissance, IdentLieu(E.LieuNaissance));
  EcrireLE<int32_t>(Tampon + D::Pays, IdentPays(E.Pays));
  Tampon[D::Sexe] = E.Sexe;
  Tampon[D::Redoublant] = E.Redoublant;
  PoserChaineCourte(Tampon + D::Cursus, E.Cursus);
  EcrireLE<int32_t>(Tampon + D::ModaliteAdmission, IdentModaliteAdmission(E.ModaliteAdmission));
  PoserChaineCourte(Tampon + D::Email, E.Email);
  const std::string_view Codee = VueChaineCourte(E.ValeurCodee);
  for (uint32_t i = 0; i < OctetsValeurCodeeEleve && i < Codee.size(); ++i)
    Tampon[D::ValeurCodee + i] = static_cast<uint8_t>(Codee[i]);
  PoserChaineCourte(Tampon + D::Proprietaire, E.Proprietaire);
  E.Ident = static_cast<int32_t>(Ident);
  return true;
}

// The walks over the students whose reference field is a given record.
struct TypeFiltreReference {
  uint32_t TypeEleve::*Champ;
  uint32_t Valeur;
};
bool EstDeLaReference(void* Argument) {
  const auto* F = static_cast<TypeFiltreReference*>(Argument);
  return Courant().*(F->Champ) == F->Valeur;
}
bool ParcourirElevesDe(uint32_t TypeEleve::*Champ, uint32_t Valeur, TypeRoutineXi Action, void* Argument) {
  if (!TableEleves.Existe() || Valeur == 0) return false;
  TypeFiltreReference Filtre{Champ, Valeur};
  return XiParcourir(TableEleves.Magasin(), 0, Action, Argument, EstDeLaReference, &Filtre, true);
}

bool CompleterElevesApresLecture() {
  return CompleterTableApresLecture(CreerElevesParDefaut);
}

}  // namespace

void LibererTableEleves() {
  TableEleves.Liberer();
}

void CreerTableEleves() {
  if (!TableEleves.Creer(8)) return;
  void* T = TableEleves.Magasin();
  TypeEleve& E = Courant();
  constexpr int32_t Nom = LongueurNomEleve + 1;
  TableEleves.DefinirIndex(IndexIdentEleve, false, offsetof(TypeEleve, Ident), 4, ComparerEntier);
  XiDefinirIndex(T, IndexNomPrenomDateEleve, 3, true);
  XiDefinirPartieCle(T, IndexNomPrenomDateEleve, 1, E.Nom, Nom, ComparerChainesCourtes);
  XiDefinirPartieCle(T, IndexNomPrenomDateEleve, 2, E.Prenom, Nom, ComparerChainesCourtes);
  XiDefinirPartieCle(T, IndexNomPrenomDateEleve, 3, &E.DateNaissance, 8, ComparerReels);
  XiDefinirIndex(T, IndexTriEleve, 4, false);
  XiDefinirPartieCle(T, IndexTriEleve, 1, &E.TriPrincipal, 1, ComparerOctetDecroissant);
  XiDefinirPartieCle(T, IndexTriEleve, 2, &E.TriSecondaire, 1, ComparerOctetDecroissant);
  XiDefinirPartieCle(T, IndexTriEleve, 3, E.Nom, Nom, ComparerChainesCourtes);
  XiDefinirPartieCle(T, IndexTriEleve, 4, E.Prenom, Nom, ComparerChainesCourtes);
  TableEleves.DefinirIndex(IndexNumeroNationalEleve, false, offsetof(TypeEleve, NumeroNational),
                           LongueurNumeroNationalEleve + 1, ComparerChainesCourtes);
  TableEleves.DefinirIndex(IndexNumeroEleve, true, offsetof(TypeEleve, Numero), 4, ComparerCardinal);
  TableEleves.DefinirIndex(IndexIdentifiantEleve, false, offsetof(TypeEleve, Identifiant),
                           LongueurIdentifiantEleve + 1, ComparerChainesCourtes);
  XiDefinirIndex(T, IndexNomDateEleve, 2, false);
  XiDefinirPartieCle(T, IndexNomDateEleve, 1, E.Nom, Nom, ComparerChainesCourtes);
  XiDefinirPartieCle(T, IndexNomDateEleve, 2, &E.DateNaissance, 8, ComparerReels);
  XiDefinirIndex(T, IndexNomPrenomEleve, 2, false);
  XiDefinirPartieCle(T, IndexNomPrenomEleve, 1, E.Nom, Nom, ComparerChainesCourtes);
  XiDefinirPartieCle(T, IndexNomPrenomEleve, 2, E.Prenom, Nom, ComparerChainesCourtes);
}

void EmpilerEleveCourant() {
  TableEleves.Empiler();
}
void DepilerEleveCourant() {
  TableEleves.Depiler();
}

void ViderEleveCourant() {
  if (!TableEleves.Existe()) return;
  TypeEleve& E = Courant();
  E = TypeEleve{};
  E.TriPrincipal = 1;
  E.TriSecondaire = 1;
  EcrireChaineCourte(E.Proprietaire, DroitsRequete().CodeUtilisateurCourant());
}

bool TrouverEleve(uint32_t Ident) {
  return TableEleves.TrouverIdent(IndexIdentEleve, offsetof(TypeEleve, Ident), Ident);
}

uint32_t ChercherEleve(uint32_t Ident) {
  return TableEleves.ChercherIdent(IndexIdentEleve, offsetof(TypeEleve, Ident), Ident);
}

uint32_t LigneEleve(uint32_t Enregistrement) {
  return static_cast<uint32_t>(TableEleves.IdentDe(Enregistrement, offsetof(TypeEleve, Ident)));
}

bool EleveExiste(uint32_t Enregistrement) {
  return LigneEleve(Enregistrement) != 0;
}

bool EleveExisteParLigne(uint32_t Ident) {
  return ChercherEleve(Ident) != 0;
}

bool TrouverEleveParIdentifiant(std::string_view Identifiant) {
  if (!TableEleves.Existe()) return false;
  const uint32_t Avant = TableEleves.NumeroCourant();
  EcrireChaineCourte(Courant().Identifiant, Identifiant);
  XiChercher(TableEleves.Magasin(), IndexIdentifiantEleve);
  if (XiResultat == XiCleEgale) return true;
  XiAllerA(TableEleves.Magasin(), Avant);
  return false;
}

bool ParcourirEleves(int32_t Index, TypeRoutineXi Action, void* Argument) {
  return TableEleves.Existe() && XiParcourir(TableEleves.Magasin(), Index, Action, Argument, nullptr, nullptr, true);
}

bool ParcourirElevesDuLieu(TypeRoutineXi Action, void* Argument) {
  return ParcourirElevesDe(&TypeEleve::LieuNaissance, TableLieux.NumeroCourant(), Action, Argument);
}
bool ParcourirElevesDuPays(TypeRoutineXi Action, void* Argument) {
  return ParcourirElevesDe(&TypeEleve::Pays, TablePays.NumeroCourant(), Action, Argument);
}
bool ParcourirElevesDeModaliteAdmission(TypeRoutineXi Action, void* Argument) {
  return ParcourirElevesDe(&TypeEleve::ModaliteAdmission, TableModesAdmission.NumeroCourant(), Action, Argument);
}

bool CreerEleve(std::string_view Nom, std::string_view Prenom, double DateNaissance) {
  if (!DroitsRequete().PeutCreerEleve()) return false;
  EmpilerCommande(CM_CREER_ELEVE);
  bool Succes = false;
  if (TableEleves.Existe()) {
    ViderEleveCourant();
    EcrireChaineCourte(Courant().Nom, Nom);
    EcrireChaineCourte(Courant().Prenom, Prenom);
    Courant().DateNaissance = DateNaissance;
    Courant().Numero = Compteur() + 1;
    Succes = TableEleves.Inserer();
    if (Succes) Compteur() = Courant().Numero;
  }
  TableEleves.RepondreCreation(CM_CREER_ELEVE, Succes);
  DepilerCommande();
  return Succes;
}

void CreerElevesParDefaut() {
  EmpilerCommande(CM_CREER_ELEVES_PAR_DEFAUT);
  DepilerCommande();
}

void InscrireEleves() {
  TableEleves.Inscrire(".ELE", GTampon, TailleLigneEleve, ConvertirLecture, ConvertirEcriture,
                       CompleterElevesApresLecture, TrouverEleve);
}

void InitialiserUniteEleves() {
  TracerModule("Initialisation du module Eleves.");
  TableEleves.Demarrer();
}

void FinaliserUniteEleves() {
  TracerModule("Finalisation du module Eleves.");
  TableEleves.Arreter();
}
