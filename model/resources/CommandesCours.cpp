/*
 * Carries out the requests that create, duplicate, delete and change courses. The dispatcher at
 * the end reads a request's fields in order, turns identifiers into record numbers, sets
 * `DomaineCourant` where the request carries weeks for it, journals, then runs the operation on
 * one course or on a set. Operations share the position of `TableCours` and the weeks in
 * `DomaineCourant`; helpers can move the position or remove a row, so the code goes back to a
 * record with `AllerA` before using it again. Duplication and deletion call themselves for the
 * pieces of a parent, and compaction comes after the pieces have been handled.
 */
#include "model/resources/CommandesCours.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/placement/ServicePlacement.h"
#include "model/placement/Sites.h"
#include "model/resources/CommandesCoursChamps.h"
#include "model/resources/Cours.h"
#include "model/resources/DomaineCourant.h"
#include "model/resources/FractionnementCours.h"
#include "model/resources/Matieres.h"
#include "model/resources/MemosCours.h"
#include "model/resources/ModesSemainesCours.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/CommandesRelationsCours.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/Ensembles.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/GroupesCours.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RegroupementsCours.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/SaisieIndisponibilites.h"
#include "model/tables/TypologiesCours.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"

namespace {

// `Etats` is a bit mask indexed by state: state 3 is in the set when bit 3 (value 8) is on. A
// state of 8 or more has no bit in the byte and is in no set.
bool EtatDans(uint8_t Etat, uint8_t Etats) {
  return Etat < 8 && (Etats >> Etat & 1u) != 0;
}

// The answer that carries one course: the identifier of the current course (0 when none).
void RepondreCours(CodeCommandeModification Code, bool Succes) {
  // Starts at zero, so that an answer given without a current course carries identifier 0.
  std::array<uint8_t, 4> Ident{};
  if (TableCours.Existe() && TableCours.NumeroCourant() != 0)
    EcrireLE<int32_t>(Ident.data(), CoursCourant().Ident);
  RepondreRequete(Code, Succes ? 1 : 0, Ident, false);
}

// The sets of this family: records in a sorted set, and back to identifiers for an answer.
class TEnsembleCours {
 public:
  // The set is initialised before any addition, and the other constructor delegates here first, so
  // the destructor always finds a set it can free, even if an addition throws.
  TEnsembleCours() { EnsembleInitialiser(FEnsemble); }
  explicit TEnsembleCours(const std::vector<uint32_t>& Numeros) : TEnsembleCours() {
    for (const uint32_t N : Numeros) EnsembleAjouter(N, FEnsemble);
  }
  ~TEnsembleCours() { EnsembleLiberer(FEnsemble); }
  // A copy would hold the same `Elements` pointer, and both destructors would free it.
  TEnsembleCours(const TEnsembleCours&) = delete;
  TEnsembleCours& operator=(const TEnsembleCours&) = delete;
  TypeEnsembleTrie& operator*() { return FEnsemble; }
  std::vector<uint32_t> Numeros() const {
    return std::vector<uint32_t>(FEnsemble.Elements, FEnsemble.Elements + FEnsemble.Nombre);
  }

 private:
  TypeEnsembleTrie FEnsemble;
};

// Copies the records out, so that a caller can loop over them while rows are deleted or the set
// itself is emptied and refilled. A null array or a count of zero or less gives an empty list.
std::vector<uint32_t> NumerosEnsemble(const TypeEnsembleTrie& E) {
  if (E.Elements == nullptr || E.Nombre <= 0) return {};
  return std::vector<uint32_t>(E.Elements, E.Elements + E.Nombre);
}

// Answers with identifiers: record numbers mean something only inside the tables, so `IdentCours`
// converts them before the set is written as bytes.
void RepondreListeCours(CodeCommandeModification Code, const std::vector<uint32_t>& Cours) {
  RepondreRequete(Code, 1, OctetsEnsemble(IdentsEnsemble(Cours, IdentCours)), false);
}

// The record of the row of identifier Ident in Table, found by Trouver; 0 when none. Position kept.
uint32_t Rechercher(TTableUniteBase& Table, TypeTrouver Trouver, uint32_t Ident) {
  if (!Table.Existe()) return 0;
  TRetourPosition Retour(Table);
  // The number is read before `Retour` is destroyed, thus while the found row is still current;
  // the table goes back to its former row afterwards.
  return Trouver(Ident) ? Table.NumeroCourant() : 0;
}

// Restores `DomaineCourant` at the end of a scope, when asked.
class TDomaineRestaure {
 public:
  // The former weeks are saved in the initialiser list, before the body widens `DomaineCourant` to
  // the full set of weeks. With `Restaurer` false, the object neither widens nor restores
  // anything.
  explicit TDomaineRestaure(bool Restaurer) : FRestaurer(Restaurer), FDomaine(DomaineCourant) {
    if (Restaurer) DomaineCourant = DomaineToutesSemaines;
  }
  ~TDomaineRestaure() {
    if (FRestaurer) DomaineCourant = FDomaine;
  }
  TDomaineRestaure(const TDomaineRestaure&) = delete;
  TDomaineRestaure& operator=(const TDomaineRestaure&) = delete;

 private:
  bool FRestaurer;
  TypeDomaineHebdomadaire FDomaine;
};

// Makes the record `Cours` current. False for record 0, for a table that does not exist and for a
// record that is gone, which is how loops over a list taken earlier pass by rows deleted
// meanwhile.
bool AllerA(uint32_t Cours) {
  return Cours != 0 && TableCours.Existe() && XiAllerA(TableCours.Magasin(), Cours);
}

// ---- Duplication ------------------------------------------------------------------------------------

// The number of weeks a floating parent's copy over D gets: its pieces' share of D.
int32_t SemainesPiecesSurDomaine(const TypeDomaineHebdomadaire& D) {
  // With D as weeks 6 to 20, a piece placed on weeks 1 to 10 adds 5. An unplaced piece of 8 weeks
  // sharing 3 of its weeks with D adds min(8, 3) = 3, and one in week mode 2 adds its whole
  // `NombreSemaines`, whatever D is.
  int32_t Somme = 0;
  TRetourPosition Retour(TableCours);
  for (const uint32_t P : PiecesCoursCourant()) {
    if (!AllerA(P)) continue;
    const TypeCours& F = CoursCourant();
    if (EstEtatPlace(F.Etat))
      Somme += TMethodesDomaine::NombreSemaines(F.SemainesPlacees & D);
    else if (F.ModeSemaines == 2)
      Somme += F.NombreSemaines;
    else
      Somme += std::min(F.NombreSemaines, TMethodesDomaine::NombreSemaines(F.Semaines & D));
  }
  return Somme;
}

// Action of the resource walk in `Dupliquer`: it answers false on a resource the request may not
// access, and a false walk refuses the duplication.
bool RessourceAccessible(void*) {
  return !RessourceCouranteInaccessible();
}

// Copies the current course over the weeks of D. `Modele` is 0 for a course copied by itself, or
// the record of the parent's copy when the call is for one of its pieces. On success the copy is
// current and true is returned; on refusal the position goes back to the source. `DomaineCourant`
// is left at D in both cases.
bool Dupliquer(const TypeDomaineHebdomadaire& D, uint32_t Modele) {
  TCommandeEmpilee Commande(CM_DUPLIQUER_COURS);
  // Placement compacts what it registers: a parent's copy left with its first piece would be
  // dissolved before its other pieces are copied. The caller compacts once, at the end.
  TTraitementCours Traitement;
  DomaineCourant = D;
  const uint32_t Source = TableCours.Existe() ? TableCours.NumeroCourant() : 0;
  TypeDomaineHebdomadaire SemainesModele;
  // The weeks of the parent's copy are read up front, because the source must be the current
  // course from here on.
  if (Modele != 0) {
    TRetourPosition Retour(TableCours);
    if (AllerA(Modele)) SemainesModele = CoursCourant().Semaines;
  }
  // Goes back to the source before answering, so the caller finds its own course current and the
  // failure answer carries the source's identifier.
  const auto Refuser = [&] {
    AllerA(Source);
    RepondreCours(CM_DUPLIQUER_COURS, false);
    return false;
  };
  if (!AllerA(Source)) return Refuser();
  // Taken by value: `CoursCourant()` gives the current row itself, which later moves and the
  // building of the copy overwrite.
  const TypeCours S = CoursCourant();
  // Checked before anything is written: the source must have a week in D, and its resources on
  // those shared weeks must be accessible to the request.
  if (!D.Rencontre(S.Semaines) ||
      !ParcourirRessourcesDuCours(RessourceAccessible, nullptr, false, false, D & S.Semaines))
    return Refuser();

  // Memo and unavailable places are read while the source is current; once the new row is being
  // built they can no longer be reached through the current course.
  const std::string Memo = TexteMemoCoursCourant();
  const bool Piece = S.GenreCours == GC_Piece;
  // At least one word, even when the grid gives a word count of zero.
  const size_t Mots = static_cast<size_t>(std::max(NombreMotsPlaces, 1));
  std::vector<uint32_t> Indisponibles1(Mots), Indisponibles0(Mots);
  if (!Piece) {
    PlacesIndisponiblesCoursCourant(Indisponibles1, 1);
    PlacesIndisponiblesCoursCourant(Indisponibles0, 0);
  }

  TypeCours N = S;
  // For a floating course of 12 weeks to hold within weeks 1 to 20, not placed and not in mode 2,
  // D as weeks 1 to 8 gives a copy on weeks 1 to 8 with min(12, 8) = 8 weeks to hold. If it were
  // placed on weeks 5 to 14, the copy would get the 4 placed weeks inside D, 5 to 8.
  if (S.Flottant != 0) {
    // A parent's count comes from what its pieces bring to D, so that it agrees with the pieces
    // copied further down. It is then capped below like another course's, unless the mode is 2.
    if (S.GenreCours == GC_Parent) N.NombreSemaines = SemainesPiecesSurDomaine(D);
    N.Semaines = S.Semaines & D;
    if (S.GenreCours != GC_Parent && EstEtatPlace(S.Etat))
      N.NombreSemaines = TMethodesDomaine::NombreSemaines(S.SemainesPlacees & D);
    else if (S.ModeSemaines != 2)
      N.NombreSemaines = std::min(N.NombreSemaines, TMethodesDomaine::NombreSemaines(N.Semaines));
    // A piece's copy takes the whole weeks of its new parent; its count, worked out above from its
    // own weeks, stays.
    if (Modele != 0) N.Semaines = SemainesModele;
    N.SemainesPlacees = TypeDomaineHebdomadaire{};
  } else {
    // A course that does not float has its weeks, placed weeks and count tied together: weeks 5 to
    // 14 with D as 10 to 20 give 10 to 14 in both sets and a count of 5.
    N.Semaines = N.SemainesPlacees = S.Semaines & D;
    N.NombreSemaines = TMethodesDomaine::NombreSemaines(N.Semaines);
  }
  // Can still happen after the first test: a floating course placed on weeks 1 to 4 but allowed on
  // 1 to 10 meets D as weeks 5 to 8, yet has no placed week there. Refused before a row or a memo
  // is made.
  if (N.NombreSemaines == 0) return Refuser();

  // A piece copied by itself gets no parent, so its copy stands as a simple course.
  if (Piece && Modele == 0) N.GenreCours = GC_Simple;
  N.Ident = 0;
  // The copy starts unplaced whatever the source's state: state to place, no place and the highest
  // cost go together.
  N.Etat = EC_APoser;
  N.Place = PlaceNonPlacee;
  N.Cout = INT32_MAX;
  N.Indicateurs = 0;
  N.TriSecondaire = 1;
  N.TriPrincipal = 1;
  EcrireChaineCourte(N.Proprietaire, DroitsRequete().CodeUtilisateurCourant());
  if (N.GenreCours == GC_Simple) N.Differences = 0;
  // Cleared before `ModifierMemoCoursCourant`, so the copy no longer names the source's memo and
  // the text is set on the copy's own row.
  N.Memo = 0;
  CoursCourant() = N;
  ModifierMemoCoursCourant(Memo);
  if (!InsererCoursCourant()) {
    // The memo made for the refused row would be named by nothing.
    if (CoursCourant().Memo != 0 && TableMemosCours.Existe()) {
      TRetourPosition Retour(TableMemosCours);
      if (XiAllerA(TableMemosCours.Magasin(), CoursCourant().Memo)) SupprimerMemoCourant();
    }
    return Refuser();
  }
  // Record and contents are kept here because the steps below move the table; `Copie` is the way
  // back to the new row.
  const uint32_t Copie = TableCours.NumeroCourant();
  const TypeCours Nouveau = CoursCourant();
  if (Nouveau.GenreCours != GC_Piece) {
    SaisirIndisponibilitesCoursDepuisPlaces(Indisponibles1, 1, DomaineToutesSemaines);
    SaisirIndisponibilitesCoursDepuisPlaces(Indisponibles0, 0, DomaineToutesSemaines);
  }
  // Resource rows are copied for the weeks the copy has inside D; for a piece those are the weeks
  // of the parent's copy, matching the weeks given to the piece above.
  DupliquerRelationsCours(Source, Copie, (Modele != 0 ? SemainesModele : Nouveau.Semaines) & DomaineCourant,
                          true);
  if (Nouveau.GenreCours == GC_Piece && Modele != 0) CreerRelationParenteCours(Modele, Copie);
  // The parent's copy must exist first, since each piece's copy is linked to it by
  // `CreerRelationParenteCours`. The piece list is taken before the loop because the nested calls
  // move the table. A piece that is refused, for instance for having no week in D, is passed over
  // and the others go on.
  if (S.GenreCours == GC_Parent) {
    std::vector<uint32_t> Pieces;
    if (AllerA(Source)) Pieces = PiecesCoursCourant();
    for (const uint32_t P : Pieces)
      if (AllerA(P)) Dupliquer(D, Copie);
  }
  // Registers the copy as unplaced once its relations and pieces are there. The second `AllerA`
  // puts the copy back as current, since the answer below sends the current course's identifier
  // and the callers go on from that row.
  if (AllerA(Copie)) {
    PoserCoursCourant(1, EC_APoser, 1, PlaceNonPlacee, CoursCourant().Semaines, false, nullptr, false);
    AllerA(Copie);
  }
  MarquerBaseModifiee();
  RepondreCours(CM_DUPLIQUER_COURS, true);
  return true;
}

// Duplicates the current course, compacts the course current then and brings its group rows up to
// date. Leaves the table on the course current after the compaction.
void DupliquerEtCompacter(const TypeDomaineHebdomadaire& D) {
  Dupliquer(D, 0);
  // Nested under the duplication, so that the compaction sends no answer of its own.
  TCommandeEmpilee Commande(CM_DUPLIQUER_COURS);
  CompacterCoursCourant(false, false);
  // Compaction can remove the row it was called on and leave no current course, so nothing more is
  // done then.
  if (TableCours.NumeroCourant() == 0) return;
  // The kind is read after the compaction, which may have changed it. A parent has the group rows
  // of its pieces brought up to date too, while another course only needs its own.
  if (CoursCourant().GenreCours == GC_Parent) {
    uint8_t Appliquer = 1;
    ParcourirCoursEtFils(CompacterRelationsCoursParcours, &Appliquer, false);
  } else {
    CompacterRelationsCours(true);
  }
}

// ---- Deletion -----------------------------------------------------------------------------------------

bool AjusterRelations(void*) {
  AjusterRelationsAuxSemainesDuCours();
  return false;
}

// The pieces of the current parent in a state of Etats.
bool PieceDansEtat(uint8_t Etat) {
  // The caller goes on with the parent after this test, so the walk over the pieces must not leave
  // the table on one of them.
  TRetourPosition Retour(TableCours);
  for (const uint32_t P : PiecesCoursCourant())
    if (AllerA(P) && CoursCourant().Etat == Etat) return true;
  return false;
}

// Deletes the whole course `Cours`, which must be current, with its pieces when it is a parent.
// Returns the sum of what the pieces' deletions returned, so 0 for a course that is not a parent.
// `Tout` tells whether the parent of a deleted piece is left uncompacted.
int32_t SupprimerEntier(uint32_t Cours, bool Tout, uint8_t Autorises) {
  const TypeCours C = CoursCourant();
  int32_t Resultat = 0;
  uint32_t Parent = 0;
  // The pieces go first, with `Tout` given as true: deleting a piece touches its parent, and a
  // compaction there could dissolve the parent in the middle of this loop.
  if (C.GenreCours == GC_Parent) {
    for (const uint32_t P : PiecesCoursCourant())
      if (AllerA(P)) Resultat += SupprimerCoursCourant(true, Autorises, false);
  } else {
    {
      // The course is taken off the grid while its relations still exist. The scope holds back the
      // compaction that placement would otherwise do, and ends before the rows are removed.
      TTraitementCours Traitement;
      PoserCoursCourant(1, EC_APoser, 1, PlaceNonPlacee, C.Semaines, false, nullptr, false);
    }
    // The parent is looked up now because the link that leads to it is deleted below.
    if (C.GenreCours == GC_Piece && AllerA(Cours)) Parent = CoursParent();
  }
  // What refers to the course goes before the course itself. These calls may move the table, hence
  // the second `AllerA`; the final removal takes the identifier, not the record number.
  if (AllerA(Cours)) {
    RetirerRessourcesDuCours(true);
    SupprimerRelationsParenteDuCours(Cours);
    SupprimerIndisponibilitesElement(Cours, CT_ICR);
    // Its record number goes to the next course made, which would inherit its grants.
    SupprimerAccesLimitesCours(Cours);
    if (AllerA(Cours)) TableCours.Supprimer(static_cast<uint32_t>(CoursCourant().Ident));
  }
  // The parent has lost a piece: its weeks are recomputed, then, if it does not float, relation
  // rows are adjusted to the weeks, and last it is compacted unless `Tout`. The position is tested
  // again before each step because the one before may have moved it. `Parent != Cours` keeps the
  // code off the row just deleted.
  if (Parent != 0 && Parent != Cours && AllerA(Parent)) {
    RecalculerSemainesCoursParent();
    if (AllerA(Parent) && CoursCourant().Flottant == 0) ParcourirCoursEtFils(AjusterRelations, nullptr, true);
    if (!Tout && AllerA(Parent)) CompacterCoursCourant(false, false);
  }
  return Resultat;
}

// Takes the weeks of `DomaineCourant` off the current course and keeps the row for the rest. It
// fills a period-change record with what to remove and lets `ModifierPeriodeCours` apply it.
// Returns 1 for a piece on which nothing had to change, and for a parent the sum over its pieces.
int32_t SupprimerSemaines(uint32_t Cours, bool Tout, uint8_t Autorises) {
  const TypeDomaineHebdomadaire D = DomaineCourant;
  TypeCours C = CoursCourant();
  int32_t Resultat = 0;
  std::unique_ptr<TContexteModificationPeriode> Contexte = CreerContexteModificationPeriode();
  EnsembleAjouter(Cours, Contexte->CoursDemandes);
  TypeModificationPeriodeCours& M = Contexte->Enregistrement;
  M.EtatsModifiables = Autorises;
  M.PlaceCible = PlaceNonPlacee;
  // A course placed on weeks 1 to 10 with D as 4 to 6 loses placed weeks 4 to 6. A floating one,
  // unplaced, holding 12 weeks within 1 to 20, with D as 1 to 10, loses weeks 1 to 10 and its
  // count falls to min(12, 10) = 10. Week mode 2 leaves the count field alone.
  const auto Simple = [&](const TypeCours& S) {
    M.SemainesPlaceesRetirees = S.SemainesPlacees & D;
    if (S.Flottant != 0) {
      M.SemainesRetirees = S.Semaines & D;
      if (!EstEtatPlace(S.Etat) && S.ModeSemaines != 2)
        M.NombreSemaines = std::min(S.NombreSemaines, TMethodesDomaine::NombreSemaines(S.Semaines - D));
    }
  };
  bool Appliquer = true;
  if (C.GenreCours == GC_Parent) {
    for (const uint32_t P : PiecesCoursCourant())
      if (AllerA(P)) Resultat += SupprimerCoursCourant(false, Autorises, false);
    // Handling the pieces may have compacted the parent: it can be gone, or have become a simple
    // course. It is therefore found and read again, and a course turned simple is handled like one
    // from the start.
    Appliquer = AllerA(Cours);
    if (Appliquer) {
      C = CoursCourant();
      if (C.GenreCours == GC_Parent && C.Flottant != 0)
        M.SemainesRetirees = C.Semaines & D;
      else if (C.GenreCours == GC_Simple)
        Simple(C);
    }
  } else if (C.GenreCours == GC_Piece) {
    M.SemainesPlaceesRetirees = C.SemainesPlacees & D;
    int32_t Nombre = 0;
    if (C.Flottant != 0 && !EstEtatPlace(C.Etat) && C.ModeSemaines != 2)
      Nombre = std::min(C.NombreSemaines, TMethodesDomaine::NombreSemaines(C.Semaines - D));
    M.NombreSemaines = Nombre;
    // An unplaced floating piece of 4 weeks within 1 to 10, outside mode 2, still has 7 possible
    // weeks when D is 1 to 3: the count stays 4, nothing is applied and 1 is returned. With D as 1
    // to 8 only 2 remain, so the count changes to 2 and the change is applied.
    Appliquer = !M.SemainesPlaceesRetirees.EstVide() || (Nombre != 0 && Nombre != C.NombreSemaines);
    if (!Appliquer) Resultat = 1;
  } else {
    Simple(C);
  }
  if (Appliquer) {
    ModifierPeriodeCours(*Contexte);
    AllerA(Cours);
  }
  LibererContexteModificationPeriode(Contexte);
  // Runs after the context is freed, and only on a course that is still a parent or a piece:
  // losing weeks may let the pieces be merged or dissolved.
  if (!Tout && AllerA(Cours) && CoursCourant().GenreCours != GC_Simple) CompacterCoursCourant(false, false);
  return Resultat;
}

// ---- The dispatcher ---------------------------------------------------------------------------------

// The single form's journal line: the course of identifier Ident, when there is one.
void JournaliserCours(CodeCommandeModification Code, uint32_t Ident) {
  std::vector<uint32_t> Cours;
  {
    // The position is given back at the end of this block, before the journal is written. An
    // unknown identifier still makes a journal line, with an empty list.
    TCoursEmpile Position;
    if (TableCours.Existe() && TrouverCours(Ident)) Cours.push_back(TableCours.NumeroCourant());
  }
  JournaliserModification(JournalCours, Code, Cours);
}

// A single form: the operation on the course of identifier Ident, the courses' position kept. False
// when there is no such course.
template <class F>
bool SurLeCours(uint32_t Ident, F&& Operation) {
  if (!TableCours.Existe()) return false;
  TCoursEmpile Position;
  // `Position` outlives the operation, so the table returns to its former row whatever the
  // operation left current. The operation is not run when the identifier is unknown.
  return TrouverCours(Ident) && Operation();
}

// A set form's courses: the set read, journaled; the operation runs on it. The set is freed after.
template <class F>
bool SurLesCours(CodeCommandeModification Code, TLecteurRequete& Lecteur, F&& Operation) {
  // Reads the set at the reader's current position, so a caller must have read or skipped the
  // fixed fields before calling. The set is passed on modifiable: `DupliquerListeCours` replaces
  // its contents.
  TEnsembleCours Ensemble(EnregistrementsEnsemble(Lecteur.Ensemble(), ChercherCours));
  JournaliserModification(JournalCours, Code, Ensemble.Numeros());
  return Operation(*Ensemble);
}

// Like the two lookups below, gives 0 both for an unknown identifier and for a table that does not
// exist; the dispatcher refuses a request on 0 unless the identifier sent was itself 0 and may
// mean none.
uint32_t ChercherPonderation(uint32_t Ident) {
  return Rechercher(TablePonderations, TrouverPonderation, Ident);
}
uint32_t ChercherTypologie(uint32_t Ident) {
  return Rechercher(TableTypologiesCours, TrouverTypologieCours, Ident);
}
uint32_t ChercherRegroupement(uint32_t Ident) {
  return Rechercher(TableRegroupementsCours, TrouverRegroupementCours, Ident);
}

}  // namespace

// ---- Creation -------------------------------------------------------------------------------------------

bool CreerCours(uint32_t Matiere, int32_t Duree, int32_t NombreSemaines, bool Flottant,
                const TypeDomaineHebdomadaire& Semaines, const TypeDomaineHebdomadaire& SemainesPlacees) {
  if (!DroitsRequete().PeutCreerCours() || Duree == 0) return false;
  // A duration the grid cannot hold would overflow every per-place structure placement keeps.
  if (Duree < 0 || Duree > NombrePlacesParJour || (Flottant && NombreSemaines < 0)) return false;
  if (!TableCours.Existe() || !TableMatieres.Existe()) return false;
  TCommandeEmpilee Commande(CM_CREER_COURS);
  {
    // Checks that the subject's record exists, then gives the subjects' table its position back.
    // As with the refusals above, no answer is sent; one goes out only after the insertion has
    // been tried.
    TRetourPosition Retour(TableMatieres);
    if (!XiAllerA(TableMatieres.Magasin(), Matiere)) return false;
  }
  InitialiserCours();
  TypeCours& C = CoursCourant();
  C.Matiere = Matiere;
  C.Duree = Duree;
  C.Flottant = Flottant ? 1 : 0;
  C.Semaines = Semaines;
  if (Flottant) {
    C.SemainesPlacees = TypeDomaineHebdomadaire{};
    C.NombreSemaines = NombreSemaines;
  } else {
    // Placed weeks outside the course's weeks would make a row no split or placement keeps whole.
    C.SemainesPlacees = SemainesPlacees & Semaines;
    // A course that does not float ignores the `NombreSemaines` argument: weeks 3 to 7 give a
    // count of 5.
    C.NombreSemaines = TMethodesDomaine::NombreSemaines(Semaines);
  }
  const bool Succes = InsererCoursCourant();
  RepondreCours(CM_CREER_COURS, Succes);
  return Succes;
}

// ---- Duplication ------------------------------------------------------------------------------------

bool DupliquerCoursCourant(const TypeDomaineHebdomadaire& D, uint32_t Modele) {
  return Dupliquer(D, Modele);
}

bool DupliquerCoursParLigne(uint32_t Ident, const TypeDomaineHebdomadaire& D) {
  // True means that the course was found. Whether it could be duplicated is told by the answer
  // `Dupliquer` sends.
  return SurLeCours(Ident, [&] {
    DupliquerEtCompacter(D);
    return true;
  });
}

bool DupliquerListeCours(TypeEnsembleTrie& Liste, const TypeDomaineHebdomadaire& D) {
  TCommandeEmpilee Commande(CM_DUPLIQUER_LISTE_COURS);
  std::vector<uint32_t> Resultat;
  {
    TCoursEmpile Position;
    // Works from a copy of the list, in `DomaineCourant` set to D by each duplication; a record
    // that no longer exists is skipped.
    for (const uint32_t Cours : NumerosEnsemble(Liste)) {
      if (!AllerA(Cours)) continue;
      DupliquerEtCompacter(D);
      if (TableCours.NumeroCourant() != 0) Resultat.push_back(TableCours.NumeroCourant());
    }
  }
  // The list comes back to the caller holding the courses that were current after each compaction
  // instead of those asked for, and the answer is made from that new content.
  EnsembleVider(Liste);
  for (const uint32_t Cours : Resultat) EnsembleAjouter(Cours, Liste);
  RepondreListeCours(CM_DUPLIQUER_LISTE_COURS, NumerosEnsemble(Liste));
  return true;
}

// ---- Deletion -----------------------------------------------------------------------------------------

int32_t SupprimerCoursCourant(bool Tout, uint8_t Autorises, bool RestaurerDomaine) {
  // With `RestaurerDomaine` the deletion works on the full set of weeks and puts the caller's
  // weeks back on every return. The calls made for pieces and for lists pass false, so that they
  // work on the weeks already chosen.
  TDomaineRestaure Domaine(RestaurerDomaine);
  TCommandeEmpilee Commande(CM_SUPPRIMER_COURS);
  const uint32_t Cours = TableCours.Existe() ? TableCours.NumeroCourant() : 0;
  if (!AllerA(Cours)) return 0;
  const TypeCours C = CoursCourant();
  // A course imposed or always placed is left untouched unless its state's bit is in `Autorises`.
  // A parent passes here because its pieces are tested one by one when their own turn comes.
  if ((C.Etat == EC_Impose || C.Etat == EC_TjsPose) && !EtatDans(C.Etat, Autorises) &&
      C.GenreCours != GC_Parent)
    return 0;
  bool Entier = Tout;
  if (!Tout) {
    if (C.GenreCours == GC_Parent) {
      // Without `Tout`, a parent is deleted whole only when no piece is in a protected state, none
      // of its weeks lies outside `DomaineCourant` and none of its placed weeks is locked.
      // Otherwise the weeks are taken off piece by piece.
      const bool Garde = (!EtatDans(EC_Impose, Autorises) && PieceDansEtat(EC_Impose)) ||
                         (!EtatDans(EC_TjsPose, Autorises) && PieceDansEtat(EC_TjsPose));
      const TypeDomaineHebdomadaire Verrou =
          ParametresBase ? ParametresBase->DomaineVerrouillage() : TypeDomaineHebdomadaire{};
      Entier = !Garde && (C.Semaines - DomaineCourant).EstVide() && !C.SemainesPlacees.Rencontre(Verrou);
    } else {
      // The weeks that decide are the placed ones, or the possible ones for an unplaced floating
      // course. Placed on weeks 1 to 10, a course goes whole with `DomaineCourant` as 1 to 12, but
      // keeps its row and weeks 9 and 10 with 1 to 8.
      const TypeDomaineHebdomadaire X =
          EstEtatPlace(C.Etat) || C.Flottant == 0 ? C.SemainesPlacees : C.Semaines;
      Entier = (X - DomaineCourant).EstVide();
    }
  }
  const int32_t Resultat =
      Entier ? SupprimerEntier(Cours, Tout, Autorises) : SupprimerSemaines(Cours, Tout, Autorises);
  MarquerBaseModifiee();
  return Resultat;
}

int32_t SupprimerCoursParLigne(uint32_t Ident, bool Tout, uint8_t Autorises) {
  // An absent table or an unknown identifier counts as one course not deleted; the dispatcher
  // takes a result of 0 as success.
  if (!TableCours.Existe()) return 1;
  TCoursEmpile Position;
  if (!TrouverCours(Ident)) return 1;
  return SupprimerCoursCourant(Tout, Autorises, false);
}

bool SupprimerListeCours(const TypeEnsembleTrie& Liste, int32_t& Compte, bool Tout, uint8_t Autorises) {
  TCommandeEmpilee Commande(CM_SUPPRIMER_LISTE_COURS);
  Compte = 0;
  {
    TCoursEmpile Position;
    for (const uint32_t Cours : NumerosEnsemble(Liste)) {
      // The right is asked again for each course. A refusal adds 1, and so does a record already
      // gone, such as a piece deleted earlier in the list along with its parent.
      if (!DroitsRequete().PeutSupprimerCours() || !AllerA(Cours))
        ++Compte;
      else
        Compte += SupprimerCoursCourant(Tout, Autorises, false);
    }
  }
  std::array<uint8_t, 4> Octets{};
  EcrireLE<int32_t>(Octets.data(), Compte);
  // The status is 1 even when some courses were kept: the count in the four bytes tells how many.
  RepondreRequete(CM_SUPPRIMER_LISTE_COURS, 1, Octets, false);
  return true;
}

bool SupprimerTousCours() {
  if (!TableCours.Existe()) return true;
  TCommandeEmpilee Commande(CM_SUPPRIMER_TOUS_COURS);
  TCoursEmpile Position;
  // A parent's deletion takes its pieces: those met later are gone, and passed by.
  for (const uint32_t Cours : TableCours.Tous())
    if (AllerA(Cours)) SupprimerCoursCourant(true, EtatsImposeEtTjsPose, false);
  return true;
}

// ---- The dispatcher ---------------------------------------------------------------------------------

bool ExecuterCommandeCours(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  const CodeCommandeModification Code = Requete;
  // The weeks of `DomaineCourant` at offset Decalage; the reader stands past them.
  const auto Domaine = [&Lecteur](uint32_t Decalage) {
    // Skips from the reader's position to offset `Decalage`. The difference is unsigned, so the
    // offset must not lie behind what has been read: after one four-byte field, `Domaine(4)` skips
    // nothing.
    Lecteur.Bloc(Decalage - Lecteur.Position());
    DomaineCourant = Lecteur.Domaine();
  };
  const auto Sauter = [&Lecteur](uint32_t Decalage) { Lecteur.Bloc(Decalage - Lecteur.Position()); };
  // The single form's steps: journal, then the operation on the course of identifier Valeur.
  const auto Simple = [&](auto&& Operation) {
    // The journal comes first, so the line is written whatever the operation returns, and while a
    // course about to be deleted can still be found.
    JournaliserCours(Code, Valeur);
    return SurLeCours(Valeur, Operation);
  };
  switch (Requete) {
    case CM_CREER_COURS_PAR_DEFAUT:
      CreerCoursParDefaut();
      return true;
    case CM_CREER_COURS: {
      const uint32_t Matiere = Lecteur.Cardinal();
      const int32_t Duree = Lecteur.Entier();
      const int32_t NombreSemaines = Lecteur.Entier();
      const TypeDomaineHebdomadaire Semaines = Lecteur.Domaine();
      const TypeDomaineHebdomadaire SemainesPlacees = Lecteur.Domaine();
      const bool Flottant = Lecteur.Octet() != 0;
      const uint32_t M = ChercherMatiere(Matiere);
      if (M == 0) return false;
      // Here the journal follows the operation: the course has no record to name before its
      // creation, and a successful one leaves it current. A failure is journaled with an empty
      // list.
      const bool Succes = CreerCours(M, Duree, NombreSemaines, Flottant, Semaines, SemainesPlacees);
      std::vector<uint32_t> Cours;
      if (Succes && TableCours.NumeroCourant() != 0) Cours.push_back(TableCours.NumeroCourant());
      JournaliserModification(JournalCours, Code, Cours);
      return Succes;
    }
    case CM_DUPLIQUER_COURS: {
      const TypeDomaineHebdomadaire D = Lecteur.Domaine();
      JournaliserCours(Code, Valeur);
      return DupliquerCoursParLigne(Valeur, D);
    }
    case CM_DUPLIQUER_LISTE_COURS: {
      const TypeDomaineHebdomadaire D = Lecteur.Domaine();
      return SurLesCours(Code, Lecteur, [&](TypeEnsembleTrie& E) { return DupliquerListeCours(E, D); });
    }

    // Fields on the weeks of `DomaineCourant`, a referenced row at 0.
    case 0x80190201:
    case 0x80190203: {
      const uint32_t P = Lecteur.Cardinal();
      Domaine(4);
      return Simple([&] {
        // The single form looks the weighting up after journaling, whereas the list form below
        // does so first and refuses an unknown one without reading the set or writing a journal
        // line.
        const uint32_t Ponderation = ChercherPonderation(P);
        if (Ponderation == 0) return false;
        return Requete == 0x80190201 ? ModifierPonderationCours(Ponderation)
                                     : ModifierPonderation2Cours(Ponderation);
      });
    }
    case 0x80190202:
    case 0x80190204: {
      const uint32_t P = Lecteur.Cardinal();
      Domaine(4);
      const uint32_t Ponderation = ChercherPonderation(P);
      if (Ponderation == 0) return false;
      // Passes whatever separates the end of the weeks from offset 12, where the set of courses
      // starts.
      Sauter(12);
      return SurLesCours(Code, Lecteur, [&](TypeEnsembleTrie& E) {
        return Requete == 0x80190202 ? ModifierPonderationListe(E, Ponderation)
                                     : ModifierPonderation2Liste(E, Ponderation);
      });
    }
    case 0x80190205: {
      const uint32_t T = Lecteur.Cardinal();
      Domaine(4);
      return Simple([&] {
        // Identifier 0 is accepted and passes on record 0, meaning no typology; another identifier
        // must name an existing row.
        const uint32_t Typologie = T == 0 ? 0 : ChercherTypologie(T);
        return (T == 0 || Typologie != 0) && ModifierTypologieDuCours(Typologie);
      });
    }
    case 0x80190206: {
      const uint32_t T = Lecteur.Cardinal();
      Domaine(4);
      const uint32_t Typologie = T == 0 ? 0 : ChercherTypologie(T);
      if (T != 0 && Typologie == 0) return false;
      Sauter(12);
      return SurLesCours(Code, Lecteur,
                         [&](TypeEnsembleTrie& E) { return ModifierTypologieListe(E, Typologie); });
    }
    case 0x8019020B: {
      const std::string Texte = Lecteur.ChaineCourteEntiere(255, true);
      Domaine(256);
      return Simple([&] { return ModifierMemoCours(Texte); });
    }
    case 0x8019020C: {
      const std::string Texte = Lecteur.ChaineCourteEntiere(255, true);
      Domaine(256);
      Sauter(263);
      return SurLesCours(Code, Lecteur, [&](TypeEnsembleTrie& E) { return ModifierMemoListe(E, Texte); });
    }
    case 0x8019020D:
    case 0x8019020E: {
      const uint32_t Ident = Lecteur.Cardinal();
      Domaine(4);
      return Simple([&] {
        const uint32_t Matiere = ChercherMatiere(Ident);
        if (Matiere == 0) return false;
        return Requete == 0x8019020D ? ModifierMatiereCoursSurSemaines(Matiere)
                                     : ModifierMatiereCours(Matiere);
      });
    }
    case 0x8019020F:
    case 0x80190210: {
      const uint32_t Ident = Lecteur.Cardinal();
      Domaine(4);
      const uint32_t Matiere = ChercherMatiere(Ident);
      if (Matiere == 0) return false;
      Sauter(12);
      return SurLesCours(Code, Lecteur, [&](TypeEnsembleTrie& E) {
        return Requete == 0x8019020F ? ModifierMatiereSurSemainesListe(E, Matiere)
                                     : ModifierMatiereListe(E, Matiere);
      });
    }
    case 0x8019021D:
    case 0x8019021E: {
      const int32_t Ident = Lecteur.Entier();
      Domaine(4);
      // An identifier that names no site gives no site.
      const uint32_t Site = InstanceSites().SiteDIdent(Ident);
      if (Requete == 0x8019021D) return Simple([&] { return ModifierSiteCours(Site); });
      Sauter(12);
      return SurLesCours(Code, Lecteur, [&](TypeEnsembleTrie& E) { return ModifierSiteListe(E, Site); });
    }

    // Week modes.
    case CM_MODIFIER_FRACTIONNEMENT_COURS:
    case CM_MODIFIER_MOBILITE_COURS: {
      const uint8_t Octet = Lecteur.Octet();
      JournaliserCours(Code, Valeur);
      // These operations take the identifier and find the course themselves, so only the journal
      // line is made here.
      return Requete == CM_MODIFIER_MOBILITE_COURS ? ModifierMobiliteCours(Valeur, Octet)
                                                   : ModifierFractionnementCours(Valeur, Octet);
    }
    case CM_MODIFIER_FRACTIONNEMENT_LISTE_COURS:
    case CM_MODIFIER_MOBILITE_LISTE_COURS: {
      const uint8_t Octet = Lecteur.Octet();
      return SurLesCours(Code, Lecteur, [&](TypeEnsembleTrie& E) {
        return Requete == CM_MODIFIER_MOBILITE_LISTE_COURS ? ModifierMobiliteListe(E, Octet)
                                                           : ModifierFractionnementListe(E, Octet);
      });
    }
    case CM_MODIFIER_STATUT_PLACE_COURS: {
      const uint8_t F = Lecteur.Octet();
      const uint8_t M = Lecteur.Octet();
      JournaliserCours(Code, Valeur);
      return ModifierStatutPlaceCours(Valeur, F != 0, M);
    }
    case CM_MODIFIER_STATUT_PLACE_LISTE_COURS: {
      const uint8_t F = Lecteur.Octet();
      const uint8_t M = Lecteur.Octet();
      return SurLesCours(Code, Lecteur,
                         [&](TypeEnsembleTrie& E) { return ModifierStatutPlaceListe(E, F != 0, M); });
    }

    // Fields of the whole course.
    case 0x80190209: {
      const uint8_t Mode = Lecteur.Octet();
      const std::string Utilisateur = Lecteur.ChaineCourteEntiere(3, true);
      return Simple([&] { return ModifierDroitsAccesCours(Mode, Utilisateur); });
    }
    case 0x8019020A: {
      const uint8_t Mode = Lecteur.Octet();
      const std::string Utilisateur = Lecteur.ChaineCourteEntiere(3, true);
      return SurLesCours(Code, Lecteur,
                         [&](TypeEnsembleTrie& E) { return ModifierDroitsAccesListe(E, Mode, Utilisateur); });
    }
    case 0x80190216: {
      const int32_t Effectif = Lecteur.Entier();
      return Simple([&] { return ModifierEffectifCours(Effectif); });
    }
    case 0x80190217: {
      const int32_t Effectif = Lecteur.Entier();
      return SurLesCours(Code, Lecteur,
                         [&](TypeEnsembleTrie& E) { return ModifierEffectifListe(E, Effectif); });
    }
    case 0x80190218: {
      const uint32_t G = Lecteur.Cardinal();
      return Simple([&] {
        const uint32_t Regroupement = G == 0 ? 0 : ChercherRegroupement(G);
        return (G == 0 || Regroupement != 0) && ModifierRegroupementCours(Regroupement);
      });
    }
    case 0x80190219: {
      // In the list form the group's identifier comes in `Valeur`, and the request's data starts
      // directly with the set.
      const uint32_t Regroupement = Valeur == 0 ? 0 : ChercherRegroupement(Valeur);
      if (Valeur != 0 && Regroupement == 0) return false;
      return SurLesCours(Code, Lecteur,
                         [&](TypeEnsembleTrie& E) { return ModifierRegroupementListe(E, Regroupement); });
    }
    case 0x8019021A:
      return SurLesCours(Code, Lecteur, [](TypeEnsembleTrie& E) { return GenererRegroupements(E); });

    // Placement, duration and states.
    case 0x80190211: {
      const int32_t Duree = Lecteur.Entier();
      const bool AuDebut = Lecteur.Octet() != 0;
      const bool Controle = Lecteur.Octet() != 0;
      DomaineCourant = Lecteur.Domaine();
      return Simple([&] { return ModifierDureeCours(Duree, AuDebut, Controle); });
    }
    case 0x80190212: {
      const int32_t Duree = Lecteur.Entier();
      const bool AuDebut = Lecteur.Octet() != 0;
      const bool Controle = Lecteur.Octet() != 0;
      DomaineCourant = Lecteur.Domaine();
      Sauter(16);
      return SurLesCours(Code, Lecteur, [&](TypeEnsembleTrie& E) {
        return ModifierDureeListe(E, Duree, AuDebut, Controle);
      });
    }
    case 0x80190213: {
      const int32_t Place = Lecteur.Entier();
      const uint8_t Etat = Lecteur.Octet();
      // Two sets of weeks follow each other: the first is passed to the placement as an argument,
      // the second becomes `DomaineCourant`. Their reading order must stay as it is.
      const TypeDomaineHebdomadaire Semaines = Lecteur.Domaine();
      DomaineCourant = Lecteur.Domaine();
      const uint8_t Option = Lecteur.Octet();
      const bool SansControle = Lecteur.Octet() != 0;
      const bool AvecDiagnostic = Lecteur.Octet() != 0;
      return Simple([&] { return PlacerCours(Place, Etat, Semaines, Option, SansControle, AvecDiagnostic); });
    }
    case 0x80190280:
    case 0x80190281: {
      Lecteur.Octet();  // not used
      const uint8_t Proteges = Lecteur.Octet();
      DomaineCourant = Lecteur.Domaine();
      if (Requete == 0x80190280) return Simple([&] { return DeplacerHorsGrille(Proteges); });
      return SurLesCours(Code, Lecteur,
                         [&](TypeEnsembleTrie& E) { return DeplacerListeHorsGrille(E, Proteges); });
    }
    case 0x80190282:
      return Simple(VerrouillerCours);
    case 0x80190283:
      return SurLesCours(Code, Lecteur, VerrouillerListe);
    case 0x80190284:
      return Simple(DeverrouillerCours);
    case 0x80190285:
      return SurLesCours(Code, Lecteur, DeverrouillerListe);
    case 0x80190286:
      return Simple(RendrePlacableCours);
    case 0x80190287:
      return SurLesCours(Code, Lecteur, RendrePlacableListe);
    case 0x80190288:
      return Simple(RendreNonPlacableCours);
    case 0x80190289:
      return SurLesCours(Code, Lecteur, RendreNonPlacableListe);
    case 0x8019028A:
      return Simple(VerrouillerSouplementCours);
    case 0x8019028B:
      return SurLesCours(Code, Lecteur, VerrouillerSouplementListe);
    case 0x80190405: {
      const int32_t Nombre = Lecteur.Entier();
      const TypeDomaineHebdomadaire Semaines = Lecteur.Domaine();
      const uint8_t Option = Lecteur.Octet();
      return Simple([&] { return RattraperSeancesCours(Nombre, Semaines, Option); });
    }

    // Deletion. The request forms check the right to delete courses, before anything is pushed.
    case CM_SUPPRIMER_COURS: {
      const bool Tout = Lecteur.Octet() != 0;
      const uint8_t Autorises = Lecteur.Octet();
      // The weeks wait in D until the right is known, so a refused request leaves `DomaineCourant`
      // as it was and writes no journal line.
      const TypeDomaineHebdomadaire D = Lecteur.Domaine();
      if (!DroitsRequete().PeutSupprimerCours()) return false;
      JournaliserCours(Code, Valeur);
      DomaineCourant = D;
      return SupprimerCoursParLigne(Valeur, Tout, Autorises) == 0;
    }
    case CM_SUPPRIMER_LISTE_COURS: {
      const bool Tout = Lecteur.Octet() != 0;
      const uint8_t Autorises = Lecteur.Octet();
      DomaineCourant = Lecteur.Domaine();
      Sauter(16);
      return SurLesCours(Code, Lecteur, [&](TypeEnsembleTrie& E) {
        // The count reaches the client through the answer `SupprimerListeCours` sends, so this
        // variable is not read again.
        int32_t Compte = 0;
        return SupprimerListeCours(E, Compte, Tout, Autorises);
      });
    }
    case CM_SUPPRIMER_TOUS_COURS:
      if (!DroitsRequete().PeutSupprimerCours()) return false;
      JournaliserCommande(Code);
      return SupprimerTousCours();

    // Compaction, splitting, resources.
    case CM_COMPACTER_COURS:
      JournaliserCours(Code, Valeur);
      return CompacterCoursParIdent(Valeur);
    case CM_COMPACTER_LISTE_COURS:
      return SurLesCours(Code, Lecteur, [](TypeEnsembleTrie& E) { return CompacterCours(E); });
    case CM_FRACTIONNER_COURS: {
      const TypeDomaineHebdomadaire D = Lecteur.Domaine();
      Sauter(8);
      const int32_t Nombre = Lecteur.Entier();
      JournaliserCours(Code, Valeur);
      TypeResultatFractionnement Resultat{};
      return FractionnerCours(Valeur, D, Nombre, Resultat);
    }
    case 0x80190501:
    case 0x80190503: {
      const uint32_t R = Lecteur.Cardinal();
      const TypeDomaineHebdomadaire Semaines = Lecteur.Domaine();
      DomaineCourant = Lecteur.Domaine();
      Sauter(20);
      Lecteur.Cardinal();  // the relation row of a removal: looked up, not used
      // Both options are read whichever request it is, because they sit at fixed places in the
      // data; the request then picks the one that applies.
      const uint8_t OptionAjout = Lecteur.Octet();
      const uint8_t OptionRetrait = Lecteur.Octet();
      return Simple([&] {
        const uint32_t Ressource = RessourceDIdent(R);
        if (Ressource == 0) return false;
        return Requete == 0x80190501 ? AjoutRessourceCours(Ressource, Semaines, OptionAjout)
                                     : RetraitRessourceCours(Ressource, Semaines, OptionRetrait);
      });
    }
    case 0x80190502: {
      const uint32_t A = Lecteur.Cardinal();
      const uint8_t Octet4 = Lecteur.Octet();
      DomaineCourant = Lecteur.Domaine();
      const uint8_t Octet12 = Lecteur.Octet();
      Sauter(16);
      const int32_t Repetitions = Lecteur.Entier();
      const uint8_t Octet20 = Lecteur.Octet();
      Sauter(24);
      // The two sets follow one another in the data: first the courses, then the new resources.
      // Swapping these lines would look each set up in the wrong table.
      TEnsembleCours Cours(EnregistrementsEnsemble(Lecteur.Ensemble(), ChercherCours));
      TEnsembleCours Nouvelles(EnregistrementsEnsemble(Lecteur.Ensemble(), RessourceDIdent));
      JournaliserModification(JournalCours, Code, Cours.Numeros());
      // Identifier 0 means that there is no resource to replace and goes on as record 0; another
      // that names no resource refuses the request, after its journal line.
      const uint32_t Ancienne = A == 0 ? 0 : RessourceDIdent(A);
      if (A != 0 && Ancienne == 0) return false;
      return RemplacerRessources(Ancienne, *Nouvelles, *Cours, Octet20, Repetitions, Octet12, Octet4);
    }
    default:
      // 0x80190200, 0x80190404, 0x80191000 and 0x80191001 have names and no operation here.
      return false;
  }
}
