// The plain storage of arrays: one vector of cells and an occupancy bit per cell.
//
// The capacity is always 0 or a whole number of pages of ElementsParPage cells; it grows by pages
// when a cell beyond it is written or a full array takes an insertion, and a Dynamique array gives
// pages back after each removal. The occupancy bits (`TArrayOfBit`) turn positions into cells a word
// at a time; the first empty cell is cached, so an array without holes (the usual sorted one)
// turns positions into cells in constant time. Bits beyond the capacity are kept clear.
//
// Saved form, after the eight common values: Int32 NombreElements, one Boolean per cell (occupied),
// then for each occupied cell in index order its Int32 index and the element in its stream form.
// Reading checks all of it against the stream (capacity, page size, count of set Booleans, every
// index inside the cells, occupied and given once) before the array changes.
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "containers/ArrayOfBit.h"
#include "containers/CustomArray.h"

template <class M>
class _ARRAY_CLASS_ : public _CUSTOM_ARRAY_CLASS_<M> {
  using Base = _CUSTOM_ARRAY_CLASS_<M>;

 public:
  using TypeElement = typename M::TypeElement;

  // Throws std::invalid_argument for ElementsParPage < 1.
  explicit _ARRAY_CLASS_(int32_t ElementsParPage = TCustomArray::ElementsParPageParDefaut,
                         bool Dynamique = false, bool LibererElements = false)
      : Base(ElementsParPage, Dynamique, LibererElements) {}
  // Releases the owned elements.
  ~_ARRAY_CLASS_() override {
    if (this->FLibererElements) this->Vider();
  }

  int32_t GetNombreTotalElements() const override { return this->FNombreTotalElements; }
  // Throws std::length_error when the rounded capacity would pass 2^31 - 1 cells.
  void SetNombreTotalElements(int32_t N) override { Redimensionner(N); }
  int32_t GetNombreElements() const override { return FNombreElements; }

  int32_t IndicePhysique(int32_t Position) const override {
    if (FNombreElements == 0 || Position < 0) return -1;
    if (Position >= FNombreElements) return this->FNombreTotalElements;
    if (PremiereCelluleLibre() >= FNombreElements) return Position;
    return FOccupation.IemeBitAUn(Position + 1);
  }

  int32_t PositionLogique(int32_t Indice) const override {
    if (Indice >= 0 && Indice < PremiereCelluleLibre()) return Indice;
    return FOccupation.CompterBitsAUn(0, Indice) - 1;
  }

  void AjusterCapacite() override { Redimensionner(static_cast<int64_t>(FOccupation.DernierBitAUn()) + 1); }

  void MarquerCelluleLibre(int32_t Indice) override {
    if (!FOccupation.GetBit(Indice)) return;
    OterBit(Indice);
    --FNombreElements;
  }

  bool CelluleLibre(int32_t Indice) const override { return !FOccupation.GetBit(Indice); }

  int32_t PremiereCelluleLibre() const override {
    if (FPremiereLibre < 0) FPremiereLibre = FOccupation.PremierBitAZero();
    return FPremiereLibre;
  }

  int32_t CelluleLibreApres(int32_t Indice) const override {
    const int32_t Libre = FOccupation.IemeBitAZeroApres(1, Indice);
    return Libre < 0 ? this->FNombreTotalElements : Libre;
  }

  const TypeElement& GetCellule(int32_t Indice) const override {
    static const TypeElement Zero{};
    if (Indice < 0 || Indice >= this->FNombreTotalElements) return Zero;
    return FCellules[static_cast<size_t>(Indice)].Valeur;
  }

  void SetCellule(const TypeElement& Valeur, int32_t Indice) override {
    if (Indice < 0) return;
    // A copy first: Valeur may be a cell of this array, which growing moves.
    TypeElement Copie(Valeur);
    if (Indice >= this->FNombreTotalElements) Redimensionner(static_cast<int64_t>(Indice) + 1);
    TypeElement& Cellule = FCellules[static_cast<size_t>(Indice)].Valeur;
    if (FOccupation.GetBit(Indice)) {
      if constexpr (M::AvecLiberation) {
        if (this->FLibererElements && M::Identite(Cellule) != M::Identite(Copie)) {
          TypeElement Ancien = std::exchange(Cellule, std::move(Copie));
          this->LibererSiAbsent(Ancien);
        } else {
          Cellule = std::move(Copie);
        }
      } else {
        Cellule = std::move(Copie);
      }
    } else {
      Cellule = std::move(Copie);
      PoserBit(Indice);
      ++FNombreElements;
    }
    if (this->FToujoursTrie && PremiereCelluleLibre() < FNombreElements) this->SetToujoursTrie(false);
  }

  // One pass: the elements move down over the holes in order.
  void Compacter() override {
    const int32_t Dernier = FOccupation.DernierBitAUn();
    int32_t Destination = 0;
    for (int32_t I = 0; I <= Dernier; ++I) {
      if (!FOccupation.GetBit(I)) continue;
      if (I != Destination)
        FCellules[static_cast<size_t>(Destination)].Valeur =
            std::move(FCellules[static_cast<size_t>(I)].Valeur);
      ++Destination;
    }
    if (Destination == Dernier + 1) return;
    for (int32_t I = 0; I <= Dernier; ++I) {
      FOccupation.SetBit(I, I < Destination);
      if (I >= Destination) FCellules[static_cast<size_t>(I)].Valeur = TypeElement{};
    }
    FPremiereLibre = Destination;
    AjusterCapacite();
  }

  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override {
    this->EcrireEnTete(Formatter);
    Formatter.EcrireEntier(FNombreElements);
    for (int32_t I = 0; I < this->FNombreTotalElements; ++I) Formatter.EcrireBooleen(FOccupation.GetBit(I));
    for (int32_t I = 0; I < this->FNombreTotalElements; ++I) {
      if (!FOccupation.GetBit(I)) continue;
      Formatter.EcrireEntier(I);
      M::Ecrire(FCellules[static_cast<size_t>(I)].Valeur, Formatter, Parametre);
    }
  }

  // Reads what Ecrire wrote, replacing the array's content (its owned elements are released);
  // throws EErreurLectureFlux, the array unchanged, when the stream is short or inconsistent.
  void Lire(IFormatter& Formatter, const TClasse* Parametre) override {
    const typename Base::TypeEnTete EnTete = Base::LireEnTete(Formatter);
    const int32_t Capacite = EnTete.NombreTotalElements;
    if (CapaciteParPages() && Capacite % EnTete.ElementsParPage != 0)
      TMethodesLectureFlux::Refuser("capacit\xE9 de tableau hors des pages");
    // The count and one Boolean per cell must be there before anything is allocated for them.
    if (Formatter.Restant() < 4 + static_cast<int64_t>(Capacite))
      TMethodesLectureFlux::Refuser("tableau au-del\xE0 de la fin du flux");
    const int32_t Nombre = TMethodesLectureFlux::LireEntier(Formatter);
    if (Nombre < 0 || Nombre > Capacite) TMethodesLectureFlux::Refuser("nombre d'\xE9l\xE9ments hors du tableau");
    TArrayOfBit Occupation(Capacite);
    int32_t Occupees = 0;
    for (int32_t I = 0; I < Capacite; ++I) {
      if (!TMethodesLectureFlux::LireBooleen(Formatter)) continue;
      Occupation.SetBit(I, true);
      ++Occupees;
    }
    if (Occupees != Nombre)
      TMethodesLectureFlux::Refuser("cellules occup\xE9" "es et nombre d'\xE9l\xE9ments diff\xE9rents");
    if (Formatter.Restant() < 4 * static_cast<int64_t>(Nombre))
      TMethodesLectureFlux::Refuser("\xE9l\xE9ments au-del\xE0 de la fin du flux");

    // Elements read so far belong to nobody until the array takes them.
    struct TypeLus {
      std::vector<std::pair<int32_t, TypeElement>> Elements;
      bool Pris = false;
      ~TypeLus() {
        if (!Pris)
          for (auto& Lu : Elements) M::LibererLu(Lu.second);
      }
    } Lus;
    Lus.Elements.reserve(static_cast<size_t>(Nombre));
    TArrayOfBit Vus(Capacite);
    for (int32_t k = 0; k < Nombre; ++k) {
      const int32_t Indice = TMethodesLectureFlux::LireEntier(Formatter);
      if (!Occupation.GetBit(Indice) || Vus.GetBit(Indice))
        TMethodesLectureFlux::Refuser("indice de cellule hors des cellules occup\xE9" "es");
      Vus.SetBit(Indice, true);
      Lus.Elements.emplace_back(Indice, M::Lire(Formatter, Parametre));
    }

    // The common emptying: a storage's own Vider may keep cells.
    Base::Vider();
    this->AppliquerEnTete(EnTete);
    Redimensionner(Capacite, CapaciteParPages());
    for (auto& Lu : Lus.Elements) {
      FCellules[static_cast<size_t>(Lu.first)].Valeur = std::move(Lu.second);
      FOccupation.SetBit(Lu.first, true);
    }
    Lus.Pris = true;
    FNombreElements = Nombre;
    FPremiereLibre = -1;
    if (this->FToujoursTrie && PremiereCelluleLibre() < FNombreElements) this->FToujoursTrie = false;
  }

 protected:
  const TypeElement* Occupee(int32_t Indice) const override {
    return FOccupation.GetBit(Indice) ? &FCellules[static_cast<size_t>(Indice)].Valeur : nullptr;
  }

  int32_t DerniereCelluleOccupee() const override { return FOccupation.DernierBitAUn(); }

  void EchangerCellules(int32_t P, int32_t Q) override {
    using std::swap;
    swap(FCellules[static_cast<size_t>(P)].Valeur, FCellules[static_cast<size_t>(Q)].Valeur);
    const bool OccupeeP = FOccupation.GetBit(P);
    const bool OccupeeQ = FOccupation.GetBit(Q);
    if (OccupeeP == OccupeeQ) return;
    if (OccupeeQ) {
      PoserBit(P);
      OterBit(Q);
    } else {
      OterBit(P);
      PoserBit(Q);
    }
  }

  bool DecalerVersLeHaut(int32_t Depuis) override {
    if (Depuis < 0 || Depuis >= this->FNombreTotalElements) return false;
    const int32_t Dernier = FOccupation.DernierBitAUn();
    if (Depuis > Dernier) return true;
    // The last element needs a cell above it; callers normally grow first.
    if (Dernier + 1 >= this->FNombreTotalElements)
      Redimensionner(static_cast<int64_t>(this->FNombreTotalElements) + 1);
    auto Debut = FCellules.begin() + Depuis;
    std::move_backward(Debut, FCellules.begin() + Dernier + 1, FCellules.begin() + Dernier + 2);
    Debut->Valeur = TypeElement{};
    FOccupation.InsererBit(Depuis);
    if (FPremiereLibre >= Depuis) FPremiereLibre = Depuis;
    return true;
  }

  bool DecalerVersLeBas(int32_t Depuis) override {
    if (Depuis <= 0 || Depuis > this->FNombreTotalElements) return false;
    const int32_t Retiree = Depuis - 1;
    const int32_t Dernier = FOccupation.DernierBitAUn();
    if (Retiree > Dernier) return false;
    if (Retiree == Dernier) {
      // The last element: its cell is emptied, and the element kept for whoever deletes it.
      MarquerCelluleLibre(Retiree);
      if (this->FDynamique) AjusterCapacite();
      return true;
    }
    const bool Occupee = FOccupation.GetBit(Retiree);
    std::move(FCellules.begin() + Depuis, FCellules.begin() + Dernier + 1, FCellules.begin() + Retiree);
    FCellules[static_cast<size_t>(Dernier)].Valeur = TypeElement{};
    FOccupation.SupprimerBit(Retiree);
    if (FPremiereLibre > Retiree)
      --FPremiereLibre;
    else if (FPremiereLibre == Retiree)
      FPremiereLibre = -1;
    if (Occupee) --FNombreElements;
    AjusterCapacite();
    return Occupee;
  }

  // Whether a capacity read back must be whole pages (a storage of exact sizes answers false).
  virtual bool CapaciteParPages() const { return true; }

  // Sets the capacity to N rounded up to whole pages (to exactly N when ParPages is false); cells
  // cut off are dropped without release. Throws std::length_error beyond 2^31 - 1 cells.
  void Redimensionner(int64_t N, bool ParPages = true) {
    if (N < 0) N = 0;
    const int64_t Page = ParPages ? this->FElementsParPage : 1;
    const int64_t Nouvelle = (N / Page + (N % Page > 0 ? 1 : 0)) * Page;
    if (Nouvelle > std::numeric_limits<int32_t>::max())
      throw std::length_error("capacit\xE9 de tableau au-del\xE0 de 2^31 - 1 cellules");
    const auto Capacite = static_cast<int32_t>(Nouvelle);
    if (Capacite == this->FNombreTotalElements) return;
    // Bits cut off are cleared, so none is left beyond the capacity in the last word.
    for (int32_t I = FOccupation.DernierBitAUn(); I >= Capacite; I = FOccupation.DernierBitAUn())
      FOccupation.SetBit(I, false);
    FCellules.resize(static_cast<size_t>(Capacite));
    if (FCellules.capacity() / 2 > FCellules.size()) FCellules.shrink_to_fit();
    FOccupation.SetTaille(Capacite);
    FNombreElements = FOccupation.CompterBitsAUn(TArrayOfBit::BorneOuverte, TArrayOfBit::BorneOuverte);
    this->FNombreTotalElements = Capacite;
    FPremiereLibre = -1;
  }

  // Occupies every cell, keeping the values they hold.
  void OccuperToutesLesCellules() {
    for (int32_t I = 0; I < this->FNombreTotalElements; ++I) FOccupation.SetBit(I, true);
    FNombreElements = this->FNombreTotalElements;
    FPremiereLibre = this->FNombreTotalElements;
  }

  // Sets every cell to the zero value, without release; occupancy stays.
  void ZeroterLesCellules() {
    for (TypeCellule& Cellule : FCellules) Cellule.Valeur = TypeElement{};
  }

 private:
  // A struct around the element, so that a vector of Booleans stays a vector of cells.
  struct TypeCellule {
    TypeElement Valeur{};
  };

  // Occupancy changes that keep the cached first empty cell right (-1: not known).
  void PoserBit(int32_t Indice) {
    FOccupation.SetBit(Indice, true);
    if (FPremiereLibre == Indice) {
      const int32_t Suivante = FOccupation.IemeBitAZeroApres(1, Indice);
      FPremiereLibre = Suivante < 0 ? this->FNombreTotalElements : Suivante;
    }
  }
  void OterBit(int32_t Indice) {
    FOccupation.SetBit(Indice, false);
    if (FPremiereLibre > Indice) FPremiereLibre = Indice;
  }

  int32_t FNombreElements = 0;
  TArrayOfBit FOccupation;
  std::vector<TypeCellule> FCellules;
  mutable int32_t FPremiereLibre = -1;
};
