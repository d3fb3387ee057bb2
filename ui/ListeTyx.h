// The list control of the console: a grid of cells its owner draws, made of rows rather than of a
// spreadsheet's cells.
//
// The list holds no data. It paints each cell by asking its owner (`DessinerCellule`), and while it
// paints the data rows of one block (left fixed columns, scrollable columns, right fixed columns) it
// walks the owner's data with a cursor: `SurSauverPointeurs`, `SurAccederAuPremier` on the block's
// first data row, `SurAvancer` on each next row, `SurRestaurerPointeurs` after the block, so the
// owner reads its tables sequentially and gets its own position back. The grid itself is ours, over
// a QAbstractScrollArea: fixed columns on both sides, fixed rows on top (the last one may be the
// creation row), rows and columns of individual sizes, scrolling by cells (by pixels in a list of
// one column), sizing and moving of columns and rows with the mouse. The selection is a sorted set
// of item numbers (data row r shows item r - FixedRows + 1).
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Boucle.h"
#include "runtime/Ensembles.h"
#include "runtime/Memoire.h"
#include "ui/Canevas.h"
#include "ui/Couleurs.h"
#include "ui/Police.h"
#include "ui/Saisies.h"

// A list's size or index out of its limits.
class EInvalidListOperation : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TListOption {
  goFixedVertLine,
  goFixedHorzLine,
  goVertLine,
  goHorzLine,
  goRangeSelect,
  goRowSizing,
  goColSizing,
  goRowMoving,
  goColMoving,
  goEditing,
  goTabs,
  goThumbTracking
};
// A set of TListOption (twelve values: more than an 8-bit option set holds).
class TListOptions {
 public:
  constexpr TListOptions() = default;
  constexpr TListOptions(std::initializer_list<TListOption> Valeurs) {
    for (TListOption Valeur : Valeurs) FBits = static_cast<uint16_t>(FBits | Bit(Valeur));
  }
  constexpr bool Contient(TListOption Valeur) const { return (FBits & Bit(Valeur)) != 0; }
  friend constexpr TListOptions operator+(TListOptions A, TListOptions B) { return Bits(A.FBits | B.FBits); }
  friend constexpr TListOptions operator-(TListOptions A, TListOptions B) { return Bits(A.FBits & ~B.FBits); }
  friend constexpr bool operator==(TListOptions, TListOptions) = default;

 private:
  static constexpr uint16_t Bit(TListOption Valeur) {
    return static_cast<uint16_t>(1u << static_cast<unsigned>(Valeur));
  }
  static constexpr TListOptions Bits(unsigned B) {
    TListOptions O;
    O.FBits = static_cast<uint16_t>(B);
    return O;
  }
  uint16_t FBits = 0;
};

enum class TTyxOption {
  AvecMultiSelec,
  AvecCreation,
  AvecSuppression,
  AvecModification,
  SansSelection,
  AvecToggle,
  AvecDeplacement
};
using TTyxOptions = TypeEnsembleOptions<TTyxOption>;

enum class TCreateBitmap { cbNone, cbIndicators, cbPlus, cbCustom };
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum class TBorderStyle { bsNone, bsSingle };

// A cell: column and row.
struct TypeCellule {
  int Colonne = 0;
  int Ligne = 0;
  friend bool operator==(const TypeCellule&, const TypeCellule&) = default;
};

// The state a cell is drawn in.
enum TypeEtatCellule : uint8_t { gdSelected = 1, gdFocused = 2, gdFixed = 4 };

class TTyxCustomList : public QAbstractScrollArea, public IListeSaisie {
 public:
  using TypeEvenement = std::function<void(TTyxCustomList& Emetteur)>;
  using TypeEvenementCellule = std::function<void(TTyxCustomList& Emetteur, TypeCellule Cellule)>;
  using TypeEvenementIndice = std::function<void(TTyxCustomList& Emetteur, int Indice)>;
  using TypeEvenementDeplace = std::function<void(TTyxCustomList& Emetteur, int Depuis, int Vers)>;

  explicit TTyxCustomList(QWidget* Parent = nullptr);
  ~TTyxCustomList() override;

  // ---- geometry
  int ColCount() const { return FColCount; }
  int RowCount() const { return FRowCount; }
  int FixedCols() const { return FFixedCols; }
  int RightFixedCols() const { return FRightFixedCols; }
  int FixedRows() const { return FFixedRows; }
  // 0 removes every fixed column; fixed columns are reduced to fit.
  void SetColCount(int Valeur);
  // At least 1; fixed rows reduced to fit; OnRowCountChanged fires.
  void SetRowCount(int Valeur);
  void SetFixedCols(int Valeur);
  void SetRightFixedCols(int Valeur);
  void SetFixedRows(int Valeur);
  // The creation row, -1 without AvecCreation.
  int LigneCreation() const;
  // The item number a data row shows (from 1), and the row of an item.
  int NumeroElement(int Ligne) const { return Ligne - FFixedRows + 1; }
  int LigneElement(int Numero) const { return Numero + FFixedRows - 1; }

  int DefaultColWidth() const { return FDefaultColWidth; }
  int DefaultRowHeight() const { return FDefaultRowHeight; }
  int DefaultMinColWidth() const { return FDefaultMinColWidth; }
  // Drop the individual sizes.
  void SetDefaultColWidth(int Valeur);
  void SetDefaultRowHeight(int Valeur);
  // Widens every narrower column.
  void SetDefaultMinColWidth(int Valeur);
  int GetColWidths(int Colonne) const;
  void SetColWidths(int Colonne, int Largeur);
  int GetRowHeights(int Ligne) const;
  void SetRowHeights(int Ligne, int Hauteur);
  bool AvecLargeursIndividuelles() const { return !FLargeurs.empty(); }
  int ListLineWidth() const { return FListLineWidth; }
  void SetListLineWidth(int Valeur);

  TypeCellule Courante() const { return FCourante; }
  TypeCellule Ancre() const { return FAncre; }
  TypeCellule HautGauche() const { return FHautGauche; }
  int TopRow() const { return FHautGauche.Ligne; }
  int LeftCol() const { return FHautGauche.Colonne; }
  void SetTopRow(int Ligne);
  void SetLeftCol(int Colonne);
  void SetCourante(TypeCellule Cellule);
  // The pixel offset of a list of one column.
  int DecalageX() const { return FDecalageX; }
  void SetDecalageX(int Valeur);

  // ---- options and looks
  TListOptions Options() const { return FOptions; }
  void SetOptions(TListOptions Valeur);
  TTyxOptions TyxOptions() const { return FTyxOptions; }
  // Without AvecMultiSelec when SansSelection is in; AvecCreation gives a fixed row.
  void SetTyxOptions(TTyxOptions Valeur);
  TCreateBitmap CreateBitmap() const { return FCreateBitmap; }
  void SetCreateBitmap(TCreateBitmap Valeur);
  // The owner's picture for cbCustom.
  void SetImageCreation(const QImage& Image);
  // The picture drawn at the left of the creation row (null for none), and the one at its right.
  const QImage* ImageCreationGauche() const;
  const QImage* ImageCreationDroite() const;
  TCouleur CreateColor() const { return FCreateColor; }
  void SetCreateColor(TCouleur Valeur);
  TCouleur FixedColor() const { return FFixedColor; }
  void SetFixedColor(TCouleur Valeur);
  TCouleur Color() const { return FCouleur; }
  void SetColor(TCouleur Valeur);
  bool Editable = true;
  bool DefaulTTyxDrawing = true;
  bool ShowTyxHint = false;
  // Whether the cells' own hints show (a cell's text too wide for it, in the console's lists).
  bool ShowHint = true;
  bool ShowTyxLigne = false;
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Valeur);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Valeur);
  const std::string& Invite() const { return FInvite; }
  void SetInvite(std::string Valeur, std::string Longue = {});
  const PoliceKy& Police() const { return FPolice; }
  void SetPolice(const PoliceKy& Valeur);
  // True while a creation runs (the prompt is not drawn).
  bool CreationEnCours() const { return FCreationEnCours; }
  void SetCreationEnCours(bool Valeur);

  // ---- selection (item numbers)
  int NombreElements() const { return FSelection.Nombre; }
  // The N-th item in ascending order, from 1; 0 when there is none.
  int Element(int N) const;
  bool EstSelectionne(int Ligne) const;

  // ---- cells
  // The client rectangle of a range of cells, clipped to the visible part (empty when none shows).
  QRect RectangleCellules(int Colonne1, int Ligne1, int Colonne2, int Ligne2) const;
  // Scrollable columns and rows wholly visible.
  int VisibleColCount() const;
  int VisibleRowCount() const;
  // The cell under a point of the client area; -1 parts outside the cells.
  TypeCellule CelluleEn(QPoint Point) const;
  // Scrolls so the row shows.
  void MontrerLigne(int Ligne);
  // The canvas during a paint (for the owner's drawing).
  TCanevas& Canevas();

  // IListeSaisie
  QWidget& WidgetSaisie() override { return *viewport(); }
  QRect RectangleCellule(int Colonne, int Ligne) override {
    return RectangleCellules(Colonne, Ligne, Colonne, Ligne);
  }
  int HauteurLigne(int Ligne) override { return GetRowHeights(Ligne); }
  PoliceKy PoliceSaisie() override { return FPolice; }

  // ---- events
  TypeEvenement SurSauverPointeurs, SurRestaurerPointeurs;
  TypeEvenementCellule SurAccederAuPremier, SurAvancer;
  TypeEvenement SurSelection, SurAfficherInfos;
  TypeEvenement OnColWidthsChanged, OnRowHeightsChanged;
  TypeEvenementIndice SurTailleColonneChangee;
  TypeEvenementDeplace OnColumnMoved, OnRowMoved;
  TypeEvenement OnTopLeftChanged, OnPreTopLeftChanged;
  TypeEvenement OnRowCountChanged;
  TypeEvenement OnMouseEnter, OnMouseLeave, OnDblClick, OnClick;

  // ---- rows the user selects, creates, modifies, deletes, moves and searches
  // A request: may this be done from this cell (absent: yes). Each is asked only when its rule
  // holds; an owner that throws refuses (and the exception is reported).
  using TypeRequete = std::function<bool(TTyxCustomList& Emetteur, TypeCellule Cellule)>;
  TypeRequete SurRequeteCreation, SurRequeteModification, SurRequeteSuppression, SurRequeteDeplacement,
      SurRequeteSelection;
  TypeEvenement SurModification, SurSuppression;
  std::function<void(TTyxCustomList& Emetteur, Qt::MouseButton Bouton, Qt::KeyboardModifiers Etat, QPoint Point)>
      SurDeplacement;
  // Type-ahead: the item matching the typed text, negative for none.
  std::function<int(TTyxCustomList& Emetteur, const std::string& Texte)> SurParseur;
  std::function<void(TTyxCustomList& Emetteur, int Colonne, int Ligne, std::string& Texte)> SurAccederInfoFantome;
  std::function<void(TTyxCustomList& Emetteur, TCouleur& Couleur, TCouleur& CouleurPolice)> SurAccederCouleursFantome;

  // The rules then the owner's answer.
  bool RequeteCreation(TypeCellule Cellule);
  bool RequeteModification(TypeCellule Cellule);
  bool RequeteSuppression(TypeCellule Cellule);
  bool RequeteDeplacement(TypeCellule Cellule);
  // Ends a running in-place entry with validation and answers no.
  bool RequeteSelection(TypeCellule Cellule);

  // Each asks the selection request per row, repaints the rows whose state changed, then fires
  // SurSelection and SurAfficherInfos.
  void SelectionnerLigne(TypeCellule Cellule);
  void BasculerLigne(TypeCellule Cellule);
  void EtendreSelection(TypeCellule Cellule);
  void DeselectionnerTout();

  // The keystroke clock of the type-ahead in milliseconds (empty: the current loop's).
  std::function<uint64_t()> Horloge;
  const std::string& TamponRecherche() const { return FTampon; }
  // True while the ghost of a dragged row shows.
  bool GlissementEnCours() const { return FGlissement; }
  // True while a press may still become a drag (its timer armed or fired).
  bool GlissementArme() const { return FTimer != nullptr; }
  // True between the start of a modification and the next press on a data cell.
  bool ModificationEnCours() const { return FModificationEnCours; }
  // True while an edit routine of the owner runs over one of the list's cells.
  bool SaisieListe() const { return FSaisieListe; }
  // No column or row is sized or moved, and no row dragged, by the mouse.
  bool EtatSourisLibre() const { return FEtatSouris == 0 && !FTimer; }

 protected:
  // A creation from a cell of the creation row: the selection emptied, creation mode, the cell
  // made current, the click. The named-column list adds its editors.
  virtual void CommencerCreation(TypeCellule Cellule);
  // SurModification, modification mode, the row selected and made current, SurSelection,
  // SurAfficherInfos, the double click.
  virtual void CommencerModification(TypeCellule Cellule);
  void keyPressEvent(QKeyEvent* Evenement) override;
  void focusOutEvent(QFocusEvent* Evenement) override;
  bool focusNextPrevChild(bool Suivant) override;
  bool event(QEvent* Evenement) override;

  // Draws one cell (its background already filled with DefaulTTyxDrawing).
  virtual void DessinerCellule(int Colonne, int Ligne, const QRect& Rectangle, uint8_t Etat) = 0;
  // After any change of the columns' widths (by the program or the mouse). Nothing here.
  virtual void ColWidthsChanged() {}
  // The user sized a column: OnColWidthsChanged then SurTailleColonneChangee with its index.
  virtual void ColonneRedimensionnee(int Colonne);
  // The user moved a column (its width already moved): repaints, OnColumnMoved.
  virtual void ColonneDeplacee(int Depuis, int Vers);
  // Creation or modification mode: goRangeSelect off, goEditing on (Creation: the prompt hidden).
  void EntrerModeEdition(bool Creation);
  // Back to the idle mode: goEditing off, goRangeSelect on, no modification running.
  void FinirModeCreation();
  void DefinirModificationEnCours(bool Valeur) { FModificationEnCours = Valeur; }
  // Makes the selection these items (sorted), repaints the changed rows, fires the two events.
  void RemplacerSelection(const std::vector<uint32_t>& Elements);
  // Set while an edit routine of the owner runs: scrolling, clicks and selection requests are refused.
  bool FSaisieListe = false;
  // Where the owner's creation picture (cbCustom) goes from the left of the first column.
  int FDecalageImageCreation = 0;
  // May the current cell move there.
  virtual bool CelluleSelectionnable(int Colonne, int Ligne);

  TypeEnsembleTrie FSelection{};
  // Takes out of the selection the items beyond the last row; SurSelection when some went.
  void ReduireSelection();
  void Redessiner();

  void paintEvent(QPaintEvent* Evenement) override;
  void resizeEvent(QResizeEvent* Evenement) override;
  void wheelEvent(QWheelEvent* Evenement) override;
  void mousePressEvent(QMouseEvent* Evenement) override;
  void mouseMoveEvent(QMouseEvent* Evenement) override;
  void mouseReleaseEvent(QMouseEvent* Evenement) override;
  void mouseDoubleClickEvent(QMouseEvent* Evenement) override;
  bool viewportEvent(QEvent* Evenement) override;
  bool eventFilter(QObject* Objet, QEvent* Evenement) override;
  void scrollContentsBy(int, int) override {}

 private:
  // A visible column or row: its index, its first pixel, its size, its block (0 the left fixed
  // columns or the fixed rows, 1 the scrollable ones, 2 the right fixed columns).
  struct TypePlace {
    int Indice;
    int Debut;
    int Taille;
    int Bloc;
  };
  std::vector<TypePlace> PlacesColonnes() const;
  std::vector<TypePlace> PlacesLignes() const;
  int LargeurLigneV() const;
  int LargeurLigneH() const;
  int LargeurFixesGauche() const;
  int LargeurFixesDroite() const;
  int HauteurFixes() const;
  int LargeurTotale() const;
  int MaxTopRow() const;
  int MaxLeftCol() const;
  void ChangerTaille(int Colonnes, int Lignes);
  void ReinitialiserCellules();
  void ChangerHautGauche(TypeCellule Cellule);
  void MettreAJourBarres();
  void BarreDeplacee(Qt::Orientation Orientation, int Action);
  void DessinerBloc(TCanevas& Canevas, const std::vector<TypePlace>& Colonnes,
                    const std::vector<TypePlace>& Lignes, int BlocColonnes, int BlocLignes);
  void DessinerUneCellule(TCanevas& Canevas, const TypePlace& Colonne, const TypePlace& Ligne);
  void DessinerCreation(TCanevas& Canevas, const std::vector<TypePlace>& Colonnes,
                        const std::vector<TypePlace>& Lignes);
  // The column line (or row line) a point is on, within the grip; -1 when none.
  int GripColonne(QPoint Point) const;
  int GripLigne(QPoint Point) const;
  void DeplacerColonne(int Depuis, int Vers);
  void DeplacerLigne(int Depuis, int Vers);

  int FColCount = 5, FRowCount = 5, FFixedCols = 1, FRightFixedCols = 0, FFixedRows = 1;
  int FDefaultColWidth = 64, FDefaultRowHeight = 24, FDefaultMinColWidth = 5;
  std::vector<int> FLargeurs, FHauteurs;
  int FListLineWidth = 1;
  TypeCellule FCourante{1, 1}, FAncre{1, 1}, FHautGauche{1, 1};
  int FDecalageX = 0;
  TListOptions FOptions{TListOption::goFixedVertLine, TListOption::goFixedHorzLine,
                        TListOption::goVertLine,      TListOption::goHorzLine,
                        TListOption::goRangeSelect,   TListOption::goThumbTracking};
  TTyxOptions FTyxOptions{TTyxOption::AvecMultiSelec};
  TCreateBitmap FCreateBitmap = TCreateBitmap::cbIndicators;
  QImage FImageCreation;
  TCouleur FCreateColor = 0xFFFF80;
  TCouleur FFixedColor = clBtnFace;
  TCouleur FCouleur = clWindow;
  TScrollStyle FScrollBars = TScrollStyle::ssBoth;
  TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
  std::string FInvite, FInviteLongue;
  PoliceKy FPolice;
  bool FCreationEnCours = false;
  bool FMiseAJourBarres = false;
  TCanevas* FCanevas = nullptr;

  // Sizing (1 a column, 2 a row) or moving (3 a column, 4 a row) with the mouse.
  int FEtatSouris = 0;
  int FIndiceSouris = 0;
  int FDebutSouris = 0;
  int FPositionSouris = -1;

  bool Demander(const TypeRequete& Requete, TypeCellule Cellule);
  // Moves the selection (and the current cell) to a row after a key.
  void AllerA(int Colonne, int Ligne, bool Shift, bool ViderTampon);
  bool Recherche(QKeyEvent& Evenement);
  void PresserDonnees(TypeCellule Cellule, Qt::KeyboardModifiers Etat, QPoint PointEcran);
  // The drag timer: the cell and the screen point of the press, and the kind of drag.
  struct TListTimer {
    std::unique_ptr<plateforme::IMinuterie> Minuterie;
    TypeCellule Cellule;
    QPoint PointEcran;
    bool Suppression = false;
  };
  void ArmerGlissement(TypeCellule Cellule, QPoint PointEcran, bool Suppression, uint32_t DelaiMs);
  // The timer fired (or the mouse went far enough): asks the request, shows the ghost.
  void DemarrerGlissement();
  void SuivreGlissement(QPoint PointEcran);
  void FinirGlissement();
  std::unique_ptr<TListTimer> FTimer;
  QPoint FPointSouris;
  bool FGlissement = false;
  std::string FTampon;
  uint64_t FDerniereTouche = 0;
  bool FModificationEnCours = false;
};

// The list that publishes its drawing and its choice of cells as events.
class TTyxDrawList : public TTyxCustomList {
 public:
  using TTyxCustomList::TTyxCustomList;

  std::function<void(TTyxDrawList& Emetteur, int Colonne, int Ligne, const QRect& Rectangle, uint8_t Etat)>
      OnDrawCell;
  std::function<void(TTyxDrawList& Emetteur, int Colonne, int Ligne, bool& Possible)> OnSelectCell;

  // RowCount becomes FixedRows + NombreLignes and OnRowCountChanged fires; Haut (not 0) is the item
  // shown at the top; Mode 2 scrolls to the first selected row that exists.
  void ChargerLignes(int NombreLignes, int Mode, int Haut);
  // Without repainting.
  void AjouterElement(int Numero);
  void ViderElements();

 protected:
  void DessinerCellule(int Colonne, int Ligne, const QRect& Rectangle, uint8_t Etat) override;
  bool CelluleSelectionnable(int Colonne, int Ligne) override;
};

// The unit: the list's texts.
void InitialiserUniteListeTyx();
void FinaliserUniteListeTyx();
