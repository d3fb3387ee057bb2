/*
 * Checks arrays stored as fixed-size pages, where a cell index, counting empty cells, differs from
 * a logical position, counting occupied ones. Hand-worked layouts come first, then long random
 * runs in which a plain vector model receives the same operations and is compared after each.
 * Further tests cover sorting, copying, ownership of objects and the saved form, including streams
 * that must be refused without disturbing the target. A typed suite repeats the sort and round
 * trip over ten element types. Layouts are compared as text, with "x" for an occupied cell and "."
 * for an empty one.
 */
#include "containers/PagedArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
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

void Remplir(TPagedArrayOfCardinal& T, std::initializer_list<std::pair<int32_t, uint32_t>> Cellules) {
  // SetCellule takes the value first and the index second, the reverse of the pairs listed here.
  for (const auto& [Indice, Valeur] : Cellules) T.SetCellule(Valeur, Indice);
}

// The cells of each page, as "." and "x", pages separated by "|".
std::string Pages(const TPagedArrayOfCardinal& T) {
  std::string Texte;
  // A page without cells adds nothing between its separators, so "||" marks one in the middle.
  for (int32_t k = 0; k < T.GetNombrePages(); ++k) Texte += (k ? "|" : "") + Cellules(T.GetPage(k));
  return Texte;
}

// The saved form of a page of 4 cells holding cardinals, as the object form writes it.
Octets Page(std::initializer_list<std::pair<int32_t, uint32_t>> Elements, int32_t Capacite = 4) {
  // One byte per cell tells whether it is occupied; the index and value pairs then follow for the
  // occupied cells alone.
  Octets Occupees(static_cast<size_t>(Capacite), 0);
  Octets Paires;
  for (const auto& [Indice, Valeur] : Elements) {
    Occupees[static_cast<size_t>(Indice)] = 1;
    // The index is relative to the page: with 4 cells per page, cell 9 of the array is cell 1 of
    // page 2.
    Paires = Paires + Int32(static_cast<uint32_t>(Indice)) + Int32(Valeur);
  }
  return Ch("TArrayOfCardinal") + Ch("NIL") + EnTete(false, Capacite, true, false, 4, true, 0, 2147483647) +
         Int32(static_cast<uint32_t>(Elements.size())) + Occupees + Paires;
}

// --- pages and positions -------------------------------------------------------------------------

TEST(PagedArray, PagesCreeesEtRendues) {
  TPagedArrayOfCardinal T(4, true);
  EXPECT_EQ(T.GetNombreTotalElements(), 0);
  EXPECT_EQ(T.IndicePhysique(0), -1);
  // Cell 9 needs pages 0 to 2, hence 12 cells, although a single one is occupied.
  T.SetCellule(7, 9);
  EXPECT_EQ(T.GetNombrePages(), 3);
  EXPECT_EQ(T.GetNombreTotalElements(), 12);
  EXPECT_EQ(Pages(T), "|" "|.x..") << "empty pages hold no cells";
  T.SetCellule(1, 0);
  T.Retirer(9, true);
  EXPECT_EQ(T.GetNombrePages(), 1) << "empty trailing pages dropped";
  EXPECT_EQ(Pages(T), "x...");
  T.Retirer(0, true);
  EXPECT_EQ(T.GetNombrePages(), 0);

  // Without Dynamique the pages stay; the capacity is rounded up to whole pages.
  TPagedArrayOfCardinal F(4);
  F.SetCellule(7, 9);
  F.Retirer(9, true);
  EXPECT_EQ(F.GetNombreTotalElements(), 12);
  // 5 cells need two pages of 4, so the array keeps 8.
  F.SetNombreTotalElements(5);
  EXPECT_EQ(F.GetNombrePages(), 2);
  // Rounded up to whole pages of 4, this capacity would be 2^31, one more than int32_t can hold.
  EXPECT_THROW(F.SetNombreTotalElements(std::numeric_limits<int32_t>::max()), std::length_error);
  EXPECT_THROW(TPagedArrayOfCardinal(0), std::invalid_argument);
}

TEST(PagedArray, PositionsAuTraversDesPages) {
  TPagedArrayOfCardinal T(4);
  Remplir(T, {{0, 10}, {1, 11}, {5, 15}, {13, 23}, {14, 24}});  // page 2 holds nothing
  EXPECT_EQ(Pages(T), "xx..|.x..||.xx.");
  // Position to cell index. A negative position gives -1, and a position past the last element
  // gives the cell count, 16.
  const std::pair<int32_t, int32_t> Physiques[] = {{-1, -1}, {0, 0}, {1, 1}, {2, 5}, {3, 13}, {4, 14}, {5, 16}, {9, 16}};
  for (const auto& [Position, Indice] : Physiques) EXPECT_EQ(T.IndicePhysique(Position), Indice) << Position;
  // Cell index to position: the number of occupied cells up to and including that cell, minus one.
  // Cell 6 is empty and follows cells 0, 1 and 5, so it gives 2, as cell 5 does.
  const std::pair<int32_t, int32_t> Logiques[] = {{-1, -1}, {0, 0}, {4, 1}, {5, 2}, {6, 2},
                                                  {11, 2},  {13, 3}, {15, 4}, {40, 4}};
  for (const auto& [Indice, Position] : Logiques) EXPECT_EQ(T.PositionLogique(Indice), Position) << Indice;
  EXPECT_EQ(T.GetNombreElements(), 5);
  EXPECT_EQ(T.PremiereCelluleLibre(), 2);
  // The search starts strictly after the given cell: 2 gives 3 although cell 2 is itself empty,
  // and 12 gives 15 because 13 and 14 are occupied.
  const std::pair<int32_t, int32_t> Suivantes[] = {{-1, 2}, {1, 2}, {2, 3}, {4, 6}, {7, 8}, {12, 15}, {15, 16}};
  for (const auto& [Indice, Libre] : Suivantes) EXPECT_EQ(T.CelluleLibreApres(Indice), Libre) << Indice;
  EXPECT_EQ(T.CelluleLibreSuivante(15), 5);  // none after the last cell: the count, as every storage
  EXPECT_EQ(T.GetElement(2), 15u);
  EXPECT_EQ(T.GetCellule(9), 0u);
  // Searches walk the elements over the empty page, both ways.
  T.SetCellule(10, 12);
  int32_t Position;
  // The start position is excluded in both directions. From 0 the forward search finds position 3,
  // from 3 the backward one finds position 0, and 24, which sits at position 5, is not found from
  // 5.
  EXPECT_TRUE(T.Rechercher(10, Position, 0));
  EXPECT_EQ(Position, 3);
  EXPECT_TRUE(T.RechercherArriere(10, Position));
  EXPECT_EQ(Position, 3);
  EXPECT_TRUE(T.RechercherArriere(10, Position, 3));
  EXPECT_EQ(Position, 0);
  EXPECT_FALSE(T.Rechercher(24, Position, 5));
  T.Retirer(12, true);
  EXPECT_EQ(T.GetCellule(-3), 0u);

  // A page whose cells are all occupied is skipped by the searches for an empty cell.
  TPagedArrayOfCardinal Plein(2);
  // Page 0 is full and page 1 has cell 2 free. Once that is filled, the answer is the cell count,
  // 4.
  Remplir(Plein, {{0, 1}, {1, 2}, {3, 4}});
  EXPECT_EQ(Plein.PremiereCelluleLibre(), 2);
  EXPECT_EQ(Plein.CelluleLibreApres(2), 4);
  Plein.SetCellule(3, 2);
  EXPECT_EQ(Plein.PremiereCelluleLibre(), 4);
}

// The paged storage written out on a vector of cells: each operation as the storage defines it.
struct TModelePagine {
  int32_t ParPage;
  bool Dynamique;
  // An empty optional is an empty cell. The size changes through Capacite alone, which keeps it a
  // multiple of ParPage.
  std::vector<std::optional<int32_t>> Cellules;

  int32_t Taille() const { return static_cast<int32_t>(Cellules.size()); }
  // Indices outside the array count as empty, and are tested first so that the vector is never
  // read out of range.
  bool Libre(int32_t i) const { return i < 0 || i >= Taille() || !Cellules[size_t(i)]; }
  int32_t Dernier() const {
    for (int32_t i = Taille() - 1; i >= 0; --i)
      if (!Libre(i)) return i;
    return -1;
  }
  // Rounds up to whole pages: 10 cells with 3 per page give (10 + 2) / 3 * 3 = 12, and 0 stays 0.
  void Capacite(int32_t N) { Cellules.resize(size_t((N + ParPage - 1) / ParPage * ParPage)); }
  // With no occupied cell Dernier is -1, so no page remains.
  void Ajuster() { Capacite(Dernier() + 1); }
  void Poser(int32_t v, int32_t i) {
    if (i < 0) return;
    if (i >= Taille()) Capacite(i + 1);
    Cellules[size_t(i)] = v;
  }
  void Retirer(int32_t i) {
    if (!Libre(i)) Cellules[size_t(i)].reset();
    // Runs even if the cell was already empty: an exchange does not trim, so trailing pages it
    // emptied may still be waiting to go.
    if (Dynamique) Ajuster();
  }
  bool Supprimer(int32_t R) {
    // An index past the last occupied cell changes nothing, and the pages are not trimmed either.
    if (R < 0 || R >= Taille() || R > Dernier()) return false;
    const int32_t L = Dernier();
    // Read before the shift overwrites cell R. Deleting an empty cell still closes the gap, but
    // returns false.
    const bool Occupee = !Libre(R);
    for (int32_t i = R; i < L; ++i) Cellules[size_t(i)] = Cellules[size_t(i + 1)];
    // After the shift the last element stands in two cells, so the old one is cleared.
    Cellules[size_t(L)].reset();
    if (Dynamique) Ajuster();
    return Occupee;
  }
  void Inserer(int32_t v, int32_t p) {
    if (p < 0) return;
    // Adds a page when the last cell is occupied or there are no cells, even if an earlier hole
    // could take the shift.
    if (Taille() == Dernier() + 1) Capacite(Taille() + 1);
    if (p < Taille()) {
      // The shift stops at the first hole from p on, and cells beyond it keep their indices.
      // Inserting at 0 in "xx.x" moves cells 0 and 1 up by one and leaves cell 3 alone.
      int32_t F = p;
      while (F < Taille() && !Libre(F)) ++F;
      if (F == Taille()) Capacite(Taille() + 1);
      for (int32_t i = F; i > p; --i) Cellules[size_t(i)] = Cellules[size_t(i - 1)];
      Cellules[size_t(p)].reset();
    }
    // An index past the end skips the shift, and Poser grows the array to reach it.
    Poser(v, p);
  }
  void Echanger(int32_t p, int32_t q) {
    // One index outside makes the whole exchange do nothing. An empty cell can be exchanged too,
    // which moves the hole.
    if (p >= 0 && q >= 0 && p < Taille() && q < Taille()) std::swap(Cellules[size_t(p)], Cellules[size_t(q)]);
  }
  void Compacter() {
    std::vector<std::optional<int32_t>> Pleines;
    for (const auto& C : Cellules)
      if (C) Pleines.push_back(C);
    // With no hole before the last element nothing is done, so spare trailing pages stay.
    if (Dernier() + 1 == static_cast<int32_t>(Pleines.size())) return;
    std::fill(Cellules.begin(), Cellules.end(), std::nullopt);
    std::copy(Pleines.begin(), Pleines.end(), Cellules.begin());
    // Trims whether or not Dynamique is set, unlike a removal.
    Ajuster();
  }
};

void Comparer(const TPagedArrayOfInteger& T, const TModelePagine& M, int Pas) {
  ASSERT_EQ(T.GetNombreTotalElements(), M.Taille()) << "pas " << Pas;
  std::vector<int32_t> Positions;
  // Positions gathers the occupied cells in order, so at each i its size minus one is the logical
  // position expected there, for empty cells too.
  for (int32_t i = 0; i < M.Taille(); ++i) {
    ASSERT_EQ(T.CelluleLibre(i), M.Libre(i)) << "pas " << Pas << " cellule " << i;
    if (!M.Libre(i)) {
      ASSERT_EQ(T.GetCellule(i), *M.Cellules[size_t(i)]) << "pas " << Pas << " cellule " << i;
      Positions.push_back(i);
    }
    ASSERT_EQ(T.PositionLogique(i), static_cast<int32_t>(Positions.size()) - 1) << "pas " << Pas;
  }
  ASSERT_EQ(T.GetNombreElements(), static_cast<int32_t>(Positions.size())) << "pas " << Pas;
  // The loop ends at Taille at the latest, since Libre is true outside the array.
  int32_t Premiere = 0;
  while (!M.Libre(Premiere)) ++Premiere;
  ASSERT_EQ(T.PremiereCelluleLibre(), std::min(Premiere, M.Taille())) << "pas " << Pas;
  for (size_t p = 0; p < Positions.size(); ++p) ASSERT_EQ(T.IndicePhysique(int32_t(p)), Positions[p]) << Pas;
  for (int32_t p = 0; p < T.GetNombrePages(); ++p) {
    // A page holds either no cells or a full set, never a part.
    const int32_t Cellules = T.GetPage(p).GetNombreTotalElements();
    ASSERT_TRUE(Cellules == 0 || Cellules == M.ParPage) << "pas " << Pas << " page " << p;
  }
}

// Random writes, removals, deletions, insertions, exchanges and compactions, held step by step
// against the model: capacity in pages, occupancy, values, positions and the first empty cell.
TEST(PagedArray, ModeleDesCellules) {
  for (bool Dynamique : {false, true}) {
    // A fixed seed for each mode, so a failing step number can be reproduced.
    std::mt19937 Alea(Dynamique ? 5 : 13);
    TPagedArrayOfInteger T(3, Dynamique);
    TModelePagine M{3, Dynamique, {}};
    SuivreModele(T, M, Alea, [](auto& Tableau, auto& Modele, int Pas) { Comparer(Tableau, Modele, Pas); });
    if (HasFatalFailure()) return;
  }
}

TEST(PagedArray, TriEtRechercheAuTraversDesPages) {
  TPagedArrayOfInteger T(2, true);
  T.SetToujoursTrie(true);
  T.SetAvecDoublons(false);
  // The second 3 is dropped because duplicates are off.
  for (int32_t v : {9, 3, 7, 1, 5, 3}) T.Ajouter(v);
  EXPECT_EQ(Elements(T), (std::vector<int32_t>{1, 3, 5, 7, 9}));
  int32_t Position;
  EXPECT_TRUE(T.Rechercher(7, Position));
  EXPECT_EQ(Position, 3);
  // A failed search still sets Position, to the place where the value would be inserted: 6 belongs
  // before 7, at 3.
  EXPECT_FALSE(T.Rechercher(6, Position));
  EXPECT_EQ(Position, 3);
  T.Retirer(0, false);  // sorted and dynamic: the cell is deleted
  EXPECT_EQ(Elements(T), (std::vector<int32_t>{3, 5, 7, 9}));
  EXPECT_EQ(T.GetNombreTotalElements(), 4);
  EXPECT_TRUE(T.GetToujoursTrie());
  T.SetTriInverse(true);
  EXPECT_EQ(Elements(T), (std::vector<int32_t>{9, 7, 5, 3}));
  // A write leaving a hole among the elements ends the order.
  T.SetCellule(4, 6);
  EXPECT_FALSE(T.GetToujoursTrie());
}

// --- copies and ownership ------------------------------------------------------------------------

TEST(PagedArray, AssignerGardeLesIndicesDesCellules) {
  TArrayOfCardinal Source(8);
  for (auto [Indice, Valeur] : {std::pair{1, 10u}, {6, 60u}, {7, 70u}}) Source.SetCellule(Valeur, Indice);
  TPagedArrayOfCardinal Copie(2);
  Remplir(Copie, {{0, 5}, {3, 8}});
  // The copy is a merge: source cells 1, 6 and 7 are written at their own indices, and the target
  // takes the source's 8 cells per page.
  Copie.Assigner(Source, nullptr);
  EXPECT_EQ(Copie.GetElementsParPage(), 8);
  EXPECT_EQ(Pages(Copie), "xx.x..xx") << "cells 0 and 3 kept, repaged";
  EXPECT_EQ(Elements(Copie), (std::vector<uint32_t>{5, 10, 8, 60, 70}));

  TPagedArrayOfCardinal Retour(3);
  Retour.Assigner(Copie, nullptr);
  EXPECT_EQ(Cellules(Retour), "xx.x..xx");
  TArrayOfCardinal Plain;
  Plain.Assigner(Copie, nullptr);
  EXPECT_EQ(Cellules(Plain), "xx.x..xx");
  TPagedArrayOfInteger Autre;
  // A different element type is refused, even though both are paged arrays of 32-bit integers.
  EXPECT_THROW(Autre.Assigner(Copie, nullptr), std::bad_cast);
}

class TComptePossede : public TObjetInterfacable {
  KY_CLASSE(TComptePossede, TObjetInterfacable)
 public:
  explicit TComptePossede(std::set<int>* Detruits = nullptr, int Numero = 0) : Detruits(Detruits), Numero(Numero) {}
  ~TComptePossede() override {
    if (Detruits) {
      // Inserting a number already in the set fails, which exposes a second destruction. Detruits
      // has to outlive the object, or be null to record nothing.
      EXPECT_TRUE(Detruits->insert(Numero).second) << "detruit deux fois";
    }
  }
  std::set<int>* Detruits;
  int Numero;
};

// An owning paged array frees an object once, when it leaves its last cell or is replaced; moving
// cells (shifts, exchanges, sorting) frees nothing.
TEST(PagedArray, PossessionDesObjets) {
  // Declared outside the block below, because the array's destructor still writes to it.
  std::set<int> Detruits;
  std::vector<TComptePossede*> Objets;
  for (int i = 0; i < 6; ++i) Objets.push_back(new TComptePossede(&Detruits, i));
  {
    TPagedArrayOfTObject T(2, false, true);
    for (int i = 0; i < 5; ++i) T.Ajouter(Objets[size_t(i)]);
    T.Ajouter(Objets[0]);  // twice
    // By number, the array goes from 0 1 2 3 4 0 to 0 4 1 2 3 4 0, then to 4 4 1 2 3 0 0 by the
    // exchange and 4 1 2 3 4 0 0 by the move.
    T.Inserer(Objets[4], 1, false);
    T.Echanger(0, 5, false);
    T.Deplacer(1, 4, false);
    EXPECT_TRUE(Detruits.empty());
    T.Retirer(T.IndicePhysique(0), true);  // Objets[4], still in another cell
    EXPECT_TRUE(Detruits.empty());
    int32_t Position;
    ASSERT_TRUE(T.Rechercher(Objets[2], Position));
    EXPECT_TRUE(T.Supprimer(Position, false)) << "deleted, not released";
    EXPECT_TRUE(Detruits.empty());
    // Supprimer took the object out without freeing it, so the test has to.
    delete Objets[2];
    ASSERT_TRUE(T.Rechercher(Objets[3], Position));
    T.SetElement(Position, Objets[5]);  // replaced: released
    EXPECT_EQ(Detruits, (std::set<int>{2, 3}));
  }
  // Object 0 was still in two cells when the array was destroyed, and must be freed once.
  EXPECT_EQ(Detruits, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

// --- the saved form ------------------------------------------------------------------------------

TEST(PagedArray, FormeSauvee) {
  TPagedArrayOfCardinal T(4);
  Remplir(T, {{0, 7}, {9, 0xFFFFFFFF}});
  T.SetTailleMaximum(50);
  // The array's own header gives capacity 0; the cells are described by the three pages that
  // follow. Cell 9 appears as cell 1 of the third page, and the empty page has capacity 0.
  const Octets Attendu = EnTete(false, 0, true, false, 4, false, 0, 50) + Int32(3) + Page({{0, 7}}) +
                         Page({}, 0) + Page({{1, 0xFFFFFFFF}});
  EXPECT_EQ(Ecrire(T), Attendu);

  TPagedArrayOfCardinal Relu(2);
  // The target had 2 cells per page and takes 4 from the stream.
  Lire(Relu, Attendu);
  EXPECT_EQ(Relu.GetElementsParPage(), 4);
  EXPECT_EQ(Relu.GetTailleMaximum(), 50);
  EXPECT_EQ(Pages(Relu), Pages(T));
  EXPECT_EQ(Elements(Relu), (std::vector<uint32_t>{7, 0xFFFFFFFF}));
  EXPECT_EQ(Relu.IndicePhysique(1), 9);

  // By class name, through the sized formatter.
  int64_t Restant = -1;
  std::unique_ptr<TObjetInterfacable> Lu = ObjetRelu<TBinaryFormatterWithSize>(&T, &Restant);
  auto* Objet = dynamic_cast<TPagedArrayOfCardinal*>(Lu.get());
  ASSERT_NE(Objet, nullptr);
  EXPECT_EQ(Pages(*Objet), Pages(T));
  // Nothing is left unread after the object.
  EXPECT_EQ(Restant, 0);
}

// A short or inconsistent stream, or a page of another class, is refused and the array read into
// keeps what it held.
TEST(PagedArray, FluxTronqueOuHostileRefuse) {
  // The page count is passed apart from the page bytes, so that the two can disagree.
  const auto Avec = [](int32_t NombrePages, const Octets& Pages) {
    return EnTete(false, 0, true, false, 4, false, 0, 0) + Int32(static_cast<uint32_t>(NombrePages)) + Pages;
  };
  const Octets Valide = Avec(2, Page({{1, 5}}) + Page({{0, 6}, {3, 7}}));
  // 0x10000000 pages of 4 cells make 2^30 cells, which int32_t can hold, so the refusal has to
  // come from the missing bytes. Two pages of 0x40000000 cells make 2^31, one too many. The next
  // two cases give a page of 8 cells, then of 1, to an array with 4 per page.
  const std::pair<const char*, Octets> Hostiles[] = {
      {"nombre de pages negatif", Avec(-1, {})},
      {"pages au-dela du flux", Avec(0x10000000, Page({}))},
      {"capacite au-dela de 2^31", EnTete(false, 0, true, false, 0x40000000, false, 0, 0) + Int32(2) + Page({}, 0) +
                                       Page({}, 0)},
      {"page plus grande que les pages", Avec(1, Ch("TArrayOfCardinal") + Ch("NIL") +
                                                     EnTete(false, 8, true, false, 8, true, 0, 0) + Int32(1) +
                                                     Octets{0, 0, 0, 0, 0, 1, 0, 0} + Int32(5) + Int32(9))},
      {"page d'une seule cellule", Avec(1, Ch("TArrayOfCardinal") + Ch("NIL") +
                                               EnTete(false, 1, true, false, 1, true, 0, 0) + Int32(1) + Octets{1} +
                                               Int32(0) + Int32(9))},
      {"page nulle", Avec(1, Ch("NIL"))},
  };
  for (const auto& [Nom, Donnees] : Hostiles) {
    TPagedArrayOfCardinal T(2);
    Remplir(T, {{0, 5}});
    EXPECT_THROW(Lire(T, Donnees), std::exception) << Nom;
    // Contents and page size must both survive, so neither may be replaced before the stream has
    // been accepted.
    EXPECT_EQ(Elements(T), (std::vector<uint32_t>{5})) << Nom;
    EXPECT_EQ(T.GetElementsParPage(), 2) << Nom;
  }
  // Tries each length short of the full stream, so a cut can fall inside any field.
  for (size_t Longueur = 0; Longueur < Valide.size(); ++Longueur) {
    TPagedArrayOfCardinal T(2);
    Remplir(T, {{0, 5}});
    EXPECT_THROW(Lire(T, Octets(Valide.begin(), Valide.begin() + Longueur)), EErreurLectureFlux) << Longueur;
    EXPECT_EQ(Elements(T), (std::vector<uint32_t>{5}));
  }
  // A page that is another element type's, a paged array or no array: the invalid-cast error.
  for (const char* Classe : {"TArrayOfInteger", "TPagedArrayOfCardinal", "TErreur"}) {
    Octets Autre = Page({{0, 1}});
    const Octets Nom = Ch("TArrayOfCardinal");
    const Octets NouveauNom = Ch(Classe);
    // The encoded class name is cut off the front and another put in its place; the rest of the
    // page stays the same, so the name is the one thing that can cause the refusal.
    Autre.erase(Autre.begin(), Autre.begin() + static_cast<ptrdiff_t>(Nom.size()));
    TPagedArrayOfCardinal T;
    EXPECT_THROW(Lire(T, Avec(1, NouveauNom + Autre)), std::bad_cast) << Classe;
  }
  TPagedArrayOfCardinal T;
  Lire(T, Valide);
  EXPECT_EQ(Pages(T), ".x..|x..x");
}

// Objects read into the pages before a failure are freed, with the objects that arrays not owning
// theirs held (ASan checks); read whole, an owning array takes them.
TEST(PagedArray, ObjetsLusPuisRefuses) {
  // Keeps the leaves alive and frees them at the end, since the inner arrays do not. The outer
  // array owns the inner ones.
  std::vector<std::unique_ptr<TArrayOfInteger>> Feuilles;
  TPagedArrayOfTObject Source(2, false, true);
  for (int i = 0; i < 3; ++i) {
    auto* Interne = new TArrayOfTObject();  // does not own its leaf
    Feuilles.push_back(std::make_unique<TArrayOfInteger>());
    Interne->Ajouter(Feuilles.back().get());
    Source.Ajouter(Interne);
  }
  const Octets Valide = Ecrire(Source);
  // A step of 3 still puts the cut at many places in the nested objects, with a third of the
  // reads.
  for (size_t Longueur = 0; Longueur < Valide.size(); Longueur += 3) {
    TPagedArrayOfTObject T;
    EXPECT_THROW(Lire(T, Octets(Valide.begin(), Valide.begin() + Longueur)), EErreurLectureFlux) << Longueur;
  }
  TPagedArrayOfTObject T;
  Lire(T, Valide);
  // Ownership comes from the stream: T was built without it.
  EXPECT_TRUE(T.GetLibererElements());
  ASSERT_EQ(T.GetNombreElements(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    auto& Interne = dynamic_cast<TArrayOfTObject&>(*T.GetElement(i));
    ASSERT_NE(dynamic_cast<TArrayOfInteger*>(Interne.GetElement(0)), nullptr);
    // The leaf read back belongs to no array, so it is freed here. T later frees the inner array,
    // which leaves the leaf alone.
    delete Interne.GetElement(0);
  }
}

// --- every element type --------------------------------------------------------------------------

template <class Tableau>
class PagesDeTousTypes : public testing::Test {
 protected:
  using M = typename Tableau::TypeMethodes;
  // Values rise with i, so after sorting, V(i) is expected at position i.
  static auto V(int i) { return Valeurs<M>::V(i); }
};

using TypesPagines =
    testing::Types<TPagedArrayOfCardinal, TPagedArrayOfInteger, TPagedArrayOfInt64, TPagedArrayOfDouble,
                   TPagedArrayOfReal, TPagedArrayOfSingle, TPagedArrayOfTDateTime, TPagedArrayOfDuree,
                   TPagedArrayOfString, TPagedArrayOfWideString>;
TYPED_TEST_SUITE(PagesDeTousTypes, TypesPagines);

TYPED_TEST(PagesDeTousTypes, TrieSauveEtRelu) {
  using M = typename TestFixture::M;
  TypeParam T(2);
  T.SetToujoursTrie(true);
  // Added out of order, so the sort has work to do; cell 2 then holds V(2), the value removed
  // next.
  for (int i : {3, 0, 4, 1, 2}) T.Ajouter(this->V(i));
  T.Retirer(2, true);
  std::unique_ptr<TObjetInterfacable> Lu = ObjetRelu(&T);
  auto* Relu = dynamic_cast<TypeParam*>(Lu.get());
  ASSERT_NE(Relu, nullptr);
  EXPECT_EQ(Cellules(*Relu), Cellules(T));
  ASSERT_EQ(Relu->GetNombreElements(), 4);
  int32_t p = 0;
  // Equality is asked of the element type's own comparison, where 0 means equal. The macro
  // evaluates p++ once.
  for (int i : {0, 1, 3, 4}) EXPECT_EQ(M::Comparer(Relu->GetElement(p++), this->V(i), 0, 0), 0) << i;
}

TEST(PagedArray, ClassesEnregistrees) {
  // The Boolean and object arrays are looked up here although the typed suite above leaves them
  // out.
  for (const char* Nom : {"TPagedArrayOfCardinal", "TPagedArrayOfInteger", "TPagedArrayOfInt64",
                          "TPagedArrayOfBooleen", "TPagedArrayOfDouble", "TPagedArrayOfReal", "TPagedArrayOfSingle",
                          "TPagedArrayOfTDateTime", "TPagedArrayOfDuree", "TPagedArrayOfString",
                          "TPagedArrayOfWideString", "TPagedArrayOfTObject"})
    EXPECT_NE(TGestionnaireNomsDeClasse::Chercher(Nom), nullptr) << Nom;
  // An unregistered name gives null rather than an error.
  EXPECT_EQ(TGestionnaireNomsDeClasse::Chercher("TPagedArrayOfClasses"), nullptr);
}

}  // namespace
