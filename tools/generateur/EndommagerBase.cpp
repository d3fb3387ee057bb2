/*
 * Writes known defects into the tables of the open base, or into the bytes of a table file, and
 * tells which defect kinds are then to be expected. EndommagerBase takes the wanted kinds in
 * order, looks each up in the list of damages, picks a target no earlier damage of the call used,
 * and changes its rows through the tables themselves. Those tables share one current row and
 * position, so the helpers move to a record, work on it, and give the position back. A failure
 * stops the run and leaves the damages already written. The damage of a file works apart from the
 * tables: it reads all the bytes, changes them in memory and rewrites the file.
 */
#include "tools/generateur/EndommagerBase.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>
#include <set>

#include "model/resources/Cours.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsRessources.h"
#include "runtime/Domaine.h"
#include "runtime/Octets.h"

namespace generateur {

namespace {

using TypeDomaine = TypeDomaineHebdomadaire;

// What a damage needs: a simple course, two of them (the second placed on weeks of the first's), a
// split course, or two resources.
enum class TypeCible : uint8_t { TC_Simple, TC_DeuxSimples, TC_DeuxSimplesCommuns, TC_Fractionne, TC_Ressources };

// Cible decides how EndommagerBase finds the records, and so what Ecrire may count on: two pieces
// for a split course, a second record for the pairs. Quoi ends up in the error messages.
struct TypeDommage {
  uint32_t Genre;
  TypeCible Cible;
  std::vector<uint32_t> Compagnons;  // the kinds that come with it
  const char* Quoi;
};

// Kept in increasing order of kind.
const std::vector<TypeDommage>& Dommages() {
  // A kind needs its entry here and its case in Ecrire, or in EcrireSurRessources for a target of
  // resources; with the entry alone the damage is reported as refused.
  static const std::vector<TypeDommage> Tous = {
      {0, TypeCible::TC_Simple, {}, "a simple course marked as a piece, with no parent"},
      {1, TypeCible::TC_Simple, {4}, "a placed course at the place past the grid"},
      {2, TypeCible::TC_Fractionne, {}, "the parent of a split course at its first piece's place"},
      {3, TypeCible::TC_Simple, {}, "a course longer than a day, not placed"},
      {4, TypeCible::TC_Simple, {1}, "a course still to be placed that holds a place"},
      {5, TypeCible::TC_Fractionne, {}, "the parent of placed pieces in the failed state"},
      {6, TypeCible::TC_Fractionne, {}, "a split course left with one piece (the other made simple)"},
      {7, TypeCible::TC_Fractionne, {}, "the parent of a split course with a wrong compactability byte"},
      {9, TypeCible::TC_Simple, {}, "a floating course not placed that keeps placed weeks"},
      {10, TypeCible::TC_Simple, {}, "a fixed course wanted on a week it is not placed on"},
      {11, TypeCible::TC_Simple, {13}, "a fixed course in week mode 2 with fewer weeks wanted than placed"},
      {12, TypeCible::TC_Simple, {}, "a fixed course in week mode 2 with all its weeks placed"},
      {13, TypeCible::TC_Simple, {}, "a course wanting one week more than it has"},
      {15, TypeCible::TC_Simple, {}, "a course protected by nobody"},
      {16, TypeCible::TC_Simple, {}, "a course without weeks, nor any week on its resources"},
      {18,
       TypeCible::TC_DeuxSimplesCommuns,
       {},
       "a class with its own part on a course, whose teacher a second course takes at the same place"},
      {19, TypeCible::TC_Simple, {}, "a course losing its last week, kept by its resources"},
      {20, TypeCible::TC_Fractionne, {}, "a piece's resource on a week of the other piece"},
      {23, TypeCible::TC_DeuxSimples, {}, "a split row between two simple courses"},
      {24, TypeCible::TC_Simple, {}, "a course holding its first resource twice"},
      {26,
       TypeCible::TC_Ressources,
       {},
       "a teacher with no name whose code another teacher bears as its name"},
      {27, TypeCible::TC_Ressources, {}, "a room with a first name and another room's name and code"},
      {28,
       TypeCible::TC_Fractionne,
       {},
       "the parent of a split course missing a week of its pieces' resource"},
      {33, TypeCible::TC_Ressources, {}, "parts of two classes linked, with no student in common"},
  };
  return Tous;
}

// The pointer stays valid, since the list is static and never changes; null for a kind without an
// entry.
const TypeDommage* Dommage(uint32_t Genre) {
  for (const TypeDommage& D : Dommages())
    if (D.Genre == Genre) return &D;
  return nullptr;
}

// The reference follows the table: after a move it reads another course. Whatever must outlive a
// move is copied, as LigneCours does.
TypeCours& C() {
  return TableCours.Ligne();
}

// The course-resource rows of course record Cours, in record order; the position kept.
std::vector<uint32_t> RelationsDe(uint32_t Cours) {
  // The result holds record numbers, not rows, so callers can change the rows one by one while
  // going through it.
  return TableRelationsCours.LignesSi([Cours](const TypeRelationCours& R) { return R.Cours == Cours; });
}

// Changes the row of record N of Table and writes it through; False when it is gone or refused.
template <class R, class F>
bool Changer(TTableUnite<R>& Table, uint32_t N, F&& Modifier) {
  // The guard gives the position back on every return path, so a caller may call this while
  // standing on another row of the same table.
  TRetourPosition Retour(Table);
  if (!XiAllerA(Table.Magasin(), N)) return false;
  Modifier(Table.Ligne());
  // Ident is read after Modifier has run, so a modifier must leave it alone or the write would
  // name another row.
  return Table.Modifier(static_cast<uint32_t>(Table.Ligne().Ident));
}

bool ChangerCours(uint32_t N, const std::function<void(TypeCours&)>& Modifier) {
  return Changer(TableCours, N, Modifier);
}

// The courses that suit each target, in record order; those taken are left out.
class TCibles {
 public:
  // A course is reserved as soon as it is returned, so two calls in a row give two different
  // courses. 0 means that none is left.
  uint32_t Simple() {
    for (const uint32_t N : TableCours.Tous())
      if (!Prise(N) && SimpleConvient(N)) return Prendre(N);
    return 0;
  }
  // A simple course whose placed weeks meet those of course record Premier.
  uint32_t SimpleRencontrant(uint32_t Premier) {
    // Premier must already be taken, or it would match itself. With Premier placed on weeks 3 to
    // 10, a course on weeks 10 to 12 suits and one on weeks 11 to 12 does not.
    const TypeDomaine Placees = SemainesPlacees(Premier);
    for (const uint32_t N : TableCours.Tous())
      if (!Prise(N) && SimpleConvient(N) && !(SemainesPlacees(N) & Placees).EstVide()) return Prendre(N);
    return 0;
  }
  uint32_t Fractionne() {
    for (const uint32_t N : TableCours.Tous())
      if (!Prise(N) && FractionneConvient(N)) {
        // FractionneConvient gave the position back, so the parent has to be made current again
        // before its pieces are asked for.
        TRetourPosition Retour(TableCours);
        XiAllerA(TableCours.Magasin(), N);
        // The pieces are reserved with their parent: damage 6 turns one of them into a simple
        // course, which Simple could otherwise hand to a later damage.
        for (const uint32_t P : PiecesCoursCourant()) FPrises.push_back(P);
        return Prendre(N);
      }
    return 0;
  }

 private:
  bool Prise(uint32_t N) const { return std::find(FPrises.begin(), FPrises.end(), N) != FPrises.end(); }
  uint32_t Prendre(uint32_t N) {
    FPrises.push_back(N);
    return N;
  }
  // A record that is gone gives an empty domain, which meets no other and so never suits.
  static TypeDomaine SemainesPlacees(uint32_t N) {
    TRetourPosition Retour(TableCours);
    return XiAllerA(TableCours.Magasin(), N) ? C().SemainesPlacees : TypeDomaine{};
  }
  // Judged on the row as it stands now, earlier damages included.
  static bool SimpleConvient(uint32_t N) {
    TRetourPosition Retour(TableCours);
    if (!XiAllerA(TableCours.Magasin(), N)) return false;
    const TypeCours& K = C();
    // At least two placed weeks, so that damages 10, 11 and 19 can take one away and leave one.
    // Not floating and not in week mode 2, so that damages 9, 11 and 12 really change something.
    // At least one resource row, which damages 16, 19 and 24 work with or rely on.
    return K.GenreCours == GC_Simple && EstEtatPlace(K.Etat) && K.Flottant == 0 && K.ModeSemaines != 2 &&
           K.Duree >= 1 && TMethodesDomaine::NombreSemaines(K.SemainesPlacees) >= 2 &&
           !RelationsDe(N).empty();
  }
  static bool FractionneConvient(uint32_t N) {
    TRetourPosition Retour(TableCours);
    if (!XiAllerA(TableCours.Magasin(), N) || C().GenreCours != GC_Parent || C().Flottant != 0) return false;
    // Taken before the loop below, which moves the table from the parent to its pieces.
    const std::vector<uint32_t> Pieces = PiecesCoursCourant();
    // Exactly two pieces, as GarderUnePiece and SemaineDeLAutrePiece require.
    if (Pieces.size() != 2 || RelationsDe(N).empty()) return false;
    // From here C() is the piece, no longer the parent. Both pieces must be placed, or the parent
    // of damage 5 would not contradict them, and have rows, which damages 6 and 20 use.
    for (const uint32_t P : Pieces)
      if (!XiAllerA(TableCours.Magasin(), P) || !EstEtatPlace(C().Etat) || RelationsDe(P).empty())
        return false;
    return true;
  }

  // Course records already used, the pieces of split courses included; it lasts as long as the
  // TCibles object, so for one call of EndommagerBase.
  std::vector<uint32_t> FPrises;
};

// The pieces of parent record Parent, in the order the split rows give them.
std::vector<uint32_t> Pieces(uint32_t Parent) {
  // Parent must exist, which holds for a record chosen by TCibles.
  TRetourPosition Retour(TableCours);
  XiAllerA(TableCours.Magasin(), Parent);
  return PiecesCoursCourant();
}

// Returns a copy, which stays good when the table moves or the row changes. Record N must exist.
TypeCours LigneCours(uint32_t N) {
  TRetourPosition Retour(TableCours);
  XiAllerA(TableCours.Magasin(), N);
  return C();
}

// The split course Parent keeps its first piece alone; the other becomes a simple course, and the
// parent takes the weeks of the piece it keeps, on itself and on its resources.
bool GarderUnePiece(uint32_t Parent) {
  const std::vector<uint32_t> P = Pieces(Parent);
  if (P.size() != 2) return false;
  {
    // Exactly one split row must join the parent to its second piece; with none or several,
    // nothing has been changed yet and the damage is refused.
    TRetourPosition Retour(TableRelationsParenteCours);
    const std::vector<uint32_t> Lignes = TableRelationsParenteCours.LignesSi(
        [&](const TypeRelationParenteCours& R) { return R.Parent == Parent && R.Fils == P[1]; });
    if (Lignes.size() != 1 || !TableRelationsParenteCours.SupprimerEnregistrement(Lignes[0])) return false;
  }
  if (!ChangerCours(P[1], [](TypeCours& K) { K.GenreCours = GC_Simple; })) return false;
  // Copied now because, inside the change below, the current course is the parent.
  const TypeCours Gardee = LigneCours(P[0]);
  if (!ChangerCours(Parent, [&](TypeCours& K) {
        K.Semaines = Gardee.Semaines;
        K.SemainesPlacees = Gardee.SemainesPlacees;
        K.NombreSemaines = Gardee.NombreSemaines;
      }))
    return false;
  // The piece's rows are copied before the parent's are changed, since both live in the same table
  // and share its current row.
  std::vector<TypeRelationCours> DeLaPiece;
  for (const uint32_t R : RelationsDe(P[0])) {
    TRetourPosition Retour(TableRelationsCours);
    XiAllerA(TableRelationsCours.Magasin(), R);
    DeLaPiece.push_back(TableRelationsCours.Ligne());
  }
  for (const uint32_t R : RelationsDe(Parent))
    if (!Changer(TableRelationsCours, R, [&](TypeRelationCours& L) {
          // The weeks are gathered over all of the piece's rows for this resource: rows on weeks 1
          // to 4 and on week 6 give weeks 1 to 4 and 6. A resource the kept piece does not have
          // keeps its row on the parent, with no week.
          TypeDomaine Semaines;
          for (const TypeRelationCours& D : DeLaPiece)
            if (D.Ressource == L.Ressource) Semaines = Semaines | D.Semaines;
          L.Semaines = Semaines;
        }))
      return false;
  return true;
}

// A week of the split course Parent that its first piece does not have; 0 when none.
int SemaineDeLAutrePiece(uint32_t Parent) {
  const std::vector<uint32_t> P = Pieces(Parent);
  if (P.size() != 2) return 0;
  // With the first piece on weeks 1 to 10 and the second on weeks 8 to 20, the difference is weeks
  // 11 to 20 and the result 11. When the first piece covers the second, the 0 makes damage 20
  // refuse.
  const TypeDomaine Autre = LigneCours(P[1]).Semaines - LigneCours(P[0]).Semaines;
  return Autre.EstVide() ? 0 : TMethodesDomaine::PremiereSemaine(Autre);
}

// The row of resource record Ressource in course record Cours, 0 when none.
uint32_t RelationDe(uint32_t Cours, uint32_t Ressource) {
  // When the course holds the resource several times, the first row found stands for all of them.
  const std::vector<uint32_t> R = TableRelationsCours.LignesSi(
      [&](const TypeRelationCours& L) { return L.Cours == Cours && L.Ressource == Ressource; });
  return R.empty() ? 0 : R[0];
}

// A copy, so the caller can go on to insert or change other rows of the same table.
TypeRelationCours LigneRelation(uint32_t N) {
  TRetourPosition Retour(TableRelationsCours);
  XiAllerA(TableRelationsCours.Magasin(), N);
  return TableRelationsCours.Ligne();
}

// A new row of resource record Ressource in course record Cours over Semaines.
bool InsererRelation(uint32_t Cours, uint32_t Ressource, const TypeDomaine& Semaines) {
  TRetourPosition Retour(TableRelationsCours);
  TypeRelationCours& L = TableRelationsCours.Ligne();
  // The new row is built in the table's current row, so it is blanked first: otherwise fields of
  // the row that was current, its Ident among them, would go into the new one.
  L = TypeRelationCours{};
  L.Ressource = Ressource;
  L.Cours = Cours;
  L.GenreRessource = GenreDeRessource(Ressource);
  L.Semaines = Semaines;
  return TableRelationsCours.Inserer();
}

// Course record N gets, over the weeks of one of its classes, a part of that class; or, over a part's
// weeks, the part's class.
bool AjouterClasseOuPartie(uint32_t N) {
  // The rows are tried in order until one gives a counterpart the course does not hold yet. That
  // row settles the result, even when the insertion is refused.
  for (const uint32_t R : RelationsDe(N)) {
    const TypeRelationCours L = LigneRelation(R);
    uint32_t Autre = 0;
    if (L.GenreRessource == GR_Classe) {
      std::vector<uint32_t> Liees;
      TRetourPosition Retour(TableRessources);
      if (XiAllerA(TableRessources.Magasin(), L.Ressource))
        ParcourirRessourcesLiees(false, NoterRessourceCourante, &Liees);
      // The linked resources may include the class itself or resources that are not parts, hence
      // both tests. A class offers its first part alone; if the course already holds it, the next
      // row is tried.
      for (const uint32_t P : Liees)
        if (P != L.Ressource && EstPartie(GenreDeRessource(P))) {
          Autre = P;
          break;
        }
    } else if (EstPartie(L.GenreRessource)) {
      // A part attached to itself, or to something other than a class, has no counterpart to add.
      const uint32_t Classe = RessourceDeRattachementDe(L.Ressource);
      if (Classe != L.Ressource && GenreDeRessource(Classe) == GR_Classe) Autre = Classe;
    }
    if (Autre != 0 && RelationDe(N, Autre) == 0) return InsererRelation(N, Autre, L.Semaines);
  }
  return false;
}

// Course record Second moves to the place and duration of course record N and takes N's first teacher
// over its placed weeks.
bool PartagerProfesseur(uint32_t N, uint32_t Second) {
  // Second must share a placed week with N, which SimpleRencontrant sees to; without one the two
  // courses would never hold the teacher at the same time.
  uint32_t Professeur = 0;
  for (const uint32_t R : RelationsDe(N))
    if (const TypeRelationCours L = LigneRelation(R); L.GenreRessource == GR_Professeur) {
      Professeur = L.Ressource;
      break;
    }
  if (Professeur == 0) return false;
  const TypeCours Premier = LigneCours(N);
  // Taking the duration along with the place makes the two spans identical, whatever length Second
  // had before.
  if (!ChangerCours(Second, [&](TypeCours& K) {
        K.Place = Premier.Place;
        K.Duree = Premier.Duree;
      }))
    return false;
  // If Second already has the teacher, its row is kept as it is, since a second row would add the
  // defect of damage 24. Otherwise the row covers Second's own placed weeks, not N's.
  return RelationDe(Second, Professeur) != 0 ||
         InsererRelation(Second, Professeur, LigneCours(Second).SemainesPlacees);
}

// N is a simple course or the parent of a split one, as the entry's Cible says; Second is 0 except
// for kinds 18 and 23. False when a write is refused or when the course lacks what the damage
// needs.
bool Ecrire(uint32_t Genre, uint32_t N, uint32_t Second) {
  switch (Genre) {
    case 0:
      return ChangerCours(N, [](TypeCours& K) { K.GenreCours = GC_Piece; });
    case 1:
      // State and weeks are left alone, so the course still claims to be placed.
      return ChangerCours(N, [](TypeCours& K) { K.Place = NombrePlaces; });
    case 2: {
      // The place is read from the piece beforehand, because the change makes the parent current.
      // The pieces themselves do not move.
      const std::vector<uint32_t> P = Pieces(N);
      const int32_t Place = P.empty() ? 0 : LigneCours(P[0]).Place;
      return ChangerCours(N, [Place](TypeCours& K) { K.Place = Place; });
    }
    case 3:
      // Not a duration of 0: every load gives such a course a whole day.
      return ChangerCours(N, [](TypeCours& K) {
        // One place more than a day holds. State and place go together: a course to be placed that
        // kept its place would also show the defect of damage 4.
        K.Duree = NombrePlacesParJour + 1;
        K.Etat = EC_APoser;
        K.Place = PlaceNonPlacee;
      });
    case 4:
      // The place is kept on purpose: the contradiction between it and the state is the defect.
      return ChangerCours(N, [](TypeCours& K) { K.Etat = EC_APoser; });
    case 5:
      // Only the parent is written; its pieces were checked to be placed when it was chosen.
      return ChangerCours(N, [](TypeCours& K) { K.Etat = EC_Echec; });
    case 6:
      return GarderUnePiece(N);
    case 7:
      // Flipping one bit changes the byte whatever it held, where setting a fixed value could
      // leave it as it was.
      return ChangerCours(N, [](TypeCours& K) { K.Differences ^= 0x40; });
    case 9:
      return ChangerCours(N, [](TypeCours& K) {
        // SemainesPlacees is not cleared, unlike the state and the place: those leftover weeks are
        // the defect.
        K.Flottant = 1;
        K.Etat = EC_APoser;
        K.Place = PlaceNonPlacee;
      });
    case 10:
      // Within weeks 1 to 52: a load keeps no other week.
      return ChangerCours(N, [](TypeCours& K) {
        // A course wanted and placed on weeks 5, 6 and 7 ends up placed on 5 and 6 with a count of
        // 2, while week 7 stays in Semaines. The count follows the placed weeks so that it adds no
        // defect of its own.
        K.SemainesPlacees.Exclure(TMethodesDomaine::DerniereSemaine(K.SemainesPlacees));
        K.NombreSemaines = TMethodesDomaine::NombreSemaines(K.SemainesPlacees);
      });
    case 11:
      return ChangerCours(N, [](TypeCours& K) {
        // With five weeks placed, four are wanted. The count stays at 1 or more, since a chosen
        // course has at least two placed weeks.
        K.ModeSemaines = 2;
        K.NombreSemaines = TMethodesDomaine::NombreSemaines(K.SemainesPlacees) - 1;
      });
    case 12:
      return ChangerCours(N, [](TypeCours& K) { K.ModeSemaines = 2; });
    case 13:
      // Counted on Semaines, not on the placed weeks: a course with 30 weeks then wants 31.
      return ChangerCours(
          N, [](TypeCours& K) { K.NombreSemaines = TMethodesDomaine::NombreSemaines(K.Semaines) + 1; });
    case 15:
      return ChangerCours(N, [](TypeCours& K) {
        // The access mode and the blank owner are written together; either alone would not say
        // that the course is protected and that nobody protects it.
        K.ModeAcces = 1;
        std::fill(std::begin(K.Proprietaire), std::end(K.Proprietaire), uint8_t{0});
      });
    case 16: {
      // The rows are emptied before the course, and kept rather than deleted: the course still
      // names its resources, over no week.
      for (const uint32_t R : RelationsDe(N))
        if (!Changer(TableRelationsCours, R, [](TypeRelationCours& L) { L.Semaines = TypeDomaine{}; }))
          return false;
      return ChangerCours(N, [](TypeCours& K) {
        K.Semaines = K.SemainesPlacees = TypeDomaine{};
        K.NombreSemaines = 0;
        // With no week left the course cannot stay placed, so state and place are reset too.
        K.Etat = EC_APoser;
        K.Place = PlaceNonPlacee;
      });
    }
    case 18:
      // The class or part is added first; if the course has none to add, the teacher is not shared
      // and Second keeps its place.
      return AjouterClasseOuPartie(N) && PartagerProfesseur(N, Second);
    case 19:
      return ChangerCours(N, [](TypeCours& K) {
        // A course with weeks 1 to 10, placed on 1 to 8, ends with 1 to 7 in both domains and a
        // count of 7, while its resource rows still hold week 8. Unlike damage 10, no wanted week
        // is left unplaced.
        const int Derniere = TMethodesDomaine::DerniereSemaine(K.SemainesPlacees);
        K.SemainesPlacees.Exclure(Derniere);
        K.Semaines = K.SemainesPlacees;
        K.NombreSemaines = TMethodesDomaine::NombreSemaines(K.SemainesPlacees);
      });
    case 20: {
      // One week is added to the first row of the first piece; neither the piece's own weeks nor
      // the other piece change.
      const int Semaine = SemaineDeLAutrePiece(N);
      const std::vector<uint32_t> P = Pieces(N);
      const std::vector<uint32_t> R = P.empty() ? std::vector<uint32_t>{} : RelationsDe(P[0]);
      return Semaine != 0 && !R.empty() &&
             Changer(TableRelationsCours, R[0],
                     [Semaine](TypeRelationCours& L) { L.Semaines.Inclure(Semaine); });
    }
    case 23: {
      // Both courses remain simple; the split row alone claims that one is a piece of the other.
      TRetourPosition Retour(TableRelationsParenteCours);
      TableRelationsParenteCours.Ligne() = TypeRelationParenteCours{};
      TableRelationsParenteCours.Ligne().Parent = N;
      TableRelationsParenteCours.Ligne().Fils = Second;
      return TableRelationsParenteCours.Inserer();
    }
    case 24: {
      const std::vector<uint32_t> R = RelationsDe(N);
      TRetourPosition Retour(TableRelationsCours);
      if (R.empty() || !XiAllerA(TableRelationsCours.Magasin(), R[0])) return false;
      // The row just reached serves as the model of the new one; clearing Ident keeps the copy
      // from going in under the identity of the row it was read from.
      TableRelationsCours.Ligne().Ident = 0;
      return TableRelationsCours.Inserer();
    }
    case 28: {
      // N is the parent: its row loses its first week, while the pieces' rows keep theirs.
      const std::vector<uint32_t> R = RelationsDe(N);
      return !R.empty() && Changer(TableRelationsCours, R[0], [](TypeRelationCours& L) {
        L.Semaines.Exclure(TMethodesDomaine::PremiereSemaine(L.Semaines));
      });
    }
    default:
      return false;
  }
}

// ---- Damages of resources ------------------------------------------------------------------------

// The named resources of kind Genre (a part: of a named class) that no earlier damage took, in record
// order.
std::vector<uint32_t> RessourcesLibres(uint8_t Genre, const std::vector<uint32_t>& Prises) {
  // The list is complete before the loop starts, so moving to a class below does not disturb the
  // search.
  TRetourPosition Retour(TableRessources);
  std::vector<uint32_t> Libres;
  for (const uint32_t N : TableRessources.LignesSi(
           [Genre](const TypeRessource& L) { return L.Genre == Genre && L.Nom[0] != 0; })) {
    if (std::find(Prises.begin(), Prises.end(), N) != Prises.end()) continue;
    if (EstPartie(Genre)) {
      // A part attached to itself, or whose class is gone or has no name, is left out.
      const uint32_t Classe = RessourceDeRattachementDe(N);
      if (Classe == N || !XiAllerA(TableRessources.Magasin(), Classe) || TableRessources.Ligne().Nom[0] == 0)
        continue;
    }
    Libres.push_back(N);
  }
  return Libres;
}

// Writes the damage of resources of kind Genre on resources no earlier damage took (added to Prises);
// Ressource receives the record the verification finds it on. False when the base has none left or a
// write was refused.
bool EcrireSurRessources(uint32_t Genre, std::vector<uint32_t>& Prises, uint32_t& Ressource) {
  // Returns the row by value, so two resources can be held at once although the table has one
  // current row.
  const auto Copier = [](uint32_t N) {
    TRetourPosition Retour(TableRessources);
    XiAllerA(TableRessources.Magasin(), N);
    return TableRessources.Ligne();
  };
  switch (Genre) {
    case 26: {
      // The model's name must fit in a code for the two to collide.
      std::vector<uint32_t> Libres = RessourcesLibres(GR_Professeur, Prises);
      const auto Modele = std::find_if(Libres.begin(), Libres.end(), [&](uint32_t N) {
        return VueChaineCourte(Copier(N).Nom).size() <= LongueurCodeRessource;
      });
      if (Modele == Libres.end()) return false;
      // Read before the erase, which invalidates the iterator. Erasing A makes B another teacher:
      // with 4 and 7 free and a short enough name on 7 alone, A is 7 and B is 4.
      const uint32_t A = *Modele;
      Libres.erase(Modele);
      if (Libres.empty()) return false;
      const uint32_t B = Libres.front();
      // Made a string at once: the view points into the temporary copy, which is gone at the end
      // of this statement.
      const std::string Nom(VueChaineCourte(Copier(A).Nom));
      Prises.insert(Prises.end(), {A, B});
      Ressource = B;
      return Changer(TableRessources, B, [&](TypeRessource& L) {
        L.Nom[0] = 0;
        EcrireChaineCourte(L.Code, Nom);
      });
    }
    case 27: {
      const std::vector<uint32_t> Libres = RessourcesLibres(GR_Salle, Prises);
      if (Libres.size() < 2) return false;
      // The first room is only read; the second takes its name and code and gets a first name.
      const TypeRessource A = Copier(Libres[0]);
      Prises.insert(Prises.end(), {Libres[0], Libres[1]});
      Ressource = Libres[1];
      return Changer(TableRessources, Libres[1], [&](TypeRessource& L) {
        std::copy(std::begin(A.Nom), std::end(A.Nom), std::begin(L.Nom));
        std::copy(std::begin(A.Code), std::end(A.Code), std::begin(L.Code));
        EcrireChaineCourte(L.Prenom, "x");
      });
    }
    case 33: {
      const std::vector<uint32_t> Libres = RessourcesLibres(GR_Partie, Prises);
      // Each pair is tried once, in record order: three free parts give 1-2, 1-3, then 2-3. Pairs
      // of one class, with a common student or already linked are passed over, so the new link has
      // the lack of students as its defect.
      for (size_t i = 0; i < Libres.size(); ++i)
        for (size_t j = i + 1; j < Libres.size(); ++j) {
          const uint32_t A = Libres[i], B = Libres[j];
          // Declared for each pair, so that no student of an earlier pair carries over.
          std::set<uint32_t> ElevesA, ElevesB;
          uint8_t Obligatoire = 0;
          if (RessourceDeRattachementDe(A) == RessourceDeRattachementDe(B) ||
              PartiesOntElevesEnCommun(A, B, ElevesA, ElevesB) || LienPartieExiste(A, B, Obligatoire))
            continue;
          Prises.insert(Prises.end(), {A, B});
          Ressource = A;  // the first end of the first row in the links' order
          TRetourPosition Retour(TableLiensPartie);
          // A link is two rows, one each way. Each is blanked first, so the second takes nothing
          // from the first.
          for (const auto& [X, Y] : {std::pair{A, B}, std::pair{B, A}}) {
            TypeLienPartie& L = TableLiensPartie.Ligne();
            L = TypeLienPartie{};
            L.Ressource1 = X;
            L.Ressource2 = Y;
            if (!TableLiensPartie.Inserer()) return false;
          }
          return true;
        }
      return false;
    }
    default:
      return false;
  }
}

// No stamp on the damaged courses, stamping given back after.
class TSansMarquage {
 public:
  // The end of the guard turns stamping on, whatever it was before, so two of these must not be
  // nested.
  TSansMarquage() { SuspendreMarquageCours(false); }
  ~TSansMarquage() { SuspendreMarquageCours(true); }
  TSansMarquage(const TSansMarquage&) = delete;
  TSansMarquage& operator=(const TSansMarquage&) = delete;
};

}  // namespace

const std::vector<uint32_t>& GenresEndommageables() {
  // Built once from the list of damages, so it follows the same increasing order and cannot drift
  // from it.
  static const std::vector<uint32_t> Genres = [] {
    std::vector<uint32_t> G;
    for (const TypeDommage& D : Dommages()) G.push_back(D.Genre);
    return G;
  }();
  return Genres;
}

bool GenreEndommageable(uint32_t Genre) {
  return Dommage(Genre) != nullptr;
}

// Kind 11 gives 11 and 13, kind 4 gives 1 and 4, kind 2 gives itself alone. Sorted because a
// companion may come before or after the kind; empty for a kind that cannot be written.
std::vector<uint32_t> DefautsAttendus(uint32_t Genre) {
  const TypeDommage* D = Dommage(Genre);
  if (!D) return {};
  std::vector<uint32_t> Genres = D->Compagnons;
  Genres.push_back(Genre);
  std::sort(Genres.begin(), Genres.end());
  return Genres;
}

// A kind may be given several times: each time takes a new target. After a failure, Faits lists
// the damages that were written before it.
bool EndommagerBase(const std::vector<uint32_t>& Genres, std::string& Erreur,
                    std::vector<TypeEndommagement>* Faits) {
  Erreur.clear();
  if (Faits) Faits->clear();
  if (!TableCours.Existe() || !TableRelationsCours.Existe() || !TableRelationsParenteCours.Existe()) {
    Erreur = "no base is open";
    return false;
  }
  // Declared before the first write and alive to the end, so it covers every damage and each early
  // return.
  TSansMarquage SansMarquage;
  // One choice of targets for the whole call, or two damages could fall on the same course and
  // hide each other.
  TCibles Cibles;
  std::vector<uint32_t> RessourcesPrises;
  for (const uint32_t Genre : Genres) {
    const TypeDommage* D = Dommage(Genre);
    if (!D) {
      Erreur = "no damage of kind " + std::to_string(Genre) + " can be written";
      return false;
    }
    if (D->Cible == TypeCible::TC_Ressources) {
      uint32_t Ressource = 0;
      if (!EcrireSurRessources(Genre, RessourcesPrises, Ressource)) {
        Erreur = "the base has no resources left for a damage of kind " + std::to_string(Genre) + " (" +
                 D->Quoi + "), or it was refused";
        return false;
      }
      // The course record is 0 here: a damage of resources is reported on the resource alone.
      if (Faits) Faits->push_back({Genre, 0, Ressource});
      continue;
    }
    uint32_t N = 0, Second = 0;
    switch (D->Cible) {
      case TypeCible::TC_Simple:
        N = Cibles.Simple();
        break;
      case TypeCible::TC_DeuxSimples:
        N = Cibles.Simple();
        // The second course is sought only once there is a first. Clearing N when it is missing
        // brings both failures to the single test after the switch.
        Second = N ? Cibles.Simple() : 0;
        if (!Second) N = 0;
        break;
      case TypeCible::TC_DeuxSimplesCommuns:
        N = Cibles.Simple();
        Second = N ? Cibles.SimpleRencontrant(N) : 0;
        if (!Second) N = 0;
        break;
      case TypeCible::TC_Fractionne:
        N = Cibles.Fractionne();
        break;
      // Handled before the switch; the case keeps every target listed.
      case TypeCible::TC_Ressources:
        break;
    }
    if (N == 0) {
      Erreur =
          "the base has no course left for a damage of kind " + std::to_string(Genre) + " (" + D->Quoi + ")";
      return false;
    }
    if (!Ecrire(Genre, N, Second)) {
      Erreur = "the damage of kind " + std::to_string(Genre) + " was refused (" + D->Quoi + ")";
      return false;
    }
    if (Faits) Faits->push_back({Genre, N});
  }
  return true;
}

// Fait is filled only on success. The file is not touched before all checks of its contents have
// passed.
bool EndommagerFichierTable(const std::string& Fichier, uint32_t TailleLigne, TypeDommageFichier Dommage,
                            std::string& Erreur, TypeDommageFichierFait* Fait, uint32_t DecalageReference) {
  Erreur.clear();
  // A reference takes 4 bytes and must lie within the row: in a row of 20 bytes an offset of 16 is
  // accepted, 17 is not.
  if (TailleLigne == 0 || (Dommage == TypeDommageFichier::DF_ReferenceInconnue && DecalageReference + 4 > TailleLigne)) {
    Erreur = "no such row layout";
    return false;
  }
  std::string Octets;
  {
    // The block closes the file before it is opened again for writing.
    std::ifstream Entree(Fichier, std::ios::binary);
    if (!Entree) {
      Erreur = Fichier + " cannot be read";
      return false;
    }
    Octets.assign(std::istreambuf_iterator<char>(Entree), std::istreambuf_iterator<char>());
  }
  TypeDommageFichierFait F;
  F.TailleAvant = Octets.size();
  // A partial row at the end is not counted: 1050 bytes in rows of 100 give 10.
  const size_t Lignes = Octets.size() / TailleLigne;  // the filler included
  // The slots past the filler that hold a row.
  std::vector<size_t> Occupes;
  // A slot is free when all its bytes are 0xFF. With rows of 100 bytes, slot 2 holds a row if the
  // first other byte from 200 on lies before 300; a search that finds nothing gives a huge
  // position, hence free.
  for (size_t k = 1; k < Lignes; ++k)
    if (Octets.find_first_not_of('\xFF', k * TailleLigne) < (k + 1) * TailleLigne) Occupes.push_back(k);
  // Points into Octets, so the result must not be used after a resize.
  const auto Ligne = [&](size_t k) { return Octets.data() + k * TailleLigne; };
  switch (Dommage) {
    case TypeDommageFichier::DF_CoupeDansLigne:
    case TypeDommageFichier::DF_CoupeEntreLignes: {
      if (Lignes < 3) {
        Erreur = Fichier + " holds too few rows to be cut";
        return false;
      }
      // Nine rows of 100 bytes are cut to 400 between rows, or to 450 inside one. The minimum of
      // three slots leaves at least the filler.
      size_t Taille = (Lignes / 2) * TailleLigne;
      if (Dommage == TypeDommageFichier::DF_CoupeDansLigne) Taille += TailleLigne / 2;
      Octets.resize(Taille);
      break;
    }
    case TypeDommageFichier::DF_OctetsInverses:
    case TypeDommageFichier::DF_LigneSupprimee:
    case TypeDommageFichier::DF_ReferenceInconnue:
      if (Occupes.empty()) {
        Erreur = Fichier + " holds no row";
        return false;
      }
      // Slots are numbered with the filler as 0, so the first that can be damaged is 1.
      F.Slot = static_cast<uint32_t>(Occupes[0]);
      if (Dommage == TypeDommageFichier::DF_OctetsInverses)
        for (size_t i = 0; i < TailleLigne; ++i) Ligne(Occupes[0])[i] = static_cast<char>(~Ligne(Occupes[0])[i]);
      else if (Dommage == TypeDommageFichier::DF_LigneSupprimee)
        std::memset(Ligne(Occupes[0]), 0xFF, TailleLigne);
      else  // a slot far past the end of any file of the base
        EcrireLE<uint32_t>(reinterpret_cast<uint8_t*>(Ligne(Occupes[0])) + DecalageReference, 0x7FFFFFF0u);
      break;
    case TypeDommageFichier::DF_LigneEnDouble:
      if (Occupes.size() < 2) {
        Erreur = Fichier + " holds fewer than two rows";
        return false;
      }
      // The last two rows: a base's first rows are its blank default rows, which a load that lost one
      // makes again, where a real row lost takes the rows naming it along.
      F.Slot = static_cast<uint32_t>(Occupes.back());
      // The last row is overwritten and lost, and the file keeps its size. The two need not be
      // neighbours: with slots 3, 5 and 9 in use, 5 is copied over 9.
      std::memcpy(Ligne(Occupes.back()), Ligne(Occupes[Occupes.size() - 2]), TailleLigne);
      break;
    case TypeDommageFichier::DF_FichierVide:
      // Needs no row, so it works on a file of any size.
      Octets.clear();
      break;
  }
  std::ofstream Sortie(Fichier, std::ios::binary | std::ios::trunc);
  Sortie.write(Octets.data(), static_cast<std::streamsize>(Octets.size()));
  // The flush sends the last bytes out here, where a failure can still be reported; the destructor
  // would say nothing.
  if (!Sortie.flush()) {
    Erreur = Fichier + " cannot be written";
    return false;
  }
  F.TailleApres = Octets.size();
  if (Fait) *Fait = F;
  return true;
}

// Reads kinds separated by commas, as in "3,11,20", and keeps their order and repeats. On an
// error, Genres still holds the kinds read before it.
bool LireGenresDefauts(std::string_view Texte, std::vector<uint32_t>& Genres, std::string& Erreur) {
  Genres.clear();
  Erreur.clear();
  size_t Debut = 0;
  while (true) {
    // Without a further comma the search gives a huge position, which the minimum brings back to
    // the end of the text.
    const size_t Fin = std::min(Texte.find(',', Debut), Texte.size());
    const std::string_view Mot = Texte.substr(Debut, Fin - Debut);
    uint32_t Genre = 0;
    const auto [Apres, Code] = std::from_chars(Mot.data(), Mot.data() + Mot.size(), Genre);
    // The whole word must be a number: "3x" stops early, "-1" and " 3" do not start, and a value
    // over 32 bits gives an error code. An empty word is refused too, so an empty text, "3,,4" and
    // "3," all fail.
    if (Mot.empty() || Code != std::errc() || Apres != Mot.data() + Mot.size()) {
      Erreur = "\"" + std::string(Mot) + "\" is not a defect kind";
      return false;
    }
    if (!GenreEndommageable(Genre)) {
      Erreur = "no damage of kind " + std::to_string(Genre) + " can be written";
      return false;
    }
    Genres.push_back(Genre);
    if (Fin == Texte.size()) return true;
    Debut = Fin + 1;
  }
}

}  // namespace generateur
