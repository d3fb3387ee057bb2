// Arrays of article indices: a growable block of unsigned 32-bit values.
//
// An index keeps two of them (its articles in key order, a list; its articles waiting to be
// placed, a set kept ascending), and the model's layers use them as sorted sets of numbers. The
// block grows and shrinks by whole steps of TaillePage values, so that a burst of insertions costs
// few reallocations. Positions are from 1.
//
// Saved form (ISerialisable, registered by class name): NombreElements as a 32-bit integer, then the
// values, 4 bytes each, little-endian, in one block. Reading checks the count against the bytes left
// before it allocates (EErreurLectureFlux for a negative count or one that the stream cannot hold)
// and changes the array only once everything was read.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Serialisation.h"
#include "runtime/Tracable.h"

class TTableauIndices : public TCustomTracable, public ISerialisable {
  KY_CLASSE(TTableauIndices, TCustomTracable)
 public:
  // The step of an array made by name before it is read.
  static constexpr int32_t TaillePageParDefaut = 16;

  // Empty, capacity 0; a step below 1 is taken as TaillePageParDefaut.
  explicit TTableauIndices(int32_t TaillePage = TaillePageParDefaut);

  // Frees the block: capacity and count 0.
  void Vider();
  // Set use: inserts Valeur at its place in ascending (unsigned) order; False, nothing changed, when
  // it is there already.
  bool Ajouter(uint32_t Valeur);
  // Set use: removes Valeur; False when it is not there.
  bool Retirer(uint32_t Valeur);
  // Set use: Valeur is there (binary search).
  bool Contient(uint32_t Valeur) const;
  // List use: stores Valeur at Position (from 1). Up to NombreElements the values from Position move
  // up one place; beyond it the gap is filled with zeros and NombreElements becomes Position. False,
  // nothing changed, for a Position below 1 or one the block cannot reach (beyond MaxInt values).
  bool InsererA(uint32_t Valeur, int32_t Position);
  // Removes the value at Position (1..NombreElements), the last cell zeroed; the capacity shrinks by
  // one step when a whole step is left unused. False, nothing changed, outside that range.
  bool SupprimerA(int32_t Position);
  // Source's capacity, count and values; TaillePage is kept.
  void Assigner(const TTableauIndices& Source);

  // The value at Position (1..NombreElements); 0 outside.
  uint32_t Element(int32_t Position) const {
    return Position >= 1 && Position <= FNombreElements ? FElements[static_cast<size_t>(Position - 1)] : 0;
  }
  // The values in use, in order.
  const uint32_t* Elements() const { return FElements.data(); }
  int32_t NombreElements() const { return FNombreElements; }
  int32_t NombreMaxElements() const { return FNombreMaxElements; }
  int32_t TaillePage() const { return FTaillePage; }
  // The values in use replaced by Valeurs (capacity: their count rounded up to whole steps).
  void Remplacer(std::vector<uint32_t> Valeurs);

  // "TaillePage", "NombreMaxElements", "NombreElements".
  std::string TracerProprietes(TCustomTraceur* Traceur) const override;
  // Complet: one "Element" block of type "CARDINAL" per value; otherwise the text
  // "Elements = [3, 7, 12]", also written as a line to the tracer.
  std::string TracerContenu(bool Complet, TCustomTraceur* Traceur) const override;

  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override;
  void Lire(IFormatter& Formatter, const TClasse* Parametre) override;

 private:
  // The first position (from 0) whose value is not below Valeur.
  int32_t Place(uint32_t Valeur) const;
  void SetCapacite(int64_t Capacite);

  int32_t FNombreMaxElements = 0;
  int32_t FNombreElements = 0;
  int32_t FTaillePage;
  // FNombreMaxElements cells; those beyond the count hold 0.
  std::vector<uint32_t> FElements;
};

void InitialiserUniteTableauIndices();
