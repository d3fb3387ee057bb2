/*
 * Keeps the weightings table, turning 4-byte disk rows into a working record and back, and runs
 * the commands that create, change and delete its rows. A request enters through the dispatcher,
 * which reads its data, finds the row by identifier when one is named, then calls an operation
 * that acts on the current row. The changing operations write the working record, hand it to the
 * table, and hold a command code on the stack meanwhile. Searches use that same record as their
 * key, so they overwrite it. Registration must precede a load, as it clears the scale flags that
 * the old layouts' converter carries from row to row.
 */
#include "model/tables/Ponderations.h"

#include <array>
#include <cstring>
#include <utility>

#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypePonderation> TablePonderations(CT_PON);

namespace {

uint8_t GTamponPonderations[TailleLignePonderation];
// While this is null, a deletion skips the transfer of courses and still removes the row.
TypeReporterPonderationCours GReporterCoursPonderations = nullptr;

// The scale of an old file, decided by its first row (slot 1) and kept for the rest of the file.
bool GDiviserPar36 = false;
bool GMultiplierPar36 = false;

// Bases older than 3.0.20, then older than 3.0.21: the old scales; the current layout after.
constexpr TypeBorneVersion BornesPonderations[] = {{3, 0, 20}, {3, 0, 21}};

TypePonderation& PonderationCourante() { return TablePonderations.Ligne(); }

bool ConvertirLectureAnciennePonderations(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  // A deletion brings no value to read, so the working record stays as it is.
  if (Operation == OperationSuppression) return true;
  const uint32_t V = LireLE<uint32_t>(Tampon);
  // The first row is the one whose identifier equals the row size, 4. It must be converted before
  // the others, since they reuse the flags it sets; any first value but the two tested leaves the
  // whole file unscaled.
  if (Ident == TailleLignePonderation) {
    GDiviserPar36 = V == 1296000;
    GMultiplierPar36 = V == 1000;
  }
  // With 1296000 first, that row becomes 1296000 / 36 = 36000 and a later 648000 becomes 18000.
  // With 1000 first, it becomes 36000 and a later 500 becomes 18000. The division drops any
  // remainder.
  PonderationCourante().Valeur = GDiviserPar36 ? V / 36 : GMultiplierPar36 ? V * 36 : V;
  PonderationCourante().Ident = static_cast<int32_t>(Ident);
  return true;
}

bool ConvertirLecturePonderations(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  PonderationCourante().Valeur = LireLE<uint32_t>(Tampon);
  PonderationCourante().Ident = static_cast<int32_t>(Ident);
  return true;
}

bool ConvertirEcriturePonderations(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  EcrireLE<uint32_t>(Tampon, PonderationCourante().Valeur);
  // The identifier is not part of the disk row; the record takes it from the slot being written.
  PonderationCourante().Ident = static_cast<int32_t>(Ident);
  return true;
}

// The action of the bulk deletion: never stops the walk.
bool SupprimerSansArreterPonderations(void*) {
  // The result is ignored, so a refusal, such as the default row's, does not keep later rows from
  // being visited.
  SupprimerPonderationCourante();
  return false;
}

}  // namespace

void LibererTablePonderations() { TablePonderations.Liberer(); }

void CreerTablePonderations() {
  if (!TablePonderations.Creer(2)) return;
  TablePonderations.DefinirIndex(IndexValeurPonderation, true, offsetof(TypePonderation, Valeur), 4, ComparerCardinal);
  TablePonderations.DefinirIndex(IndexIdentPonderation, false, offsetof(TypePonderation, Ident), 4, ComparerEntier);
}

void ViderPonderationCourante() {
  if (!TablePonderations.Existe()) return;
  PonderationCourante() = TypePonderation{0, PonderationParDefaut};
}

void EmpilerPonderationCourante() { TablePonderations.Empiler(); }
void DepilerPonderationCourante() { TablePonderations.Depiler(); }

bool TrouverPonderation(uint32_t Ident) {
  return TablePonderations.TrouverIdent(IndexIdentPonderation, offsetof(TypePonderation, Ident), Ident);
}

bool EstPonderationParDefaut() {
  return TablePonderations.Existe() && PonderationCourante().Valeur == PonderationParDefaut;
}

bool TrouverPonderationParDefaut() {
  if (!TablePonderations.Existe()) return false;
  // The index reads its key from the working record, so the value sought is written there first.
  // This overwrites the current row's value in memory, and nothing here puts the previous row back
  // on a miss.
  PonderationCourante().Valeur = PonderationParDefaut;
  XiChercher(TablePonderations.Magasin(), IndexValeurPonderation);
  return XiResultat == XiCleEgale;
}

uint32_t ChercherPonderationParDefaut() {
  EmpilerPonderationCourante();
  // The number is read before the pop, which brings back the caller's row and record.
  const uint32_t Numero = TrouverPonderationParDefaut() ? TablePonderations.NumeroCourant() : 0;
  DepilerPonderationCourante();
  return Numero;
}

bool ParcourirPonderations(TypeRoutineXi Action, void* Argument) {
  return TablePonderations.Parcourir(Action, Argument);
}

void CreerPonderationsParDefaut() {
  static constexpr uint32_t Valeurs[] = {0,     18000, 21000, 24000, 27000, 30000, 33000, 36000, 39000, 42000,
                                         45000, 48000, 51000, 54000, 57000, 60000, 63000, 66000, 69000, 72000};
  EmpilerCommande(CM_CREER_PONDERATIONS_PAR_DEFAUT);
  if (TablePonderations.Existe() && TablePonderations.NombreLignes() == 0) {
    // The list holds 20 values including 36000, so 21 creations are tried and 20 rows remain; the
    // unique index on the value refuses the duplicate.
    CreerPonderation(PonderationParDefaut);
    for (const uint32_t V : Valeurs) CreerPonderation(V);  // its second 36000 is refused
  }
  DepilerCommande();
}

bool CreerPonderation(uint32_t Valeur) {
  return TablePonderations.CreerLigne(CM_CREER_PONDERATION, [&](TypePonderation& P) { P.Valeur = Valeur; });
}

bool ModifierPonderation(const TypePonderation& Enregistrement) {
  if (TablePonderations.NumeroCourant() == 0) return false;
  // Every path after a push must reach the pop: an early return in between would leave the depth
  // raised, and the outermost command would never seem to end.
  EmpilerCommande(CM_MODIFIER_PONDERATION);
  // Saved before the whole record is replaced, because the incoming one carries its own
  // identifier, 0 when it comes from the dispatcher.
  const int32_t Ident = PonderationCourante().Ident;
  PonderationCourante() = Enregistrement;
  PonderationCourante().Ident = Ident;
  const bool Succes = TablePonderations.Modifier(static_cast<uint32_t>(Ident));
  DepilerCommande();
  return Succes;
}

bool ModifierValeurPonderation(uint32_t Valeur) {
  if (TablePonderations.NumeroCourant() == 0) return false;
  EmpilerCommande(CM_MODIFIER_VALEUR_PONDERATION);
  PonderationCourante().Valeur = Valeur;
  const bool Succes = TablePonderations.Modifier(static_cast<uint32_t>(PonderationCourante().Ident));
  DepilerCommande();
  return Succes;
}

bool SupprimerPonderationCourante() {
  // The record number is kept because the transfer may move the table; it is both what the courses
  // are moved from and the way back to the row.
  const uint32_t Supprimee = TablePonderations.NumeroCourant();
  if (Supprimee == 0 || EstPonderationParDefaut()) return false;
  EmpilerCommande(CM_SUPPRIMER_PONDERATION);
  // The courses move to the default row; without one they would have nowhere to go.
  const uint32_t Defaut = ChercherPonderationParDefaut();
  // Stays false when there is no default row or when the row cannot be reached again after the
  // transfer.
  bool Succes = false;
  if (Defaut != 0) {
    if (GReporterCoursPonderations) GReporterCoursPonderations(Supprimee, Defaut);
    // The courses' operations may have moved this table: back to the row to delete.
    if (XiAllerA(TablePonderations.Magasin(), Supprimee))
      Succes = TablePonderations.Supprimer(static_cast<uint32_t>(PonderationCourante().Ident));
  }
  DepilerCommande();
  return Succes;
}

void SupprimerToutesPonderations() {
  // Held during the whole walk, this code keeps the depth above 0 between deletions, so the
  // end-of-command hook is not called after each row.
  EmpilerCommande(CM_SUPPRIMER_TOUTES_PONDERATIONS);
  ParcourirPonderations(SupprimerSansArreterPonderations, nullptr);
  DepilerCommande();
}

bool ModifierPonderationDIdent(uint32_t Ident, const TypePonderation& Enregistrement) {
  return TablePonderations.AppliquerDIdent(TrouverPonderation, Ident,
                                           [&] { return ModifierPonderation(Enregistrement); });
}

bool ModifierValeurPonderationDIdent(uint32_t Ident, uint32_t Valeur) {
  return TablePonderations.AppliquerDIdent(TrouverPonderation, Ident, [&] { return ModifierValeurPonderation(Valeur); });
}

bool SupprimerPonderationDIdent(uint32_t Ident) {
  return TablePonderations.AppliquerDIdent(TrouverPonderation, Ident, SupprimerPonderationCourante);
}

bool CompleterPonderationsApresLecture() { return CompleterTableApresLecture(CreerPonderationsParDefaut); }

void InscrirePonderations() {
  // Only a first row recomputes the flags; without this reset, a file lacking one would be read at
  // the previous file's scale.
  GDiviserPar36 = GMultiplierPar36 = false;
  static constexpr TTableUniteBase::TypeDispositionAncienne Anciennes[] = {
      {BornesPonderations[0], TailleLignePonderation, ConvertirLectureAnciennePonderations},
      {BornesPonderations[1], TailleLignePonderation, ConvertirLectureAnciennePonderations}};
  TablePonderations.Inscrire(".PON", GTamponPonderations, TailleLignePonderation,
                             ConvertirLecturePonderations, ConvertirEcriturePonderations,
                             CompleterPonderationsApresLecture, TrouverPonderation, Anciennes);
}

bool ExecuterCommandePonderations(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_CREER_PONDERATIONS_PAR_DEFAUT:
      CreerPonderationsParDefaut();
      return true;
    case CM_CREER_PONDERATION:
      // As in the other cases with data, the parameter is read before the operation starts, so a
      // read that throws leaves the table and the command depth untouched.
      return CreerPonderation(Lecteur.Cardinal());
    case CM_MODIFIER_PONDERATION: {
      // A disk row, read as the current layout reads it.
      const TypePonderation Enregistrement{0, LireLE<uint32_t>(Lecteur.Bloc(TailleLignePonderation).data())};
      return ModifierPonderationDIdent(Valeur, Enregistrement);
    }
    case CM_MODIFIER_VALEUR_PONDERATION:
      return ModifierValeurPonderationDIdent(Valeur, Lecteur.Cardinal());
    case CM_SUPPRIMER_PONDERATION:
      return SupprimerPonderationDIdent(Valeur);
    case CM_SUPPRIMER_TOUTES_PONDERATIONS:
      SupprimerToutesPonderations();
      // True means the command ran, even if rows were refused or the table was already empty.
      return true;
    default:
      return false;
  }
}

TypeReporterPonderationCours DefinirReportPonderationCours(TypeReporterPonderationCours Reporter) {
  return std::exchange(GReporterCoursPonderations, Reporter);
}

void InitialiserUnitePonderations() {
  TracerModule("Initialisation du module Ponderations.");
  TablePonderations.Demarrer();
}

void FinaliserUnitePonderations() {
  TracerModule("Finalisation du module Ponderations.");
  TablePonderations.Arreter();
}
