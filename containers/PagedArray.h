// The paged storage of arrays: the cells live in separate pages of ElementsParPage cells, each page a
// plain array of the same element type.
//
// Cell i lies in page i div P, at cell i mod P of that page (P = ElementsParPage); the capacity is
// the number of pages times P, and the array grows by whole pages when a cell beyond it is written.
// The pages are Dynamique and own nothing: a page whose cells are all emptied keeps no cells until
// one is set again, and releasing elements is the paged array's business alone (its SetCellule
// releases a replaced owned element as every storage does; moving cells never releases).
//
// Saved form, after the eight common values (the stored capacity is 0): Int32 page count, then each
// page in the object form (class name, format, the page's own saved form as a plain array). A page
// is written under the class name of the public plain array of its element type ("TArrayOfCardinal"
// for the pages of a TPagedArrayOfCardinal), so the class-name registry recreates it as that class;
// a reader of any element type finds its own pages by name. Reading checks the page count against
// the stream and each page's class name before the page is read (another class is refused with
// std::bad_cast), and accepts a page of 0 or P cells only, so that no page holds cells its stream
// did not pay for; a failed read frees the elements it read and leaves the array unchanged.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "containers/Array.h"

template <class M>
class _PAGED_ARRAY_CLASS_ : public _CUSTOM_ARRAY_CLASS_<M> {
  using Base = _CUSTOM_ARRAY_CLASS_<M>;

 public:
  using TypeElement = typename M::TypeElement;
  // A page: a plain array of the element type.
  using TypePage = _ARRAY_CLASS_<M>;

  // No pages. Throws std::invalid_argument for ElementsParPage < 1.
  explicit _PAGED_ARRAY_CLASS_(int32_t ElementsParPage = TCustomArray::ElementsParPageParDefaut,
                               bool Dynamique = false, bool LibererElements = false)
      : Base(ElementsParPage, Dynamique, LibererElements) {}
  // Releases the owned elements; the pages release nothing.
  ~_PAGED_ARRAY_CLASS_() override {
    if (this->FLibererElements) this->Vider();
  }

  int32_t GetNombrePages() const { return static_cast<int32_t>(FPages.size()); }
  // The page of index k (0 to GetNombrePages() - 1).
  const TypePage& GetPage(int32_t k) const { return *FPages[static_cast<size_t>(k)]; }

  int32_t GetNombreTotalElements() const override {
    return static_cast<int32_t>(FPages.size()) * this->FElementsParPage;
  }
  // N rounded up to whole pages: new pages are empty, pages cut off are freed from the top down
  // without releasing their elements. Throws std::length_error beyond 2^31 - 1 cells.
  void SetNombreTotalElements(int32_t N) override { Paginer(N); }
  int32_t GetNombreElements() const override {
    int32_t Nombre = 0;
    for (const auto& Page : FPages) Nombre += Page->GetNombreElements();
    return Nombre;
  }

  int32_t IndicePhysique(int32_t Position) const override {
    if (Position < 0 || FPages.empty()) return -1;
    int32_t Reste = Position;
    for (size_t k = 0; k < FPages.size(); ++k) {
      const int32_t Nombre = FPages[k]->GetNombreElements();
      if (Reste < Nombre) return Debut(k) + FPages[k]->IndicePhysique(Reste);
      Reste -= Nombre;
    }
    // Beyond the count: the capacity, as in every storage; an array without elements: -1.
    return Reste == Position ? -1 : GetNombreTotalElements();
  }

  int32_t PositionLogique(int32_t Indice) const override {
    if (Indice < 0) return -1;
    const size_t NumeroPage = static_cast<size_t>(Indice / this->FElementsParPage);
    int32_t Avant = 0;
    for (size_t k = 0; k < std::min(NumeroPage, FPages.size()); ++k) Avant += FPages[k]->GetNombreElements();
    if (NumeroPage >= FPages.size()) return Avant - 1;
    return Avant + FPages[NumeroPage]->PositionLogique(Indice % this->FElementsParPage);
  }

  // Drops the trailing pages without elements.
  void AjusterCapacite() override {
    while (!FPages.empty() && FPages.back()->GetNombreElements() == 0) FPages.pop_back();
  }

  // The page empties its cell and, being Dynamique, gives back its cells when none is left.
  void MarquerCelluleLibre(int32_t Indice) override {
    if (Indice < 0 || Indice >= GetNombreTotalElements()) return;
    PageDe(Indice).Retirer(Indice % this->FElementsParPage, true);
  }

  bool CelluleLibre(int32_t Indice) const override {
    if (Indice < 0 || Indice >= GetNombreTotalElements()) return true;
    return PageDe(Indice).CelluleLibre(Indice % this->FElementsParPage);
  }

  int32_t PremiereCelluleLibre() const override {
    for (size_t k = 0; k < FPages.size(); ++k) {
      const int32_t Libre = LibreDansPage(*FPages[k], 0);
      if (Libre < this->FElementsParPage) return Debut(k) + Libre;
    }
    return GetNombreTotalElements();
  }

  int32_t CelluleLibreApres(int32_t Indice) const override {
    const int64_t Suivante = std::max<int64_t>(static_cast<int64_t>(Indice) + 1, 0);
    const int32_t Capacite = GetNombreTotalElements();
    if (Suivante >= Capacite) return Capacite;
    const int32_t P = this->FElementsParPage;
    int32_t Cellule = static_cast<int32_t>(Suivante % P);
    for (size_t k = static_cast<size_t>(Suivante / P); k < FPages.size(); ++k, Cellule = 0) {
      const int32_t Libre = LibreDansPage(*FPages[k], Cellule);
      if (Libre < P) return Debut(k) + Libre;
    }
    return Capacite;
  }

  const TypeElement& GetCellule(int32_t Indice) const override {
    static const TypeElement Zero{};
    if (Indice < 0 || Indice >= GetNombreTotalElements()) return Zero;
    return PageDe(Indice).GetCellule(Indice % this->FElementsParPage);
  }

  void SetCellule(const TypeElement& Valeur, int32_t Indice) override {
    if (Indice < 0) return;
    // A copy first: Valeur may be a cell of this array.
    TypeElement Copie(Valeur);
    if constexpr (M::AvecLiberation) {
      if (this->FLibererElements && !CelluleLibre(Indice) &&
          M::Identite(GetCellule(Indice)) != M::Identite(Copie)) {
        TypeElement Ancien = GetCellule(Indice);
        Poser(Copie, Indice);
        this->LibererSiAbsent(Ancien);
        FinEcriture();
        return;
      }
    }
    Poser(Copie, Indice);
    FinEcriture();
  }

  // One pass: the elements move down over the empty cells in order, then the capacity is adjusted
  // when any cell was empty below the last element. Nothing is released.
  void Compacter() override {
    std::vector<TypeElement> Elements;
    const int32_t Capacite = GetNombreTotalElements();
    for (int32_t I = CelluleOccupeeSuivante(-1); I < Capacite; I = CelluleOccupeeSuivante(I))
      Elements.push_back(GetCellule(I));
    const auto Nombre = static_cast<int32_t>(Elements.size());
    if (DerniereCelluleOccupee() + 1 == Nombre) return;
    for (auto& Page : FPages) Page->SetNombreTotalElements(0);
    for (int32_t I = 0; I < Nombre; ++I) Poser(Elements[static_cast<size_t>(I)], I);
    AjusterCapacite();
  }

  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override {
    this->EcrireEnTete(Formatter);
    Formatter.EcrireEntier(GetNombrePages());
    for (const auto& Page : FPages) Formatter.EcrireObjet(Page.get(), Parametre);
  }

  // Reads what Ecrire wrote, replacing the array's content (its owned elements are released). Throws
  // EErreurLectureFlux, or std::bad_cast for a page that is not a plain array of the element type;
  // the array is then unchanged.
  void Lire(IFormatter& Formatter, const TClasse* Parametre) override {
    (void)Parametre;
    const typename Base::TypeEnTete EnTete = Base::LireEnTete(Formatter);
    const int32_t P = EnTete.ElementsParPage;
    const int32_t NombrePages = TMethodesLectureFlux::LireEntier(Formatter);
    if (NombrePages < 0) TMethodesLectureFlux::Refuser("nombre de pages n\xE9gatif");
    if (static_cast<int64_t>(NombrePages) * P > std::numeric_limits<int32_t>::max())
      TMethodesLectureFlux::Refuser("capacit\xE9 de tableau au-del\xE0 de 2^31 - 1 cellules");
    // Each page is at least its class name and its format's name.
    const std::string_view NomPage = ClassePage().Nom();
    if (Formatter.Restant() < static_cast<int64_t>(NombrePages) * static_cast<int64_t>(8 + NomPage.size()))
      TMethodesLectureFlux::Refuser("pages au-del\xE0 de la fin du flux");

    // Pages read so far belong to nobody until the array takes them.
    struct TypeLues {
      std::vector<std::unique_ptr<TypePage>> Pages;
      bool Prises = false;
      ~TypeLues() {
        if (!Prises)
          for (auto& Page : Pages) Abandonner(*Page);
      }
    } Lues;
    for (int32_t k = 0; k < NombrePages; ++k) Lues.Pages.push_back(LirePage(Formatter, P));

    this->Vider();
    this->AppliquerEnTete(EnTete);
    FPages = std::move(Lues.Pages);
    Lues.Prises = true;
    if (this->FToujoursTrie && PremiereCelluleLibre() < GetNombreElements()) this->FToujoursTrie = false;
  }

 protected:
  const TypeElement* Occupee(int32_t Indice) const override {
    if (CelluleLibre(Indice)) return nullptr;
    return &PageDe(Indice).GetCellule(Indice % this->FElementsParPage);
  }

  int32_t DerniereCelluleOccupee() const override {
    for (size_t k = FPages.size(); k-- > 0;) {
      const int32_t Nombre = FPages[k]->GetNombreElements();
      if (Nombre > 0) return Debut(k) + FPages[k]->IndicePhysique(Nombre - 1);
    }
    return -1;
  }

  // Empty pages are skipped whole: their cells cost nothing to walk.
  int32_t CelluleOccupeeSuivante(int32_t Indice) const override {
    const int64_t Suivante = std::max<int64_t>(static_cast<int64_t>(Indice) + 1, 0);
    const int32_t Capacite = GetNombreTotalElements();
    if (Suivante >= Capacite) return Capacite;
    const int32_t P = this->FElementsParPage;
    int32_t Cellule = static_cast<int32_t>(Suivante % P);
    for (size_t k = static_cast<size_t>(Suivante / P); k < FPages.size(); ++k, Cellule = 0) {
      const TypePage& Page = *FPages[k];
      const int32_t Avant = Cellule == 0 ? 0 : Page.PositionLogique(Cellule - 1) + 1;
      if (Avant < Page.GetNombreElements()) return Debut(k) + Page.IndicePhysique(Avant);
    }
    return Capacite;
  }

  int32_t CelluleOccupeePrecedente(int32_t Indice) const override {
    const int32_t Derniere = std::min(Indice, GetNombreTotalElements()) - 1;
    if (Derniere < 0) return -1;
    const int32_t P = this->FElementsParPage;
    int32_t Cellule = Derniere % P;
    for (size_t k = static_cast<size_t>(Derniere / P) + 1; k-- > 0; Cellule = P - 1) {
      const TypePage& Page = *FPages[k];
      const int32_t Jusque = Page.PositionLogique(Cellule) + 1;
      if (Jusque > 0) return Debut(k) + Page.IndicePhysique(Jusque - 1);
    }
    return -1;
  }

  void EchangerCellules(int32_t P, int32_t Q) override {
    const bool OccupeeP = !CelluleLibre(P);
    const bool OccupeeQ = !CelluleLibre(Q);
    const TypeElement ValeurP = GetCellule(P);
    const TypeElement ValeurQ = GetCellule(Q);
    if (OccupeeQ)
      Poser(ValeurQ, P);
    else
      MarquerCelluleLibre(P);
    if (OccupeeP)
      Poser(ValeurP, Q);
    else
      MarquerCelluleLibre(Q);
  }

  // Cell by cell: each cell from Depuis - 1 up to the last element takes its upper neighbour's
  // element or emptiness, then the last element's cell is emptied. Nothing is released.
  bool DecalerVersLeBas(int32_t Depuis) override {
    const int32_t Retiree = Depuis - 1;
    if (Retiree < 0 || Retiree >= GetNombreTotalElements()) return false;
    const int32_t Dernier = DerniereCelluleOccupee();
    if (Retiree > Dernier) return false;
    const bool Occupee = !CelluleLibre(Retiree);
    for (int32_t I = Retiree; I < Dernier; ++I) {
      if (CelluleLibre(I + 1)) {
        MarquerCelluleLibre(I);
      } else {
        const TypeElement Valeur = GetCellule(I + 1);
        Poser(Valeur, I);
      }
    }
    MarquerCelluleLibre(Dernier);
    if (this->FDynamique) AjusterCapacite();
    return Occupee;
  }

  // The cells from Depuis up to the first empty cell above it move up by one (the empty cell takes
  // the last of them; past the capacity, a new page does), and cell Depuis is left empty.
  bool DecalerVersLeHaut(int32_t Depuis) override {
    if (Depuis < 0 || Depuis >= GetNombreTotalElements()) return false;
    const int32_t Libre = CelluleLibreApres(Depuis - 1);
    for (int32_t I = Libre; I > Depuis; --I) {
      const TypeElement Valeur = GetCellule(I - 1);
      Poser(Valeur, I);
    }
    if (Libre > Depuis) MarquerCelluleLibre(Depuis);
    return true;
  }

  // The cells keep their indexes in pages of the new size.
  void ChangerElementsParPage(int32_t ElementsParPage) override {
    if (ElementsParPage == this->FElementsParPage) return;
    std::vector<std::pair<int32_t, TypeElement>> Cellules;
    const int32_t Capacite = GetNombreTotalElements();
    for (int32_t I = CelluleOccupeeSuivante(-1); I < Capacite; I = CelluleOccupeeSuivante(I))
      Cellules.emplace_back(I, GetCellule(I));
    FPages.clear();
    this->FElementsParPage = ElementsParPage;
    Paginer(Capacite);
    for (const auto& [Indice, Valeur] : Cellules) Poser(Valeur, Indice);
  }

 private:
  // The first cell of page k.
  int32_t Debut(size_t k) const { return static_cast<int32_t>(k) * this->FElementsParPage; }
  // The page holding a cell inside the capacity.
  TypePage& PageDe(int32_t Indice) const {
    return *FPages[static_cast<size_t>(Indice / this->FElementsParPage)];
  }

  // The first empty cell of a page from cell Depuis on; P when there is none. A page keeps 0 or P
  // cells, and every cell beyond its cells is empty.
  int32_t LibreDansPage(const TypePage& Page, int32_t Depuis) const {
    const int32_t Cellules = Page.GetNombreTotalElements();
    if (Depuis >= Cellules || Page.CelluleLibre(Depuis)) return Depuis;
    return Page.CelluleLibreApres(Depuis);
  }

  // Stores an element in a cell, growing by whole pages, without release and without ending the
  // order (the cell moves of the common logic and of the shifts).
  void Poser(const TypeElement& Valeur, int32_t Indice) {
    if (Indice >= GetNombreTotalElements()) {
      const TypeElement Copie(Valeur);
      Paginer(static_cast<int64_t>(Indice) + 1);
      PageDe(Indice).SetCellule(Copie, Indice % this->FElementsParPage);
      return;
    }
    PageDe(Indice).SetCellule(Valeur, Indice % this->FElementsParPage);
  }

  // A sorted array with an empty cell among its elements stops being sorted.
  void FinEcriture() {
    if (this->FToujoursTrie && PremiereCelluleLibre() < GetNombreElements()) this->SetToujoursTrie(false);
  }

  void Paginer(int64_t N) {
    if (N < 0) N = 0;
    const int64_t P = this->FElementsParPage;
    const int64_t Pages = N / P + (N % P > 0 ? 1 : 0);
    if (Pages * P > std::numeric_limits<int32_t>::max())
      throw std::length_error("capacit\xE9 de tableau au-del\xE0 de 2^31 - 1 cellules");
    while (static_cast<int64_t>(FPages.size()) > Pages) FPages.pop_back();
    while (static_cast<int64_t>(FPages.size()) < Pages) FPages.push_back(NouvellePage(this->FElementsParPage));
  }

  // The class of the pages: the public plain array of the element type.
  static const TClasse& ClassePage() {
    using TypeTableau = typename decltype(M::CreerTableau(1, true, false))::element_type;
    return ClasseDe<TypeTableau>();
  }

  static std::unique_ptr<TypePage> NouvellePage(int32_t ElementsParPage) {
    return M::CreerTableau(ElementsParPage, true, false);
  }

  // Reads one page, refused unless it is of the page class and holds 0 or P cells; answers it as a
  // new page of P cells owning nothing.
  static std::unique_ptr<TypePage> LirePage(IFormatter& Formatter, int32_t P) {
    const int64_t Position = Formatter.GetPosition();
    const std::string Nom = TMethodesLectureFlux::LireChaine(Formatter);
    Formatter.SetPosition(Position);
    if (Nom != ClassePage().Nom()) throw std::bad_cast();
    std::unique_ptr<TObjetInterfacable> Objet = Formatter.LireObjet();
    auto* Lue = dynamic_cast<TypePage*>(Objet.get());
    if (!Lue) throw std::bad_cast();
    const int32_t Cellules = Lue->GetNombreTotalElements();
    if (Cellules != 0 && Cellules != P) {
      Abandonner(*Lue);
      TMethodesLectureFlux::Refuser("page de tableau d'une autre taille");
    }
    std::unique_ptr<TypePage> Page = NouvellePage(P);
    for (int32_t I = 0; I < Cellules; ++I)
      if (!Lue->CelluleLibre(I)) Page->SetCellule(Lue->GetCellule(I), I);
    // Its elements now live in the new page: dropped here, not released.
    Lue->SetNombreTotalElements(0);
    return Page;
  }

  // Releases the elements of a page read that nobody takes, once each.
  static void Abandonner(TypePage& Page) {
    if constexpr (M::AvecLiberation) {
      std::vector<TypeElement> Elements;
      for (int32_t I = 0; I < Page.GetNombreTotalElements(); ++I)
        if (!Page.CelluleLibre(I)) Elements.push_back(Page.GetCellule(I));
      Page.SetNombreTotalElements(0);
      std::sort(Elements.begin(), Elements.end(), [](const TypeElement& A, const TypeElement& B) {
        return std::less<const void*>()(M::Identite(A), M::Identite(B));
      });
      const void* Precedent = nullptr;
      for (TypeElement& Element : Elements) {
        const void* Identite = M::Identite(Element);
        if (Identite == Precedent) continue;
        Precedent = Identite;
        M::LibererLu(Element);
      }
    } else {
      Page.SetNombreTotalElements(0);
    }
  }

  std::vector<std::unique_ptr<TypePage>> FPages;
};
