/*
 * Divides one course record into two that share out its weeks and their number. A request passes
 * through FractionnerCours or FractionnerCoursCourantSurDomaine, which fix the week count and test
 * it with PeutFractionner before EtapeFractionnement does the work with CreerPiece and
 * ReduirePiece. They all act on the current row of TableCours, so each step depends on where the
 * previous one left the position. Store changes made before a refused insertion are undone by hand
 * from a copy of the row.
 */
#include "model/resources/FractionnementCours.h"

#include <algorithm>
#include <string>

#include "model/resources/Cours.h"
#include "model/resources/DomaineCourant.h"
#include "model/resources/MemosCours.h"
#include "model/tables/CodesCommandes.h"
#include "model/tables/CommandesRelationsCours.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/CoursLies.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"

namespace {

using Domaine = TypeDomaineHebdomadaire;

// Deletes memo record Memo (a piece's, whose insertion failed).
void SupprimerMemo(uint32_t Memo) {
  if (Memo == 0 || !TableMemosCours.Existe()) return;
  EmpilerMemoCourant();
  if (XiAllerA(TableMemosCours.Magasin(), Memo)) SupprimerMemoCourant();
  DepilerMemoCourant();
}

// Course record Cours written back as Ligne (its row before the split).
void RemettreCours(uint32_t Cours, const TypeCours& Ligne) {
  if (!XiAllerA(TableCours.Magasin(), Cours)) return;
  TableCours.Ligne() = Ligne;
  EcrireCoursCourant();
}

// A piece made by a split that cannot finish: deleted with everything made for it.
void AbandonnerPiece(uint32_t Piece) {
  if (Piece == 0 || !XiAllerA(TableCours.Magasin(), Piece)) return;
  // Read before the deletion, after which this row can no longer be relied on to give the memo
  // number.
  const uint32_t Memo = TableCours.Ligne().Memo;
  SupprimerCoursFusionne();
  SupprimerMemo(Memo);
}

}  // namespace

bool PeutFractionner(const Domaine& D, int32_t N) {
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0) return false;
  const TypeCours& C = TableCours.Ligne();
  if (N == 0 || (D.EstVide() && C.ModeSemaines != 2)) return false;
  // Possible weeks count for a floating course not yet placed, placed weeks for any other. With W
  // = 1 to 4, D = {3, 4, 9} passes, since it meets W and leaves 1 and 2; D = 1 to 4 is refused, as
  // nothing would remain for the other course.
  const Domaine W = C.Flottant != 0 && !EstEtatPlace(C.Etat) ? C.Semaines : C.SemainesPlacees;
  if (C.ModeSemaines != 2 && ((D & W).EstVide() || (W - D).EstVide())) return false;
  return N < C.NombreSemaines;
}

bool CreerPiece(uint32_t Modele, int32_t K, const Domaine& W) {
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0) return false;
  const uint32_t Source = TableCours.NumeroCourant();
  Domaine MP{}, MS{};
  {
    TRetourPosition Retour(TableCours);
    if (!XiAllerA(TableCours.Magasin(), Modele)) return false;
    MP = TableCours.Ligne().SemainesPlacees;
    MS = TableCours.Ligne().Semaines;
  }
  XiAllerA(TableCours.Magasin(), Source);
  const std::string Memo = TexteMemoCoursCourant();
  TypeCours& C = TableCours.Ligne();
  if (K >= C.NombreSemaines) return false;
  const bool EtaitPlace = EstEtatPlace(C.Etat);
  const Domaine SemainesSource = C.Semaines;
  // From here the source's row is edited in memory and then inserted as a new record; the source's
  // stored row is not written.
  C.GenreCours = GC_Piece;
  C.NombreSemaines -= K;
  C.SemainesPlacees = C.SemainesPlacees - W;
  // With source weeks 1 to 10, model placed weeks 1 to 4 and W = {3, 4}, the piece is placed in
  // {1, 2} and may use {1, 2} and 5 to 10.
  if (C.ModeSemaines != 2) C.Semaines = C.SemainesPlacees | (SemainesSource - MP);
  if ((EtaitPlace && C.SemainesPlacees.EstVide()) ||
      (C.Etat == EC_Echec && (C.Semaines & DomaineCourant).EstVide()))
    C.Etat = EC_APoser;
  // Cleared so that the text goes into a memo of the piece's own instead of the source's record.
  C.Memo = 0;
  ModifierMemoCoursCourant(Memo);
  if (!InsererCoursCourant()) {
    // Nothing of the piece stays: the steps below would work on the source itself.
    const uint32_t MemoCree = TableCours.Ligne().Memo;
    XiAllerA(TableCours.Magasin(), Source);
    SupprimerMemo(MemoCree);
    return false;
  }
  const uint32_t Piece = TableCours.NumeroCourant();
  DupliquerRelationsCours(Source, Piece, MS, false);
  CopierIndisponibilites(CT_ICR, Source, Piece);
  CreerRelationParenteCours(Modele, Piece);
  RemplacerCoursDansLiens(Source, Piece);
  XiAllerA(TableCours.Magasin(), Piece);
  return true;
}

void ReduirePiece(int32_t K, const Domaine& W) {
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0) return;
  if (TableCours.Ligne().ModeSemaines != 2) {
    // The sisters' weeks are gathered while this piece's row is still as stored, before any field
    // is changed.
    const Domaine Soeurs = UnionSemainesSoeursPlacees();
    TableCours.Ligne().Semaines = TableCours.Ligne().Semaines - Soeurs;
  }
  TypeCours& C = TableCours.Ligne();
  C.NombreSemaines -= K;
  C.SemainesPlacees = C.SemainesPlacees - W;
  const bool Fixe = C.Flottant == 0;
  if (Fixe) C.Semaines = C.SemainesPlacees;
  EcrireCoursCourant();
  if (Fixe) AjusterRelationsAuxSemainesDuCours();
}

bool EtapeFractionnement(Domaine& E, int32_t& N, TypeResultatFractionnement& Resultat) {
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0) return false;
  const uint32_t Cours = TableCours.NumeroCourant();
  if (!PeutFractionner(E, N)) {
    // With no week in common, E and Resultat are left untouched; otherwise E loses the course's
    // weeks but N stays as it was.
    if ((TableCours.Ligne().Semaines & E).EstVide()) return false;
    E = E - TableCours.Ligne().Semaines;
    Resultat = {Cours, 0};
    return false;
  }
  const TypeCours Avant = TableCours.Ligne();
  const Domaine X = (Avant.Flottant != 0 ? Avant.Semaines : Avant.SemainesPlacees) & E;
  // In mode 2 the count does not depend on X. Otherwise N = 5 over three weeks of X gives A = 3,
  // and N leaves with 2 still to give.
  const int32_t A = Avant.ModeSemaines == 2 ? N : std::min(N, TMethodesDomaine::NombreSemaines(X));
  if (Avant.GenreCours == GC_Simple) {
    TableCours.Ligne().GenreCours = GC_Parent;
    if (!EcrireCoursCourant()) return false;
    if (!CreerPiece(Cours, A, X)) {
      RemettreCours(Cours, Avant);
      return false;
    }
    const uint32_t Autre = TableCours.NumeroCourant();
    XiAllerA(TableCours.Magasin(), Cours);
    // The second piece gets the complement: for 10 weeks and A = 3, the first piece lost 3 and
    // keeps 7, this one loses 7 and keeps 3, the weeks X.
    if (!CreerPiece(Cours, TableCours.Ligne().NombreSemaines - A, TableCours.Ligne().Semaines - X)) {
      AbandonnerPiece(Autre);
      RemettreCours(Cours, Avant);
      return false;
    }
    Resultat = {TableCours.NumeroCourant(), Autre};
  } else {
    // Nothing has been written to the current piece yet, so a refusal here needs no restoring.
    if (!CreerPiece(CoursParent(), A, X)) return false;
    const uint32_t Autre = TableCours.NumeroCourant();
    XiAllerA(TableCours.Magasin(), Cours);
    // Done after the insertion, so that the new sister's placed weeks are among those ReduirePiece
    // removes.
    ReduirePiece(TableCours.Ligne().NombreSemaines - A, TableCours.Ligne().Semaines - X);
    Resultat = {Cours, Autre};
  }
  N -= A;
  E = E - X;
  MarquerBaseModifiee();
  return true;
}

bool FractionnerCoursCourantSurDomaine(const Domaine& D, int32_t N, TypeResultatFractionnement& Resultat) {
  Resultat = {0, 0};
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0) return false;
  const TypeCours& C = TableCours.Ligne();
  Domaine E = D & C.Semaines;
  if (C.Flottant != 0 && !EstEtatPlace(C.Etat)) N = std::min(N, TMethodesDomaine::NombreSemaines(E));
  else if (C.Flottant != 0) N = TMethodesDomaine::NombreSemaines(D & C.SemainesPlacees);
  else N = TMethodesDomaine::NombreSemaines(E);
  if (E.EstVide() || !PeutFractionner(E, N)) return false;
  TCommandeEmpilee Commande(CM_FRACTIONNER_COURS);
  bool Fait = false;
  {
    TTraitementCours Traitement;
    Fait = EtapeFractionnement(E, N, Resultat);
  }
  // The answer goes out even when the step failed, with 0 as its status; the identifiers take four
  // bytes each, the asked weeks' course first.
  uint8_t Octets[8];
  EcrireLE<int32_t>(Octets, IdentCours(Resultat[0]));
  EcrireLE<int32_t>(Octets + 4, IdentCours(Resultat[1]));
  RepondreRequete(CM_FRACTIONNER_COURS, Fait ? 1 : 0, Octets, false);
  if (Resultat[0] != 0) XiAllerA(TableCours.Magasin(), Resultat[0]);
  return Fait;
}

bool FractionnerCours(uint32_t Ident, const Domaine& D, int32_t N, TypeResultatFractionnement& Resultat) {
  Resultat = {0, 0};
  if (!TableCours.Existe()) return false;
  TRetourPosition Retour(TableCours);
  // Split, a parent would give weeks to a piece of its own while its pieces kept theirs.
  return TrouverCours(Ident) && TableCours.Ligne().GenreCours != GC_Parent &&
         FractionnerCoursCourantSurDomaine(D, N, Resultat);
}
