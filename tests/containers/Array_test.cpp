/*
 * Checks arrays whose cells may be empty, from single cells up to whole arrays, traces and saved
 * streams. Two numberings run through the tests: a cell index counts holes, a logical position
 * counts occupied cells only. Storage operations are replayed on a plain vector of optional
 * values, and the real array must agree with it on capacity, occupancy, values and positions.
 * Later tests build byte strings by hand to pin the saved form and the refusal of bad streams. The
 * last part runs the same sorted, unsorted and save scenarios over a list of element types,
 * relying on sample values that increase with their number.
 */
#include "containers/Array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "containers/ArrayOfChaines.h"
#include "containers/ArrayOfDuree.h"
#include "containers/ArrayOfNombres.h"
#include "containers/ArrayOfReferences.h"
#include "runtime/Serialisation.h"
#include "tests/containers/OutilsTableaux.h"
#include "tests/runtime/FormeOctets.h"

namespace {

// Writes each value into its cell.
void Remplir(TArrayOfCardinal& T, std::initializer_list<std::pair<int32_t, uint32_t>> Cellules) {
  // SetCellule takes the value first and the cell second, the reverse of the order in the pair.
  for (const auto& [Indice, Valeur] : Cellules) T.SetCellule(Valeur, Indice);
}

// --- storage and positions -------------------------------------------------------------------------

TEST(Array, CapaciteParPagesEntieres) {
  struct Cas {
    int32_t ParPage, Demande, Capacite;
  };
  // The capacity is the request rounded up to a multiple of the page size: 5 cells in pages of 4
  // give 8, while 4 stay 4. A negative request counts as 0.
  for (const Cas& C :
       {Cas{4, 5, 8}, Cas{4, 4, 4}, Cas{4, 0, 0}, Cas{1, 7, 7}, Cas{32, 1, 32}, Cas{3, -2, 0}}) {
    TArrayOfCardinal T(C.ParPage);
    T.SetNombreTotalElements(C.Demande);
    EXPECT_EQ(T.GetNombreTotalElements(), C.Capacite) << C.ParPage << " " << C.Demande;
  }
  // A write beyond the capacity and an insertion into a full array add whole pages.
  TArrayOfCardinal T(4);
  // Cell 9 needs 10 cells, hence three pages of 4. Only one of the 12 is occupied, and
  // GetNombreElements counts occupied cells.
  T.SetCellule(1, 9);
  EXPECT_EQ(T.GetNombreTotalElements(), 12);
  EXPECT_EQ(T.GetNombreElements(), 1);
  TArrayOfCardinal Plein(4);
  Remplir(Plein, {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
  // The array is full at 4 cells, so the insertion first needs a fifth and gets a page of 4 more;
  // the values from cell 1 on then move right by one.
  Plein.Inserer(9, 1, true);
  EXPECT_EQ(Plein.GetNombreTotalElements(), 8);
  EXPECT_EQ(Elements(Plein), (std::vector<uint32_t>{1, 9, 2, 3, 4}));
  // Capacity 0 drops every cell.
  Plein.SetNombreTotalElements(0);
  EXPECT_EQ(Plein.GetNombreElements(), 0);
  EXPECT_THROW(TArrayOfCardinal(0), std::invalid_argument);
  // Rounding 2147483647 up to pages of 4 gives 2147483648, which an int32_t cannot hold.
  EXPECT_THROW(T.SetNombreTotalElements(std::numeric_limits<int32_t>::max()), std::length_error);
}

TEST(Array, PositionsEtCellules) {
  TArrayOfCardinal T(8);
  Remplir(T, {{1, 10}, {3, 30}, {4, 40}, {6, 60}});
  EXPECT_EQ(Cellules(T), ".x.xx.x.");
  // The elements lie in cells 1, 3, 4 and 6. A negative position answers -1, and a position past
  // the last element answers the capacity, 8.
  const std::pair<int32_t, int32_t> Physiques[] = {{-1, -1}, {0, 1}, {1, 3}, {2, 4}, {3, 6}, {4, 8}, {10, 8}};
  for (const auto& [Position, Indice] : Physiques) EXPECT_EQ(T.IndicePhysique(Position), Indice) << Position;
  // The position of a cell is the number of occupied cells up to and including it, minus one. An
  // empty cell therefore answers for the element before it: cell 2 gives 0, and cell 0, with
  // nothing before it, gives -1.
  const std::pair<int32_t, int32_t> Logiques[] = {{-5, -1}, {0, -1}, {1, 0}, {2, 0},
                                                  {3, 1},   {6, 3},  {7, 3}, {100, 3}};
  for (const auto& [Indice, Position] : Logiques) EXPECT_EQ(T.PositionLogique(Indice), Position) << Indice;
  EXPECT_EQ(T.PremiereCelluleLibre(), 0);
  EXPECT_EQ(T.CelluleLibreSuivante(1), 2);
  EXPECT_EQ(T.CelluleLibreSuivante(7), 4);  // none after the last cell: the count
  EXPECT_EQ(T.CelluleLibreApres(7), 8);     // ... or the capacity
  EXPECT_EQ(T.GetElement(2), 40u);
  // The last argument chooses the numbering: true for a cell, false for a position. Cell 3 holds
  // 30 and compares equal, cell 2 is empty and answers -2, and position 0 holds 10, so 30 is
  // greater.
  EXPECT_EQ(T.ComparerElement(30, 3, true), 0);
  EXPECT_EQ(T.ComparerElement(30, 2, true), -2);
  EXPECT_EQ(T.ComparerElement(30, 0, false), 1);
  // Without any element the answer is -1, not a position past the end; Comparer below asks for
  // that position only when there is an element.
  EXPECT_EQ(TArrayOfCardinal().IndicePhysique(0), -1);
}

// Cell access outside the cells changes nothing and reads the zero value.
TEST(Array, AccesHorsDesCellules) {
  TArrayOfCardinal T(4);
  Remplir(T, {{0, 5}, {1, 6}});
  EXPECT_EQ(T.GetElement(-1), 0u);
  EXPECT_EQ(T.GetElement(2), 0u);
  EXPECT_EQ(T.GetCellule(1000), 0u);
  // Each of these calls has an index that is negative or past the 4 cells. A plain write past the
  // capacity is not among them, since it enlarges the array instead.
  T.SetCellule(9, -1);
  T.Inserer(9, -3, true);
  T.Deplacer(0, -1, true);
  T.Deplacer(7, 0, true);
  T.Echanger(0, 9, true);
  T.Retirer(-4, true);
  EXPECT_FALSE(T.Supprimer(-1, true));
  EXPECT_EQ(Elements(T), (std::vector<uint32_t>{5, 6}));
  EXPECT_EQ(Cellules(T), "xx..");
}

// A model of the cells, to hold the storage's operations against: occupancy, values, positions.
struct TModele {
  int32_t ParPage;
  bool Dynamique;
  std::vector<std::optional<int32_t>> Cellules;

  // Gives the last occupied cell, or -1 when there is none, so that Dernier() + 1 is the number of
  // cells in use, holes included.
  int32_t Dernier() const {
    for (int32_t i = static_cast<int32_t>(Cellules.size()) - 1; i >= 0; --i)
      if (Cellules[static_cast<size_t>(i)]) return i;
    return -1;
  }
  // Rounds up by integer division: for 5 cells in pages of 4, (5 + 3) / 4 * 4 = 8. A smaller size
  // drops the contents of the cells cut off.
  void Capacite(int32_t N) { Cellules.resize(static_cast<size_t>((N + ParPage - 1) / ParPage * ParPage)); }
  // Shrinks to the pages that reach the last element; an empty model goes down to capacity 0.
  void Ajuster() { Capacite(Dernier() + 1); }
  int32_t Taille() const { return static_cast<int32_t>(Cellules.size()); }
  // A negative index is ignored, while one past the end adds the pages needed to reach it.
  void Poser(int32_t v, int32_t i) {
    if (i < 0) return;
    if (i >= Taille()) Capacite(i + 1);
    Cellules[static_cast<size_t>(i)] = v;
  }
  // Empties the cell and leaves the others where they are. A dynamic model readjusts its capacity
  // even when the index was out of range, since the adjustment does not depend on the removal.
  void Retirer(int32_t i) {
    if (i >= 0 && i < Taille()) Cellules[static_cast<size_t>(i)].reset();
    if (Dynamique) Ajuster();
  }
  // Takes the cell itself away, so later cells move left by one. It refuses an index past the last
  // element. The result tells whether the cell held a value: on x.xx, deleting cell 1 gives xxx.
  // and returns false, although the cells did move.
  bool Supprimer(int32_t i) {
    if (i < 0 || i >= Taille() || i > Dernier()) return false;
    // Nothing follows the last element, so this is a mere removal, and the capacity shrinks only
    // in a dynamic model.
    if (i == Dernier()) {
      Cellules[static_cast<size_t>(i)].reset();
      if (Dynamique) Ajuster();
      return true;
    }
    const bool Occupee = Cellules[static_cast<size_t>(i)].has_value();
    Cellules.erase(Cellules.begin() + i);
    Cellules.emplace_back();
    // Once cells have moved, the capacity follows the last element in both modes, unlike in the
    // branch above.
    Ajuster();
    return Occupee;
  }
  void Inserer(int32_t v, int32_t p) {
    if (p < 0) return;
    // A last cell in use means no spare cell, so a page is added before anything moves. This also
    // covers a model of capacity 0, where both sides are 0.
    if (Taille() == Dernier() + 1) Capacite(Taille() + 1);
    if (p < Taille() && p <= Dernier()) {
      if (Dernier() + 1 >= Taille()) Capacite(Taille() + 1);
      // Cells from p on move right even when cell p is empty. The cell that pop_back drops is
      // empty, because the last cell is free at this point, so no value is lost.
      Cellules.insert(Cellules.begin() + p, std::nullopt);
      Cellules.pop_back();
    }
    Poser(v, p);
  }
  // Swaps occupancy along with the value, so a hole can change places with an element. The
  // capacity is left alone even in a dynamic model.
  void Echanger(int32_t p, int32_t q) {
    if (p >= 0 && q >= 0 && p < Taille() && q < Taille()) std::swap(Cellules[size_t(p)], Cellules[size_t(q)]);
  }
  // Packs the values to the front in their order, then trims the capacity in either mode.
  void Compacter() {
    std::vector<std::optional<int32_t>> Pleines;
    bool Trou = false;
    for (int32_t i = 0; i <= Dernier(); ++i) {
      if (Cellules[size_t(i)])
        Pleines.push_back(Cellules[size_t(i)]);
      else
        Trou = true;
    }
    // Empty cells after the last element are not holes: with only those, the capacity stays as it
    // is.
    if (!Trou) return;
    std::fill(Cellules.begin(), Cellules.end(), std::nullopt);
    std::copy(Pleines.begin(), Pleines.end(), Cellules.begin());
    Ajuster();
  }
};

// Walks the model once and derives from it what the array must answer. The ASSERT macros need a
// void function and leave only this one when they fail, so the calling test has to look for the
// failure itself.
void Comparer(const TArrayOfInteger& T, const TModele& M, int Pas) {
  ASSERT_EQ(T.GetNombreTotalElements(), M.Taille()) << "pas " << Pas;
  std::vector<int32_t> Positions;
  // Starts at the capacity, which is also the answer expected when no cell is empty; the first
  // empty cell met replaces it.
  int32_t Premiere = M.Taille();
  for (int32_t i = 0; i < M.Taille(); ++i) {
    const auto& C = M.Cellules[size_t(i)];
    ASSERT_EQ(T.CelluleLibre(i), !C.has_value()) << "pas " << Pas << " cellule " << i;
    if (C) {
      ASSERT_EQ(T.GetCellule(i), *C) << "pas " << Pas << " cellule " << i;
      Positions.push_back(i);
    } else if (Premiere == M.Taille()) {
      Premiere = i;
    }
    // Checked for empty cells too, where the expected position is that of the last element before
    // the cell.
    ASSERT_EQ(T.PositionLogique(i), static_cast<int32_t>(Positions.size()) - 1) << "pas " << Pas;
  }
  ASSERT_EQ(T.GetNombreElements(), static_cast<int32_t>(Positions.size())) << "pas " << Pas;
  ASSERT_EQ(T.PremiereCelluleLibre(), Premiere) << "pas " << Pas;
  for (size_t p = 0; p < Positions.size(); ++p)
    ASSERT_EQ(T.IndicePhysique(int32_t(p)), Positions[p]) << "pas " << Pas;
  if (!Positions.empty()) {
    ASSERT_EQ(T.IndicePhysique(int32_t(Positions.size())), M.Taille());
  }
}

// Random writes, removals, deletions, insertions, exchanges and compactions, held step by step
// against the model: capacity by pages, occupancy, values, positions and the first empty cell.
TEST(Array, ModeleDesCellules) {
  for (bool Dynamique : {false, true}) {
    // Fixed seeds make each run draw the same sequence, so a failing step number can be
    // reproduced.
    std::mt19937 Alea(Dynamique ? 7 : 11);
    TArrayOfInteger T(4, Dynamique);
    TModele M{4, Dynamique, {}};
    SuivreModele(T, M, Alea, [](auto& Tableau, auto& Modele, int Pas) { Comparer(Tableau, Modele, Pas); });
    // A fatal failure in Comparer does not stop this test by itself; without this check the second
    // mode would run after a failure in the first.
    if (HasFatalFailure()) return;
  }
}

TEST(Array, SupprimerUneCelluleVide) {
  TArrayOfCardinal T(4);
  Remplir(T, {{0, 1}, {2, 3}, {3, 4}});
  // The result is false because the cell held nothing, yet the cell is gone: x.xx becomes xxx.
  EXPECT_FALSE(T.Supprimer(1, true));
  EXPECT_EQ(Cellules(T), "xxx.");
  EXPECT_EQ(Elements(T), (std::vector<uint32_t>{1, 3, 4}));
  EXPECT_TRUE(T.Supprimer(0, false));
  EXPECT_EQ(Elements(T), (std::vector<uint32_t>{3, 4}));
}

TEST(Array, CompactageEtRetraitDynamique) {
  TArrayOfCardinal T(4);
  for (uint32_t i = 0; i < 10; ++i) T.Ajouter(i);
  // Cells 1, 3, 5 and 9 become holes and the 12 cells stay, the array not being dynamic.
  // Compacting leaves 6 elements, which fit in two pages.
  for (int32_t Indice : {1, 3, 5, 9}) T.Retirer(Indice, true);
  EXPECT_EQ(T.GetNombreTotalElements(), 12);
  T.Compacter();
  EXPECT_EQ(Elements(T), (std::vector<uint32_t>{0, 2, 4, 6, 7, 8}));
  EXPECT_EQ(Cellules(T), "xxxxxx..");

  TArrayOfCardinal D(4, true);
  for (uint32_t i = 0; i < 10; ++i) D.Ajouter(i);
  // Removing cell 9 leaves cell 8 as the last, and 9 cells still need three pages. Removing cell 8
  // leaves 8 cells, exactly two pages.
  D.Retirer(9, true);
  D.Retirer(8, true);
  EXPECT_EQ(D.GetNombreTotalElements(), 8);
  // In an unsorted dynamic array a removal in the middle leaves a hole; the sorted dynamic array
  // tested below closes it instead.
  D.Retirer(2, false);
  EXPECT_EQ(Cellules(D), "xx.xxxxx");
}

// --- sorted arrays -----------------------------------------------------------------------------------

TEST(Array, TableauTrie) {
  TArrayOfInteger T(4);
  T.SetToujoursTrie(true);
  // Starts away from 0, so the 0 expected next shows that a failed search writes the position as
  // well.
  int32_t Position = 7;
  EXPECT_FALSE(T.Rechercher(5, Position));
  EXPECT_EQ(Position, 0);
  EXPECT_EQ(T.Ajouter(5), 0);
  for (int32_t v : {9, -3, 7, 5}) T.Ajouter(v);
  EXPECT_EQ(Elements(T), (std::vector<int32_t>{-3, 5, 5, 7, 9}));
  // A failed search in a sorted array gives the place to insert: 6 belongs before 7, at position 3
  // of -3, 5, 5, 7, 9.
  EXPECT_FALSE(T.Rechercher(6, Position));
  EXPECT_EQ(Position, 3);
  T.SetAvecDoublons(false);
  EXPECT_TRUE(T.GetAvecDoublons()) << "duplicates present";
  T.RetirerValeur(5);  // either 5: a hole among the elements
  EXPECT_EQ(Elements(T), (std::vector<int32_t>{-3, 5, 7, 9}));
  // The search may have found the 5 in cell 1 or the one in cell 2. If position 1 is still in cell
  // 1, the hole is cell 2, otherwise it is cell 1.
  EXPECT_EQ(T.PremiereCelluleLibre(), T.IndicePhysique(1) == 1 ? 2 : 1);
  // A write while a hole lies among the elements ends the order.
  T.SetCellule(1, 5);
  EXPECT_FALSE(T.GetToujoursTrie());

  TArrayOfInteger S(4);
  for (int32_t v : {3, 1, 2}) S.Ajouter(v);
  S.Retirer(1, true);
  // Sorting packs the elements as well: 3, hole, 2 becomes 2, 3 in the first two cells.
  S.SetToujoursTrie(true);
  EXPECT_EQ(Elements(S), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(Cellules(S), "xx..");
  S.SetAvecDoublons(false);
  EXPECT_FALSE(S.GetAvecDoublons());
  EXPECT_EQ(S.Ajouter(3), -1);
  EXPECT_EQ(Elements(S), (std::vector<int32_t>{2, 3}));
  // Changing the direction of a sorted array reorders it at once, and the next addition uses the
  // new order: 10 goes to position 0.
  S.SetTriInverse(true);
  EXPECT_EQ(Elements(S), (std::vector<int32_t>{3, 2}));
  EXPECT_EQ(S.Ajouter(10), 0);
  EXPECT_EQ(Elements(S), (std::vector<int32_t>{10, 3, 2}));

  // Sorted and dynamic: a removal deletes the cell and the capacity follows the last element.
  TArrayOfInteger D(2, true);
  D.SetToujoursTrie(true);
  for (int32_t v : {1, 2, 3, 4, 5}) D.Ajouter(v);
  // Five elements in pages of 2 take 6 cells. After this deletion four remain in 4 cells; position
  // 3 then holds 5, and the last three still need two pages.
  D.Retirer(0, false);
  D.Retirer(3, false);
  EXPECT_EQ(Elements(D), (std::vector<int32_t>{2, 3, 4}));
  EXPECT_EQ(D.GetNombreTotalElements(), 4);
  EXPECT_TRUE(D.GetToujoursTrie());
}

// A comparison that is not an order keeps the sort inside the array and its elements in it.
TEST(Array, TriSansOrdreStrict) {
  std::mt19937 Alea(3);
  TArrayOfDouble T(16);
  std::vector<double> Finis;
  for (int i = 0; i < 2000; ++i) {
    if (Alea() % 3 == 0) {
      // NaN equals no value, itself included, under the language's comparison, so these elements
      // are only counted and the finite ones kept aside for checking.
      T.Ajouter(std::nan(""));
    } else {
      // Neighbours within 1e-9 of each other: equality is not transitive.
      Finis.push_back((Alea() % 500) * 0.6e-9);
      T.Ajouter(Finis.back());
    }
  }
  // 2000 elements are exactly 125 pages of 16, so a sort that needed a spare cell inside the array
  // would show up as a changed capacity.
  const int32_t Capacite = T.GetNombreTotalElements();
  T.SetToujoursTrie(true);
  EXPECT_EQ(T.GetNombreTotalElements(), Capacite);
  std::vector<double> Apres;
  int NaN = 0;
  for (double v : Elements(T)) std::isnan(v) ? ++NaN : (Apres.push_back(v), 0);
  EXPECT_EQ(NaN, 2000 - static_cast<int>(Finis.size()));
  // Tolerant equality leaves the order of close neighbours open, so both lists are sorted strictly
  // and compared as collections: no value may be lost, doubled or altered.
  std::sort(Finis.begin(), Finis.end());
  std::sort(Apres.begin(), Apres.end());
  EXPECT_EQ(Apres, Finis);

  TArrayOfDouble Nans(64);
  for (int i = 0; i < 3000; ++i) Nans.Ajouter(std::nan(""));
  Nans.SetToujoursTrie(true);
  EXPECT_EQ(Nans.GetNombreElements(), 3000);
  int32_t Position;
  // Among NaN elements no exact place is meaningful; the position must merely be written and lie
  // between 0 and the number of elements.
  EXPECT_FALSE(Nans.Rechercher(1.0, Position));
  EXPECT_GE(Position, 0);
  EXPECT_LE(Position, 3000);
}

TEST(Array, EchangerEtDeplacer) {
  struct Cas {
    int32_t De, Vers;
    std::vector<uint32_t> Attendu;
  };
  // The element lands in front of the one that stood at Vers. Moving forward it therefore ends one
  // place earlier: from 0 to 2, the values 1, 2, 3, 4 become 2, 1, 3, 4. Moving backward it ends
  // at Vers itself.
  for (const Cas& C :
       {Cas{0, 2, {2, 1, 3, 4}}, Cas{3, 0, {4, 1, 2, 3}}, Cas{1, 3, {1, 3, 2, 4}}, Cas{2, 2, {1, 2, 3, 4}}}) {
    TArrayOfCardinal T(4);
    Remplir(T, {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
    T.Deplacer(C.De, C.Vers, false);
    EXPECT_EQ(Elements(T), C.Attendu) << C.De << " -> " << C.Vers;
  }
  // An empty cell moves as an empty cell.
  TArrayOfCardinal T(4);
  Remplir(T, {{0, 1}, {2, 3}});
  // The cells hold 1, hole, 3, hole. Moving the hole to the front pushes 1 into cell 1; the
  // exchange below then brings 3 to cell 0 and the hole to cell 2.
  T.Deplacer(1, 0, true);
  EXPECT_EQ(Cellules(T), ".xx.");
  T.Echanger(0, 2, true);
  EXPECT_EQ(Cellules(T), "xx..");
  EXPECT_EQ(Elements(T), (std::vector<uint32_t>{3, 1}));
}

// --- whole arrays ------------------------------------------------------------------------------------

TEST(Array, ComparaisonDeTableaux) {
  struct Cas {
    std::vector<uint32_t> A, B;
    bool InverseA, InverseB;
    int8_t Attendu;
  };
  // Elements are compared in turn and a shorter array comes first when it is a prefix. The reverse
  // flag of the left array inverts the result, that of the right one does not, and equality stays
  // 0 either way.
  const Cas Table[] = {
      {{1, 2}, {1, 2, 3}, false, false, -1}, {{1, 2}, {1, 2, 3}, true, false, 1},
      {{1, 2}, {1, 2}, false, false, 0},     {{1, 3}, {1, 2, 9}, false, false, 1},
      {{1, 3}, {1, 2, 9}, false, true, 1},   {{}, {}, true, true, 0},
  };
  for (const Cas& C : Table) {
    TArrayOfCardinal A, B;
    for (uint32_t v : C.A) A.Ajouter(v);
    for (uint32_t v : C.B) B.Ajouter(v);
    A.SetTriInverse(C.InverseA);
    B.SetTriInverse(C.InverseB);
    EXPECT_EQ(A.Comparer(B), C.Attendu);
  }
  TArrayOfCardinal A;
  TArrayOfInteger B;
  // Both arrays are TCustomArray, so a mismatch of element types shows up only at run time, as a
  // failed cast.
  EXPECT_THROW(A.Comparer(B), std::bad_cast);
  EXPECT_THROW(A.Assigner(B, nullptr), std::bad_cast);
  EXPECT_THROW(A.AjouterTableau(B), std::bad_cast);
}

// Passed to Assigner as its parameter, it keeps the indices received, in order of arrival.
class TIndicesRecus : public TObjetInterfacable, public IIndiceAssignation {
 public:
  void SetIndice(int32_t Indice) override { Indices.push_back(Indice); }
  std::vector<int32_t> Indices;
};

TEST(Array, AssignerEtTableauxEntiers) {
  TArrayOfCardinal Source(4);
  Remplir(Source, {{1, 10}, {3, 30}, {5, 50}});
  Source.SetParametreComparaison(7);
  Source.SetTailleMaximum(99);
  Source.SetAvecDoublons(false);
  TArrayOfCardinal Copie(2);
  Remplir(Copie, {{0, 1}, {1, 2}});
  TIndicesRecus Parametre;
  // Assigning writes over the target without emptying it: cell 1 changes from 2 to 10, while cell
  // 0 has no counterpart in the source. Page size, comparison parameter and duplicate rule are
  // taken over, the maximum size is not.
  Copie.Assigner(Source, &Parametre);
  EXPECT_EQ(Parametre.Indices, (std::vector<int32_t>{1, 3, 5}));
  EXPECT_EQ(Copie.GetElementsParPage(), 4);
  EXPECT_EQ(Copie.GetParametreComparaison(), 7);
  EXPECT_FALSE(Copie.GetAvecDoublons());
  EXPECT_EQ(Copie.GetTailleMaximum(), 2147483647);
  EXPECT_EQ(Cellules(Copie), "xx.x.x..");  // cell 0 keeps its element
  EXPECT_EQ(Elements(Copie), (std::vector<uint32_t>{1, 10, 30, 50}));

  TArrayOfCardinal Autre(4);
  Remplir(Autre, {{0, 30}, {1, 60}});
  // 60 takes the first hole, cell 2, and so comes before 30 and 50 in the order of positions.
  Copie.AjouterTableau(Autre);  // 30 is refused: no duplicates
  EXPECT_EQ(Elements(Copie), (std::vector<uint32_t>{1, 10, 60, 30, 50}));
  Copie.RetirerTableau(Autre);
  EXPECT_EQ(Elements(Copie), (std::vector<uint32_t>{1, 10, 50}));
  // With duplicates refused, adding the array to itself leaves the three elements as they were.
  Copie.AjouterTableau(Copie);
  EXPECT_EQ(Copie.GetNombreElements(), 3);

  auto Cree = TArrayOfCardinal::CreerTableau(8, true, false);
  EXPECT_EQ(Cree->GetElementsParPage(), 8);
  EXPECT_TRUE(Cree->GetDynamique());
}

// --- tracing -----------------------------------------------------------------------------------------

TEST(Array, Trace) {
  TArrayOfCardinal T(4);
  Remplir(T, {{0, 7}, {2, 4294967295u}});
  TCustomTraceur Traceur;
  // Each nested block is indented by two more spaces. The hole in cell 1 leaves no line, and
  // 4294967295 must not appear as a negative number.
  EXPECT_EQ(T.Tracer(false, &Traceur),
            "TArrayOfCardinal\r\n"
            "  LibererElements = False\r\n"
            "  Dynamique = False\r\n"
            "  AvecDoublons = True\r\n"
            "  ToujoursTrie = False\r\n"
            "  TriInverse = False\r\n"
            "  ElementsParPage = 4\r\n"
            "  NombreTotalElements = 4\r\n"
            "  NombreElements = 2\r\n"
            "  CARDINAL\r\n"
            "    Valeur = 7\r\n"
            "  CARDINAL\r\n"
            "    Valeur = 4294967295\r\n");
  EXPECT_EQ(Traceur.Niveau(), 0);
  EXPECT_EQ(TCustomArray::DecrireTableau(nullptr, true), "NULL");
  EXPECT_EQ(TCustomArray::DecrireTableau(&T, false), "");
  EXPECT_EQ(TCustomArray::DecrireTableau(&T, true).rfind("TArrayOfCardinal\r\n", 0), 0u);
  T.SetTracable(false);
  EXPECT_EQ(T.Tracer(false, &Traceur), "");
  EXPECT_EQ(T.TracerProprietes(&Traceur), "");
  EXPECT_EQ(Interroger<ITracable>(static_cast<TCustomArray*>(&T)), static_cast<ITracable*>(&T));
}

// Has no trace of its own, so as an array element it yields just the TObject line.
class TObjetMuet : public TObjetInterfacable {
  KY_CLASSE(TObjetMuet, TObjetInterfacable)
};

// One element of each type, traced: its block and its value line.
TEST(Array, TracesDesElements) {
  TObjetMuet Muet;
  const TypeDureeStockee Duree{1.5, nullptr};
  // Floating values use a decimal comma, the duration a point. 0.1f shows its single-precision
  // error once written with 15 digits. Day 45000 prints without a time, and the added half day
  // prints as noon. The wide string comes out as Windows-1252 bytes, where the third character has
  // no code and becomes a question mark.
  const std::pair<std::function<std::string(TCustomTraceur*)>, std::string> Table[] = {
      {[](auto* T) { return TMethodesCardinal::Tracer(7, false, T); }, "CARDINAL\r\n  Valeur = 7\r\n"},
      {[](auto* T) { return TMethodesInteger::Tracer(-5, false, T); }, "INTEGER\r\n  Valeur = -5\r\n"},
      {[](auto* T) { return TMethodesInt64::Tracer(-9000000000, false, T); },
       "INT64\r\n  Valeur = -9000000000\r\n"},
      {[](auto* T) { return TMethodesBooleen::Tracer(true, false, T); }, "Booleen\r\n  Valeur = True\r\n"},
      {[](auto* T) { return TMethodesDouble::Tracer(-1.5, false, T); }, "Double\r\n  Valeur = -1,5\r\n"},
      {[](auto* T) { return TMethodesReal::Tracer(1e-6, false, T); }, "Real\r\n  Valeur = 1E-6\r\n"},
      {[](auto* T) { return TMethodesSingle::Tracer(0.1f, false, T); },
       "Single\r\n  Valeur = 0,100000001490116\r\n"},
      {[](auto* T) { return TMethodesTDateTime::Tracer(45000.5, false, T); },
       "TDateTime\r\n  Valeur = 15/03/2023 12:00:00\r\n"},
      {[](auto* T) { return TMethodesTDateTime::Tracer(45000, false, T); },
       "TDateTime\r\n  Valeur = 15/03/2023\r\n"},
      {[&](auto* T) { return TMethodesDuree::Tracer(Duree, false, T); },
       "TypeDureeStockee\r\n  Valeur = 1.5 soit 1 jour 12 heures\r\n"},
      {[](auto* T) { return TMethodesString::Tracer("abc", false, T); }, "STRING\r\n  Valeur = abc\r\n"},
      {[](auto* T) { return TMethodesWideString::Tracer(u"\u00e9\u20ac\u0101", false, T); },
       "WideString\r\n  Valeur = \xE9\x80?\r\n"},
      {[](auto* T) { return TMethodesClasses::Tracer(&ClasseDe<TArrayOfCardinal>(), false, T); },
       "TClass\r\n  Classe = TArrayOfCardinal\r\n"},
      {[](auto* T) { return TMethodesClasses::Tracer(nullptr, false, T); }, "TClass\r\n  Classe = NIL\r\n"},
      {[](auto* T) { return TMethodesIInterface::Tracer(nullptr, false, T); }, "IInterface\r\n"},
      {[&](auto* T) { return TMethodesTObject::Tracer(&Muet, true, T); }, "TObject\r\n"},
      {[](auto* T) {
         // An object that can be traced adds its own block one level deeper. The default page size
         // of 32 explains the capacity for a single element.
         TArrayOfInteger Interne;
         Interne.Ajouter(3);
         return TMethodesTObject::Tracer(&Interne, true, T);
       },
       "TObject\r\n  TArrayOfInteger\r\n    LibererElements = False\r\n    Dynamique = False\r\n"
       "    AvecDoublons = True\r\n    ToujoursTrie = False\r\n    TriInverse = False\r\n"
       "    ElementsParPage = 32\r\n    NombreTotalElements = 32\r\n    NombreElements = 1\r\n"
       "    INTEGER\r\n      Valeur = 3\r\n"},
  };
  for (const auto& [Tracer, Attendu] : Table) {
    TCustomTraceur Traceur;
    EXPECT_EQ(Tracer(&Traceur), Attendu);
    // A level other than 0 would mean that a block was opened and not closed, which would shift
    // whatever is traced next.
    EXPECT_EQ(Traceur.Niveau(), 0);
  }
}

// Each type's own equality and order.
TEST(Array, ComparaisonsDesElements) {
  const double NaN = std::nan("");
  const double Infini = std::numeric_limits<double>::infinity();
  TObjetMuet Un, Deux;
  // Left is the actual result, right the expected one. 4294967295 must compare as unsigned, and 2
  // to the power 40 would be 0 if cut to 32 bits. Double tolerates a fixed gap. Real tolerates a
  // relative one: at 1e6 a difference of 5e-7 is still equal. Single and TDateTime separate the
  // close neighbours tried here. NaN is greater than 1 as a Double but equal to 3 as a duration.
  const std::pair<int8_t, int8_t> Table[] = {
      {TMethodesCardinal::Comparer(1, 4294967295u, 0, 0), -1},
      {TMethodesInteger::Comparer(-1, 1, 0, 0), -1},
      {TMethodesInt64::Comparer(int64_t{1} << 40, 1, 0, 0), 1},
      {TMethodesBooleen::Comparer(false, true, 0, 0), -1},
      {TMethodesDouble::Comparer(1.0, 1.0 + 5e-10, 0, 0), 0},
      {TMethodesDouble::Comparer(1.0, 1.0 + 2e-9, 0, 0), -1},
      {TMethodesDouble::Comparer(NaN, 1.0, 0, 0), 1},
      {TMethodesReal::Comparer(1e6, 1e6 * (1 + 5e-13), 0, 0), 0},
      {TMethodesReal::Comparer(1.0, 1.0 + 2e-12, 0, 0), -1},
      {TMethodesReal::Comparer(0.0, 5e-13, 0, 0), 0},
      {TMethodesSingle::Comparer(0.1f, 0.1f, 0, 0), 0},
      {TMethodesSingle::Comparer(1.0f, std::nextafter(1.0f, 2.0f), 0, 0), -1},
      {TMethodesTDateTime::Comparer(45000.0, 45000.0 + 1e-11, 0, 0), -1},
      {TMethodesDuree::Comparer({1.0, nullptr}, {1.0 + 1e-13, nullptr}, 0, 0), 0},
      {TMethodesDuree::Comparer({NaN, nullptr}, {3.0, nullptr}, 0, 0), 0},
      {TMethodesDuree::Comparer({Infini, nullptr}, {1e300, nullptr}, 0, 0), 1},
      {TMethodesClasses::Comparer(&ClasseDe<TArrayOfReal>(), &ClasseDe<TArrayOfInteger>(), 0, 0), 1},
      {TMethodesClasses::Comparer(nullptr, &ClasseDe<TArrayOfInteger>(), 0, 0), -1},
      {TMethodesIInterface::Comparer(&Un, &Deux, 0, 0), 0},
  };
  for (size_t i = 0; i < std::size(Table); ++i) EXPECT_EQ(Table[i].first, Table[i].second) << "cas " << i;
}

// --- the saved form ------------------------------------------------------------------------------------

TEST(Array, FormeSauvee) {
  TArrayOfCardinal T(4);
  Remplir(T, {{0, 7}, {2, 4294967295u}});
  T.SetParametreComparaison(5);
  T.SetAvecDoublons(false);
  T.SetTriInverse(true);  // not saved
  // After the common values come the element count, one Boolean per cell, then an index and value
  // for each occupied cell. The third and fourth header arguments are the duplicate and sorted
  // flags, followed by page size, dynamic flag, comparison parameter and maximum size.
  const Octets Attendu = EnTete(false, 4, false, false, 4, false, 5, 2147483647) + Int32(2) +
                         Octets{1, 0, 1, 0} + Int32(0) + Int32(7) + Int32(2) + Int32(0xFFFFFFFF);
  EXPECT_EQ(Ecrire(T), Attendu);

  TArrayOfString S(2, true);
  S.Ajouter("ab");
  // The explicit length keeps the zero byte, at which a plain literal would stop. The saved string
  // is preceded by its length for the same reason.
  S.SetCellule(std::string("\0z", 2), 3);
  const Octets AttenduChaines = EnTete(false, 4, true, false, 2, true, 0, 2147483647) + Int32(2) +
                                Octets{1, 0, 0, 1} + Int32(0) + Int32(2) + Octets{'a', 'b'} + Int32(3) +
                                Int32(2) + Octets{0, 'z'};
  EXPECT_EQ(Ecrire(S), AttenduChaines);

  // Capacity 32 holding 3 elements: 20 bytes of common values, the count, 32 Booleans, 3 pairs.
  TArrayOfCardinal Grand(32);
  for (uint32_t v : {1, 2, 3}) Grand.Ajouter(v);
  EXPECT_EQ(Ecrire(Grand).size(), 20u + 4u + 32u + 3u * 8u);
}

TEST(Array, RelectureParNomDeClasse) {
  TArrayOfCardinal T(4);
  Remplir(T, {{1, 10}, {3, 30}, {6, 60}});
  T.SetAvecDoublons(false);
  T.SetTailleMaximum(40);
  // The object comes back through a base pointer, and the cast below confirms that the right class
  // was created.
  std::unique_ptr<TObjetInterfacable> Lu = ObjetRelu<TBinaryFormatterWithSize>(&T);
  auto* Relu = dynamic_cast<TArrayOfCardinal*>(Lu.get());
  ASSERT_NE(Relu, nullptr);
  EXPECT_EQ(Cellules(*Relu), Cellules(T));
  EXPECT_EQ(Elements(*Relu), Elements(T));
  EXPECT_FALSE(Relu->GetAvecDoublons());
  // The maximum size survives saving, whereas Assigner does not copy it.
  EXPECT_EQ(Relu->GetTailleMaximum(), 40);
  EXPECT_EQ(Relu->GetElementsParPage(), 4);
  EXPECT_EQ(Relu->PremiereCelluleLibre(), 0);
}

// Boolean elements keep the byte they were read with (02, FF) and are written back with it, in
// every storage; they still count as True.
TEST(Array, LesBooleensGardentLeurOctet) {
  const Octets Forme = EnTete(false, 4, true, false, 4, false, 0, 2147483647) + Int32(2) + Octets{1, 0, 1, 0} +
                       Int32(0) + Octets{0x02} + Int32(2) + Octets{0xFF};
  TArrayOfBooleen T(4);
  Lire(T, Forme);
  EXPECT_TRUE(static_cast<bool>(T.GetElement(0)));
  EXPECT_EQ(T.GetElement(0), TypeBooleen(true));
  // The value compares equal to True, yet the byte read is still 2 and not the usual 1.
  EXPECT_EQ(T.GetElement(0).Octet(), 0x02);
  EXPECT_EQ(Ecrire(T), Forme);

  TPagedArrayOfBooleen Paged(4);
  TFixedArrayOfBooleen Fixed;
  for (TCustomArray* Tableau : {static_cast<TCustomArray*>(&Paged), static_cast<TCustomArray*>(&Fixed)}) {
    // Saving and reading go through TCustomArray, element access through this interface, so one
    // loop body serves both storages.
    auto& Booleens = dynamic_cast<_ARRAY_INTERFACE_<TypeBooleen>&>(*Tableau);
    Booleens.Ajouter(TypeBooleen::DepuisOctet(0x02));
    Booleens.Ajouter(TypeBooleen::DepuisOctet(0xFF));
    const Octets Ecrit = Ecrire(*Tableau);
    EXPECT_NE(std::search(Ecrit.begin(), Ecrit.end(), Forme.end() - 1, Forme.end()), Ecrit.end());
    Lire(*Tableau, Ecrit);
    EXPECT_EQ(Booleens.GetElement(0).Octet(), 0x02) << Tableau->NomClasse();
    EXPECT_EQ(Booleens.GetElement(1).Octet(), 0xFF) << Tableau->NomClasse();
    EXPECT_EQ(Ecrire(*Tableau), Ecrit) << Tableau->NomClasse();
  }
}

// A short or inconsistent stream is refused before anything is allocated, and the array read into
// keeps what it held.
TEST(Array, FluxTronqueOuHostileRefuse) {
  const Octets Valide = EnTete(false, 4, true, false, 4, false, 0, 2147483647) + Int32(2) +
                        Octets{1, 0, 1, 0} + Int32(0) + Int32(7) + Int32(2) + Int32(9);
  // Builds a stream from the fields under test, keeping the others plausible, so that a case can
  // break a chosen rule.
  const auto Avec = [](int32_t Capacite, int32_t ParPage, int32_t Nombre, Octets Booleens, Octets Paires) {
    return EnTete(false, Capacite, true, false, ParPage, false, 0, 0) + Int32(Nombre) + Booleens + Paires;
  };
  // 0x7FFFFFF0 is a multiple of 16, so the page rule alone would let that capacity through; it is
  // the lack of bytes for so many cells that must stop it. Likewise, the repeated index names an
  // occupied cell and agrees with the count, and only its second use is wrong.
  const std::pair<const char*, Octets> Hostiles[] = {
      {"aucun element par page", Avec(4, 0, 2, {1, 0, 1, 0}, Int32(0) + Int32(7) + Int32(2) + Int32(9))},
      {"page negative", Avec(4, -4, 0, {0, 0, 0, 0}, {})},
      {"capacite negative", Avec(-4, 4, 0, {}, {})},
      {"capacite au-dela du flux", Avec(0x7FFFFFF0, 16, 0, {0, 0, 0, 0}, {})},
      {"capacite hors des pages", Avec(6, 4, 0, {0, 0, 0, 0, 0, 0}, {})},
      {"nombre negatif", Avec(4, 4, -1, {0, 0, 0, 0}, {})},
      {"nombre au-dela de la capacite", Avec(4, 4, 5, {1, 1, 1, 1}, {})},
      {"nombre et cellules differents", Avec(4, 4, 1, {1, 0, 1, 0}, Int32(0) + Int32(7))},
      {"indice hors des cellules", Avec(4, 4, 1, {1, 0, 0, 0}, Int32(4) + Int32(7))},
      {"indice negatif", Avec(4, 4, 1, {1, 0, 0, 0}, Int32(0xFFFFFFFF) + Int32(7))},
      {"indice d'une cellule vide", Avec(4, 4, 1, {1, 0, 0, 0}, Int32(1) + Int32(7))},
      {"indice repete", Avec(4, 4, 2, {1, 0, 1, 0}, Int32(0) + Int32(7) + Int32(0) + Int32(9))},
  };
  for (const auto& [Nom, Donnees] : Hostiles) {
    // Page size 2 differs from the page sizes in the streams, so a header applied before the
    // refusal would be noticed.
    TArrayOfCardinal T(2);
    Remplir(T, {{0, 5}});
    EXPECT_THROW(Lire(T, Donnees), EErreurLectureFlux) << Nom;
    EXPECT_EQ(Elements(T), (std::vector<uint32_t>{5})) << Nom;
    EXPECT_EQ(T.GetElementsParPage(), 2) << Nom;
  }
  // Tries every proper prefix of the 44 bytes, the empty one included. The whole stream is
  // accepted further down, which shows that the cuts alone cause the refusals.
  for (size_t Longueur = 0; Longueur < Valide.size(); ++Longueur) {
    TArrayOfCardinal T(2);
    Remplir(T, {{0, 5}});
    EXPECT_THROW(Lire(T, Octets(Valide.begin(), Valide.begin() + Longueur)), EErreurLectureFlux) << Longueur;
    EXPECT_EQ(Elements(T), (std::vector<uint32_t>{5}));
  }
  TArrayOfCardinal T;
  Lire(T, Valide);
  EXPECT_EQ(Elements(T), (std::vector<uint32_t>{7, 9}));

  // A string whose length runs past the end, and a sorted array saved with a hole.
  TArrayOfString S;
  // The string announces 50 bytes where a single one is left.
  EXPECT_THROW(Lire(S, Avec(4, 4, 1, {1, 0, 0, 0}, Int32(0) + Int32(50) + Octets{'a'})), EErreurLectureFlux);
  TArrayOfInteger Trie;
  // The stream claims a sorted array but leaves cell 0 empty before the element in cell 1. It is
  // accepted, and the array gives up the sorted state.
  Lire(Trie,
       EnTete(false, 4, true, true, 4, false, 0, 0) + Int32(1) + Octets{0, 1, 0, 0} + Int32(1) + Int32(3));
  EXPECT_FALSE(Trie.GetToujoursTrie());
}

// --- every element type ------------------------------------------------------------------------------

template <class Tableau>
class TousTypes : public testing::Test {
 protected:
  using M = typename Tableau::TypeMethodes;
  // The tests below need V(0) to V(4) distinct and increasing in the type's own order, since they
  // expect V(i) at sorted position i.
  static auto V(int i) { return Valeurs<M>::V(i); }
  static bool Egaux(const typename Tableau::TypeElement& A, const typename Tableau::TypeElement& B) {
    // Uses the comparison of the element type, so equality here carries the same tolerance as in
    // the array.
    return M::Comparer(A, B, 0, 0) == 0;
  }
  static void Verifier(const Tableau& T, std::initializer_list<int> Indices) {
    ASSERT_EQ(T.GetNombreElements(), static_cast<int32_t>(Indices.size()));
    int32_t p = 0;
    // p has already advanced when the message is built, hence the p - 1.
    for (int i : Indices) EXPECT_TRUE(Egaux(T.GetElement(p++), V(i))) << "position " << p - 1;
  }
};

using Types = testing::Types<TArrayOfCardinal, TArrayOfInteger, TArrayOfInt64, TArrayOfDouble, TArrayOfReal,
                             TArrayOfSingle, TArrayOfTDateTime, TArrayOfDuree, TArrayOfString,
                             TArrayOfWideString, TArrayOfClasses>;
// A type added to the list must provide five distinct ordered values, which a Boolean or an
// interface, whose instances all compare equal, cannot do.
TYPED_TEST_SUITE(TousTypes, Types);

TYPED_TEST(TousTypes, InsertionTrieeEtRecherche) {
  TypeParam T(2);
  T.SetToujoursTrie(true);
  T.SetAvecDoublons(false);
  for (int i : {3, 0, 2, 1}) EXPECT_GE(T.Ajouter(this->V(i)), 0);
  EXPECT_EQ(T.Ajouter(this->V(2)), -1);
  this->Verifier(T, {0, 1, 2, 3});
  for (int i = 0; i < 4; ++i) {
    int32_t Position;
    EXPECT_TRUE(T.Rechercher(this->V(i), Position));
    EXPECT_EQ(Position, i);
  }
  int32_t Position;
  EXPECT_FALSE(T.Rechercher(this->V(4), Position));
  // V(4) is absent and greater than the rest, so its insertion place is just past the last
  // element.
  EXPECT_EQ(Position, 4);
  T.SetAvecDoublons(true);
  T.Ajouter(this->V(1));
  this->Verifier(T, {0, 1, 1, 2, 3});
  T.SetTriInverse(true);
  this->Verifier(T, {3, 2, 1, 1, 0});
  // In descending order the greatest value goes to the front.
  EXPECT_EQ(T.Ajouter(this->V(4)), 0);
}

TYPED_TEST(TousTypes, RechercheNonTriee) {
  TypeParam T(4);
  for (int i : {1, 0, 1, 2}) T.Ajouter(this->V(i));
  T.Retirer(1, true);  // a hole: positions skip it
  int32_t Position;
  EXPECT_TRUE(T.Rechercher(this->V(1), Position));
  EXPECT_EQ(Position, 0);
  // The search starts after the position given: from 0 it finds the second V(1), from 1 it finds
  // nothing. In an unsorted array a failure gives -1, there being no insertion place.
  EXPECT_TRUE(T.Rechercher(this->V(1), Position, 0));
  EXPECT_EQ(Position, 1);
  EXPECT_FALSE(T.Rechercher(this->V(1), Position, 1));
  EXPECT_EQ(Position, -1);
  EXPECT_TRUE(T.RechercherArriere(this->V(1), Position));
  EXPECT_EQ(Position, 1);
  // Backward, the search starts before the position given, so from 1 it reaches the V(1) at 0.
  EXPECT_TRUE(T.RechercherArriere(this->V(1), Position, 1));
  EXPECT_EQ(Position, 0);
  EXPECT_FALSE(T.Contient(this->V(0)));
  EXPECT_TRUE(T.Contient(this->V(2)));
  EXPECT_TRUE(T.RetirerValeur(this->V(2)));
  EXPECT_FALSE(T.Contient(this->V(2)));
  // Both V(1) are still there, on either side of the hole.
  EXPECT_TRUE(T.ContientDoublons());
}

TYPED_TEST(TousTypes, SauveEtRelu) {
  TypeParam T(4);
  for (int i : {3, 0, 4, 1, 2}) T.Ajouter(this->V(i));
  T.Retirer(2, true);
  // Starts at -1, so the 0 expected at the end has to come from ObjetRelu.
  int64_t Restant = -1;
  std::unique_ptr<TObjetInterfacable> Lu = ObjetRelu(&T, &Restant);
  auto* Relu = dynamic_cast<TypeParam*>(Lu.get());
  ASSERT_NE(Relu, nullptr);
  EXPECT_EQ(Cellules(*Relu), Cellules(T));
  this->Verifier(*Relu, {3, 0, 1, 2});
  EXPECT_EQ(Restant, 0);
}

}  // namespace
