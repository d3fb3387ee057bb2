// The sorted list: a named-column list under a header that holds up to two sort cursors. The user
// drags cursor 1 (the first sort key) or cursor 2 (the second) onto a column title; dropping a cursor
// back on its own column asks for the order to be inverted. The control sorts nothing: it tells the
// window through SurTrierColonnes or SurInverserTri, and the window sorts its rows again.
//
// The inner list does the rest. Its events reach the control's events of the same names with the
// control as sender (TRelaisListe), its properties are read and written through Liste(), and the
// row and column operations the windows use are forwarded below. A column moved or sized, and a
// change of the control's size, lay the header out again and put the cursors back over their columns.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "ui/ListeNommee.h"
#include "ui/Panneaux.h"

class TTyxSortedStringList;
class TLibelle;

// The cursors concerned by a change, as bits.
using TypeEnsembleCurseurs = uint8_t;
inline constexpr TypeEnsembleCurseurs CurseurTri1 = 0x01;
inline constexpr TypeEnsembleCurseurs CurseurTri2 = 0x02;

// An event of the inner list offered with the control as sender. Assigning a routine installs the
// relay on the inner list; assigning none takes it away, so the inner list sees the event absent
// (a request then says yes, a missing type-ahead leaves the key alone) exactly as without a control.
template <class Fonction>
class TRelaisListe;
template <class Interne, class R, class... A>
class TRelaisListe<std::function<R(Interne&, A...)>> {
 public:
  using TypeFonction = std::function<R(TTyxSortedStringList&, A...)>;
  TRelaisListe(TTyxSortedStringList& Controle, std::function<R(Interne&, A...)>& Cible)
      : FControle(Controle), FCible(Cible) {}
  TRelaisListe(const TRelaisListe&) = delete;
  TRelaisListe& operator=(const TRelaisListe&) = delete;

  TRelaisListe& operator=(TypeFonction Fonction) {
    FFonction = std::move(Fonction);
    if (FFonction)
      FCible = [this](Interne&, A... Arguments) -> R { return FFonction(FControle, std::forward<A>(Arguments)...); };
    else
      FCible = nullptr;
    return *this;
  }
  explicit operator bool() const { return static_cast<bool>(FFonction); }
  R operator()(TTyxSortedStringList& Emetteur, A... Arguments) const {
    return FFonction(Emetteur, std::forward<A>(Arguments)...);
  }

 private:
  TTyxSortedStringList& FControle;
  std::function<R(Interne&, A...)>& FCible;
  TypeFonction FFonction;
};

// A sort cursor: the picture "CURSEURTRI1" or "CURSEURTRI2" and its number beside it, both centred
// vertically, dragged along the header by the left button.
class TCurseurTri : public TTyxCustomPanel {
 public:
  TCurseurTri(TTyxSortedStringList& Liste, int Numero, QWidget* Parent);

  int Numero() const { return FNumero; }
  // The definition it designates, 0 for none.
  int Colonne() const { return FColonne; }
  bool Glissement() const { return FGlissement; }
  const QImage& Image() const { return FImage; }

 protected:
  void Peindre(TCanevas& Canevas, QRect Rectangle) override;
  void resizeEvent(QResizeEvent* Evenement) override;
  void mousePressEvent(QMouseEvent* Evenement) override;
  void mouseMoveEvent(QMouseEvent* Evenement) override;
  void mouseReleaseEvent(QMouseEvent* Evenement) override;
  void mouseDoubleClickEvent(QMouseEvent* Evenement) override;

 private:
  friend class TTyxSortedStringList;
  // The picture's middle in the header for a pointer there, kept inside the header.
  int MilieuPour(int XEntete);
  void Disposer();

  TTyxSortedStringList& FListe;
  int FNumero;
  int FColonne = 0;
  // The column to avoid while put back in place (the other cursor's).
  int FEviter = 0;
  bool FGlissement = false;
  // From the pointer to the picture's middle.
  int FDecalage = 0;
  QImage FImage;
  TLibelle* FLibelle;
};

class TTyxSortedStringList : public QWidget {
 public:
  explicit TTyxSortedStringList(QWidget* Parent = nullptr);
  ~TTyxSortedStringList() override;

  // The inner list, for the properties read and written as they stand.
  TTyxStringList& Liste() { return *FListe; }
  const TTyxStringList& Liste() const { return *FListe; }
  TTyxPanel& Entete() { return *FEntete; }
  TCurseurTri& Curseur(int Numero) { return *FCurseurs[Numero == 2 ? 1 : 0]; }

  // 0 to 2 cursors shown; the header shows with one at least.
  int NombreTris() const { return FNombreTris; }
  void SetNombreTris(int Valeur);
  // The title of the column cursor n designates (empty when none or for another n); writing moves
  // the cursor to the column of that title.
  std::string ColonneTri(int Numero) const;
  void DefinirColonneTri(int Numero, std::string_view Titre);
  // Repaints the control, the header, both cursors and the list.
  void Invalidate();

  // The control's colour, font and hints, which the inner list takes.
  TCouleur Color() const { return FListe->Color(); }
  void SetColor(TCouleur Valeur) { FListe->SetColor(Valeur); }
  const PoliceKy& Police() const { return FListe->Police(); }
  void SetPolice(const PoliceKy& Valeur);

  // ---- forwarded operations
  void AjouterElement(int Numero) { FListe->AjouterElement(Numero); }
  void ViderElements() { FListe->ViderElements(); }
  int NombreElements() const { return FListe->NombreElements(); }
  int Element(int N) const { return FListe->Element(N); }
  void ChargerLignes(int NombreLignes, int Mode, int Haut) { FListe->ChargerLignes(NombreLignes, Mode, Haut); }
  int AjouterColonne(std::string_view Nom, int Largeur, TypeRoutineDessinColonne Titre,
                     TypeRoutineDessinColonne Creation, TypeRoutineDessinColonne Donnees,
                     TypeRoutineEditionColonne Edition, std::string_view Indice);
  void SupprimerColonnes();
  void DefinirOrdreColonne(int Numero, int Etape) { FListe->DefinirOrdreColonne(Numero, Etape); }
  int LargeurTotale() const { return FListe->LargeurTotale(); }
  int GetTopRow() const { return FListe->TopRow(); }
  int GetColWidths(int Colonne) const { return FListe->GetColWidths(Colonne); }

  // ---- events of its own
  std::function<void(TTyxSortedStringList& Emetteur, TypeEnsembleCurseurs Curseurs)> SurTrierColonnes, SurInverserTri;
  // Relayed, and the header laid out again first.
  std::function<void(TTyxSortedStringList& Emetteur, int Depuis, int Vers)> OnColumnMoved;
  std::function<void(TTyxSortedStringList& Emetteur)> OnColWidthsChanged;

 private:
  // Built before the relays below, which hold on to its events.
  TTyxStringList* FListe;

 public:
  // ---- the inner list's events
#define KY_RELAIS(Classe, Nom) TRelaisListe<decltype(Classe::Nom)> Nom{*this, FListe->Nom};
  KY_RELAIS(TTyxCustomList, SurSauverPointeurs)
  KY_RELAIS(TTyxCustomList, SurRestaurerPointeurs)
  KY_RELAIS(TTyxCustomList, SurAccederAuPremier)
  KY_RELAIS(TTyxCustomList, SurAvancer)
  KY_RELAIS(TTyxCustomList, SurSelection)
  KY_RELAIS(TTyxCustomList, SurAfficherInfos)
  KY_RELAIS(TTyxCustomList, OnRowHeightsChanged)
  KY_RELAIS(TTyxCustomList, SurTailleColonneChangee)
  KY_RELAIS(TTyxCustomList, OnRowMoved)
  KY_RELAIS(TTyxCustomList, OnTopLeftChanged)
  KY_RELAIS(TTyxCustomList, OnPreTopLeftChanged)
  KY_RELAIS(TTyxCustomList, OnRowCountChanged)
  KY_RELAIS(TTyxCustomList, OnMouseEnter)
  KY_RELAIS(TTyxCustomList, OnMouseLeave)
  KY_RELAIS(TTyxCustomList, OnDblClick)
  KY_RELAIS(TTyxCustomList, OnClick)
  KY_RELAIS(TTyxCustomList, SurRequeteCreation)
  KY_RELAIS(TTyxCustomList, SurRequeteModification)
  KY_RELAIS(TTyxCustomList, SurRequeteSuppression)
  KY_RELAIS(TTyxCustomList, SurRequeteDeplacement)
  KY_RELAIS(TTyxCustomList, SurRequeteSelection)
  KY_RELAIS(TTyxCustomList, SurModification)
  KY_RELAIS(TTyxCustomList, SurSuppression)
  KY_RELAIS(TTyxCustomList, SurDeplacement)
  KY_RELAIS(TTyxCustomList, SurParseur)
  KY_RELAIS(TTyxCustomList, SurAccederInfoFantome)
  KY_RELAIS(TTyxCustomList, SurAccederCouleursFantome)
  KY_RELAIS(TTyxDrawList, OnDrawCell)
  KY_RELAIS(TTyxDrawList, OnSelectCell)
  KY_RELAIS(TTyxStringList, OnTyxHint)
  KY_RELAIS(TTyxStringList, SurContinuerEdition)
  KY_RELAIS(TTyxStringList, SurTerminerCreation)
  KY_RELAIS(TTyxStringList, SurTerminerEdition)
#undef KY_RELAIS

 protected:
  void resizeEvent(QResizeEvent* Evenement) override;

 private:
  friend class TCurseurTri;
  // The header across the top, the list below, the cursors put back over their columns.
  void Disposer();
  // Places cursor C on definition Colonne (steps of the placing, then the notice of a change).
  void Placer(TCurseurTri& C, int Colonne, bool Utilisateur, bool DoubleClic = false);
  // Moves C over its column's title (left of the header when it has none).
  void Positionner(TCurseurTri& C);
  void Notifier(TCurseurTri& C, int Ancienne, bool Utilisateur, bool DoubleClic);
  // A cursor dropped at a middle abscissa of the header.
  void Deposer(TCurseurTri& C, int Milieu);
  bool Triable(const TCurseurTri& C, int Numero) const;

  TTyxPanel* FEntete;
  TCurseurTri* FCurseurs[2];
  int FNombreTris = 0;
  TypeEnsembleCurseurs FChanges = 0;
};
