/*
 * Keeps 32-bit values in one contiguous array resized in whole blocks. Appending works alike in
 * both modes; only removal looks at the mode, and a queue then shifts every remaining value down
 * one place. FNombre counts the values held, FBlocs the blocks allocated.
 */
#include "runtime/Stockage.h"

#include <cstring>

#include "runtime/Memoire.h"

TStockage::TStockage() = default;

TStockage::TStockage(bool DernierEntrePremierSorti) : FDernierEntrePremierSorti(DernierEntrePremierSorti) {}

TStockage::~TStockage() { Redimensionner(0); }

void TStockage::Redimensionner(int32_t Blocs) {
  void* Bloc = FValeurs;
  ReallouerMemoire(Bloc, static_cast<size_t>(FBlocs) * TailleBloc * sizeof(uint32_t),
                   static_cast<size_t>(Blocs) * TailleBloc * sizeof(uint32_t));
  FValeurs = static_cast<uint32_t*>(Bloc);
  FBlocs = Blocs;
}

void TStockage::Ajouter(uint32_t Valeur) {
  if (FNombre + 1 > FBlocs * TailleBloc) Redimensionner(FBlocs + 1);
  FValeurs[FNombre++] = Valeur;
}

void TStockage::AjouterStockage(const TStockage* Autre) {
  if (Autre == nullptr) return;
  // The count is taken first so that appending a list to itself doubles it and stops.
  const int32_t Nombre = Autre->FNombre;
  // FValeurs is read afresh on each pass, since Ajouter may move the array when Autre is this
  // list.
  for (int32_t i = 0; i < Nombre; ++i) Ajouter(Autre->FValeurs[i]);
}

uint32_t TStockage::Extraire() {
  if (FNombre == 0) return 0;
  uint32_t Valeur;
  if (FDernierEntrePremierSorti) {
    Valeur = FValeurs[FNombre - 1];
    FValeurs[FNombre - 1] = 0;
  } else {
    Valeur = FValeurs[0];
    std::memmove(FValeurs, FValeurs + 1, static_cast<size_t>(FNombre - 1) * sizeof(uint32_t));
    FValeurs[FNombre - 1] = 0;
  }
  --FNombre;
  // Going from 11 values to 10 releases the second block; removing the last value releases the
  // first.
  if ((FBlocs - 1) * TailleBloc >= FNombre) Redimensionner(FBlocs - 1);
  return Valeur;
}
