// Growable lists of 32-bit values taken out from the end (a stack) or from the front (a queue).
// Every Xi table and every table unit keeps one `TPile` of record numbers to save and restore its
// current record around nested work.
#pragma once

#include <cstdint>

class TStockage {
 public:
  // Empty, last in first out.
  TStockage();
  // Empty, in the given mode.
  explicit TStockage(bool DernierEntrePremierSorti);
  TStockage(const TStockage&) = delete;
  TStockage& operator=(const TStockage&) = delete;
  ~TStockage();

  // Appends a value at the end, growing by a block of 10 entries when full.
  void Ajouter(uint32_t Valeur);
  // Appends every value of Autre, first to last; nothing when Autre is null.
  void AjouterStockage(const TStockage* Autre);
  // True when at least one value is held.
  bool NonVide() const { return FNombre > 0; }
  // Removes and answers the last value (stack) or the first (queue), shrinking by a block when one
  // is no longer needed; 0 when empty.
  uint32_t Extraire();

  int32_t Nombre() const { return FNombre; }
  // Entries allocated: blocks × 10.
  int32_t Capacite() const { return FBlocs * TailleBloc; }
  // Value at a 0-based place, first added first; the place must be below Nombre().
  uint32_t Valeur(int32_t Place) const { return FValeurs[Place]; }

  static constexpr int32_t TailleBloc = 10;

 private:
  void Redimensionner(int32_t Blocs);

  int32_t FNombre = 0;
  int32_t FBlocs = 0;
  uint32_t* FValeurs = nullptr;
  bool FDernierEntrePremierSorti = true;
};

// A `TStockage` used last in, first out.
class TPile : public TStockage {
 public:
  TPile() : TStockage(true) {}
};
