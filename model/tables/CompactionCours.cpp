/*
 * Merges the pieces of a split course that no longer differ, and keeps the parent's fields and
 * resource rows in step with what its pieces hold. A compaction compares pieces pairwise, folds
 * each matching piece into the earlier one and deletes it, recomputes the parent, then either
 * dissolves a split left with one piece or stores the difference bits on parent and pieces. The
 * functions share the tables' current position and single working record, so rows are copied
 * before another is visited and positions are restored or set again after calls that move them. A
 * nesting counter keeps compaction from starting inside course processing.
 */
#include "model/tables/CompactionCours.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "model/placement/ServicePlacement.h"
#include "model/resources/Cours.h"
#include "model/resources/MemosCours.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/CommandesRelationsCours.h"
#include "model/tables/CoursLies.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/GroupesCours.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/ParcoursRelationsCours.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/TypologiesCours.h"
#include "model/tables/Voisinage.h"
#include "platform/Collation.h"
#include "runtime/VxStream.h"

namespace {

// Gives an empty text for a record that is no row, so a missing course and a course with an empty
// memo compare equal in MemesMemos.
std::string TexteMemoDe(uint32_t Cours) {
  TRetourPosition Retour(TableCours);
  return XiAllerA(TableCours.Magasin(), Cours) ? TexteMemoCoursCourant() : std::string();
}

// The sign matters as well as zero: MemesMemos tests for equality, while RecalculerCoursParent
// keeps the memo that sorts first.
int ComparerMemos(const std::string& MA, const std::string& MB) {
  return plateforme::ComparerChaines1252(reinterpret_cast<const uint8_t*>(MA.data()), MA.size(),
                                         reinterpret_cast<const uint8_t*>(MB.data()), MB.size());
}

bool MemesMemos(uint32_t A, uint32_t B) { return ComparerMemos(TexteMemoDe(A), TexteMemoDe(B)) == 0; }

// The rows of course record Cours, in the relations' index 2 order (kind, resource, creation).
std::vector<TypeRelationCours> LignesRelationsDe(uint32_t Cours) {
  std::vector<TypeRelationCours> Lignes;
  if (!TableRelationsCours.Existe()) return Lignes;
  TRetourPosition Retour(TableRelationsCours);
  // L refers to the table's working record, which serves twice: its Cours field is set as the
  // search key for the collection, then each XiAllerA refills it and the push copies it out.
  TypeRelationCours& L = TableRelationsCours.Ligne();
  L = TypeRelationCours{};
  L.Cours = Cours;
  for (const uint32_t N : TableRelationsCours.Collecter(IndexCoursRelationCours,
                                                         [Cours](const TypeRelationCours& R) { return R.Cours == Cours; })) {
    XiAllerA(TableRelationsCours.Magasin(), N);
    Lignes.push_back(L);
  }
  return Lignes;
}

// Every row of A has in B the row of the same resource and rank, with the same weeks, and B has no
// more rows. Index 2 orders each course's rows by kind, resource and creation, so the rows of one
// resource come together and in rank order in both lists: the lists match one to one.
bool MemesRessources(uint32_t A, uint32_t B) {
  const std::vector<TypeRelationCours> RA = LignesRelationsDe(A), RB = LignesRelationsDe(B);
  if (RA.size() != RB.size()) return false;
  for (size_t i = 0; i < RA.size(); ++i)
    if (RA[i].Ressource != RB[i].Ressource || RA[i].Semaines != RB[i].Semaines) return false;
  return true;
}

// The two states count as one when courses are compared, so a failed piece can merge with one
// still to be placed; FusionnerCours then carries the failure over to the piece it keeps.
bool EtatNeutre(uint8_t Etat) { return Etat == EC_Echec || Etat == EC_APoser; }

// The working record of the current course stored and written through.
// The record numbers of the relation rows of course record Cours, in index 2 order (kind, resource,
// creation): the rows of one resource come together, in rank order.
std::vector<uint32_t> NumerosRelationsDe(uint32_t Cours) {
  if (!TableRelationsCours.Existe()) return {};
  TRetourPosition Retour(TableRelationsCours);
  TypeRelationCours& L = TableRelationsCours.Ligne();
  L = TypeRelationCours{};
  L.Cours = Cours;
  return TableRelationsCours.Collecter(IndexCoursRelationCours,
                                       [Cours](const TypeRelationCours& R) { return R.Cours == Cours; });
}

// The position of record N in the first index of Table, 0 when it is no row.
int32_t PositionIndex1(TTableUniteBase& Table, uint32_t N) {
  if (!Table.Existe() || N == 0) return 0;
  TRetourPosition Retour(Table);
  return XiAllerA(Table.Magasin(), N) ? static_cast<int32_t>(XiPositionDansIndex(Table.Magasin(), 1)) : 0;
}
// Whether record Candidat comes before record Actuel in the first index of Table (a missing row comes
// last).
bool Precede(TTableUniteBase& Table, uint32_t Candidat, uint32_t Actuel) {
  const int32_t PC = PositionIndex1(Table, Candidat), PA = PositionIndex1(Table, Actuel);
  return PC != 0 && (PA == 0 || PC < PA);
}

// The placement option byte set to a forced value for its life, when asked.
class TOptionPlacementForcee {
 public:
  TOptionPlacementForcee(bool Forcer, bool Valeur) : FAvant(OptionPlacementCours) {
    if (Forcer) OptionPlacementCours = Valeur;
  }
  // Restores the saved value on every way out of the scope, including when nothing was forced.
  ~TOptionPlacementForcee() { OptionPlacementCours = FAvant; }
  TOptionPlacementForcee(const TOptionPlacementForcee&) = delete;
  TOptionPlacementForcee& operator=(const TOptionPlacementForcee&) = delete;

 private:
  bool FAvant;
};

// Carries the relation rows of piece B, over its placed weeks, to A: a row of A of the same resource
// and rank takes B's weeks there (deleted when left with none); a row A lacks is added.
void ReporterRelations(uint32_t A, const TypeCours& B, uint32_t NumeroB) {
  const TypeDomaineHebdomadaire PB = B.SemainesPlacees;
  std::vector<TypeRelationCours> LignesB;
  for (const uint32_t N : NumerosRelationsDe(NumeroB))
    if (XiAllerA(TableRelationsCours.Magasin(), N)) LignesB.push_back(TableRelationsCours.Ligne());
  TRetourPosition Retour(TableRelationsCours);
  for (size_t i = 0; i < LignesB.size(); ++i) {
    const TypeRelationCours& L = LignesB[i];
    // The rank counts the earlier rows of the same resource in B's list, so the second row of a
    // resource in B is matched with the second one in A and not with the first again.
    uint32_t Rang = 1;
    for (size_t j = 0; j < i; ++j)
      if (LignesB[j].Ressource == L.Ressource) ++Rang;
    const TypeDomaineHebdomadaire Apport = L.Semaines & PB;
    if (TrouverNiemeRelationCours(A, L.Ressource, Rang)) {
      TypeRelationCours& RA = TableRelationsCours.Ligne();
      // Inside PB the weeks of B's row replace those of A's row; outside, A's stay. With PB = 5-6,
      // a row of A on 1-6 and B's row on 5 only, Apport is 5, the remainder is 1-4 and the row
      // becomes 1-5.
      const TypeDomaineHebdomadaire Nouvelles = Apport | (RA.Semaines - PB);
      if (Nouvelles.EstVide()) {
        SupprimerRelationCoursCourante();
      } else if (Nouvelles != RA.Semaines) {
        RA.Semaines = Nouvelles;
        TableRelationsCours.Modifier(RA.Ident);
      }
    } else if (!Apport.EstVide()) {
      ViderRelationCoursCourante();
      TypeRelationCours& R = TableRelationsCours.Ligne();
      R.Ressource = L.Ressource;
      R.Cours = A;
      R.GenreRessource = L.GenreRessource;
      R.Semaines = Apport;
      TableRelationsCours.Inserer();
    }
  }
}

// The split's single piece goes and the parent (current) becomes a simple course with its place.
void DissoudreFractionnement(uint32_t Parent, uint32_t Piece) {
  RemplacerCoursDansLiens(Piece, Parent);
  if (!XiAllerA(TableCours.Magasin(), Piece)) return;
  if (TableCours.Ligne().Etat == EC_Impose || TableCours.Ligne().Etat == EC_TjsPose) {
    TableCours.Ligne().Etat = EC_Pose;
    EcrireCoursCourant();
  }
  // Copied after the state is lowered and before the deletion: a parent still at EC_APoser thus
  // receives EC_Pose rather than EC_Impose or EC_TjsPose, and the place is read before
  // SupprimerCoursFusionne takes it away.
  const TypeCours P = TableCours.Ligne();
  SupprimerCoursFusionne();
  if (!XiAllerA(TableCours.Magasin(), Parent)) return;
  TypeCours& C = TableCours.Ligne();
  C.Matiere = P.Matiere;
  C.Place = P.Place;
  if (C.Etat == EC_APoser) C.Etat = P.Etat;
  if (C.Etat == EC_Echec && C.CodeEchec == 0) C.CodeEchec = P.CodeEchec;
  C.GenreCours = GC_Simple;
  C.Differences = 0;
  EcrireCoursCourant();
}

// Differences of the parent and of each of its pieces := D, written when it changes.
void StockerDifferences(uint32_t Parent, const std::vector<uint32_t>& Pieces, uint8_t D) {
  TRetourPosition Retour(TableCours);
  std::vector<uint32_t> Tous = Pieces;
  Tous.insert(Tous.begin(), Parent);
  for (const uint32_t Cours : Tous) {
    if (!XiAllerA(TableCours.Magasin(), Cours) || TableCours.Ligne().Differences == D) continue;
    TableCours.Ligne().Differences = D;
    EcrireCoursCourant();
  }
}


}  // namespace

// Compares the fields chosen by Masque and answers difference bits, 0 when nothing differs. A
// missing course also gives 0, so a caller about to change rows must check that both exist, as
// FusionnerCours does. The order of the arguments counts: the place, placed weeks and resource
// tests depend on B being placed or floating.
uint8_t ComparerCours(uint32_t A, uint32_t B, uint16_t Masque) {
  if (!TableCours.Existe()) return 0;
  TRetourPosition Retour(TableCours);
  if (!XiAllerA(TableCours.Magasin(), A)) return 0;
  const TypeCours CA = TableCours.Ligne();
  if (!XiAllerA(TableCours.Magasin(), B)) return 0;
  const TypeCours CB = TableCours.Ligne();
  const bool BPlace = EstEtatPlace(CB.Etat);
  const auto Teste = [Masque](uint16_t Bit) { return (Masque & Bit) != 0; };
  uint8_t Resultat = 0;
  // The first test that fires ends the chain, so it yields one kind of difference at most. Two
  // placed states count as equal, as do two neutral ones. For a placed B, shared placed weeks are
  // the difference, since two pieces cannot merge on a week both occupy: 1-10 against 11-20
  // passes, 1-10 against 10-20 gives DifferencePlacement.
  if (Teste(CompareDuree) && CA.Duree != CB.Duree) Resultat = DifferenceRessources;
  else if (Teste(CompareMatiere) && CA.Matiere != CB.Matiere) Resultat = DifferenceRessources;
  else if (Teste(CompareTypologie) && CA.Typologie != CB.Typologie) Resultat = DifferenceReglages;
  else if (Teste(ComparePonderation) && CA.Ponderation != CB.Ponderation) Resultat = DifferenceReglages;
  else if (Teste(ComparePonderation2) && CA.Ponderation2 != CB.Ponderation2) Resultat = DifferenceReglages;
  else if (Teste(CompareModeAcces) && CA.ModeAcces != CB.ModeAcces) Resultat = DifferenceReglages;
  else if (Teste(CompareProprietaire) && VueChaineCourte(CA.Proprietaire) != VueChaineCourte(CB.Proprietaire))
    Resultat = DifferenceReglages;
  else if (Teste(CompareMemo) && !MemesMemos(A, B)) Resultat = DifferenceReglages;
  else if (Teste(CompareSite) && CA.Site != CB.Site) Resultat = DifferenceReglages;
  else if (Teste(CompareFlottant) && CA.Flottant != CB.Flottant) Resultat = DifferenceReglages;
  else if (Teste(CompareModeSemaines) && CA.ModeSemaines != CB.ModeSemaines) Resultat = DifferenceReglages;
  else if (Teste(CompareEtat) && CA.Etat != CB.Etat && !(EtatNeutre(CA.Etat) && EtatNeutre(CB.Etat)) &&
           !(EstEtatPlace(CA.Etat) && EstEtatPlace(CB.Etat)))
    Resultat = DifferencePlacement;
  else if (Teste(ComparePlace) && BPlace && CA.Place != CB.Place) Resultat = DifferencePlacement;
  else if (Teste(CompareSemainesPlacees) && BPlace && !(CA.SemainesPlacees & CB.SemainesPlacees).EstVide())
    Resultat = DifferencePlacement;
  // Resource rows are compared only for a floating B. For a piece that is not floating they may
  // differ here, and FusionnerCours reconciles them through ReporterRelations.
  if (Teste(CompareRessources) && CB.Flottant != 0 && (Resultat & 4) == 0 && !MemesRessources(A, B))
    Resultat |= DifferenceRessources;
  return Resultat;
}

// Can start from the parent or from one of its pieces. Compares the pieces two by two, gathers the
// bits and stores them on the whole split, writing just the rows whose value changes; the current
// position is kept.
void CalculerDifferencesFractionnement() {
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0) return;
  TRetourPosition Retour(TableCours);
  if (!TrouverCoursParent()) return;
  const uint32_t Parent = TableCours.NumeroCourant();
  std::vector<uint32_t> Pieces = PiecesCoursCourant();
  uint8_t D = 0;
  // Testing Premier + 1 against the size, instead of subtracting 1 from an unsigned size, keeps
  // the loop from running on an empty list. Three pieces give the pairs 0-1, 0-2 and 1-2; a single
  // piece gives none and D stays 0.
  for (size_t Premier = 0; Premier + 1 < Pieces.size(); ++Premier)
    for (size_t Autre = Premier + 1; Autre < Pieces.size() && D != DifferenceRessources; ++Autre)
      D |= ComparerCours(Pieces[Premier], Pieces[Autre], MasqueDifferencesStockees);
  Pieces.insert(Pieces.begin(), Parent);
  for (const uint32_t Cours : Pieces) {
    if (!XiAllerA(TableCours.Magasin(), Cours) || TableCours.Ligne().Differences == D) continue;
    TableCours.Ligne().Differences = D;
    TableCours.Modifier(static_cast<uint32_t>(TableCours.Ligne().Ident));
  }
}

namespace {
// Depth of course processing under way. While it is above 0, CompacterCoursCourant returns True at
// once without touching anything. It is a count and not a flag so that nested sections work: after
// two entries and one exit it is 1 and compaction is still held off.
uint32_t GNiveauTraitement = 0;
}  // namespace

uint32_t NiveauTraitementCours() { return GNiveauTraitement; }
void EntrerTraitementCours() { ++GNiveauTraitement; }
void SortirTraitementCours() {
  // An exit without an entry must not wrap the unsigned counter round to its maximum, which would
  // hold compaction off from then on.
  if (GNiveauTraitement > 0) --GNiveauTraitement;
}

// ---- Merging and compaction -----------------------------------------------------------------------

bool FusionnerCours(uint32_t A, uint32_t B, uint8_t& Differences, bool ForcerOption, bool ValeurOption) {
  Differences = ComparerCours(A, B, MasqueComparaisonComplete);
  // A missing course compares as no difference: it must not take or lose the other one.
  if (Differences != 0 || A == B || !XiAllerA(TableCours.Magasin(), A) || !XiAllerA(TableCours.Magasin(), B))
    return false;
  // The last test of the condition above went to B, so the working record holds B here. The copy
  // keeps B's original state, weeks and failure code, which are needed after the row is gone.
  const TypeCours CB = TableCours.Ligne();
  RemplacerCoursDansLiens(B, A);
  if (CB.GenreCours == GC_Piece && CB.Flottant == 0) ReporterRelations(A, CB, B);
  XiAllerA(TableCours.Magasin(), B);
  // The strong state is lowered and written before the deletion. It is not lost: EtatFort below
  // reads it from the copy CB and gives it to A.
  if (CB.Etat == EC_Impose || CB.Etat == EC_TjsPose) {
    TableCours.Ligne().Etat = EC_Pose;
    EcrireCoursCourant();
  }
  SupprimerCoursFusionne();
  if (!XiAllerA(TableCours.Magasin(), A)) return true;
  // A still to be placed takes over B's failure through PoserCoursCourant rather than by a plain
  // assignment. The placement option is forced for this call alone, and A is made current again
  // afterwards because the fields below are written into the current record.
  if (TableCours.Ligne().Etat == EC_APoser && CB.Etat == EC_Echec) {
    TOptionPlacementForcee Option(ForcerOption, ValeurOption);
    const TypeCours& CA = TableCours.Ligne();
    PoserCoursCourant(0, EC_Echec, CA.TriSecondaire, PlaceNonPlacee, CA.Semaines, true, nullptr, false);
    XiAllerA(TableCours.Magasin(), A);
  }
  TypeCours& C = TableCours.Ligne();
  // Weeks are united but counts are added: A with 10 weeks and B with 5 give NombreSemaines 15.
  // Effectif takes the larger value. An EC_Impose already on A is not replaced by B's state, and
  // B's failure code only fills an empty one.
  C.SemainesPlacees = C.SemainesPlacees | CB.SemainesPlacees;
  C.Semaines = C.Semaines | CB.Semaines;
  C.NombreSemaines += CB.NombreSemaines;
  C.Effectif = std::max(C.Effectif, CB.Effectif);
  const bool EtatFort = CB.Etat == EC_Impose || CB.Etat == EC_TjsPose;
  if (EtatFort && C.Etat != EC_Impose) C.Etat = CB.Etat;
  if (C.Etat == EC_Echec && C.CodeEchec == 0) C.CodeEchec = CB.CodeEchec;
  EcrireCoursCourant();
  // The merge has enlarged A's placed weeks, so the weeks still open to the pieces of a floating
  // split have to be worked out again.
  if (C.Flottant != 0 && C.ModeSemaines != 2) RecalculerSemainesPieces();
  CompacterRelationsCours(true);
  return true;
}

// Deletes the current course with all that hangs on it: it is first sent back to EC_APoser with no
// place, then its resource rows, parentage links and unavailabilities go, and the row itself last.
// No current course is guaranteed on return, so callers go to the record they need next.
void SupprimerCoursFusionne() {
  const uint32_t Cours = TableCours.NumeroCourant();
  if (Cours == 0) return;
  {
    TTraitementCours Traitement;
    PoserCoursCourant(1, EC_APoser, 1, PlaceNonPlacee, TableCours.Ligne().Semaines, true, nullptr, false);
  }
  // Placement may have moved the position; without coming back to the course, the deletions that
  // work on the current row could hit another one.
  if (!XiAllerA(TableCours.Magasin(), Cours)) return;
  RetirerRessourcesDuCours(false);
  SupprimerRelationsParenteDuCours(Cours);
  SupprimerIndisponibilitesElement(Cours, CT_ICR);
  if (XiAllerA(TableCours.Magasin(), Cours)) TableCours.Supprimer(static_cast<uint32_t>(TableCours.Ligne().Ident));
}

// Rebuilds the parent from its pieces in the copy P and writes it once at the end. Weeks and
// placed weeks are unions, and the number of weeks is a sum. Duration, access mode and owner come
// from the first piece found. For typology and weightings the entry earliest in its table's first
// index wins, and for the memo the text that sorts first.
void RecalculerCoursParent() {
  if (!TableCours.Existe()) return;
  TRetourPosition Retour(TableCours);
  if (!TrouverCoursParent()) return;
  const uint32_t Parent = TableCours.NumeroCourant();
  const std::vector<uint32_t> Pieces = PiecesCoursCourant();
  TypeCours P = TableCours.Ligne();
  const std::string MemoAvant = TexteMemoCoursCourant();
  std::string Memo = MemoAvant;
  // These fields are rebuilt from nothing, so a split with no piece ends at EC_NonPlacable with no
  // week. Effectif is not reset: the parent's own value takes part in the maximum.
  P.Etat = EC_NonPlacable;
  P.Semaines = P.SemainesPlacees = TypeDomaineHebdomadaire{};
  P.NombreSemaines = 0;
  bool Premiere = true;
  for (const uint32_t N : Pieces) {
    if (!XiAllerA(TableCours.Magasin(), N)) continue;
    const TypeCours& F = TableCours.Ligne();
    if (Premiere) {
      P.Duree = F.Duree;
      P.Typologie = F.Typologie;
      P.Ponderation = F.Ponderation;
      P.Ponderation2 = F.Ponderation2;
      P.ModeAcces = F.ModeAcces;
      std::copy(std::begin(F.Proprietaire), std::end(F.Proprietaire), std::begin(P.Proprietaire));
      Memo = TexteMemoCoursCourant();
    } else {
      const TypeCours G = F;
      const std::string MemoPiece = TexteMemoCoursCourant();
      if (Precede(TableTypologiesCours, G.Typologie, P.Typologie)) P.Typologie = G.Typologie;
      if (Precede(TablePonderations, G.Ponderation, P.Ponderation)) P.Ponderation = G.Ponderation;
      if (Precede(TablePonderations, G.Ponderation2, P.Ponderation2)) P.Ponderation2 = G.Ponderation2;
      if (ComparerMemos(MemoPiece, Memo) < 0) Memo = MemoPiece;
      // F refers to the working record, so the piece must be current again before the lines below
      // read its fields.
      XiAllerA(TableCours.Magasin(), N);
    }
    Premiere = false;
    P.Effectif = std::max(P.Effectif, F.Effectif);
    P.Etat = StatutCoursPrioritaire(static_cast<TypeEtatCours>(P.Etat), static_cast<TypeEtatCours>(F.Etat));
    P.Place = PlaceNonPlacee;
    if (P.Etat == EC_Echec && F.Etat == EC_Echec && P.CodeEchec == 0) P.CodeEchec = F.CodeEchec;
    P.Semaines = P.Semaines | F.Semaines;
    P.SemainesPlacees = P.SemainesPlacees | F.SemainesPlacees;
    P.NombreSemaines += F.NombreSemaines;
  }
  if (!XiAllerA(TableCours.Magasin(), Parent)) return;
  // A parent its pieces leave as it was is not written again (the row copied from the store keeps
  // its padding, so the bytes compare).
  if (Memo == MemoAvant && std::memcmp(&TableCours.Ligne(), &P, sizeof P) == 0) return;
  TableCours.Ligne() = P;
  if (Memo != MemoAvant) ModifierMemoCoursCourant(Memo);
  EcrireCoursCourant();
}

// Gives each piece of a floating split its own placed weeks plus the parent's weeks that no piece
// occupies. With a parent on 1-10, one piece placed on 1-4 and another unplaced, the free weeks
// are 5-10: the first gets 1-10, the second 5-10. The floating test is made on the course current
// at the call, before moving to the parent.
void RecalculerSemainesPieces() {
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0 || TableCours.Ligne().Flottant == 0) return;
  TRetourPosition Retour(TableCours);
  if (!TrouverCoursParent()) return;
  const TypeDomaineHebdomadaire P = TableCours.Ligne().Semaines;
  const TypeDomaineHebdomadaire X = UnionSemainesPiecesPlacees();
  for (const uint32_t N : PiecesCoursCourant()) {
    if (!XiAllerA(TableCours.Magasin(), N)) continue;
    TypeCours& F = TableCours.Ligne();
    const TypeDomaineHebdomadaire S = F.SemainesPlacees | (P - X);
    if (S == F.Semaines) continue;
    F.Semaines = S;
    EcrireCoursCourant();
  }
}

// Started from a parent, it tries every pair of pieces; started from a piece, it tries only that
// piece against its sisters. A simple course changes nothing and answers False. The True returned
// before the command is pushed, with no current course or during course processing, sends no
// answer.
bool CompacterCoursCourant(bool ForcerOption, bool ValeurOption) {
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0 || NiveauTraitementCours() > 0) return true;
  TCommandeEmpilee Commande(CM_COMPACTER_COURS);
  const uint32_t Depart = TableCours.NumeroCourant();
  bool Resultat = false;
  if (TableCours.Ligne().GenreCours != GC_Simple) {
    TTraitementCours Traitement;
    const bool OptionAvant = OptionPlacementCours;
    const bool DepuisPiece = TableCours.Ligne().GenreCours == GC_Piece;
    std::vector<uint32_t> Liste;
    if (DepuisPiece) {
      // The starting piece goes first because FusionnerCours keeps its first argument: the sisters
      // merge into it and it survives.
      Liste.push_back(Depart);
      ParcourirPiecesSoeurs(
          [](void* L) {
            static_cast<std::vector<uint32_t>*>(L)->push_back(TableCours.NumeroCourant());
            return false;
          },
          &Liste, false);
    } else {
      Liste = PiecesCoursCourant();
    }
    if (TrouverCoursParent()) {
      const uint32_t Parent = TableCours.NumeroCourant();
      uint8_t Accumule = 0;
      while (Liste.size() >= 2) {
        const uint32_t Premier = Liste.front();
        // After a merge the next piece slides into position i, so i advances only on a refusal.
        // With pieces 11, 12, 13 where 11 and 13 match: 12 is refused, 13 is merged into 11 and
        // erased, then 11 leaves the list and 12 alone ends the loop.
        for (size_t i = 1; i < Liste.size();) {
          uint8_t D = 0;
          if (FusionnerCours(Premier, Liste[i], D, ForcerOption, ValeurOption)) {
            Liste.erase(Liste.begin() + static_cast<std::ptrdiff_t>(i));
            Resultat = true;
          } else {
            Accumule |= D;
            ++i;
          }
        }
        Liste.erase(Liste.begin());
        if (DepuisPiece) break;
      }
      XiAllerA(TableCours.Magasin(), Parent);
      RecalculerCoursParent();
      // Listed again, since Liste was consumed by the loop and merged pieces are gone from the
      // table. A single remaining piece means there is no split left to keep.
      const std::vector<uint32_t> Pieces = PiecesCoursCourant();
      if (Pieces.size() == 1) {
        DissoudreFractionnement(Parent, Pieces.front());
        XiAllerA(TableCours.Magasin(), Parent);
      } else {
        if (!DepuisPiece) {
          // Every pair was compared: the accumulated bits are the split's differences.
          StockerDifferences(Parent, Pieces, Accumule & static_cast<uint8_t>(~DifferencePlacement));
        } else {
          // Only the pairs with the starting piece were compared, so the accumulated bits do not
          // cover the split and the whole set is compared again.
          CalculerDifferencesFractionnement();
        }
        if (!XiAllerA(TableCours.Magasin(), Depart)) XiAllerA(TableCours.Magasin(), Parent);
      }
    }
    OptionPlacementCours = OptionAvant;
  }
  // The answer carries the identifier of the course left current, 0 when there is none, as four
  // little-endian bytes.
  const int32_t Ident = TableCours.NumeroCourant() != 0 ? TableCours.Ligne().Ident : 0;
  uint8_t Octets[4];
  EcrireLE<int32_t>(Octets, Ident);
  RepondreRequete(CM_COMPACTER_COURS, Resultat ? 1 : 0, Octets, false);
  return Resultat;
}

// False covers both an unknown identifier and a course where nothing merged.
bool CompacterCoursParIdent(uint32_t Ident) {
  if (!TrouverCours(Ident)) return false;
  return CompacterCoursCourant(false, false);
}

// Liste is both input and result: on return it holds the courses left current by the compactions
// that answered True. An empty list pushes no command and sends no answer.
bool CompacterCours(TypeEnsembleTrie& Liste) {
  if (Liste.Nombre == 0 || !TableCours.Existe()) return false;
  TCommandeEmpilee Commande(CM_COMPACTER_LISTE_COURS);
  // Copied before the set is emptied, because the loop refills the same set. A course of the list
  // that an earlier compaction deleted is skipped by the XiAllerA test.
  const std::vector<uint32_t> Cours(Liste.Elements, Liste.Elements + Liste.Nombre);
  EnsembleVider(Liste);
  for (const uint32_t N : Cours) {
    if (!XiAllerA(TableCours.Magasin(), N)) continue;
    if (CompacterCoursCourant(false, false) && TableCours.NumeroCourant() != 0)
      EnsembleAjouter(TableCours.NumeroCourant(), Liste);
  }
  const std::vector<uint8_t> Reponse = EcrireEnsembleReferences(Liste, TableCours.Magasin());
  RepondreRequete(CM_COMPACTER_LISTE_COURS, 1, Reponse, false);
  return true;
}

// Parents are gathered before any compaction, since merging deletes rows of the table being
// walked. Starting from the parents has every pair of pieces compared. The base is marked modified
// even when there was no split.
void CompacterTousCours() {
  if (!TableCours.Existe()) return;
  TypeEnsembleTrie Parents;
  EnsembleInitialiser(Parents);
  for (const uint32_t N : TableCours.Tous())
    if (XiAllerA(TableCours.Magasin(), N) && TableCours.Ligne().GenreCours == GC_Parent) EnsembleAjouter(N, Parents);
  CompacterCours(Parents);
  EnsembleLiberer(Parents);
  MarquerBaseModifiee();
}

// ---- Upkeep of a split's parent from its pieces -----------------------------------------------------

void RecalculerSemainesCoursParent() {
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0) return;
  TRetourPosition Retour(TableCours);
  if (!TrouverCoursParent()) return;
  const uint32_t Parent = TableCours.NumeroCourant();
  TypeDomaineHebdomadaire S{}, P{};
  int32_t N = 0;
  for (const uint32_t Piece : PiecesCoursCourant()) {
    if (!XiAllerA(TableCours.Magasin(), Piece)) continue;
    S = S | TableCours.Ligne().Semaines;
    P = P | TableCours.Ligne().SemainesPlacees;
    N += TableCours.Ligne().NombreSemaines;
  }
  if (!XiAllerA(TableCours.Magasin(), Parent)) return;
  TypeCours& C = TableCours.Ligne();
  if (C.Semaines != S || C.SemainesPlacees != P || C.NombreSemaines != N) {
    C.Semaines = S;
    C.SemainesPlacees = P;
    C.NombreSemaines = N;
    EcrireCoursCourant();
  }
  // Runs even when the weeks were unchanged, as the pieces' resource rows may have changed on
  // their own. The parent must be current here, because the callee treats the current course as
  // the parent.
  ActualiserRelationsRessourcesCoursCourant();
}

// The current course must be the parent. For each rank, the parent's row of Ressource gets the
// union of the weeks of the pieces' rows of that rank: pieces on 1-4 and 5-8 give 1-8. A missing
// row is added, and a row no piece backs is emptied, which removes it. The walk ends at the first
// rank with neither a parent row nor weeks.
void RecalculerRelationCoursParent(uint32_t Ressource) {
  if (!TableCours.Existe() || !TableRelationsCours.Existe() || TableCours.NumeroCourant() == 0) return;
  TRetourPosition RetourCours(TableCours);
  TRetourPosition RetourRelations(TableRelationsCours);
  const uint32_t Parent = TableCours.NumeroCourant();
  const std::vector<uint32_t> Pieces = PiecesCoursCourant();
  for (uint32_t Rang = 1;; ++Rang) {
    TypeDomaineHebdomadaire W{};
    for (const uint32_t Piece : Pieces)
      if (TrouverNiemeRelationCours(Piece, Ressource, Rang)) W = W | TableRelationsCours.Ligne().Semaines;
    if (TrouverNiemeRelationCours(Parent, Ressource, Rang)) {
      if (TableRelationsCours.Ligne().Semaines == W) continue;
      const uint32_t Ligne = TableRelationsCours.NumeroCourant();
      ModifierPresenceRessourceCours(W);
      // A row left with no week goes and the next one takes its rank, which is looked at again.
      if (!TrouverNiemeRelationCours(Parent, Ressource, Rang) || TableRelationsCours.NumeroCourant() != Ligne) --Rang;
    } else if (!W.EstVide()) {
      AjouterRessourceAuCours(Parent, Ressource, W);
    } else {
      break;
    }
  }
}

// The resources are collected before any row is touched, because RecalculerRelationCoursParent
// inserts and deletes in the table they are read from. Works from the current course, which must
// be the parent for the recomputation to make sense.
void ActualiserRelationsRessourcesCoursCourant() {
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0) return;
  TypeEnsembleTrie Ressources;
  EnsembleInitialiser(Ressources);
  ParcourirCoursEtFils(
      [](void* E) {
        CollecterRessourcesDuCours(*static_cast<TypeEnsembleTrie*>(E));
        return false;
      },
      &Ressources, true);
  for (int32_t i = 0; i < Ressources.Nombre; ++i) RecalculerRelationCoursParent(Ressources.Elements[i]);
  EnsembleLiberer(Ressources);
}
