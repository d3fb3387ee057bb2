/*
 * Keeps the list of course groupings, each a name of at most 8 characters, and guards their
 * deletion while courses refer to them. Creation and renaming prepare the name in the working
 * record and leave it to the unique name index to refuse duplicates. Deletion goes through a
 * routine installed from outside, which must detach the courses before the record is removed. A
 * second store without a file is made and freed alongside the table, but by separate calls, since
 * the table object does not manage it.
 */
#include "model/tables/RegroupementsCours.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>

#include "model/resources/Cours.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeRegroupementCours> TableRegroupementsCours(CT_RGC);
void* TableSansFichierRegroupements = nullptr;

namespace {

uint8_t GTamponRegroupementsCours[TailleLigneRegroupementCours];
TypeReporterReferences GReporterCoursRegroupementsCours = nullptr;

TypeRegroupementCours& RegroupementCoursCourante() {
  return TableRegroupementsCours.Ligne();
}

// A grouping refers to no other record, so the conversion itself refuses no row. A repeated name
// is caught later by the unique index.
bool ConvertirLectureRegroupementsCours(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  RegroupementCoursCourante() = TypeRegroupementCours{};
  RegroupementCoursCourante().Ident = static_cast<int32_t>(Ident);
  CopierChaineCourte(RegroupementCoursCourante().Nom, Tampon);
  return true;
}

bool ConvertirEcritureRegroupementsCours(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  PoserChaineCourte(Tampon, RegroupementCoursCourante().Nom);
  RegroupementCoursCourante().Ident = static_cast<int32_t>(Ident);
  return true;
}

// The name as a whole number, 0 when it is not one (an optional sign, then digits only).
int32_t ValeurNom(std::string_view Nom) {
  // std::from_chars accepts a leading minus but not a plus, so the plus is taken off first: "+12"
  // gives 12 and "-3" gives -3.
  if (!Nom.empty() && Nom.front() == '+') Nom.remove_prefix(1);
  int32_t Valeur = 0;
  const auto [Fin, Erreur] = std::from_chars(Nom.data(), Nom.data() + Nom.size(), Valeur);
  // The whole name must have been consumed: "12A" stops at the A and counts as 0. An empty name or
  // a number too large for 32 bits sets the error and also gives 0.
  return Erreur == std::errc() && Fin == Nom.data() + Nom.size() ? Valeur : 0;
}

void CreerTableSansFichier() {
  XiCreer(TableSansFichierRegroupements, 0, static_cast<int32_t>(sizeof(TypeLigneSansFichier)), 2);
  void* T = TableSansFichierRegroupements;
  if (!T) return;
  // The store's handle points to its working record. The key parts below are therefore given as
  // addresses of fields inside that record.
  auto* L = static_cast<TypeLigneSansFichier*>(T);
  XiDefinirIndex(T, 1, 2, true);
  XiDefinirPartieCle(T, 1, 1, &L->Octet1, 1, ComparerOctet);
  XiDefinirPartieCle(T, 1, 2, &L->Octet2, 1, ComparerOctet);
  XiDefinirIndex(T, 2, 2, false);
  XiDefinirPartieCle(T, 2, 1, &L->Octet1, 1, ComparerOctet);
  XiDefinirPartieCle(T, 2, 2, &L->Valeur, 4, ComparerCardinal);
}

}  // namespace

void LibererTableRegroupementsCours() {
  TableRegroupementsCours.Liberer();
  XiLiberer(TableSansFichierRegroupements);
}

void CreerTableRegroupementsCours() {
  // Both handles are released before new stores are made, so calling this again does not leave the
  // former ones allocated.
  LibererTableRegroupementsCours();
  CreerTableSansFichier();
  if (!TableRegroupementsCours.Creer(2)) return;
  // The key covers the length byte and the 8 characters, 9 bytes in all.
  TableRegroupementsCours.DefinirIndex(IndexNomRegroupement, true, offsetof(TypeRegroupementCours, Nom),
                                       LongueurNomRegroupement + 1, ComparerChainesCourtes);
  TableRegroupementsCours.DefinirIndex(IndexIdentRegroupement, false, offsetof(TypeRegroupementCours, Ident),
                                       4, ComparerEntier);
}

void EmpilerRegroupementCoursCourant() {
  TableRegroupementsCours.Empiler();
}
void DepilerRegroupementCoursCourant() {
  TableRegroupementsCours.Depiler();
}

bool TrouverRegroupementCours(uint32_t Ident) {
  return TableRegroupementsCours.TrouverIdent(IndexIdentRegroupement, offsetof(TypeRegroupementCours, Ident),
                                              Ident);
}

bool ParcourirRegroupementsCours(TypeRoutineXi Action, void* Argument) {
  return TableRegroupementsCours.Parcourir(Action, Argument);
}

// The filter receives no argument, so the grouping looked for is the table's current row, which
// the caller must have positioned. The action answers True at the first course the filter lets
// through, which ends the walk and becomes the result.
bool RegroupementCourantUtilise() {
  if (TableRegroupementsCours.NumeroCourant() == 0 || !TableCours.Existe()) return false;
  return XiParcourir(TableCours.Magasin(), 0, [](void*) { return true; }, nullptr, CoursAvecRegroupement, nullptr,
                     true);
}

// Starting from 0, the result is never negative: names "3", "A1" and "12" give 12, and a list
// without numbers gives 0. The running maximum travels through the walk's untyped argument.
int32_t PlusGrandNumeroRegroupement() {
  int32_t Plus = 0;
  ParcourirRegroupementsCours(
      [](void* Argument) {
        int32_t& P = *static_cast<int32_t*>(Argument);
        P = std::max(P, ValeurNom(VueChaineCourte(RegroupementCoursCourante().Nom)));
        return false;
      },
      &Plus);
  return Plus;
}

// The record is emptied before the name is written, so nothing of the former row enters the new
// one. The reply is sent on failure as well, and before the command code is popped.
bool CreerRegroupementCours(std::string_view Nom) {
  EmpilerCommande(CM_CREER_REGROUPEMENT_COURS);
  bool Succes = false;
  if (TableRegroupementsCours.Existe()) {
    RegroupementCoursCourante() = TypeRegroupementCours{};
    EcrireChaineCourte(RegroupementCoursCourante().Nom, Nom);
    Succes = TableRegroupementsCours.Inserer();
  }
  TableRegroupementsCours.RepondreCreation(CM_CREER_REGROUPEMENT_COURS, Succes);
  DepilerCommande();
  return Succes;
}

void CreerRegroupementsCoursParDefaut() {
  EmpilerCommande(CM_CREER_REGROUPEMENTS_COURS_PAR_DEFAUT);
  DepilerCommande();
}

bool ModifierNomRegroupementCours(std::string_view Nom) {
  if (TableRegroupementsCours.NumeroCourant() == 0) return false;
  EmpilerCommande(CM_MODIFIER_NOM_REGROUPEMENT_COURS);
  uint8_t Nouveau[LongueurNomRegroupement + 1];
  EcrireChaineCourte(Nouveau, Nom);
  // The comparison is byte for byte, so a change of case counts as a new name even though the
  // index ignores case. An identical name stores nothing.
  if (std::memcmp(Nouveau, RegroupementCoursCourante().Nom, sizeof Nouveau) != 0) {
    std::memcpy(RegroupementCoursCourante().Nom, Nouveau, sizeof Nouveau);
    TableRegroupementsCours.Modifier(
        static_cast<uint32_t>(RegroupementCoursCourante().Ident));  // a duplicate leaves the row
  }
  DepilerCommande();
  return true;
}

// The usage test looks at the current grouping, so the table is moved to Enregistrement first.
// Retour puts the former position back when the function returns, after the answer has been worked
// out.
bool RegroupementNomme(uint32_t Enregistrement) {
  if (!TableRegroupementsCours.Existe() || Enregistrement == 0) return false;
  TRetourPosition Retour(TableRegroupementsCours);
  return XiAllerA(TableRegroupementsCours.Magasin(), Enregistrement) && RegroupementCourantUtilise();
}

bool SupprimerRegroupementCoursCourant() {
  // The record number is noted at the start because detaching the courses may move the table; the
  // deletion then works from this number and not from the current row.
  const uint32_t Supprime = TableRegroupementsCours.NumeroCourant();
  if (Supprime == 0) return false;
  EmpilerCommande(CM_SUPPRIMER_REGROUPEMENT_COURS);
  // The 0 is the replacement reference, meaning no grouping. The deletion comes second in the
  // condition, so it is not attempted while a course still refers to the record.
  const bool Succes = ReporterReferences(GReporterCoursRegroupementsCours, RegroupementNomme, Supprime, 0) &&
                      TableRegroupementsCours.SupprimerEnregistrement(Supprime);
  DepilerCommande();
  return Succes;
}

void SupprimerTousRegroupementsCours() {
  EmpilerCommande(CM_SUPPRIMER_TOUS_REGROUPEMENTS_COURS);
  // SansArreter hides the deletion's answer from the walk, which would otherwise stop at the first
  // True. A grouping that cannot be deleted is passed over and the others are still tried.
  ParcourirRegroupementsCours(SansArreter<SupprimerRegroupementCoursCourant>, nullptr);
  DepilerCommande();
}

TypeReporterReferences DefinirReportRegroupementCours(TypeReporterReferences Reporter) {
  return std::exchange(GReporterCoursRegroupementsCours, Reporter);
}

bool ExecuterCommandeRegroupementsCours(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_CREER_REGROUPEMENTS_COURS_PAR_DEFAUT:
      CreerRegroupementsCoursParDefaut();
      return true;
    case CM_CREER_REGROUPEMENT_COURS:
      return CreerRegroupementCours(Lecteur.ChaineCourte(LongueurNomRegroupement));
    case CM_MODIFIER_NOM_REGROUPEMENT_COURS: {
      // The name is read into a local first because the lambda holds a reference to it and runs
      // inside AppliquerDIdent, once the grouping named by Valeur has been found.
      const std::string Nom = Lecteur.ChaineCourte(LongueurNomRegroupement);
      return TableRegroupementsCours.AppliquerDIdent(TrouverRegroupementCours, Valeur,
                                                     [&Nom] { return ModifierNomRegroupementCours(Nom); });
    }
    case CM_SUPPRIMER_REGROUPEMENT_COURS:
      return TableRegroupementsCours.AppliquerDIdent(TrouverRegroupementCours, Valeur,
                                                     SupprimerRegroupementCoursCourant);
    case CM_SUPPRIMER_TOUS_REGROUPEMENTS_COURS:
      SupprimerTousRegroupementsCours();
      return true;
    default:
      return false;
  }
}

namespace {
bool CompleterRegroupementsCoursApresLecture() {
  return CompleterTableApresLecture(CreerRegroupementsCoursParDefaut);
}
}  // namespace

void InscrireRegroupementsCours() {
  TableRegroupementsCours.Inscrire(".RGC", GTamponRegroupementsCours, TailleLigneRegroupementCours,
                                   ConvertirLectureRegroupementsCours, ConvertirEcritureRegroupementsCours,
                                   CompleterRegroupementsCoursApresLecture, TrouverRegroupementCours);
}

void InitialiserUniteRegroupementsCours() {
  TracerModule("Initialisation du module RegroupementsCours.");
  TableRegroupementsCours.Demarrer();
}

void FinaliserUniteRegroupementsCours() {
  TracerModule("Finalisation du module RegroupementsCours.");
  TableRegroupementsCours.Arreter();
  // Stopping the table does not reach the store without a file, so it is released here by hand.
  XiLiberer(TableSansFichierRegroupements);
}
