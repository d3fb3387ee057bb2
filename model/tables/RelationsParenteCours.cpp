/*
 * Keeps the links between split courses and their pieces, and answers questions about a course by
 * following them. In memory a link holds two course record numbers, in the file two course
 * identifiers, so reading a row needs the courses to be loaded already. Queries start from the
 * current course: one index gives its pieces, another its parent, then the courses table is moved
 * over the records found and put back. The current row also serves as the search key, which is why
 * lookups save and restore it. Client requests resolve identifiers, use the same creation and
 * deletion routines as other callers, then refresh the parent's weeks.
 */
#include "model/tables/RelationsParenteCours.h"

#include <vector>

#include "model/resources/Cours.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeRelationParenteCours> TableRelationsParenteCours(CT_RPC);
TypeEnsembleTrie CoursPlacementEnsemble;

namespace {

uint8_t GTamponRelationsParenteCours[TailleLigneRelationParenteCours];

TypeRelationParenteCours& RelationParenteCoursCourante() { return TableRelationsParenteCours.Ligne(); }

// Turns the two identifiers of a file row into course record numbers. A lookup that gives 0
// refuses the row, so a loaded link has both of its ends.
bool ConvertirLectureRelationsParenteCours(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  // A deletion is accepted without reading the buffer, and the current row is left as it is.
  if (Operation == OperationSuppression) return true;
  TypeRelationParenteCours& R = RelationParenteCoursCourante();
  R = TypeRelationParenteCours{};
  R.Ident = static_cast<int32_t>(Ident);
  R.Parent = ChercherCours(LireLE<uint32_t>(Tampon + DecalageRelationParent));
  R.Fils = ChercherCours(LireLE<uint32_t>(Tampon + DecalageRelationFils));
  return R.Parent != 0 && R.Fils != 0;
}

// The reverse of the reading: record numbers go back to identifiers, the parent's at byte 0 and
// the piece's at byte 4.
bool ConvertirEcritureRelationsParenteCours(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeRelationParenteCours& R = RelationParenteCoursCourante();
  EcrireLE<int32_t>(Tampon + DecalageRelationParent, IdentCours(R.Parent));
  EcrireLE<int32_t>(Tampon + DecalageRelationFils, IdentCours(R.Fils));
  R.Ident = static_cast<int32_t>(Ident);
  return true;
}

// A piece read before its relation kept the lock it started with: now that its parent is known it
// takes the parent's (a field of memory only: nothing is written).
bool VerrouillerPiece(void*) {
  // The answer is false in both cases so that the walk goes on to the next row; a piece that
  // cannot be reached is passed over.
  if (!XiAllerA(TableCours.Magasin(), RelationParenteCoursCourante().Fils)) return false;
  CalculerVerrouCoursCourant();
  // Stores the recomputed lock in the piece's record before the next row moves the courses table
  // elsewhere.
  XiModifier(TableCours.Magasin());
  return false;
}

bool CompleterRelationsParenteCoursApresLecture() {
  // The walk moves the courses table once per row, hence the push and pop around it. Without a
  // courses table there is no lock to recompute, but the general completion still runs.
  if (TableCours.Existe()) {
    EmpilerCoursCourant();
    ParcourirRelationsParenteCours(VerrouillerPiece, nullptr);
    DepilerCoursCourant();
  }
  return CompleterTableApresLecture(CreerRelationsParenteCoursParDefaut);
}

// The genre of course record Cours, -1 when no such course; the current course stays.
int GenreDuCours(uint32_t Cours) {
  if (!TableCours.Existe() || Cours == 0) return -1;
  EmpilerCoursCourant();
  // The genre has to be read before the pop, which makes another course current again.
  const int Genre = XiAllerA(TableCours.Magasin(), Cours) ? CoursCourant().GenreCours : -1;
  DepilerCoursCourant();
  return Genre;
}

// The pieces of parent record Parent, in index order; the rows' position kept.
std::vector<uint32_t> PiecesDe(uint32_t Parent) {
  std::vector<uint32_t> Pieces;
  if (!TableRelationsParenteCours.Existe() || Parent == 0) return Pieces;
  // The next lines overwrite the current row to use it as a search key, so it is saved first.
  EmpilerRelationParenteCoursCourante();
  RelationParenteCoursCourante().Parent = Parent;
  // Record 0 is no course, so it sorts before every real piece. For parent 7 with pieces 3 and 9,
  // the key (7, 0) comes just before (7, 3) and (7, 9), and the condition keeps only the rows of
  // parent 7.
  RelationParenteCoursCourante().Fils = 0;
  for (const uint32_t N : TableRelationsParenteCours.Collecter(
           IndexParentRelationParente, [Parent](const TypeRelationParenteCours& R) { return R.Parent == Parent; }))
    if (XiAllerA(TableRelationsParenteCours.Magasin(), N))
      Pieces.push_back(RelationParenteCoursCourante().Fils);
  DepilerRelationParenteCoursCourante();
  return Pieces;
}

// The parent record of piece record Fils, 0 when it has none; the rows' position kept.
uint32_t ParentDe(uint32_t Fils) {
  if (!TableRelationsParenteCours.Existe() || Fils == 0) return 0;
  EmpilerRelationParenteCoursCourante();
  RelationParenteCoursCourante().Fils = Fils;
  // The index on the piece is unique, so an equal key leads to its one parent. Any other result
  // leaves the table on a row that says nothing about this piece, hence the test before reading
  // Parent.
  XiChercher(TableRelationsParenteCours.Magasin(), IndexFilsRelationParente);
  const uint32_t Parent = XiResultat == XiCleEgale ? RelationParenteCoursCourante().Parent : 0;
  DepilerRelationParenteCoursCourante();
  return Parent;
}

// Routine(row) for each course record of Courses that still exists, the courses table on it; the
// current course put back.
template <class F>
void PourChaqueCours(const std::vector<uint32_t>& Courses, F&& Routine) {
  // Without a courses table Routine is not called, so counts built on this walk stay 0 and unions
  // stay empty.
  if (!TableCours.Existe()) return;
  EmpilerCoursCourant();
  for (const uint32_t N : Courses)
    if (XiAllerA(TableCours.Magasin(), N)) Routine(CoursCourant());
  DepilerCoursCourant();
}

// The pieces of the current piece's parent other than itself (all of them with AvecCourante).
std::vector<uint32_t> Soeurs(bool AvecCourante) {
  // Only a piece has sisters; a parent, a simple course or no course at all gives an empty list.
  if (TableCours.NumeroCourant() == 0 || CoursCourant().GenreCours != GC_Piece) return {};
  const uint32_t Moi = TableCours.NumeroCourant();
  // A piece without a relation needs no case of its own: ParentDe gives 0, and PiecesDe(0) is
  // empty.
  std::vector<uint32_t> Pieces = PiecesDe(ParentDe(Moi));
  if (!AvecCourante) std::erase(Pieces, Moi);
  return Pieces;
}

// Valeur(row) of `TrouverCoursParent`'s course, a value-initialised result when there is none; the
// current course kept.
template <class F>
auto DuParent(F&& Valeur) {
  decltype(Valeur(CoursCourant())) R{};
  EmpilerCoursCourant();
  // TrouverCoursParent may move the courses table to the parent, so the value is taken here,
  // before the pop brings the piece back.
  if (TrouverCoursParent()) R = Valeur(CoursCourant());
  DepilerCoursCourant();
  return R;
}

// Action(Argument) on each course record of Courses that still exists, the courses table on it,
// until one answers True; the current course put back. Answers whether one did.
bool ParcourirListe(const std::vector<uint32_t>& Courses, TypeRoutineXi Action, void* Argument) {
  bool Arret = false;
  EmpilerCoursCourant();
  for (const uint32_t N : Courses)
    if (XiAllerA(TableCours.Magasin(), N) && Action(Argument)) {
      Arret = true;
      // Leaving the loop and not the function keeps the pop below matched with its push.
      break;
    }
  DepilerCoursCourant();
  return Arret;
}

// Gives the deletion the signature a walk needs. Its result is dropped, so a row that could not be
// deleted does not prevent the others from being tried.
bool SupprimerSansArreterRelationsParenteCours(void*) {
  SupprimerRelationParenteCoursCourante();
  return false;
}

// A client's request adds or takes a piece's link alone, the piece staying: parent record Parent then
// gets again the unions of its pieces' weeks, as every split keeps them, under the request's code.
// Nothing when the parent is gone or has no piece left; the current course is kept.
void SuivreSesPieces(uint32_t Requete, uint32_t Parent) {
  if (Parent == 0 || PiecesDe(Parent).empty()) return;
  // The code stays pushed until this object is destroyed at the end of the function, so the
  // recalculation runs under it.
  TCommandeEmpilee Commande(Requete);
  EmpilerCoursCourant();
  if (XiAllerA(TableCours.Magasin(), Parent)) RecalculerSemainesCoursParent();
  DepilerCoursCourant();
}

}  // namespace

void LibererTableRelationsParenteCours() {
  TableRelationsParenteCours.Liberer();
  EnsembleLiberer(CoursPlacementEnsemble);
}

void CreerTableRelationsParenteCours() {
  // Done before the early return below, so the placement set is emptied even when the table is not
  // created.
  EnsembleVider(CoursPlacementEnsemble);
  if (!TableRelationsParenteCours.Creer(3)) return;
  void* T = TableRelationsParenteCours.Magasin();
  TypeRelationParenteCours& R = RelationParenteCoursCourante();
  TableRelationsParenteCours.DefinirIndex(IndexIdentRelationParente, false, offsetof(TypeRelationParenteCours, Ident),
                                          4, ComparerEntier);
  // Two key parts, parent first, keep the rows of one parent together and order them by piece
  // record. The parts are addresses inside the table's own row, which is why a search is prepared
  // by filling the current row.
  XiDefinirIndex(T, IndexParentRelationParente, 2, false);
  XiDefinirPartieCle(T, IndexParentRelationParente, 1, &R.Parent, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexParentRelationParente, 2, &R.Fils, 4, ComparerCardinal);
  // The true flag makes this index unique; it is what holds a piece to one parent.
  TableRelationsParenteCours.DefinirIndex(IndexFilsRelationParente, true, offsetof(TypeRelationParenteCours, Fils), 4,
                                          ComparerCardinal);
}

void EmpilerRelationParenteCoursCourante() { TableRelationsParenteCours.Empiler(); }
void DepilerRelationParenteCoursCourante() { TableRelationsParenteCours.Depiler(); }

bool TrouverRelationParenteCours(uint32_t Ident) {
  return TableRelationsParenteCours.TrouverIdent(IndexIdentRelationParente, offsetof(TypeRelationParenteCours, Ident),
                                                 Ident);
}

bool ParcourirRelationsParenteCours(TypeRoutineXi Action, void* Argument) {
  return TableRelationsParenteCours.Parcourir(Action, Argument);
}

void CreerRelationsParenteCoursParDefaut() {
  EmpilerCommande(CM_CREER_RELATIONS_PARENTE_COURS_PAR_DEFAUT);
  DepilerCommande();
}

// GenreDuCours gives -1 for a missing course, which is neither genre, so the first test covers
// both a missing course and one of the wrong kind.
bool CreerRelationParenteCours(uint32_t Parent, uint32_t Fils) {
  if (GenreDuCours(Parent) != GC_Parent || GenreDuCours(Fils) != GC_Piece) {
    EmpilerCommande(CM_CREER_RELATION_PARENTE_COURS);
    // A refusal is answered too, under the creation's own code, so the client learns of the
    // failure.
    TableRelationsParenteCours.RepondreCreation(CM_CREER_RELATION_PARENTE_COURS, false);
    DepilerCommande();
    return false;
  }
  EmpilerCoursCourant();
  // A piece that already has a parent passes the genre test above and is refused here by the
  // unique index, which makes Succes false.
  const bool Succes = TableRelationsParenteCours.CreerLigne(CM_CREER_RELATION_PARENTE_COURS,
                                                            [&](TypeRelationParenteCours& R) {
                                                              R.Parent = Parent;
                                                              R.Fils = Fils;
                                                            });
  DepilerCoursCourant();
  return Succes;
}

bool SupprimerRelationParenteCoursCourante() {
  // Number 0 means that no row is current. Nothing has been pushed yet, so returning here leaves
  // the stacks balanced.
  if (TableRelationsParenteCours.NumeroCourant() == 0) return false;
  EmpilerCommande(CM_SUPPRIMER_RELATION_PARENTE_COURS);
  EmpilerCoursCourant();
  // Supprimer is given the row's identifier, not its record number, so the identifier is read
  // while the row is still current.
  const bool Succes =
      TableRelationsParenteCours.Supprimer(static_cast<uint32_t>(RelationParenteCoursCourante().Ident));
  DepilerCoursCourant();
  DepilerCommande();
  return Succes;
}

void SupprimerToutesRelationsParenteCours() {
  // This code stays on the stack during the walk, and each row's deletion pushes its own code
  // above it.
  EmpilerCommande(CM_SUPPRIMER_TOUTES_RELATIONS_PARENTE_COURS);
  ParcourirRelationsParenteCours(SupprimerSansArreterRelationsParenteCours, nullptr);
  DepilerCommande();
}

// Handles the course in both of its possible roles. True means that the course and the table
// exist, even when no row named the course.
bool SupprimerRelationsParenteDuCours(uint32_t Cours) {
  if (GenreDuCours(Cours) < 0 || !TableRelationsParenteCours.Existe()) return false;
  EmpilerCommande(CM_SUPPRIMER_RELATIONS_PARENTE_DU_COURS);
  EmpilerRelationParenteCoursCourante();
  std::vector<uint32_t> Lignes;
  RelationParenteCoursCourante().Parent = Cours;
  RelationParenteCoursCourante().Fils = 0;
  Lignes = TableRelationsParenteCours.Collecter(IndexParentRelationParente,
                                                [Cours](const TypeRelationParenteCours& R) { return R.Parent == Cours; });
  // The same row now becomes the key of the second search. Only Fils matters to that index, so
  // whatever Parent holds at this point has no effect.
  RelationParenteCoursCourante().Fils = Cours;
  XiChercher(TableRelationsParenteCours.Magasin(), IndexFilsRelationParente);
  if (XiResultat == XiCleEgale) Lignes.push_back(TableRelationsParenteCours.NumeroCourant());
  // The row numbers were all gathered before the first deletion, so removing rows cannot disturb
  // the index search that found them.
  for (const uint32_t N : Lignes)
    if (XiAllerA(TableRelationsParenteCours.Magasin(), N)) SupprimerRelationParenteCoursCourante();
  DepilerRelationParenteCoursCourante();
  DepilerCommande();
  return true;
}

bool ExecuterCommandeRelationsParenteCours(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_CREER_RELATIONS_PARENTE_COURS_PAR_DEFAUT:
      CreerRelationsParenteCoursParDefaut();
      return true;
    case CM_CREER_RELATION_PARENTE_COURS: {
      // The two values are read from left to right, as the language guarantees for separate
      // declarators, so the parent's identifier comes first in the request data.
      const uint32_t Parent = Lecteur.Cardinal(), Fils = Lecteur.Cardinal();
      const uint32_t P = ChercherCours(Parent), F = ChercherCours(Fils);
      // From here on P and F are record numbers, with 0 for an unknown identifier. The weeks are
      // recomputed only once the link exists, so that the new piece is counted.
      if (P == 0 || F == 0 || !CreerRelationParenteCours(P, F)) return false;
      SuivreSesPieces(Requete, P);
      return true;
    }
    case CM_SUPPRIMER_RELATION_PARENTE_COURS: {
      uint32_t Parent = 0;
      const bool Supprimee = TableRelationsParenteCours.AppliquerDIdent(TrouverRelationParenteCours, Valeur, [&] {
        // Copied before the deletion, because afterwards the current row can no longer tell which
        // parent lost a piece.
        Parent = RelationParenteCoursCourante().Parent;
        return SupprimerRelationParenteCoursCourante();
      });
      if (Supprimee) SuivreSesPieces(Requete, Parent);
      return Supprimee;
    }
    case CM_SUPPRIMER_TOUTES_RELATIONS_PARENTE_COURS:
      SupprimerToutesRelationsParenteCours();
      return true;
    case CM_SUPPRIMER_RELATIONS_PARENTE_DU_COURS: {
      const uint32_t Cours = ChercherCours(Valeur);
      // Looked up before the deletion removes the link that leads to it. For a course that is no
      // one's piece this is 0, and SuivreSesPieces then does nothing.
      const uint32_t Parent = ParentDe(Cours);
      if (!SupprimerRelationsParenteDuCours(Cours)) return false;
      SuivreSesPieces(Requete, Parent);
      return true;
    }
    default:
      return false;
  }
}

bool TrouverCoursParent() {
  if (TableCours.NumeroCourant() == 0) return false;
  switch (CoursCourant().GenreCours) {
    case GC_Parent:
      return true;
    case GC_Piece: {
      const uint32_t Parent = ParentDe(TableCours.NumeroCourant());
      // ParentDe searches the relations only, so the piece is still the current course when no
      // parent is found.
      return Parent != 0 && XiAllerA(TableCours.Magasin(), Parent);
    }
    default:
      return false;
  }
}

// Moves nothing and returns a record number. A simple course gives itself here, whereas
// TrouverCoursParent answers false for it.
uint32_t CoursParent() {
  const uint32_t Cours = TableCours.NumeroCourant();
  if (Cours == 0) return 0;
  return CoursCourant().GenreCours == GC_Piece ? ParentDe(Cours) : Cours;
}

bool TrouverPremierePiece() {
  // The list depends on the current course, so it is built before the first move. There is no push
  // and pop here because the move itself is the result.
  const std::vector<uint32_t> Pieces = PiecesDe(TableCours.NumeroCourant());
  for (const uint32_t N : Pieces)
    if (XiAllerA(TableCours.Magasin(), N)) return true;
  return false;
}

// For a parent these three routines read its own fields, since TrouverCoursParent leaves it
// current. A simple course gives an empty or zero result, not its own values.
TypeDomaineHebdomadaire SemainesPlaceesCoursParent() {
  return DuParent([](const TypeCours& C) { return C.SemainesPlacees; });
}

TypeDomaineHebdomadaire DomaineCoursParent() {
  return DuParent([](const TypeCours& C) { return C.Semaines; });
}

int32_t ValeurCoursParent() {
  return DuParent([](const TypeCours& C) { return C.NombreSemaines; });
}

bool ParcourirCoursEtFils(TypeRoutineXi Action, void* Argument, bool AvecParent) {
  if (TableCours.NumeroCourant() == 0) return false;
  if (AvecParent && Action(Argument)) return true;
  // The current course is read again here, so an Action called on the parent must leave the
  // courses table where it found it, or the pieces of another course would be walked.
  return ParcourirListe(PiecesDe(TableCours.NumeroCourant()), Action, Argument);
}

std::vector<uint32_t> PiecesCoursCourant() {
  std::vector<uint32_t> Pieces;
  // Going through the walk, instead of returning the list of PiecesDe, leaves out the pieces whose
  // course record cannot be reached.
  ParcourirCoursEtFils(
      [](void* Liste) {
        static_cast<std::vector<uint32_t>*>(Liste)->push_back(TableCours.NumeroCourant());
        return false;
      },
      &Pieces, false);
  return Pieces;
}

bool ParcourirPiecesSoeurs(TypeRoutineXi Action, void* Argument, bool AvecCourante) {
  return ParcourirListe(Soeurs(AvecCourante), Action, Argument);
}

// Counts the links themselves, while the two counts below visit each course record.
int32_t NombreCoursFils() { return static_cast<int32_t>(PiecesDe(TableCours.NumeroCourant()).size()); }

int32_t NombrePiecesPlacees() {
  int32_t N = 0;
  // Each test adds 1 or 0: pieces in states 1, 3 and 5 give 2 here and 1 in
  // NombrePiecesNonPlacees.
  PourChaqueCours(PiecesDe(TableCours.NumeroCourant()), [&](const TypeCours& C) { N += EstEtatPlace(C.Etat); });
  return N;
}

int32_t NombrePiecesNonPlacees() {
  int32_t N = 0;
  PourChaqueCours(PiecesDe(TableCours.NumeroCourant()), [&](const TypeCours& C) { N += !EstEtatPlace(C.Etat); });
  return N;
}

TypeDomaineHebdomadaire UnionSemainesPiecesPlacees() {
  TypeDomaineHebdomadaire D{};
  PourChaqueCours(PiecesDe(TableCours.NumeroCourant()), [&](const TypeCours& C) {
    // A piece that is not placed is left out whatever its SemainesPlacees field holds.
    if (EstEtatPlace(C.Etat)) D = D | C.SemainesPlacees;
  });
  return D;
}

TypeDomaineHebdomadaire UnionSemainesSoeursPlacees() {
  TypeDomaineHebdomadaire D{};
  PourChaqueCours(Soeurs(false), [&](const TypeCours& C) {
    if (EstEtatPlace(C.Etat)) D = D | C.SemainesPlacees;
  });
  return D;
}

int32_t TotalNombreSemainesSoeurs() {
  int32_t N = 0;
  // Every sister counts, placed or not: sisters of 10 and 6 weeks give 16.
  PourChaqueCours(Soeurs(false), [&](const TypeCours& C) { N += C.NombreSemaines; });
  return N;
}

bool CollecterPieces(TypeEnsembleTrie& Ensemble, uint32_t Etats, const TypeDomaineHebdomadaire& Domaine) {
  if (TableCours.NumeroCourant() != 0 && CoursCourant().GenreCours == GC_Parent)
    PourChaqueCours(PiecesDe(TableCours.NumeroCourant()), [&](const TypeCours& C) {
      // The test against 32 comes first because shifting a 32-bit value by 32 or more is
      // undefined. The shift binds tighter than the mask: with Etats 6, state 2 gives 6 >> 2 & 1 =
      // 1 and is accepted, state 3 gives 0 and is not.
      if (C.Etat < 32 && (Etats >> C.Etat & 1) != 0 && !(C.Semaines & Domaine).EstVide())
        EnsembleAjouter(TableCours.NumeroCourant(), Ensemble);
    });
  // Looks at the whole set, so elements the caller had already put in it also make the answer
  // true.
  return Ensemble.Nombre > 0;
}

void AjouterCoursNonPiece() {
  if (TableCours.NumeroCourant() == 0 || CoursCourant().GenreCours == GC_Piece) return;
  // The set gets its storage on first use, and again after a release has left Elements null.
  if (!CoursPlacementEnsemble.Elements) EnsembleInitialiser(CoursPlacementEnsemble);
  EnsembleAjouter(TableCours.NumeroCourant(), CoursPlacementEnsemble);
}

void InscrireRelationsParenteCours() {
  TableRelationsParenteCours.Inscrire(
      ".RPC", GTamponRelationsParenteCours, TailleLigneRelationParenteCours,
      ConvertirLectureRelationsParenteCours, ConvertirEcritureRelationsParenteCours,
      CompleterRelationsParenteCoursApresLecture, TrouverRelationParenteCours);
}

void InitialiserUniteRelationsParenteCours() {
  TracerModule("Initialisation du module RelationsParenteCours.");
  TableRelationsParenteCours.Demarrer();
}

void FinaliserUniteRelationsParenteCours() {
  TracerModule("Finalisation du module RelationsParenteCours.");
  TableRelationsParenteCours.Arreter();
  // The set lives outside the table object, so it is released separately.
  EnsembleLiberer(CoursPlacementEnsemble);
}
