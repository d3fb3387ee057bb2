// The fixed storage of arrays: a plain array of a set size in which every cell counts as occupied,
// so that it behaves as a vector of values indexed from 0 (the weekly and monthly values of the
// timetable model).
//
// The size is exact, not rounded to pages. Every change of the size leaves each cell below it
// occupied, with NombreElements equal to the size; only an explicit Retirer empties a cell, and a
// size of 0 drops every cell. Vider keeps the size and zeroes the cells, unless the array owns its
// elements: it then releases them and drops to size 0. The saved form is the plain array's, with
// its exact capacity.
#pragma once

#include <cstdint>

#include "containers/Array.h"

template <class M>
class _FIXED_ARRAY_CLASS_ : public _ARRAY_CLASS_<M> {
  using Base = _ARRAY_CLASS_<M>;

 public:
  using TypeElement = typename M::TypeElement;

  // Taille cells, all occupied and zero; TailleMaximum is Taille. Pages of 32 cells, not Dynamique.
  // A negative Taille counts as 0.
  explicit _FIXED_ARRAY_CLASS_(int32_t Taille = 0, bool LibererElements = false)
      : Base(TCustomArray::ElementsParPageParDefaut, false, LibererElements) {
    Dimensionner(Taille);
    this->SetTailleMaximum(Taille);
  }

  // Exactly N cells, every one occupied (new cells zero); cells cut off are dropped without
  // release. Throws std::length_error beyond 2^31 - 1 cells.
  void SetNombreTotalElements(int32_t N) override { Dimensionner(N); }

  // With LibererElements: every element released and size 0. Without: every cell zero and
  // occupied, the size kept.
  void Vider() override {
    if (this->FLibererElements) {
      Base::Vider();
      return;
    }
    this->ZeroterLesCellules();
    this->OccuperToutesLesCellules();
  }

  // Writing beyond the size grows it to Indice + 1, the new cells occupied.
  void SetCellule(const TypeElement& Valeur, int32_t Indice) override {
    if (Indice >= this->GetNombreTotalElements()) {
      const TypeElement Copie(Valeur);
      Dimensionner(static_cast<int64_t>(Indice) + 1);
      Base::SetCellule(Copie, Indice);
      return;
    }
    Base::SetCellule(Valeur, Indice);
  }

  // The size follows the last element, every cell below it occupied.
  void AjusterCapacite() override { Dimensionner(static_cast<int64_t>(this->DerniereCelluleOccupee()) + 1); }

 protected:
  // An insertion grows a full array by one zero cell first (its top cell is otherwise empty): that
  // cell is the room the cells from Depuis move into.
  bool DecalerVersLeHaut(int32_t Depuis) override {
    const int32_t Haut = this->GetNombreTotalElements() - 1;
    if (Depuis < 0 || Depuis > Haut) return false;
    Base::MarquerCelluleLibre(Haut);
    return Base::DecalerVersLeHaut(Depuis);
  }

  bool CapaciteParPages() const override { return false; }

 private:
  void Dimensionner(int64_t N) {
    if (N <= 0) {
      this->Redimensionner(0, false);
      return;
    }
    if (N == this->GetNombreTotalElements()) return;
    this->Redimensionner(N, false);
    this->OccuperToutesLesCellules();
  }
};
