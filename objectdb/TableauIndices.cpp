/*
 * Keeps a packed run of unsigned values in a block whose spare cells hold zero. The set operations
 * find a rank by binary search, then hand over to the positional insertion and removal, which do
 * the shifting and resizing. Ranks count from 0 and positions from 1, so each hand-over adds one.
 * Set operations rely on ascending order, which positional insertion and bulk replacement do not
 * check; a caller must therefore not mix list use and set use on one array.
 */
#include "objectdb/TableauIndices.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "containers/CustomArray.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

namespace {

constexpr int64_t CapaciteMaximum = std::numeric_limits<int32_t>::max();

// Rounds up to a whole number of steps: with a step of 16, 17 gives 32, 16 stays 16 and 0 stays 0.
// The 64-bit arithmetic keeps the sum from overflowing near the 32-bit limit.
int64_t ArrondirAuPas(int64_t Nombre, int32_t Pas) { return (Nombre + Pas - 1) / Pas * Pas; }

}  // namespace

TTableauIndices::TTableauIndices(int32_t TaillePage)
    : FTaillePage(TaillePage < 1 ? TaillePageParDefaut : TaillePage) {}

// Cells gained here are filled with zeros, which gap filling in InsererA depends on. Shrinking
// drops the tail, so the capacity passed must not be below the count in use.
void TTableauIndices::SetCapacite(int64_t Capacite) {
  FNombreMaxElements = static_cast<int32_t>(Capacite);
  FElements.resize(static_cast<size_t>(Capacite), 0);
  if (Capacite == 0) FElements.shrink_to_fit();
}

void TTableauIndices::Vider() {
  FElements.clear();
  FElements.shrink_to_fit();
  FNombreElements = 0;
  FNombreMaxElements = 0;
}

// Searches only the cells in use: the spare zeros after them would break the ascending order that
// lower_bound needs. The result equals FNombreElements when every value is smaller, so callers
// test it before reading the cell.
int32_t TTableauIndices::Place(uint32_t Valeur) const {
  const auto Debut = FElements.begin();
  return static_cast<int32_t>(std::lower_bound(Debut, Debut + FNombreElements, Valeur) - Debut);
}

bool TTableauIndices::Contient(uint32_t Valeur) const {
  const int32_t P = Place(Valeur);
  return P < FNombreElements && FElements[static_cast<size_t>(P)] == Valeur;
}

bool TTableauIndices::Ajouter(uint32_t Valeur) {
  const int32_t P = Place(Valeur);
  if (P < FNombreElements && FElements[static_cast<size_t>(P)] == Valeur) return false;
  // P is a rank from 0 and InsererA takes a position from 1. Adding 9 to 3, 7, 12 finds P = 2 and
  // inserts at position 3, before 12.
  return InsererA(Valeur, P + 1);
}

bool TTableauIndices::Retirer(uint32_t Valeur) {
  const int32_t P = Place(Valeur);
  if (P >= FNombreElements || FElements[static_cast<size_t>(P)] != Valeur) return false;
  return SupprimerA(P + 1);
}

bool TTableauIndices::InsererA(uint32_t Valeur, int32_t Position) {
  if (Position < 1) return false;
  // An insertion inside the run adds one value; one past its end stretches the count to Position.
  // With 3 values, position 2 gives 4 and position 20 gives 20.
  const int64_t NouveauNombre = std::max<int64_t>(Position, int64_t{FNombreElements} + 1);
  if (NouveauNombre > CapaciteMaximum) return false;
  if (NouveauNombre > FNombreMaxElements) {
    const int64_t Capacite = ArrondirAuPas(NouveauNombre, FTaillePage);
    // Rounding up to a step may pass the 32-bit limit even though the count fits, hence the clamp.
    SetCapacite(std::min(Capacite, CapaciteMaximum));
  }
  // Taken after the resize, which may move the block and leave an earlier pointer dangling.
  uint32_t* Cellules = FElements.data();
  if (Position <= FNombreElements) {
    // The ranges overlap, so memmove is required rather than memcpy. Inserting at position 2 of 3
    // values moves the 2 values from cell 1 to cell 2.
    std::memmove(Cellules + Position, Cellules + Position - 1,
                 sizeof(uint32_t) * static_cast<size_t>(FNombreElements - Position + 1));
  }
  // Beyond the count the cells already hold zeros.
  Cellules[Position - 1] = Valeur;
  FNombreElements = static_cast<int32_t>(NouveauNombre);
  return true;
}

bool TTableauIndices::SupprimerA(int32_t Position) {
  if (Position < 1 || Position > FNombreElements) return false;
  uint32_t* Cellules = FElements.data();
  std::memmove(Cellules + Position - 1, Cellules + Position,
               sizeof(uint32_t) * static_cast<size_t>(FNombreElements - Position));
  // Restores the rule that spare cells hold zero; otherwise a later insertion beyond the count
  // would expose the old value in the gap.
  Cellules[FNombreElements - 1] = 0;
  const int32_t AncienNombre = FNombreElements--;
  // True when the removal leaves exactly one step unused. With capacity 32 and a step of 16, going
  // from 17 values to 16 cuts the capacity to 16; going from 1 to 0 at capacity 16 releases the
  // last step.
  if (AncienNombre == FNombreMaxElements - FTaillePage + 1) SetCapacite(FNombreMaxElements - FTaillePage);
  return true;
}

void TTableauIndices::Assigner(const TTableauIndices& Source) {
  if (&Source == this) return;
  Vider();
  FElements = Source.FElements;
  FNombreMaxElements = Source.FNombreMaxElements;
  FNombreElements = Source.FNombreElements;
}

// Takes the values in the order given, so for set use they must already be ascending and without
// duplicates. Five values with a step of 16 end up in 16 cells, the last 11 zero.
void TTableauIndices::Remplacer(std::vector<uint32_t> Valeurs) {
  const int64_t Nombre = static_cast<int64_t>(Valeurs.size());
  FElements = std::move(Valeurs);
  FNombreElements = static_cast<int32_t>(Nombre);
  SetCapacite(ArrondirAuPas(Nombre, FTaillePage));
}

std::string TTableauIndices::TracerProprietes(TCustomTraceur* Traceur) const {
  if (!Traceur) Traceur = TraceurParDefaut();
  return Traceur->TracerValeur("TaillePage", std::to_string(FTaillePage)) +
         Traceur->TracerValeur("NombreMaxElements", std::to_string(FNombreMaxElements)) +
         Traceur->TracerValeur("NombreElements", std::to_string(FNombreElements));
}

std::string TTableauIndices::TracerContenu(bool Complet, TCustomTraceur* Traceur) const {
  if (!Traceur) Traceur = TraceurParDefaut();
  if (Complet) {
    std::string Texte;
    for (int32_t i = 0; i < FNombreElements; ++i) {
      Texte += TracerBlocElement("CARDINAL", Traceur, [&](TCustomTraceur& T) {
        return T.TracerValeur("Valeur", std::to_string(FElements[static_cast<size_t>(i)]));
      });
    }
    return Texte;
  }
  std::string Texte = "Elements = [";
  for (int32_t i = 0; i < FNombreElements; ++i) {
    if (i > 0) Texte += ", ";
    Texte += std::to_string(FElements[static_cast<size_t>(i)]);
  }
  Texte += "]";
  Traceur->TracerLigne(Texte);
  return Texte;
}

void TTableauIndices::Ecrire(IFormatter& Formatter, const TClasse*) {
  Formatter.EcrireEntier(FNombreElements);
  // The values are encoded one by one so that the saved bytes do not depend on the machine's byte
  // order. An empty array writes its count and no block, and Lire likewise skips the block for a
  // count of 0.
  std::vector<uint8_t> Bloc(4 * static_cast<size_t>(FNombreElements));
  for (int32_t i = 0; i < FNombreElements; ++i)
    EcrireLE<uint32_t>(Bloc.data() + 4 * static_cast<size_t>(i), FElements[static_cast<size_t>(i)]);
  if (!Bloc.empty()) Formatter.EcrireBloc(Bloc.data(), static_cast<int32_t>(Bloc.size()));
}

void TTableauIndices::Lire(IFormatter& Formatter, const TClasse*) {
  const int32_t Nombre = TMethodesLectureFlux::LireEntier(Formatter);
  // The product is computed in 64 bits, since a large count read from the stream would overflow 32
  // bits and could slip past the comparison.
  if (Nombre < 0 || Formatter.Restant() < 4 * static_cast<int64_t>(Nombre))
    TMethodesLectureFlux::Refuser("nombre d'indices hors du flux");
  std::vector<uint8_t> Bloc(4 * static_cast<size_t>(Nombre));
  if (Nombre > 0 && Formatter.LireBloc(Bloc.data(), static_cast<int32_t>(Bloc.size())) != static_cast<int32_t>(Bloc.size()))
    TMethodesLectureFlux::Refuser("indices au-del\xE0 de la fin du flux");
  std::vector<uint32_t> Valeurs(static_cast<size_t>(Nombre));
  for (int32_t i = 0; i < Nombre; ++i) Valeurs[static_cast<size_t>(i)] = LireLE<uint32_t>(Bloc.data() + 4 * static_cast<size_t>(i));
  SetTracable(true);
  Remplacer(std::move(Valeurs));
}

void InitialiserUniteTableauIndices() {
  TracerModule("Initialisation du module TableauIndices.");
  EnregistrerClasseSerialisable<TTableauIndices>();
}
