/*
 * Keeps the students in an indexed memory table and converts its rows to and from disk.
 * InscrireEleves hands the table both conversions, the find routine and the older layouts;
 * GDispositionEleve then tells the read conversion which offsets apply. Conversions, searches and
 * creation share one current row, EleveCourant(), so code that still needs its row must push it
 * first. Places, countries and admission modes are record numbers in memory and identifiers on
 * disk, so their tables must be filled before students are read.
 */
#include "model/resources/Eleves.h"

#include <array>
#include <cmath>
#include <iterator>
#include <span>

#include "model/resources/CommandesEleves.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/PaysLieuxModesAdmission.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Octets.h"
#include "runtime/Protocole.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeEleve> TableEleves(CT_ELE);

namespace {

// One row buffer, handed over at registration. Its 536 bytes are the largest of the four layouts,
// so it can also hold an older row of 184, 448 or 456 bytes.
uint8_t GTamponEleves[TailleLigneEleve];

// Returned by reference because the load raises the counter in place and a creation advances it.
uint32_t& CompteurTableEleves() {
  return CompteursTables[CompteurEleves];
}

// The disk layouts of a student by base version, the oldest first, the current one last. Offsets of
// the row; Absent where a layout lacks the field (empty or 0 then).
using disposition::Absent;
// By the bounds, a base of 4.0.3 is not older than 4.0.1 but is older than 4.0.6, so its rows are
// the 448-byte ones. The number has no column because it is read at offset 0 in every layout.
struct TypeDispositionEleve {
  TypeBorneVersion Borne;  // read for bases older than this (the current layout: none)
  uint32_t Taille;
  // DateNaissance, Sexe, Redoublant and ValeurCodee are read without a test for Absent, so every
  // layout must give them a real offset.
  uint16_t Identifiant, Nom, NomJeuneFille, Prenom, Adresse1, Adresse2, CodePostal, Ville, Fixe, Portable,
      NumeroNational, DateNaissance, LieuNaissance, Pays, Sexe, Redoublant, Cursus, ModaliteAdmission, Email,
      ValeurCodee, Proprietaire;
};
using disposition::X;
// clang-format off
constexpr TypeDispositionEleve DispositionsEleve[] = {
  // bound     size  id   nom  njf  pre  ad1  ad2  cp   vil  fix  por  nn   date lieu pays sexe red  cur  mod  mail cod  own
  {{4, 0, 1},  184,  X,   4,   X,  30,   X,   X,   X,   X,   X,   X,  56,  80,  88,  92,  96, 104,   X,   X, 105, 166, 179},
  {{4, 0, 6},  448,  X,   4,  30,  56,  84, 145, 206, 212, 216, 237, 258, 280, 288, 292, 296, 304, 305,   X, 366, 427, 440},
  {{4, 0, 9},  456,  X,   4,  30,  56,  84, 145, 206, 212, 216, 237, 258, 280, 288, 292, 296, 304, 305, 368, 372, 433, 446},
  // the current layout
  {{},         536,  4,  85, 111, 137, 164, 225, 286, 292, 296, 317, 338, 360, 368, 372, 376, 384, 385, 448, 452, 513, 526},
};
// clang-format on
constexpr size_t PositionActuelleEleve = std::size(DispositionsEleve) - 1;
constexpr TypeDispositionEleve ActuelleEleve = DispositionsEleve[PositionActuelleEleve];
// Reading takes its offsets from the table above and writing takes them from disque_eleve. If the
// two drifted apart, a saved row would be read back shifted, so the build stops instead.
static_assert(
    ActuelleEleve.Taille == disque_eleve::Taille && ActuelleEleve.Identifiant == disque_eleve::Identifiant &&
    ActuelleEleve.Nom == disque_eleve::Nom && ActuelleEleve.NomJeuneFille == disque_eleve::NomJeuneFille &&
    ActuelleEleve.Prenom == disque_eleve::Prenom && ActuelleEleve.Adresse1 == disque_eleve::Adresse1 &&
    ActuelleEleve.Adresse2 == disque_eleve::Adresse2 &&
    ActuelleEleve.CodePostal == disque_eleve::CodePostal && ActuelleEleve.Ville == disque_eleve::Ville &&
    ActuelleEleve.Fixe == disque_eleve::Fixe && ActuelleEleve.Portable == disque_eleve::Portable &&
    ActuelleEleve.NumeroNational == disque_eleve::NumeroNational &&
    ActuelleEleve.DateNaissance == disque_eleve::DateNaissance &&
    ActuelleEleve.LieuNaissance == disque_eleve::LieuNaissance && ActuelleEleve.Pays == disque_eleve::Pays &&
    ActuelleEleve.Sexe == disque_eleve::Sexe && ActuelleEleve.Redoublant == disque_eleve::Redoublant &&
    ActuelleEleve.Cursus == disque_eleve::Cursus &&
    ActuelleEleve.ModaliteAdmission == disque_eleve::ModaliteAdmission &&
    ActuelleEleve.Email == disque_eleve::Email && ActuelleEleve.ValeurCodee == disque_eleve::ValeurCodee &&
    ActuelleEleve.Proprietaire == disque_eleve::Proprietaire);
// The layout the registration chose: the current one unless an older base is read.
size_t GDispositionEleve = PositionActuelleEleve;

using disposition::Chaine;
// Turns a stored identifier into a record number through Chercher. A layout without the field
// gives 0, the same value as a student with no reference.
uint32_t Reference(const uint8_t* T, uint16_t Decalage, uint32_t (*Chercher)(uint32_t)) {
  return Decalage == Absent ? 0 : Chercher(LireLE<uint32_t>(T + Decalage));
}

bool ConvertirLectureEleves(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  // A deletion carries no row to decode, so the current row is left alone.
  if (Operation == OperationSuppression) return true;
  const TypeDispositionEleve& L = DispositionsEleve[GDispositionEleve];
  TypeEleve& E = EleveCourant();
  // Cleared first, so nothing of the previously current student survives in a field this
  // conversion does not fill.
  E = TypeEleve{};
  E.Ident = static_cast<int32_t>(Ident);
  E.Numero = LireLE<uint32_t>(Tampon + disque_eleve::Numero);
  // Keeps the counter at or above the highest number read. With the counter at 40 and a row
  // numbered 57 it becomes 57, and the next creation takes 58 rather than a number in use.
  if (CompteurTableEleves() < E.Numero) CompteurTableEleves() = E.Numero;
  Chaine(E.Identifiant, Tampon, L.Identifiant);
  Chaine(E.Nom, Tampon, L.Nom);
  Chaine(E.NomJeuneFille, Tampon, L.NomJeuneFille);
  Chaine(E.Prenom, Tampon, L.Prenom);
  Chaine(E.Adresse1, Tampon, L.Adresse1);
  Chaine(E.Adresse2, Tampon, L.Adresse2);
  Chaine(E.CodePostal, Tampon, L.CodePostal);
  E.Ville = Reference(Tampon, L.Ville, ChercherLieu);
  Chaine(E.Fixe, Tampon, L.Fixe);
  Chaine(E.Portable, Tampon, L.Portable);
  Chaine(E.NumeroNational, Tampon, L.NumeroNational);
  // A date that is no number would make the students' order inconsistent: it is read as none.
  const double Date = LireDoubleLE(Tampon + L.DateNaissance);
  E.DateNaissance = std::isfinite(Date) ? Date : 0.0;
  E.LieuNaissance = Reference(Tampon, L.LieuNaissance, ChercherLieu);
  E.Pays = Reference(Tampon, L.Pays, ChercherPays);
  E.Sexe = Tampon[L.Sexe];
  E.Redoublant = Tampon[L.Redoublant];
  Chaine(E.Cursus, Tampon, L.Cursus);
  E.ModaliteAdmission = Reference(Tampon, L.ModaliteAdmission, ChercherModaliteAdmission);
  Chaine(E.Email, Tampon, L.Email);
  // These 13 bytes have no length byte in the file, so they cannot go through Chaine like the
  // texts around them.
  EcrireChaineCourte(E.ValeurCodee, TCustomCodage::ChaineDepuisTampon(
                                        std::span<const uint8_t>(Tampon + L.ValeurCodee, OctetsValeurCodeeEleve),
                                        OctetsValeurCodeeEleve - 1));
  Chaine(E.Proprietaire, Tampon, L.Proprietaire);
  // 0 marks a student read from the base. IndexTriEleve sorts this byte in descending order, so
  // students created since, which hold 1, come before it.
  E.TriSecondaire = 0;
  E.TriPrincipal = 1;
  return true;
}

// Writes the current layout whatever layout was read. Only the fields are set: bytes in the gaps
// between them stay as the caller supplied them.
bool ConvertirEcritureEleves(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  namespace D = disque_eleve;
  if (Operation == OperationSuppression) return true;
  TypeEleve& E = EleveCourant();
  EcrireLE<uint32_t>(Tampon + D::Numero, E.Numero);
  PoserChaineCourte(Tampon + D::Identifiant, E.Identifiant);
  PoserChaineCourte(Tampon + D::Nom, E.Nom);
  PoserChaineCourte(Tampon + D::NomJeuneFille, E.NomJeuneFille);
  PoserChaineCourte(Tampon + D::Prenom, E.Prenom);
  PoserChaineCourte(Tampon + D::Adresse1, E.Adresse1);
  PoserChaineCourte(Tampon + D::Adresse2, E.Adresse2);
  PoserChaineCourte(Tampon + D::CodePostal, E.CodePostal);
  // Record numbers have a meaning only in memory, so the place's own identifier is stored, and
  // Reference resolves it again at the next load.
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
  // The string read back holds 14 characters, and the first bound stops at 13 so that the closing
  // 0 cannot run into Proprietaire. A new student's empty string copies nothing.
  for (uint32_t i = 0; i < OctetsValeurCodeeEleve && i < Codee.size(); ++i)
    Tampon[D::ValeurCodee + i] = static_cast<uint8_t>(Codee[i]);
  PoserChaineCourte(Tampon + D::Proprietaire, E.Proprietaire);
  // ViderEleveCourant leaves the identifier at 0; the row takes its slot here.
  E.Ident = static_cast<int32_t>(Ident);
  return true;
}

// The walks over the students whose reference field is a given record.
struct TypeFiltreReference {
  // A pointer to member lets one filter serve the birthplace, country, town and admission mode
  // walks.
  uint32_t TypeEleve::*Champ;
  uint32_t Valeur;
};
bool EstDeLaReference(void* Argument) {
  const auto* F = static_cast<TypeFiltreReference*>(Argument);
  return EleveCourant().*(F->Champ) == F->Valeur;
}
bool ParcourirElevesDe(uint32_t TypeEleve::*Champ, uint32_t Valeur, TypeRoutineXi Action, void* Argument) {
  // A value of 0 means the related table has no current row. Without this test the walk would
  // select every student whose reference is empty.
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
  TypeEleve& E = EleveCourant();
  // The length byte counts in the key size: 25 characters make 26 bytes.
  constexpr int32_t Nom = LongueurNomEleve + 1;
  TableEleves.DefinirIndex(IndexIdentEleve, false, offsetof(TypeEleve, Ident), 4, ComparerEntier);
  // Unique: this key is what makes Inserer refuse a second student of the same names and birth
  // date.
  XiDefinirIndex(T, IndexNomPrenomDateEleve, 3, true);
  // Key parts are given as addresses of fields in the current row, whereas DefinirIndex takes
  // offsets.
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
  // Also unique, which is why the counter must never fall below a number already in the table.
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
// Pairs with EmpilerEleveCourant; each push needs its own pop.
void DepilerEleveCourant() {
  TableEleves.Depiler();
}

void ViderEleveCourant() {
  if (!TableEleves.Existe()) return;
  TypeEleve& E = EleveCourant();
  E = TypeEleve{};
  E.TriPrincipal = 1;
  // 1 places a new student ahead of those read from the base in IndexTriEleve.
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

// A record counts as a student only once its identifier is other than 0.
bool EleveExiste(uint32_t Enregistrement) {
  return LigneEleve(Enregistrement) != 0;
}

bool EleveExisteParLigne(uint32_t Ident) {
  return ChercherEleve(Ident) != 0;
}

bool TrouverEleveParIdentifiant(std::string_view Identifiant) {
  if (!TableEleves.Existe()) return false;
  // Noted before the search, which moves the table even when it finds no equal key.
  const uint32_t Avant = TableEleves.NumeroCourant();
  // The search key is written into the current row itself, overwriting that student's identifier
  // in memory.
  EcrireChaineCourte(EleveCourant().Identifiant, Identifiant);
  XiChercher(TableEleves.Magasin(), IndexIdentifiantEleve);
  if (XiResultat == XiCleEgale) return true;
  // Going back to the noted record restores the position after a failed search.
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
// Uses the current row of TableLieux, as the birthplace walk does, but compares it with the town
// lived in.
bool ParcourirElevesDeLaVille(TypeRoutineXi Action, void* Argument) {
  return ParcourirElevesDe(&TypeEleve::Ville, TableLieux.NumeroCourant(), Action, Argument);
}
bool ParcourirElevesDeModaliteAdmission(TypeRoutineXi Action, void* Argument) {
  return ParcourirElevesDe(&TypeEleve::ModaliteAdmission, TableModesAdmission.NumeroCourant(), Action, Argument);
}

bool CreerEleve(std::string_view Nom, std::string_view Prenom, double DateNaissance) {
  if (!DroitsRequete().PeutCreerEleve()) return false;
  EmpilerCommande(CM_CREER_ELEVE);
  bool Succes = false;
  if (TableEleves.Existe()) {
    // Must come before the names and date are set, since it zeroes the whole row.
    ViderEleveCourant();
    EcrireChaineCourte(EleveCourant().Nom, Nom);
    EcrireChaineCourte(EleveCourant().Prenom, Prenom);
    EleveCourant().DateNaissance = DateNaissance;
    // The number is only proposed here; the counter moves after a successful insertion. With the
    // counter at 12, a refused duplicate tries 13 and leaves 12, so the next student still gets
    // 13.
    EleveCourant().Numero = CompteurTableEleves() + 1;
    Succes = TableEleves.Inserer();
    if (Succes) CompteurTableEleves() = EleveCourant().Numero;
  }
  // Answered while the command is still on the stack, and also with a failure when there is no
  // store.
  TableEleves.RepondreCreation(CM_CREER_ELEVE, Succes);
  DepilerCommande();
  return Succes;
}

void CreerElevesParDefaut() {
  EmpilerCommande(CM_CREER_ELEVES_PAR_DEFAUT);
  DepilerCommande();
}

void InscrireEleves() {
  TypeInscriptionTable I;
  I.Tampon = GTamponEleves;
  I.TailleLigne = TailleLigneEleve;
  I.Extension = ".ELE";
  I.ConvertirLecture = ConvertirLectureEleves;
  I.ConvertirEcriture = ConvertirEcritureEleves;
  I.CompleterApresLecture = CompleterElevesApresLecture;
  I.Trouver = TrouverEleve;
  std::array<TTableUniteBase::TypeDispositionAncienne, PositionActuelleEleve> Anciennes{};
  // Entry i must describe layout i, because the same read conversion serves them all and finds its
  // offsets by that index. The current layout is left out, being described by I.
  for (size_t i = 0; i < Anciennes.size(); ++i)
    Anciennes[i] = {DispositionsEleve[i].Borne, DispositionsEleve[i].Taille, ConvertirLectureEleves};
  TableEleves.Inscrire(std::move(I), Anciennes, &GDispositionEleve);
}

void InitialiserUniteEleves() {
  TracerModule("Initialisation du module Eleves.");
  TableEleves.Demarrer();
  InstallerReportsEleves();
}

void FinaliserUniteEleves() {
  TracerModule("Finalisation du module Eleves.");
  // Undoes the start in reverse order: the reports are withdrawn before the table stops.
  RetirerReportsEleves();
  TableEleves.Arreter();
}
