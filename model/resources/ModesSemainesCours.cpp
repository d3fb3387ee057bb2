/*
 * Changes how a course occupies its weeks: whether it floats among them (`Flottant`) and how it is
 * split (`ModeSemaines` 0, 1 or 2), keeping a parent and its pieces in step. The entry points by
 * identifier or by set make a course current, then run the routine that changes the current
 * course. A change checks what is permitted, writes the course, carries the new weeks to the
 * pieces, then compacts or retries failed placements. The current row of `TableCours` is shared by
 * all these steps and moves with them, so record numbers are kept and the course is selected
 * again.
 */
#include "model/resources/ModesSemainesCours.h"

#include <vector>

#include "model/placement/ServicePlacement.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/Voisinage.h"
#include "runtime/VxStream.h"

namespace {

using Domaine = TypeDomaineHebdomadaire;

bool NonPlace(uint8_t Etat) { return !EstEtatPlace(Etat); }

// Two placed pieces of the current course take a common week.
bool PiecesPlaceesSeChevauchent() {
  Domaine Vues{};
  TRetourPosition Retour(TableCours);
  for (const uint32_t N : PiecesCoursCourant()) {
    if (!XiAllerA(TableCours.Magasin(), N) || NonPlace(TableCours.Ligne().Etat)) continue;
    // `Vues` gathers the weeks met so far: with pieces on {1,2}, {3} and {2,4}, the third meets
    // {1,2,3} at week 2 and the answer is true.
    if (!(Vues & TableCours.Ligne().SemainesPlacees).EstVide()) return true;
    Vues = Vues | TableCours.Ligne().SemainesPlacees;
  }
  return false;
}

// Each piece of the current course (a parent) changed by Changer and written, its failure
// re-examined; the parent current again at the end.
template <class F>
void PourChaquePiece(F&& Changer, bool Reexaminer) {
  const uint32_t Parent = TableCours.NumeroCourant();
  // The list is taken once, while the parent is still current; the loop then moves the table from
  // piece to piece.
  for (const uint32_t N : PiecesCoursCourant()) {
    if (!XiAllerA(TableCours.Magasin(), N)) continue;
    Changer(TableCours.Ligne());
    EcrireCoursCourant();
    if (Reexaminer) ReexaminerEchecCoursCourant();
  }
  XiAllerA(TableCours.Magasin(), Parent);
}


template <class F>
bool SurCours(uint32_t Ident, F&& Operation) {
  if (!TableCours.Existe()) return false;
  TRetourPosition Retour(TableCours);
  return TrouverCours(Ident) && Operation();
}

template <class F>
bool SurEnsemble(CodeCommandeModification Code, TypeEnsembleTrie& Ensemble, F&& Operation) {
  if (Ensemble.Nombre == 0 || !TableCours.Existe()) return false;
  TRetourPosition Retour(TableCours);
  TCommandeEmpilee Commande(Code);
  // The elements are copied because the set is emptied and refilled with the courses whose
  // operation succeeded: {4,7,9} with 7 refused comes back as {4,9}. The answer is true even when
  // none succeeded.
  const std::vector<uint32_t> Cours(Ensemble.Elements, Ensemble.Elements + Ensemble.Nombre);
  EnsembleVider(Ensemble);
  for (const uint32_t N : Cours)
    if (XiAllerA(TableCours.Magasin(), N) && Operation()) EnsembleAjouter(N, Ensemble);
  RepondreRequete(Code, 1, EcrireEnsembleReferences(Ensemble, TableCours.Magasin()), false);
  return true;
}

}  // namespace

// Answers a mask in which bit v is set when the current course may pass to mobility v. The
// mobility it already has is removed, so asking for it again counts as not permitted.
uint8_t ValeursMobilitePermises() {
  if (!CoursCourantExiste()) return 0;
  // A copy, because the overlap test below moves the table through the pieces.
  const TypeCours C = TableCours.Ligne();
  uint8_t Valeurs = 0;
  switch (C.ModeSemaines) {
    case 0:
      // Mobility 2 is left out: it needs a course that is already split.
      Valeurs = 0b011;
      break;
    case 2:
      // Mode 2 tolerates fewer weeks than `NombreSemaines` and pieces sharing a week; the other
      // modes do not, so 6 weeks for a count of 8 permit no change.
      Valeurs =
          TMethodesDomaine::NombreSemaines(C.Semaines) < C.NombreSemaines || PiecesPlaceesSeChevauchent()
              ? 0
              : 0b111;
      break;
    default:
      Valeurs = 0b111;
      break;
  }
  Valeurs &= static_cast<uint8_t>(~(1u << Mobilite(C)));
  if (C.Flottant != 0) {
    const bool ParentNonPlace = C.GenreCours == GC_Parent &&
                                (C.Etat == EC_Echec || C.Etat == EC_APoser || C.Etat == EC_NonPlacable);
    // Fixing the weeks needs exactly `NombreSemaines` of them. In an unplaced parent, at most one
    // piece may be unplaced, since `ChangerFlottant` gives every such piece the same leftover
    // weeks.
    if (TMethodesDomaine::NombreSemaines(C.Semaines) != C.NombreSemaines ||
        (ParentNonPlace && (C.ModeSemaines == 2 || NombrePiecesNonPlacees() > 1)))
      Valeurs &= static_cast<uint8_t>(~1u);
  }
  return Valeurs;
}

// A failure was judged on the weeks the course had then; placing it again as `EC_APoser` without a
// place lets its present weeks count. The course is selected again afterwards, as placement may
// move the table.
void ReexaminerEchecCoursCourant() {
  if (!CoursCourantExiste() || TableCours.Ligne().Etat != EC_Echec) return;
  const uint32_t Cours = TableCours.NumeroCourant();
  const TypeCours& C = TableCours.Ligne();
  PoserCoursCourant(0, EC_APoser, C.TriSecondaire, PlaceNonPlacee, C.Semaines, true, nullptr, false);
  XiAllerA(TableCours.Magasin(), Cours);
}

bool ChangerFlottant(bool Valeur) {
  if (!CoursCourantExiste()) return false;
  if (TableCours.Ligne().GenreCours == GC_Piece || (TableCours.Ligne().Flottant != 0) == Valeur) return true;
  const uint32_t Cours = TableCours.NumeroCourant();
  const bool EstParent = TableCours.Ligne().GenreCours == GC_Parent;
  Domaine S{}, T{};
  // `S` and `T` are read before the row changes: `S` is the parent's weeks, `T` those taken by
  // placed pieces, so `S - T` is what remains free for the pieces.
  if (EstParent) {
    S = TableCours.Ligne().Semaines;
    T = TableCours.Ligne().Flottant != 0 ? TableCours.Ligne().SemainesPlacees : UnionSemainesPiecesPlacees();
  }
  TypeCours& C = TableCours.Ligne();
  if (Valeur) {
    if (!EstParent && NonPlace(C.Etat)) C.SemainesPlacees = Domaine{};
    if (EstParent) C.SemainesPlacees = T;
  } else if (!EstParent) {
    if (!NonPlace(C.Etat)) {
      C.Semaines = C.SemainesPlacees;
    } else {
      // An unplaced course is fixed on its first weeks: {3,4,5,6} with a count of 2 becomes {3,4}.
      C.Semaines = TMethodesDomaine::PremieresSemaines(C.Semaines, C.NombreSemaines);
      C.SemainesPlacees = C.Semaines;
    }
  } else {
    // The placed weeks are kept and completed with the earliest free ones: weeks 1 to 6, placed
    // {2,5} and a count of 4 give {1,2,3,5}.
    const Domaine W =
        C.SemainesPlacees | TMethodesDomaine::PremieresSemaines(
                                C.Semaines - C.SemainesPlacees,
                                C.NombreSemaines - TMethodesDomaine::NombreSemaines(C.SemainesPlacees));
    C.Semaines = C.SemainesPlacees = W;
  }
  C.Flottant = Valeur ? 1 : 0;
  if (!EcrireCoursCourant()) return false;
  if (EstParent)
    PourChaquePiece(
        [&](TypeCours& P) {
          if (Valeur) {
            if (NonPlace(P.Etat)) P.SemainesPlacees = Domaine{};
            // A floating piece may use its own weeks or free ones, never those of another placed
            // piece: with `S` = 1 to 5 and `T` = {1,2,4}, a piece on {4} gets {3,4,5}.
            P.Semaines = P.SemainesPlacees | (S - T);
          } else {
            if (NonPlace(P.Etat)) P.SemainesPlacees = S - T;
            P.Semaines = P.SemainesPlacees;
          }
          P.Flottant = Valeur ? 1 : 0;
        },
        false);
  XiAllerA(TableCours.Magasin(), Cours);
  MarquerBaseModifiee();
  return true;
}

bool ModifierMobilite(uint8_t Valeur) {
  if (!CoursCourantExiste() || TableCours.Ligne().GenreCours == GC_Piece || Valeur > 2 ||
      (ValeursMobilitePermises() & (1u << Valeur)) == 0)
    return false;
  TCommandeEmpilee Commande(CM_MODIFIER_MOBILITE_COURS);
  const uint32_t Cours = TableCours.NumeroCourant();
  const uint8_t Genre = TableCours.Ligne().GenreCours;
  // Both flags are noted before `ChangerFlottant` and the new mode overwrite the fields they are
  // read from.
  const bool Allume = TableCours.Ligne().Flottant == 0 && Valeur != 0;
  const bool EtaitMode2 = TableCours.Ligne().ModeSemaines == 2;
  if ((TableCours.Ligne().Flottant != 0) != (Valeur != 0)) {
    ChangerFlottant(Valeur != 0);
    XiAllerA(TableCours.Magasin(), Cours);
  }
  TypeCours& C = TableCours.Ligne();
  C.Flottant = Valeur != 0 ? 1 : 0;
  if (Valeur == 2) C.ModeSemaines = 2;
  else if (EtaitMode2) C.ModeSemaines = 1;
  if (!EcrireCoursCourant()) return false;
  if (Genre == GC_Parent) {
    const bool Flottant = TableCours.Ligne().Flottant != 0;
    const uint8_t Mode = TableCours.Ligne().ModeSemaines;
    const Domaine S = TableCours.Ligne().Semaines;
    const Domaine T = !Flottant || Allume ? UnionSemainesPiecesPlacees() : TableCours.Ligne().SemainesPlacees;
    PourChaquePiece(
        [&](TypeCours& P) {
          P.Flottant = Flottant ? 1 : 0;
          P.ModeSemaines = Mode;
          if (Flottant) {
            if (NonPlace(P.Etat)) P.SemainesPlacees = Domaine{};
            // In mode 2 each piece gets all the parent's weeks, even those of its sisters;
            // otherwise the next line narrows them to its own and the free ones.
            P.Semaines = S;
            if (Mode != 2) P.Semaines = P.SemainesPlacees | (S - T);
          } else {
            P.Semaines = P.SemainesPlacees;
          }
        },
        true);
    if (Allume) {
      // Computed anew rather than taken from `T`, because the retries just made may have placed
      // further pieces.
      const Domaine U = UnionSemainesPiecesPlacees();
      TableCours.Ligne().SemainesPlacees = U;
      EcrireCoursCourant();
    } else if (Mode == 1 && !Flottant) {
      TableCours.Ligne().SemainesPlacees = TableCours.Ligne().Semaines;
      EcrireCoursCourant();
    }
  }
  if (EtaitMode2) CompacterCoursCourant(false, false);
  else CalculerDifferencesFractionnement();
  // Only a simple course is retried here; the pieces of a parent already were, in the loop above.
  if (XiAllerA(TableCours.Magasin(), Cours) && Genre == GC_Simple) ReexaminerEchecCoursCourant();
  MarquerBaseModifiee();
  return true;
}

bool ModifierFractionnement(uint8_t Valeur) {
  if (!CoursCourantExiste()) return false;
  // A copy of the former state: the row is overwritten below, while the weeks, kind and old mode
  // are still needed.
  const TypeCours Avant = TableCours.Ligne();
  if (Avant.GenreCours == GC_Piece || Fractionne(Avant) == (Valeur != 0) ||
      (Avant.ModeSemaines == 2 && (ValeursMobilitePermises() & 1u) == 0))
    return false;
  TCommandeEmpilee Commande(CM_MODIFIER_FRACTIONNEMENT_COURS);
  const uint32_t Cours = TableCours.NumeroCourant();
  const bool Compacter = Avant.ModeSemaines == 2 && EstEtatPlace(Avant.Etat);
  const uint8_t Mode = Valeur != 0 ? 1 : 0;
  TableCours.Ligne().ModeSemaines = Mode;
  if (!EcrireCoursCourant()) return false;
  if (Avant.GenreCours == GC_Parent) {
    const Domaine S = Avant.Semaines;
    const Domaine T = Avant.Flottant != 0 ? Avant.SemainesPlacees : UnionSemainesPiecesPlacees();
    PourChaquePiece(
        [&](TypeCours& P) {
          P.ModeSemaines = Mode;
          // Each piece follows its own `Flottant`: a floating one also gets the free weeks, a
          // fixed one keeps only those it is placed on.
          P.Semaines = P.Flottant != 0 ? P.SemainesPlacees | (S - T) : P.SemainesPlacees;
        },
        true);
    // The pieces' weeks changed: the parent takes their unions again, which a piece placed on fewer
    // weeks than its own would leave behind were the parent to keep its own weeks.
    RecalculerSemainesCoursParent();
  }
  if (Compacter) CompacterCoursCourant(false, false);
  if (XiAllerA(TableCours.Magasin(), Cours) && Avant.GenreCours == GC_Simple) ReexaminerEchecCoursCourant();
  MarquerBaseModifiee();
  return true;
}

bool PeutModifierStatutPlace(bool F, uint8_t M) {
  if (!CoursCourantExiste()) return false;
  const TypeCours C = TableCours.Ligne();
  if (F == Fractionne(C) && M == Mobilite(C)) return false;
  if (M == 2 && !F) return false;
  if (!F && C.ModeSemaines != 0 && C.GenreCours != GC_Simple) return false;
  // Leaving mode 2 needs enough weeks and, for a split parent, placed pieces that share none.
  if (C.ModeSemaines == 2 && M != 2) {
    if (TMethodesDomaine::NombreSemaines(C.Semaines) < C.NombreSemaines) return false;
    if (C.GenreCours != GC_Simple && PiecesPlaceesSeChevauchent()) return false;
  }
  return true;
}

bool ModifierStatutPlace(bool F, uint8_t M) {
  if (!CoursCourantExiste() || !DroitsRequete().PeutModifierCours() || TableCours.Ligne().GenreCours == GC_Piece ||
      !PeutModifierStatutPlace(F, M))
    return false;
  TCommandeEmpilee Commande(CM_MODIFIER_STATUT_PLACE_COURS);
  const uint32_t Cours = TableCours.NumeroCourant();
  bool Resultat = true;
  const auto ChangerFractionnement = [&] {
    // The value is compared first because `ModifierFractionnement` answers false when nothing
    // changes, which would spoil the result. The call stands before `Resultat` in the expression,
    // so it runs even after the other half failed.
    if (XiAllerA(TableCours.Magasin(), Cours) && Fractionne(TableCours.Ligne()) != F)
      Resultat = ModifierFractionnement(F ? 1 : 0) && Resultat;
  };
  const auto ChangerMobilite = [&] {
    if (XiAllerA(TableCours.Magasin(), Cours) && Mobilite(TableCours.Ligne()) != M)
      Resultat = ModifierMobilite(M) && Resultat;
  };
  // The order matters. From mode 0, mobility 2 is permitted only once the split has set mode 1.
  // From mode 2, the mobility goes first, bringing the course to mode 1 before the split is
  // removed.
  if (TableCours.Ligne().ModeSemaines == 2) {
    ChangerMobilite();
    ChangerFractionnement();
  } else {
    ChangerFractionnement();
    ChangerMobilite();
  }
  XiAllerA(TableCours.Magasin(), Cours);
  // False when either half failed; a half that succeeded stays written.
  return Resultat;
}

bool ModifierMobiliteCours(uint32_t Ident, uint8_t Valeur) {
  return SurCours(Ident, [&] { return ModifierMobilite(Valeur); });
}
bool ModifierFractionnementCours(uint32_t Ident, uint8_t Valeur) {
  return SurCours(Ident, [&] { return ModifierFractionnement(Valeur); });
}
bool ModifierStatutPlaceCours(uint32_t Ident, bool F, uint8_t M) {
  return SurCours(Ident, [&] { return ModifierStatutPlace(F, M); });
}

bool ModifierMobiliteListe(TypeEnsembleTrie& Ensemble, uint8_t Valeur) {
  return SurEnsemble(CM_MODIFIER_MOBILITE_LISTE_COURS, Ensemble, [&] { return ModifierMobilite(Valeur); });
}
bool ModifierFractionnementListe(TypeEnsembleTrie& Ensemble, uint8_t Valeur) {
  return SurEnsemble(CM_MODIFIER_FRACTIONNEMENT_LISTE_COURS, Ensemble,
                     [&] { return ModifierFractionnement(Valeur); });
}
bool ModifierStatutPlaceListe(TypeEnsembleTrie& Ensemble, bool F, uint8_t M) {
  return SurEnsemble(CM_MODIFIER_STATUT_PLACE_LISTE_COURS, Ensemble, [&] { return ModifierStatutPlace(F, M); });
}
