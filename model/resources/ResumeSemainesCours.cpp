/*
 * Works out the figures and week sets of the current course's summary by set operations on its own
 * weeks, its parent's and its pieces'. The course and its parent are first copied out of the
 * course table, since the counts and intersections walk the pieces by moving that table, and each
 * walk puts the position back. The results then follow from whether the course floats, whether it
 * is a parent, a piece or neither, and its week mode. The last two functions free course details,
 * singly or as a linked list.
 */
#include "model/resources/ResumeSemainesCours.h"

#include <algorithm>

#include "model/resources/Cours.h"
#include "model/tables/EtatsPlaces.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/RelationsParenteCours.h"
#include "runtime/Objet.h"

namespace {

using Domaine = TypeDomaineHebdomadaire;

// The row of the current course's parent: the course itself unless it is a piece; a piece without
// parent row stands for its own. The current course is kept.
TypeCours ParentCoursCourant() {
  // A copy, because the move to the parent changes the table's current row. The parent's row is
  // likewise copied into the result before Retour restores the position.
  const TypeCours C = TableCours.Ligne();
  if (C.GenreCours != GC_Piece) return C;
  TRetourPosition Retour(TableCours);
  const uint32_t Parent = CoursParent();
  return Parent != 0 && XiAllerA(TableCours.Magasin(), Parent) ? TableCours.Ligne() : C;
}

struct TypeIntersection {
  int32_t Mode;
  Domaine Semaines;
};

// Walk callback: True stops the walk, since an empty intersection cannot grow again.
bool IntersecterPiece(void* Argument) {
  auto& A = *static_cast<TypeIntersection*>(Argument);
  const TypeCours& P = TableCours.Ligne();
  A.Semaines = A.Semaines & (A.Mode == 1 ? P.SemainesPlacees : P.Semaines);
  return A.Semaines.EstVide();
}

}  // namespace

void SemainesCommunesPieces(int32_t Mode, TypeDomaineHebdomadaire& Semaines) {
  if ((Mode != 1 && Mode != 2) || TableCours.NumeroCourant() == 0) return;
  const TypeCours& C = TableCours.Ligne();
  // Starts from the course's own set, so a course without pieces gives that set back. With weeks
  // 1-10 and pieces on 1-6 and 4-10, the set becomes 1-6, then 4-6.
  TypeIntersection A{Mode, Mode == 1 ? C.SemainesPlacees : C.Semaines};
  if (!A.Semaines.EstVide()) {
    TRetourPosition Retour(TableCours);
    ParcourirCoursEtFils(IntersecterPiece, &A, false);
  }
  Semaines = A.Semaines;
}

void CalculerResumeSemainesCours(ResumeSemainesCours& Resume) {
  Resume = {};
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0) return;
  const TypeCours C = TableCours.Ligne();
  const TypeCours Parent = ParentCoursCourant();
  const Domaine Verrou = SemainesVerrouillees();
  const bool Flottant = C.Flottant != 0;
  const bool EstParent = C.GenreCours == GC_Parent, EstPiece = C.GenreCours == GC_Piece;
  const bool AvecPlacees = !C.SemainesPlacees.EstVide();
  int32_t Pieces = 0, PiecesPlacees = 0;
  if (EstParent) {
    TRetourPosition Retour(TableCours);
    Pieces = NombreCoursFils();
    PiecesPlacees = NombrePiecesPlacees();
  }

  Resume.NombreFlottants = Flottant ? (EstParent ? Pieces : 1) : 0;
  if (AvecPlacees) Resume.NombreAvecSemainesPlacees = EstParent ? (Flottant ? PiecesPlacees : Pieces) : 1;
  Resume.NombreFlottantsBis = Resume.NombreFlottants;

  if (Flottant) {
    Resume.MinimumSemaines =
        EstParent ? C.NombreSemaines
                  : (EstEtatPlace(C.Etat) ? TMethodesDomaine::NombreSemaines(C.SemainesPlacees) : 1);
    if (EstParent) {
      Resume.MaximumSemaines = C.NombreSemaines;
    } else if (EstPiece) {
      int32_t Soeurs = 0;
      if (C.ModeSemaines == 2) {
        TRetourPosition Retour(TableCours);
        Soeurs = TotalNombreSemainesSoeurs();
      }
      // Outside mode 2, a parent with 20 possible weeks and a number of 12 leaves a piece of 4
      // weeks a maximum of 20 - 12 + 4 = 12.
      Resume.MaximumSemaines = C.ModeSemaines == 2 ? 999 - Soeurs
                                                   : TMethodesDomaine::NombreSemaines(Parent.Semaines) -
                                                         Parent.NombreSemaines + C.NombreSemaines;
    } else {
      Resume.MaximumSemaines = C.ModeSemaines == 2 ? 999 : TMethodesDomaine::NombreSemaines(C.Semaines);
    }
  }

  if (Flottant && !EstPiece)
    Resume.NombreSemainesAttendu = C.ModeSemaines == 2
                                       ? std::max(1, TMethodesDomaine::NombreSemaines(C.SemainesPlacees))
                                       : C.NombreSemaines;
  else
    Resume.NombreSemainesAttendu =
        std::max(1, C.ModeSemaines == 2 ? TMethodesDomaine::NombreSemaines(Parent.SemainesPlacees)
                                        : Parent.NombreSemaines);

  Resume.NombreSemainesFlottant = Flottant ? C.NombreSemaines : -1;
  if (Flottant) Resume.SemainesFlottant = C.Semaines;
  // The parent of a course that is no piece is itself: one rule for every kind.
  Resume.SemainesDisponibles = DomaineToutesSemaines - Verrou - Parent.SemainesPlacees;
  // With the parent on weeks 1-10 and 4-6 common to all, 1-3 and 7-10 remain.
  if (Flottant && EstParent) {
    Domaine Communes;
    SemainesCommunesPieces(2, Communes);
    Resume.SemainesNonCommunes = C.Semaines - Communes;
  }
  Resume.SemainesOccupees = C.SemainesPlacees;
  if (!EstParent && AvecPlacees) {
    const Domaine Base = Flottant ? C.Semaines : DomaineToutesSemaines;
    // A piece's own placed weeks are added back because subtracting the parent's could remove
    // them. Piece placed on 3-4, parent on 1-6, base 1-10, week 10 locked: 3-4 with 7-10, less 10,
    // gives 3-4 and 7-9.
    if (!EstPiece || C.ModeSemaines == 2)
      Resume.SemainesModifiables = Base - Verrou;
    else
      Resume.SemainesModifiables = (C.SemainesPlacees | (Base - Parent.SemainesPlacees)) - Verrou;
  }
  if (EstParent) {
    Domaine Communes;
    SemainesCommunesPieces(1, Communes);
    Resume.SemainesPlaceesNonCommunes = C.SemainesPlacees - Communes;
  }
  Resume.SemainesHorsVerrou = (Flottant ? Parent.Semaines : C.Semaines) - Verrou;
}

void LibererDetailCours(TypeDetailCours*& Detail) {
  if (!Detail) return;
  for (uint32_t*& T : Detail->Tableaux) LibererMotsPlaces(T);
  if (Detail->ObjetPossede) delete Detail->Objet;
  delete Detail;
  Detail = nullptr;
}

void LibererListeDetailsCours(TypeDetailCours*& Liste) {
  while (Liste) {
    // The next link is read first: freeing the detail deletes it and nulls Liste.
    TypeDetailCours* Suivant = Liste->Suivant;
    LibererDetailCours(Liste);
    Liste = Suivant;
  }
}
