// Arrays of one element type: the part common to every storage.
//
// An array holds its elements in numbered cells; a cell is occupied or empty, so an element can be
// emptied without moving the others. Operations take a position among the occupied cells (logical:
// 0 to GetNombreElements() - 1, in cell order) or, when their flag Physique is true, a cell index
// (0 to GetNombreTotalElements() - 1). An array can keep its elements sorted (ToujoursTrie,
// descending with TriInverse), refuse duplicates (AvecDoublons false), own and release its
// elements (LibererElements), give back unused pages after each removal (Dynamique), trace itself
// and save itself through a formatter.
//
// The logic is written once, here, over two things it does not know: the storage of the cells
// (`_ARRAY_CLASS_` in containers/Array.h keeps one vector of cells and an occupancy bit per cell;
// containers/PagedArray.h and containers/FixedArray.h hold the two others) and the element methods (a class derived from `_DATA_CLASS_METHODS_` that compares, copies,
// traces, writes, reads and releases elements of one type). A new element type is one element-
// methods class and its public array class.
//
// Four rules keep the arrays sound where a literal reading of their operations would not be:
// - Ownership is decided by identity for the element types that release anything: an element is
//   released when it leaves its last cell, never while another cell holds it, never twice; moving
//   cells (exchange, shift, move, sort, compaction, a deletion) never releases. A copy that shares
//   such elements (Assigner) does not own them.
// - A comparison that is not a strict order (NaN, tolerant equality) keeps searches and sorts
//   inside the array (the order among such elements is then unspecified); the sort's recursion depth
//   is logarithmic.
// - Cell access is range-checked: reads outside the cells give the zero value, writes at a negative
//   index do nothing, and a move or insertion with nowhere to go changes nothing.
// - A saved form is checked whole against the stream before anything is allocated or changed.
//
// One thread at a time: even reads update a cache of the storage.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "runtime/Comparable.h"
#include "runtime/Serialisation.h"
#include "runtime/Tracable.h"

// What an array copy hands the index of each cell it copies to: the typed value given as the
// copy's parameter.
class IIndiceAssignation : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{7C1E2A90-5B3D-4F6E-9A8B-2D4C6E8F0A13}");
  virtual void SetIndice(int32_t Indice) = 0;

 protected:
  ~IIndiceAssignation() = default;
};

// The abstract base of every array, whatever its element type and storage. Arrays are saved and
// recreated by class name (ISerialisable).
class TCustomArray : public TObjetInterfacable, public ISerialisable {
  KY_CLASSE(TCustomArray, TObjetInterfacable)
 public:
  // The page size of an array made by its class's factory (recreated by name before being read).
  static constexpr int32_t ElementsParPageParDefaut = 32;

  // The capacity: the number of cells.
  virtual int32_t GetNombreTotalElements() const = 0;
  // Sets the capacity, rounded up to whole pages; cells cut off are dropped without release.
  virtual void SetNombreTotalElements(int32_t N) = 0;
  // The number of occupied cells.
  virtual int32_t GetNombreElements() const = 0;
  virtual bool GetTriInverse() const = 0;
  // Re-sorts a sorted array when the value changes.
  virtual void SetTriInverse(bool Valeur) = 0;
  // -1, 0 or 1: element by element, then by count (see _CUSTOM_ARRAY_CLASS_). Throws std::bad_cast
  // when Autre's element type differs.
  virtual int8_t Comparer(const TCustomArray& Autre) const = 0;
  // Releases the owned elements and sets the capacity to 0.
  virtual void Vider() = 0;
  // Ajouter, resp. RetirerValeur, of each element of Autre in position order. Throws std::bad_cast
  // when Autre's element type differs. Elements are shared, not copied: at most one of the two
  // arrays may own elements that it releases.
  virtual void AjouterTableau(const TCustomArray& Autre) = 0;
  virtual void RetirerTableau(const TCustomArray& Autre) = 0;

  // "NULL" for a null array; its whole trace (default tracer, Complet false) when Complet; else the
  // empty text.
  static std::string DecrireTableau(const TCustomArray* Tableau, bool Complet);
};

// The operations of an array of TypeElement, whatever its storage. Found with Interroger; it has no
// identity of its own. Positions are logical (0 to GetNombreElements() - 1, among the occupied cells
// in cell order) unless Physique is true, when they are cell indexes. Each operation is specified in
// full where `_CUSTOM_ARRAY_CLASS_` (below) implements it; in brief:
template <class TypeElement>
class _ARRAY_INTERFACE_ : public virtual IInterface {
 public:
  // --- elements ---
  // The number of occupied cells.
  virtual int32_t GetNombreElements() const = 0;
  // The element at a position; the zero value where there is none.
  virtual TypeElement GetElement(int32_t Position) const = 0;
  // Replaces the element at a position (appends beyond the count); does not re-sort.
  virtual void SetElement(int32_t Position, const TypeElement& Valeur) = 0;

  // --- settings ---
  // Duplicates allowed; False is refused while equal elements are present.
  virtual bool GetAvecDoublons() const = 0;
  virtual void SetAvecDoublons(bool Valeur) = 0;
  // Kept sorted; switching it on compacts and sorts.
  virtual bool GetToujoursTrie() const = 0;
  virtual void SetToujoursTrie(bool Valeur) = 0;
  // Descending order; a sorted array re-sorts when it changes.
  virtual bool GetTriInverse() const = 0;
  virtual void SetTriInverse(bool Valeur) = 0;
  // The two parameters handed to every comparison of elements (their meaning is the element
  // type's); a sorted array re-sorts when they change.
  virtual TypeParametreComparaison GetParametreComparaison() const = 0;
  virtual void SetParametreComparaison(TypeParametreComparaison Valeur) = 0;
  virtual int32_t GetParametreComparaison2() const = 0;
  virtual void SetParametreComparaison2(int32_t Valeur) = 0;
  // A declared maximum size (2147483647 by default), saved and read back, never enforced.
  virtual int32_t GetTailleMaximum() const = 0;
  virtual void SetTailleMaximum(int32_t Valeur) = 0;

  // --- changes ---
  // Copies Source's settings (but TailleMaximum), capacity and occupied cells, each element through
  // the element methods' copy; Source is of the same element type.
  virtual void Assigner(const TCustomArray& Source, TObjetInterfacable* ParametreAssignation) = 0;
  // Releases the owned elements and empties the array (the fixed storage keeps its size, zeroed,
  // unless it owns its elements).
  virtual void Vider() = 0;
  // Adds Valeur where it belongs (the first empty cell, or its sorted place) and answers the cell;
  // -1 when duplicates are refused and an equal element is present.
  virtual int32_t Ajouter(const TypeElement& Valeur) = 0;
  // Retirer of the first equal element; False when there is none.
  virtual bool RetirerValeur(const TypeElement& Valeur) = 0;
  // Inserts before a position or at a cell, moving the following cells up.
  virtual void Inserer(const TypeElement& Valeur, int32_t Position, bool Physique) = 0;
  // Deletes a cell, moving the following cells down, without release; True when it was occupied.
  virtual bool Supprimer(int32_t Position, bool Physique) = 0;
  // Empties a cell without moving the others, releasing an owned element no other cell holds.
  virtual void Retirer(int32_t Position, bool Physique) = 0;
  // Exchanges two cells; moves one cell to another place. Neither releases anything.
  virtual void Echanger(int32_t Position1, int32_t Position2, bool Physique) = 0;
  virtual void Deplacer(int32_t De, int32_t Vers, bool Physique) = 0;
  // Moves the elements down over the empty cells, in order.
  virtual void Compacter() = 0;

  // --- searches ---
  // Valeur against the element at a position: -1, 0 or 1 (negated with TriInverse); -2 for an
  // empty cell.
  virtual int8_t ComparerElement(const TypeElement& Valeur, int32_t Position, bool Physique) const = 0;
  // Sorted: bisection, Position the element found or the insertion point. Unsorted: the first
  // equal element after Depuis, resp. the last before Avant (-1: from the end).
  virtual bool Rechercher(const TypeElement& Valeur, int32_t& Position, int32_t Depuis) const = 0;
  virtual bool RechercherArriere(const TypeElement& Valeur, int32_t& Position, int32_t Avant) const = 0;
  virtual bool Contient(const TypeElement& Valeur) const = 0;

  // --- saved form ---
  // The common values then the storage's own (see each storage's header); a read is checked whole
  // against the stream before the array changes.
  virtual void Ecrire(IFormatter& Formatter, const TClasse* Parametre) = 0;
  virtual void Lire(IFormatter& Formatter, const TClasse* Parametre) = 0;

 protected:
  ~_ARRAY_INTERFACE_() = default;
};

// Checked reads of a saved array: each throws EErreurLectureFlux ("Erreur de lecture du flux" and
// the reason) when the stream ends before the value, or a string's length runs past its end.
class TMethodesLectureFlux : public TClasseNonInstanciable {
 public:
  [[noreturn]] static void Refuser(std::string_view Raison);
  static int32_t LireEntier(IFormatter& Formatter);
  static uint32_t LireCardinal(IFormatter& Formatter);
  static int64_t LireInt64(IFormatter& Formatter);
  static double LireDouble(IFormatter& Formatter);
  static bool LireBooleen(IFormatter& Formatter);
  // A Boolean value with its byte as held (an element or a typed value, written back unchanged).
  static TypeBooleen LireBooleenStocke(IFormatter& Formatter);
  static std::string LireChaine(IFormatter& Formatter);
  static std::u16string LireChaineUnicode(IFormatter& Formatter);
};

// -1, 0 or 1 for two values of an ordered type.
template <class T>
constexpr int8_t ComparerNombres(const T& A, const T& B) {
  return A < B ? -1 : (B < A ? 1 : 0);
}

// A trace block: OuvrirBloc(Balise, NomType), the lines that Contenu(Traceur) gives one level
// deeper, FermerBloc(Balise). A null tracer means the default one; the depth is restored even when
// the trace throws.
template <class F>
std::string TracerBloc(std::string_view Balise, std::string_view NomType, TCustomTraceur* Traceur,
                       F&& Contenu) {
  if (!Traceur) Traceur = TraceurParDefaut();
  const int32_t Niveau = Traceur->Niveau();
  std::string Texte = Traceur->OuvrirBloc(Balise, NomType);
  Traceur->SetNiveau(Niveau + 1);
  try {
    Texte += Contenu(*Traceur);
  } catch (...) {
    Traceur->SetNiveau(Niveau);
    throw;
  }
  Traceur->SetNiveau(Niveau);
  Texte += Traceur->FermerBloc(Balise);
  return Texte;
}

// The trace block of one array element (tag "Element").
template <class F>
std::string TracerBlocElement(std::string_view NomType, TCustomTraceur* Traceur, F&& Contenu) {
  return TracerBloc(BaliseElement, NomType, Traceur, std::forward<F>(Contenu));
}

// The class methods that know one element type, as a base for the element-methods class of that
// type (Methodes, derived from this one). Methodes supplies:
//   NomType (the type's name in traces), Comparer(A, B, ParametreComparaison, ParametreComparaison2)
//   (-1, 0 or 1), Ecrire(Valeur, Formatter, Parametre), Lire(Formatter, Parametre) (reads checked:
//   TMethodesLectureFlux), EnChaine(Valeur) or a Tracer of its own, and optionally CreerTableau.
// An element type whose arrays release elements sets AvecLiberation and gives LibererElement and
// Identite (what two cells holding the same element share); one whose Copier shares what would be
// released sets CopiePartagee.
template <class Methodes, class Element>
class _DATA_CLASS_METHODS_ : public TClasseNonInstanciable {
 public:
  using TypeElement = Element;
  static constexpr bool AvecLiberation = false;
  static constexpr bool CopiePartagee = false;

  // The copy of an element for an array copy; ParametreAssignation is the copy's parameter.
  static void Copier(const Element& Valeur, Element& Copie, TObjetInterfacable* ParametreAssignation) {
    (void)ParametreAssignation;
    Copie = Valeur;
  }
  // Releases an owned element; nothing for values.
  static void LibererElement(Element& Valeur) { (void)Valeur; }
  // Releases an element read from a stream that nobody takes (a read that fails, a page refused).
  static void LibererLu(Element& Valeur) { Methodes::LibererElement(Valeur); }
  // The element's block with one line "Valeur = " and its text.
  static std::string Tracer(const Element& Valeur, bool Complet, TCustomTraceur* Traceur) {
    (void)Complet;
    return TracerBlocElement(Methodes::NomType, Traceur, [&](TCustomTraceur& T) {
      return T.TracerValeur("Valeur", Methodes::EnChaine(Valeur));
    });
  }
};

// The common logic of the arrays whose elements the methods M know. The storage supplies the
// cells (the pure virtual operations); everything else is here.
template <class M>
class _CUSTOM_ARRAY_CLASS_ : public TCustomArray,
                             public _ARRAY_INTERFACE_<typename M::TypeElement>,
                             public _TDELEGUE_TRACABLE_<_CUSTOM_ARRAY_CLASS_<M>> {
 public:
  using TypeElement = typename M::TypeElement;
  using TypeMethodes = M;

  // An empty array: capacity 0, duplicates allowed, not sorted, ascending, no comparison
  // parameters, TailleMaximum 2147483647. Throws std::invalid_argument for ElementsParPage < 1.
  _CUSTOM_ARRAY_CLASS_(int32_t ElementsParPage, bool Dynamique, bool LibererElements)
      : FElementsParPage(ElementsParPage), FDynamique(Dynamique), FLibererElements(LibererElements) {
    if (ElementsParPage < 1) throw std::invalid_argument("ElementsParPage doit valoir au moins 1");
  }

  // A new plain array of the element type, for the types whose methods can make one.
  template <class Methodes = M>
  static auto CreerTableau(int32_t ElementsParPage, bool Dynamique, bool LibererElements)
      -> decltype(Methodes::CreerTableau(ElementsParPage, Dynamique, LibererElements)) {
    return Methodes::CreerTableau(ElementsParPage, Dynamique, LibererElements);
  }

  // --- storage ---------------------------------------------------------------------------------

  int32_t GetNombreTotalElements() const override = 0;
  void SetNombreTotalElements(int32_t N) override = 0;
  int32_t GetNombreElements() const override = 0;
  // The cell of the (Position + 1)-th element: -1 for an empty array or a negative position, the
  // capacity for a position at or beyond the count.
  virtual int32_t IndicePhysique(int32_t Position) const = 0;
  // The number of occupied cells from 0 to Indice inclusive, minus 1.
  virtual int32_t PositionLogique(int32_t Indice) const = 0;
  // Capacity := last occupied cell + 1, rounded up to whole pages (0 without elements).
  virtual void AjusterCapacite() = 0;
  // Empties a cell without releasing its element; the stored value stays but is no element.
  virtual void MarquerCelluleLibre(int32_t Indice) = 0;
  // True for an empty cell and for an index outside the cells.
  virtual bool CelluleLibre(int32_t Indice) const = 0;
  // The first empty cell; the capacity when every cell is occupied.
  virtual int32_t PremiereCelluleLibre() const = 0;
  // The first empty cell after Indice; the capacity when there is none.
  virtual int32_t CelluleLibreApres(int32_t Indice) const = 0;
  // The first empty cell after Indice, as CelluleLibreApres, but GetNombreElements() when there is
  // none: the answer the array's callers have always had, whatever the storage.
  int32_t CelluleLibreSuivante(int32_t Indice) const {
    const int32_t Libre = CelluleLibreApres(Indice);
    return Libre < GetNombreTotalElements() ? Libre : GetNombreElements();
  }
  // The value stored in a cell, occupied or not (the zero value outside the cells). The reference
  // is valid until the array changes.
  virtual const TypeElement& GetCellule(int32_t Indice) const = 0;
  // Stores Valeur in a cell and occupies it, growing the array by whole pages when Indice is beyond
  // it (a negative index does nothing). An owned element replaced by another is released unless
  // another cell holds it. A sorted array with an empty cell among its elements stops being sorted.
  virtual void SetCellule(const TypeElement& Valeur, int32_t Indice) = 0;

  // --- elements ------------------------------------------------------------------------------

  TypeElement GetElement(int32_t Position) const final { return GetCellule(IndicePhysique(Position)); }
  // Does not re-sort; a position at or beyond the count appends.
  void SetElement(int32_t Position, const TypeElement& Valeur) final {
    SetCellule(Valeur, IndicePhysique(Position));
  }

  // Valeur against the element at a position (cell index when Physique): -1, 0 or 1, negated when
  // TriInverse is set; -2 for an empty cell, without comparing.
  int8_t ComparerElement(const TypeElement& Valeur, int32_t Position, bool Physique) const final {
    const TypeElement* Element = Occupee(Physique ? Position : IndicePhysique(Position));
    if (!Element) return -2;
    const int8_t Reponse = M::Comparer(Valeur, *Element, FParametreComparaison, FParametreComparaison2);
    return FTriInverse ? static_cast<int8_t>(-Reponse) : Reponse;
  }

  // Sorted: bisection over all positions (Depuis ignored); found, Position is one of the equal
  // elements; not found, the insertion point (0 for an empty array). Unsorted: the first equal
  // element after position Depuis (-1: from the start); not found, Position is -1.
  bool Rechercher(const TypeElement& Valeur, int32_t& Position, int32_t Depuis = -1) const final {
    Position = -1;
    const int32_t Nombre = GetNombreElements();
    if (FToujoursTrie) {
      int32_t Haut = Nombre + 1;
      int32_t Bas = 0;
      int8_t Reponse = -1;
      while (Bas + 1 < Haut) {
        const int32_t Milieu = (Haut + Bas) / 2;
        Reponse = ComparerElement(Valeur, Milieu - 1, false);
        if (Reponse <= 0) Haut = Milieu;
        if (Reponse >= 0) Bas = Milieu;
      }
      Position = Haut - 1;
      return Reponse == 0;
    }
    if (Depuis >= Nombre - 1) return false;
    int32_t P = std::max(Depuis + 1, 0);
    const int32_t Capacite = GetNombreTotalElements();
    for (int32_t I = IndicePhysique(P); I >= 0 && I < Capacite; I = CelluleOccupeeSuivante(I)) {
      const TypeElement* Element = Occupee(I);
      if (!Element) continue;
      if (Egaux(Valeur, *Element)) {
        Position = P;
        return true;
      }
      ++P;
    }
    return false;
  }

  // Sorted: as Rechercher from the start. Unsorted: the last equal element before position Avant
  // (-1: from the end).
  bool RechercherArriere(const TypeElement& Valeur, int32_t& Position, int32_t Avant = -1) const final {
    if (FToujoursTrie) return Rechercher(Valeur, Position, -1);
    Position = -1;
    const int32_t Nombre = GetNombreElements();
    if (Avant == -1) Avant = Nombre;
    if (Avant <= 0) return false;
    int32_t P = std::min(Avant - 1, Nombre - 1);
    if (P < 0) return false;
    for (int32_t I = IndicePhysique(P); I >= 0; I = CelluleOccupeePrecedente(I)) {
      const TypeElement* Element = Occupee(I);
      if (!Element) continue;
      if (Egaux(Valeur, *Element)) {
        Position = P;
        return true;
      }
      --P;
    }
    return false;
  }

  bool Contient(const TypeElement& Valeur) const final {
    int32_t Position;
    return Rechercher(Valeur, Position, -1);
  }

  // Where Ajouter would put Valeur: the first empty cell, or in a sorted array the position that
  // Rechercher gives.
  int32_t PositionInsertion(const TypeElement& Valeur) const {
    if (!FToujoursTrie) return PremiereCelluleLibre();
    if (GetNombreElements() == 0) return 0;
    int32_t Position;
    Rechercher(Valeur, Position, -1);
    return Position;
  }

  // Adds Valeur at PositionInsertion (used as a cell index: an empty cell takes it, an occupied one
  // is moved up) and answers that index; -1, and nothing changes, when duplicates are refused and
  // an equal element is present. In a sorted array a new value goes before the equal one found.
  int32_t Ajouter(const TypeElement& Valeur) final {
    int32_t Indice;
    if (FToujoursTrie) {
      int32_t Position;
      const bool Trouve = Rechercher(Valeur, Position, -1);
      if (Trouve && !FAvecDoublons) return -1;
      Indice = GetNombreElements() == 0 ? 0 : Position;
    } else {
      if (!FAvecDoublons && Contient(Valeur)) return -1;
      Indice = PremiereCelluleLibre();
    }
    if (CelluleLibre(Indice))
      SetCellule(Valeur, Indice);
    else
      Inserer(Valeur, Indice, true);
    return Indice;
  }

  // Inserts Valeur at a cell (Physique) or before the element at a position, moving the following
  // cells up and growing a full array by a page; a position with no element (negative, or an empty
  // array) hands over to Ajouter. Neither AvecDoublons nor ToujoursTrie is consulted.
  void Inserer(const TypeElement& Valeur, int32_t Position, bool Physique) final {
    if (!Physique) {
      const int32_t Indice = IndicePhysique(Position);
      if (Indice < 0) {
        Ajouter(Valeur);
        return;
      }
      Position = Indice;
    }
    if (Position < 0) return;
    // Valeur may be a cell of this array, which the shift moves.
    const TypeElement Copie(Valeur);
    if (GetNombreTotalElements() == DerniereCelluleOccupee() + 1)
      SetNombreTotalElements(GetNombreTotalElements() + 1);
    DecalerVersLeHaut(Position);
    SetCellule(Copie, Position);
  }

  // Deletes a cell, moving the following cells down; the element is not released. True when the
  // cell was occupied.
  bool Supprimer(int32_t Position, bool Physique) final {
    if (!Physique) Position = IndicePhysique(Position);
    if (Position < 0 || Position >= GetNombreTotalElements()) return false;
    return DecalerVersLeBas(Position + 1);
  }

  // Empties a cell without moving the others, releasing an owned element that no other cell
  // holds; a Dynamique array then adjusts its capacity. By position in an array both sorted and
  // Dynamique, the cell is deleted instead (the following cells move down).
  void Retirer(int32_t Position, bool Physique) final {
    if (!Physique) {
      const int32_t Indice = IndicePhysique(Position);
      if (Indice < 0) return;
      if (FToujoursTrie && FDynamique) {
        const TypeElement* Element = Occupee(Indice);
        if (!Element) return;
        if constexpr (M::AvecLiberation) {
          TypeElement Retire = *Element;
          Supprimer(Indice, true);
          LibererSiAbsent(Retire);
        } else {
          Supprimer(Indice, true);
        }
        return;
      }
      Position = Indice;
    }
    if (const TypeElement* Element = Occupee(Position)) {
      if constexpr (M::AvecLiberation) {
        TypeElement Retire = *Element;
        MarquerCelluleLibre(Position);
        LibererSiAbsent(Retire);
      } else {
        MarquerCelluleLibre(Position);
      }
    }
    if (FDynamique) AjusterCapacite();
  }

  // Retirer of the element that Rechercher finds from the start; False when there is none.
  bool RetirerValeur(const TypeElement& Valeur) final {
    int32_t Position;
    if (!Rechercher(Valeur, Position, -1)) return false;
    Retirer(Position, false);
    return true;
  }

  // Exchanges two cells, elements and occupancy; nothing is released.
  void Echanger(int32_t Position1, int32_t Position2, bool Physique) final {
    if (!Physique) {
      Position1 = IndicePhysique(Position1);
      Position2 = IndicePhysique(Position2);
    }
    const int32_t Capacite = GetNombreTotalElements();
    if (Position1 == Position2 || Position1 < 0 || Position2 < 0 || Position1 >= Capacite ||
        Position2 >= Capacite)
      return;
    EchangerCellules(Position1, Position2);
  }

  // Moves the cell De to Vers (the cells between shift by one), keeping its occupancy; nothing is
  // released. Nothing happens when De is not a cell or Vers is negative.
  void Deplacer(int32_t De, int32_t Vers, bool Physique) final {
    if (De == Vers) return;
    if (!Physique) {
      De = IndicePhysique(De);
      Vers = IndicePhysique(Vers);
    }
    if (De < 0 || De >= GetNombreTotalElements() || Vers < 0 || De == Vers) return;
    const TypeElement Element = GetCellule(De);
    const bool Occupe = !CelluleLibre(De);
    Supprimer(De, true);
    if (Vers > De) --Vers;
    Inserer(Element, Vers, true);
    if (!Occupe) MarquerCelluleLibre(Vers);
  }

  // Deletes every empty cell below the last element, so that the elements occupy cells 0 to
  // GetNombreElements() - 1 in their former order; when any cell was deleted the capacity is then
  // adjusted.
  void Compacter() override {
    for (int32_t I = DerniereCelluleOccupee() - 1; I >= 0; --I)
      if (CelluleLibre(I)) Supprimer(I, true);
  }

  // True when two elements compare equal (in a sorted array, two neighbours).
  bool ContientDoublons() const {
    if (GetNombreElements() < 2) return false;
    std::vector<const TypeElement*> Elements = ElementsEnOrdre();
    for (size_t i = 0; i + 1 < Elements.size(); ++i) {
      if (FToujoursTrie) {
        if (Egaux(*Elements[i], *Elements[i + 1])) return true;
        continue;
      }
      for (size_t j = i + 1; j < Elements.size(); ++j)
        if (Egaux(*Elements[i], *Elements[j])) return true;
    }
    return false;
  }

  // Sorts positions Debut to Fin (clamped to the elements) by quicksort: not stable, descending
  // with TriInverse. Elements move between cells and are never released.
  void TriRapide(int32_t Debut, int32_t Fin) {
    Debut = std::max(Debut, 0);
    Fin = std::min(Fin, GetNombreElements() - 1);
    while (Debut < Fin) {
      int32_t I = Debut;
      int32_t J = Fin;
      const uint32_t Milieu = (static_cast<uint32_t>(Debut) + static_cast<uint32_t>(Fin)) >> 1;
      const TypeElement Pivot = GetElement(static_cast<int32_t>(Milieu));
      do {
        // The bounds matter only when the comparison is not a strict order; otherwise the pivot
        // stops both scans first.
        while (I < Fin && ComparerElement(Pivot, I, false) > 0) ++I;
        while (J > Debut && ComparerElement(Pivot, J, false) < 0) --J;
        if (I <= J) {
          Echanger(I, J, false);
          ++I;
          --J;
        }
      } while (I <= J);
      // The two sides are sorted independently, so their order does not change the result: the
      // smaller goes to the recursion, the larger to the loop.
      if (J - Debut < Fin - I) {
        if (Debut < J) TriRapide(Debut, J);
        Debut = I;
      } else {
        if (I < Fin) TriRapide(I, Fin);
        Fin = J;
      }
    }
  }

  // Sorts every element.
  void Trier() {
    if (GetNombreElements() > 1) TriRapide(0, GetNombreElements() - 1);
  }

  // --- settings ------------------------------------------------------------------------------

  int32_t GetElementsParPage() const { return FElementsParPage; }
  bool GetDynamique() const { return FDynamique; }
  bool GetLibererElements() const { return FLibererElements; }
  // Whether the elements belong to the array, freed with it in one way or another: LibererElements
  // here; a descendant that frees some of them itself says so. Whoever frees or collects what was
  // read with an array asks this, not LibererElements.
  virtual bool PossedeElements() const { return FLibererElements; }
  bool GetAvecDoublons() const final { return FAvecDoublons; }
  // False is refused (AvecDoublons stays True) while the array holds equal elements.
  void SetAvecDoublons(bool Valeur) final {
    if (Valeur == FAvecDoublons) return;
    FAvecDoublons = Valeur || ContientDoublons();
  }
  bool GetToujoursTrie() const final { return FToujoursTrie; }
  // Switching it on compacts and sorts the elements.
  void SetToujoursTrie(bool Valeur) final {
    if (Valeur == FToujoursTrie) return;
    FToujoursTrie = Valeur;
    if (Valeur && GetNombreElements() > 0) {
      Compacter();
      Trier();
    }
  }
  bool GetTriInverse() const final { return FTriInverse; }
  void SetTriInverse(bool Valeur) final { ChangerCritere(FTriInverse, Valeur); }
  TypeParametreComparaison GetParametreComparaison() const final { return FParametreComparaison; }
  void SetParametreComparaison(TypeParametreComparaison Valeur) final {
    ChangerCritere(FParametreComparaison, Valeur);
  }
  int32_t GetParametreComparaison2() const final { return FParametreComparaison2; }
  void SetParametreComparaison2(int32_t Valeur) final { ChangerCritere(FParametreComparaison2, Valeur); }
  // Declared, saved and read back; never enforced.
  int32_t GetTailleMaximum() const final { return FTailleMaximum; }
  void SetTailleMaximum(int32_t Valeur) final { FTailleMaximum = Valeur; }

  // --- whole arrays --------------------------------------------------------------------------

  // Element by element, Autre comparing each own element with its own at the same position; the
  // first difference decides, else the longer array is greater; negated when this array's
  // TriInverse is set. Throws std::bad_cast for another element type.
  int8_t Comparer(const TCustomArray& Autre) const final {
    const auto& Tableau = dynamic_cast<const _CUSTOM_ARRAY_CLASS_&>(Autre);
    const int32_t Nombre = GetNombreElements();
    const int32_t NombreAutre = Tableau.GetNombreElements();
    const std::vector<const TypeElement*> Elements = ElementsEnOrdre();
    for (int32_t i = 0; i < std::min(Nombre, NombreAutre); ++i) {
      int8_t Reponse = Tableau.ComparerElement(*Elements[static_cast<size_t>(i)], i, false);
      if (Tableau.FTriInverse) Reponse = static_cast<int8_t>(-Reponse);
      if (Reponse != 0) return Reponse;
    }
    const int8_t Reponse = ComparerNombres(Nombre, NombreAutre);
    return FTriInverse ? static_cast<int8_t>(-Reponse) : Reponse;
  }

  // Copies Source's settings (all but TailleMaximum) and capacity, then each of its occupied cells
  // into the same cell through the element methods' Copier, handing the cell index to
  // ParametreAssignation first when it takes one (IIndiceAssignation). Cells empty in Source keep
  // what they hold. Throws std::bad_cast for another element type. When the copies share what an
  // owning array releases, this array does not own them.
  void Assigner(const TCustomArray& Source, TObjetInterfacable* ParametreAssignation = nullptr) final {
    const auto& Tableau = dynamic_cast<const _CUSTOM_ARRAY_CLASS_&>(Source);
    if (&Tableau == this) return;
    FLibererElements = Tableau.FLibererElements && !M::CopiePartagee;
    ChangerElementsParPage(Tableau.FElementsParPage);
    FParametreComparaison = Tableau.FParametreComparaison;
    FParametreComparaison2 = Tableau.FParametreComparaison2;
    FAvecDoublons = Tableau.FAvecDoublons;
    FToujoursTrie = Tableau.FToujoursTrie;
    FTriInverse = Tableau.FTriInverse;
    FDynamique = Tableau.FDynamique;
    const int32_t Capacite = Tableau.GetNombreTotalElements();
    SetNombreTotalElements(Capacite);
    IIndiceAssignation* Indice = Interroger<IIndiceAssignation>(ParametreAssignation);
    for (int32_t i = Tableau.CelluleOccupeeSuivante(-1); i < Capacite; i = Tableau.CelluleOccupeeSuivante(i)) {
      const TypeElement* Element = Tableau.Occupee(i);
      if (!Element) continue;
      if (Indice) Indice->SetIndice(i);
      TypeElement Copie{};
      M::Copier(*Element, Copie, ParametreAssignation);
      SetCellule(Copie, i);
    }
  }

  // Releases each owned element once, after the array is emptied, then capacity 0.
  void Vider() override {
    if constexpr (M::AvecLiberation) {
      if (FLibererElements) {
        std::vector<TypeElement> ALiberer;
        for (const TypeElement* Element : ElementsEnOrdre()) ALiberer.push_back(*Element);
        SetNombreTotalElements(0);
        std::sort(ALiberer.begin(), ALiberer.end(), [](const TypeElement& A, const TypeElement& B) {
          return std::less<const void*>()(M::Identite(A), M::Identite(B));
        });
        // Releasing clears the reference: the identity of the last one released is kept aside.
        const void* Precedent = nullptr;
        for (TypeElement& Element : ALiberer) {
          const void* Identite = M::Identite(Element);
          if (Identite == Precedent) continue;
          Precedent = Identite;
          LibererElement(Element);
        }
        return;
      }
    }
    SetNombreTotalElements(0);
  }

  void AjouterTableau(const TCustomArray& Autre) final {
    const auto& Tableau = dynamic_cast<const _CUSTOM_ARRAY_CLASS_&>(Autre);
    for (const TypeElement& Element : Tableau.CopieElements()) Ajouter(Element);
  }

  void RetirerTableau(const TCustomArray& Autre) final {
    const auto& Tableau = dynamic_cast<const _CUSTOM_ARRAY_CLASS_&>(Autre);
    for (const TypeElement& Element : Tableau.CopieElements()) RetirerValeur(Element);
  }

  // --- tracing -------------------------------------------------------------------------------

  // "LibererElements", "Dynamique", "AvecDoublons", "ToujoursTrie", "TriInverse" (True or False),
  // "ElementsParPage", "NombreTotalElements", "NombreElements"; nothing while not traceable.
  std::string TracerProprietes(TCustomTraceur* Traceur) const override {
    if (!this->GetTracable()) return {};
    if (!Traceur) Traceur = TraceurParDefaut();
    std::string Texte = Traceur->TracerValeur("LibererElements", BooleenEnTexte(FLibererElements));
    Texte += Traceur->TracerValeur("Dynamique", BooleenEnTexte(FDynamique));
    Texte += Traceur->TracerValeur("AvecDoublons", BooleenEnTexte(FAvecDoublons));
    Texte += Traceur->TracerValeur("ToujoursTrie", BooleenEnTexte(FToujoursTrie));
    Texte += Traceur->TracerValeur("TriInverse", BooleenEnTexte(FTriInverse));
    Texte += Traceur->TracerValeur("ElementsParPage", std::to_string(FElementsParPage));
    Texte += Traceur->TracerValeur("NombreTotalElements", std::to_string(GetNombreTotalElements()));
    Texte += Traceur->TracerValeur("NombreElements", std::to_string(GetNombreElements()));
    return Texte;
  }
  // The element blocks in position order; Complet is handed to each.
  std::string TracerContenu(bool Complet, TCustomTraceur* Traceur) const override {
    if (!this->GetTracable()) return {};
    if (!Traceur) Traceur = TraceurParDefaut();
    std::string Texte;
    for (const TypeElement* Element : ElementsEnOrdre()) Texte += M::Tracer(*Element, Complet, Traceur);
    return Texte;
  }
  std::string Tracer(bool Complet, TCustomTraceur* Traceur) const override {
    return TracerBlocClasse(this->NomClasse(), *this, Complet, Traceur);
  }
  // The description without Complet: empty.
  std::string Decrire() const override { return {}; }

 protected:
  // The occupied cell's value, or null for an empty cell or an index outside the cells.
  virtual const TypeElement* Occupee(int32_t Indice) const = 0;
  // The last occupied cell; -1 without elements.
  virtual int32_t DerniereCelluleOccupee() const = 0;
  // The first occupied cell after Indice; the capacity when there is none. The walks over the
  // elements go through it and the next one, so that a storage can skip runs of empty cells.
  virtual int32_t CelluleOccupeeSuivante(int32_t Indice) const {
    const int32_t Capacite = GetNombreTotalElements();
    for (int64_t I = std::max<int64_t>(static_cast<int64_t>(Indice) + 1, 0); I < Capacite; ++I)
      if (Occupee(static_cast<int32_t>(I))) return static_cast<int32_t>(I);
    return Capacite;
  }
  // The last occupied cell before Indice; -1 when there is none.
  virtual int32_t CelluleOccupeePrecedente(int32_t Indice) const {
    for (int32_t I = std::min(Indice, GetNombreTotalElements()) - 1; I >= 0; --I)
      if (Occupee(I)) return I;
    return -1;
  }
  // Exchanges two cells' values and occupancy (both inside the cells); nothing is released.
  virtual void EchangerCellules(int32_t P, int32_t Q) = 0;
  // Deletes cell Depuis - 1 and moves the cells above it down; False, and nothing happens, when
  // that cell is outside the cells or beyond the last element. Nothing is released.
  virtual bool DecalerVersLeBas(int32_t Depuis) = 0;
  // Opens an empty zeroed cell at Depuis, moving the cells from Depuis up; False outside the cells.
  virtual bool DecalerVersLeHaut(int32_t Depuis) = 0;
  // Releases an owned element (the element methods' LibererElement).
  virtual void LibererElement(TypeElement& Element) { M::LibererElement(Element); }
  // Takes another page size (Assigner); a storage whose cells live in pages of that size moves them.
  virtual void ChangerElementsParPage(int32_t ElementsParPage) { FElementsParPage = ElementsParPage; }

  // Releases an element that has left its cell, when the array owns its elements and no cell holds
  // it any more.
  void LibererSiAbsent(TypeElement& Element) {
    if constexpr (M::AvecLiberation) {
      if (!FLibererElements) return;
      const int32_t Capacite = GetNombreTotalElements();
      for (int32_t I = CelluleOccupeeSuivante(-1); I < Capacite; I = CelluleOccupeeSuivante(I)) {
        const TypeElement* Autre = Occupee(I);
        if (Autre && M::Identite(*Autre) == M::Identite(Element)) return;
      }
      LibererElement(Element);
    } else {
      (void)Element;
    }
  }

  // The values of the occupied cells in position order; valid until the array changes.
  std::vector<const TypeElement*> ElementsEnOrdre() const {
    std::vector<const TypeElement*> Elements;
    Elements.reserve(static_cast<size_t>(GetNombreElements()));
    const int32_t Capacite = GetNombreTotalElements();
    for (int32_t I = CelluleOccupeeSuivante(-1); I < Capacite; I = CelluleOccupeeSuivante(I))
      if (const TypeElement* Element = Occupee(I)) Elements.push_back(Element);
    return Elements;
  }
  std::vector<TypeElement> CopieElements() const {
    std::vector<TypeElement> Elements;
    for (const TypeElement* Element : ElementsEnOrdre()) Elements.push_back(*Element);
    return Elements;
  }

  // The eight common values of the saved form, in their order.
  struct TypeEnTete {
    bool LibererElements = false;
    int32_t NombreTotalElements = 0;
    bool AvecDoublons = true;
    bool ToujoursTrie = false;
    int32_t ElementsParPage = 1;
    bool Dynamique = false;
    int32_t ParametreComparaison = 0;
    int32_t TailleMaximum = 2147483647;
  };

  // Writes the eight common values: the comparison parameter as its 32-bit value; TriInverse and
  // ParametreComparaison2 are not saved.
  void EcrireEnTete(IFormatter& Formatter) const {
    Formatter.EcrireBooleen(FLibererElements);
    Formatter.EcrireEntier(FNombreTotalElements);
    Formatter.EcrireBooleen(FAvecDoublons);
    Formatter.EcrireBooleen(FToujoursTrie);
    Formatter.EcrireEntier(FElementsParPage);
    Formatter.EcrireBooleen(FDynamique);
    Formatter.EcrireEntier(static_cast<int32_t>(FParametreComparaison));
    Formatter.EcrireEntier(FTailleMaximum);
  }
  // Reads the eight common values without applying them; refuses a negative capacity and
  // ElementsParPage below 1.
  static TypeEnTete LireEnTete(IFormatter& Formatter) {
    TypeEnTete E;
    E.LibererElements = TMethodesLectureFlux::LireBooleen(Formatter);
    E.NombreTotalElements = TMethodesLectureFlux::LireEntier(Formatter);
    E.AvecDoublons = TMethodesLectureFlux::LireBooleen(Formatter);
    E.ToujoursTrie = TMethodesLectureFlux::LireBooleen(Formatter);
    E.ElementsParPage = TMethodesLectureFlux::LireEntier(Formatter);
    E.Dynamique = TMethodesLectureFlux::LireBooleen(Formatter);
    E.ParametreComparaison = TMethodesLectureFlux::LireEntier(Formatter);
    E.TailleMaximum = TMethodesLectureFlux::LireEntier(Formatter);
    if (E.ElementsParPage < 1) TMethodesLectureFlux::Refuser("tableau de moins d'un \xE9l\xE9ment par page");
    if (E.NombreTotalElements < 0) TMethodesLectureFlux::Refuser("capacit\xE9 de tableau n\xE9gative");
    return E;
  }
  // Sets the common fields from a header read (the capacity is the storage's business). The
  // comparison parameter comes back as the number that was saved.
  void AppliquerEnTete(const TypeEnTete& E) {
    FLibererElements = E.LibererElements;
    FAvecDoublons = E.AvecDoublons;
    FToujoursTrie = E.ToujoursTrie;
    FElementsParPage = E.ElementsParPage;
    FDynamique = E.Dynamique;
    FParametreComparaison = E.ParametreComparaison;
    FTailleMaximum = E.TailleMaximum;
  }

  // The capacity as the storage keeps it (a paged storage leaves it 0).
  int32_t FNombreTotalElements = 0;
  int32_t FElementsParPage;
  TypeParametreComparaison FParametreComparaison = 0;
  int32_t FParametreComparaison2 = 0;
  int32_t FTailleMaximum = 2147483647;
  bool FAvecDoublons = true;
  bool FToujoursTrie = false;
  bool FTriInverse = false;
  bool FDynamique;
  bool FLibererElements;

 private:
  // Sets a setting the order depends on; an always-sorted array sorts itself again when it changed.
  template <class T>
  void ChangerCritere(T& Critere, T Valeur) {
    if (Valeur == Critere) return;
    Critere = Valeur;
    if (FToujoursTrie) Trier();
  }
  bool Egaux(const TypeElement& A, const TypeElement& B) const {
    return M::Comparer(A, B, FParametreComparaison, FParametreComparaison2) == 0;
  }
};

void InitialiserUniteCustomArray();
void FinaliserUniteCustomArray();
