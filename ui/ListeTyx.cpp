/*
 * Draws a scrollable grid of cells, keeps the set of selected elements, and turns mouse and
 * keyboard input into selection, scrolling, sizing, moving, creation and modification.
 * PlacesColonnes and PlacesLignes work out what is on screen from FHautGauche, FDecalageX and the
 * sizes; painting, hit testing and the scroll bars rest on them, so a change of size or position
 * must refresh the bars and repaint. Actions on rows first go through a Requete method that checks
 * the options and asks the owner. The mouse has two exclusive modes: FEtatSouris for sizing and
 * moving by the borders and fixed cells, FTimer for dragging data rows.
 */
#include "ui/ListeTyx.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "platform/Boucle.h"
#include "runtime/ChainesRessources.h"
#include "runtime/EvenementException.h"
#include "ui/Fantome.h"
#include "ui/ImagesDessinees.h"
#include "ui/Ressources.h"
#include "ui/TexteQt.h"

namespace {

// The two range messages mark the direction of the access: the size readers, GetColWidths and
// GetRowHeights, raise the "Index" one, the setters raise the "Indice" one.
TypeChaineRessource RS_IndiceHorsLimites{"ListeTyx_RS_IndiceHorsLimites", "Indice de grille hors limites"};
TypeChaineRessource RS_IndexHorsLimites{"ListeTyx_RS_IndexHorsLimites", "Index de grille hors limites"};
// The literal is cut after \xE9 because a hexadecimal escape takes in each hex digit that follows
// it: joined to "es", it would read as \xE9e. The other texts need no cut, since the letter after
// their escapes is not a hex digit.
TypeChaineRessource RS_TropSupprimees{"ListeTyx_RS_TropSupprimees",
                                      "Trop de lignes ou colonnes supprim\xE9"
                                      "es"};
TypeChaineRessource RS_TropGrande{"ListeTyx_RS_TropGrande", "Grille trop grande pour l'op\xE9ration"};
TypeChaineRessource RS_ColonnesFixes{
    "ListeTyx_RS_ColonnesFixes",
    "Le nombre de colonnes fixes doit \xEAtre inf\xE9rieur au nombre de colonnes"};
TypeChaineRessource RS_LignesFixes{"ListeTyx_RS_LignesFixes",
                                   "Le nombre de lignes fixes doit \xEAtre inf\xE9rieur au nombre de lignes"};

// Marked noreturn so that the range checks can stand as plain statements before the code that
// relies on them. The text is looked up at the moment of the throw.
[[noreturn]] void LeverListe(const TypeChaineRessource& Chaine) {
  throw EInvalidListOperation(ChargerChaineRessource(Chaine));
}

// The most entries a list may have.
constexpr int64_t MaxEntrees = 134217725;
// The scroll bars' range.
constexpr int MaxBarre = 32767;
// In pixels. A separating line of 6 pixels or less is caught over a zone this wide, centred on it;
// a wider line is caught over its own width.
constexpr int LargeurGripMin = 7;

// Scales a position in 0..Max to the bar's 0..32767, rounded to the nearest by adding half the
// divisor. With Max 3, position 1 gives (32767 + 1) / 3 = 10922. The product is made in 64 bits
// because a row number times 32767 passes the range of an int, and a Max of 0 or less gives 0
// instead of a division by zero.
int VersBarre(int Valeur, int Max) {
  if (Max <= 0) return 0;
  return static_cast<int>((static_cast<int64_t>(Valeur) * MaxBarre + Max / 2) / Max);
}
// The inverse of VersBarre, rounded the same way: 10922 with Max 3 gives (32766 + 16383) / 32767 =
// 1 again. Once Max is above 32767 several rows share one bar position, so a row number must not
// be kept only in the bar.
int DepuisBarre(int Valeur, int Max) {
  return static_cast<int>((static_cast<int64_t>(Valeur) * Max + MaxBarre / 2) / MaxBarre);
}

// Calls one event of the owner.
template <class F, class... A>
void Appeler(const F& Evenement, A&&... Arguments) {
  // Calling an empty std::function throws, so an event nobody assigned is skipped here. Exceptions
  // from the owner pass through; AppelerSur is the variant that stops them.
  if (Evenement) Evenement(std::forward<A>(Arguments)...);
}

// The warning is the fallback for when SignalerExceptionApplication answers false, so the text of
// the error is not lost.
void SignalerListe(const std::exception& E) {
  if (!SignalerExceptionApplication(nullptr, E)) qWarning("list: %s", E.what());
}
// Calls an owner event; an exception goes to the application's report.
template <class F, class... A>
bool AppelerSur(const F& Evenement, A&&... Arguments) {
  // Used where an exception must not travel up into Qt's event dispatch or cut short the steps
  // that follow the event. The result is true for an absent event as well, and false only when the
  // owner threw.
  try {
    Appeler(Evenement, std::forward<A>(Arguments)...);
    return true;
  } catch (const std::exception& E) {
    SignalerListe(E);
  } catch (...) {
    SignalerListe(std::runtime_error("unknown exception in a list event"));
  }
  return false;
}
// In milliseconds: a longer pause between two keys starts the type-ahead text afresh.
constexpr uint64_t DelaiRecherche = 1000;
constexpr std::size_t LongueurRecherche = 20;
// Milliseconds before a press held still becomes a drag. Moving needs Ctrl+Alt, so it can start
// almost at once; the removal drag is armed by a plain click and waits long enough for an ordinary
// click to end first.
constexpr uint32_t DelaiDeplacement = 10, DelaiSuppression = 400;
// How far the mouse goes from the press before a drag starts without waiting.
constexpr int DistanceGlissement = 5;
// The ghost's text when SurAccederInfoFantome is absent or leaves the text as it got it.
constexpr const char* TexteFantome = "            ";

}  // namespace

// ---------------------------------------------------------------------------- creation

TTyxCustomList::TTyxCustomList(QWidget* Parent) : QAbstractScrollArea(Parent) {
  // Paired with LibererCurseurs in the destructor, as EnsembleInitialiser is with EnsembleLiberer.
  ChargerCurseurs();
  EnsembleInitialiser(FSelection);
  // Tab stop only: the list takes the focus itself on a press in its cells, and on a press on a bar
  // only when it modifies no row in place.
  setFocusPolicy(Qt::TabFocus);
  // Without tracking, Qt sends moves only while a button is down, and the sizing cursor would not
  // show when the pointer merely passes over a border.
  viewport()->setMouseTracking(true);
  verticalScrollBar()->setTracking(true);
  horizontalScrollBar()->setTracking(true);
  // Each bar is followed in three ways: the filter sees presses on it, for the focus;
  // actionTriggered tells which step the user asked for; valueChanged, passed on as -1, reports a
  // thumb that has been dragged or released.
  for (QScrollBar* Barre : {verticalScrollBar(), horizontalScrollBar()}) {
    Barre->installEventFilter(this);
    const Qt::Orientation Orientation = Barre == verticalScrollBar() ? Qt::Vertical : Qt::Horizontal;
    connect(Barre, &QAbstractSlider::actionTriggered, this,
            [this, Orientation](int Action) { BarreDeplacee(Orientation, Action); });
    connect(Barre, &QAbstractSlider::valueChanged, this,
            [this, Orientation](int) { BarreDeplacee(Orientation, -1); });
  }
  SetBorderStyle(FBorderStyle);
  MettreAJourBarres();
}

TTyxCustomList::~TTyxCustomList() {
  // The timer goes with the list and never reaches it.
  FTimer.reset();
  // A list destroyed in the middle of a drag must take the ghost away itself, as no release will
  // reach it.
  if (FGlissement) LibererFantome();
  EnsembleLiberer(FSelection);
  LibererCurseurs();
}

// Only asks for a paint. Qt merges the pending requests and calls paintEvent later, so several
// setters in a row cost one drawing.
void TTyxCustomList::Redessiner() {
  viewport()->update();
}

// ---------------------------------------------------------------------------- sizes

void TTyxCustomList::ChangerTaille(int Colonnes, int Lignes) {
  const int AnciennesColonnes = FColCount, AnciennesLignes = FRowCount;
  try {
    // Both checks come before any field changes. The product is made in 64 bits so that it cannot
    // overflow before the comparison: 10 columns accept 13421772 rows (134217720 entries) and
    // refuse 13421773 (134217730).
    if (Colonnes < 0 || Lignes < 0) LeverListe(RS_TropSupprimees);
    if (static_cast<int64_t>(Colonnes) * Lignes > MaxEntrees) LeverListe(RS_TropGrande);
    FColCount = Colonnes;
    FRowCount = Lignes;
    // An empty array means that each column has the default width, and it stays empty. Only an
    // array already filled by an individual width must follow the count, its new entries taking
    // the default. The heights work the same way.
    if (!FLargeurs.empty())
      FLargeurs.resize(static_cast<size_t>(Colonnes), std::max(FDefaultColWidth, FDefaultMinColWidth));
    if (!FHauteurs.empty()) FHauteurs.resize(static_cast<size_t>(Lignes), FDefaultRowHeight);
  } catch (...) {
    FColCount = AnciennesColonnes;
    FRowCount = AnciennesLignes;
    throw;
  }
  // With no columns or rows left the last index is taken as 0, so the cells never get a negative
  // index.
  const int MaxColonne = std::max(0, FColCount - 1), MaxLigne = std::max(0, FRowCount - 1);
  for (TypeCellule* C : {&FCourante, &FAncre, &FHautGauche}) {
    C->Colonne = std::min(C->Colonne, MaxColonne);
    C->Ligne = std::min(C->Ligne, MaxLigne);
  }
  // The first scrolled row stays after the fixed ones, except when these fill the list, and does
  // not pass the last position that still fills the view.
  FHautGauche.Ligne =
      std::clamp(FHautGauche.Ligne, std::min(FFixedRows, MaxLigne), std::max(FFixedRows, MaxTopRow()));
  FHautGauche.Colonne =
      std::clamp(FHautGauche.Colonne, std::min(FFixedCols, MaxColonne), std::max(FFixedCols, MaxLeftCol()));
  MettreAJourBarres();
  Redessiner();
}

void TTyxCustomList::SetColCount(int Valeur) {
  if (Valeur == FColCount) return;
  // With no columns there can be no fixed ones, and the geometry computed in ChangerTaille reads
  // the width of each fixed column.
  if (Valeur == 0) {
    FFixedCols = 0;
    FRightFixedCols = 0;
  }
  ChangerTaille(Valeur, FRowCount);
  // Keeps at least one scrolled column, giving up the right fixed columns before the left ones.
  // With 3 columns left, 2 fixed on the left and 2 on the right, the right count falls to 1, then
  // 0, and the left stays at 2.
  if (FColCount > 0) {
    while (FFixedCols + FRightFixedCols >= FColCount && FRightFixedCols > 0) --FRightFixedCols;
    while (FFixedCols + FRightFixedCols >= FColCount && FFixedCols > 0) --FFixedCols;
  }
}

// The list keeps at least one row. OnRowCountChanged is raised even when the count is the same, so
// the owner may see it after a reload that changed nothing in number.
void TTyxCustomList::SetRowCount(int Valeur) {
  Valeur = std::max(Valeur, 1);
  if (Valeur != FRowCount) {
    ChangerTaille(FColCount, Valeur);
    FFixedRows = std::min(FFixedRows, FRowCount);
    ReduireSelection();
  }
  Appeler(OnRowCountChanged, *this);
}

// Puts the current cell, the anchor and the first shown cell on the first cell that scrolls. The
// setters of the fixed counts need it, since the old positions may now lie among the fixed cells.
void TTyxCustomList::ReinitialiserCellules() {
  FCourante = FAncre = FHautGauche = TypeCellule{FFixedCols, FFixedRows};
  FDecalageX = 0;
  MettreAJourBarres();
  Redessiner();
}

// Left and right fixed columns together must stay below the column count, so that one column at
// least scrolls. With 5 columns and 2 fixed on the right, 2 is accepted and 3 refused.
// SetRightFixedCols keeps the same rule from the other side.
void TTyxCustomList::SetFixedCols(int Valeur) {
  if (Valeur < 0) LeverListe(RS_IndiceHorsLimites);
  if (Valeur + FRightFixedCols >= FColCount) LeverListe(RS_ColonnesFixes);
  FFixedCols = Valeur;
  ReinitialiserCellules();
}

void TTyxCustomList::SetRightFixedCols(int Valeur) {
  if (Valeur < 0) LeverListe(RS_IndiceHorsLimites);
  if (FFixedCols + Valeur >= FColCount) LeverListe(RS_ColonnesFixes);
  FRightFixedCols = Valeur;
  ReinitialiserCellules();
}

void TTyxCustomList::SetFixedRows(int Valeur) {
  if (Valeur < 0) LeverListe(RS_IndiceHorsLimites);
  // Unlike the columns, the rows may all be fixed. That is the state of a list with headings and
  // no data, which ChargerLignes produces for 0 lines.
  if (Valeur > FRowCount) LeverListe(RS_LignesFixes);
  FFixedRows = Valeur;
  ReinitialiserCellules();
}

// The creation row is the last fixed one: row 1 when two are fixed. The -1 given when creation is
// off equals no row index, so callers may compare with it without a test of their own.
int TTyxCustomList::LigneCreation() const {
  return FTyxOptions.Contient(TTyxOption::AvecCreation) && FFixedRows > 0 ? FFixedRows - 1 : -1;
}

// Clearing the array drops the widths set one by one: each column falls back on the new default,
// which is itself held to the minimum.
void TTyxCustomList::SetDefaultColWidth(int Valeur) {
  FDefaultColWidth = std::max(Valeur, FDefaultMinColWidth);
  FLargeurs.clear();
  MettreAJourBarres();
  Redessiner();
  ColWidthsChanged();
}

void TTyxCustomList::SetDefaultRowHeight(int Valeur) {
  FDefaultRowHeight = std::max(Valeur, 0);
  FHauteurs.clear();
  MettreAJourBarres();
  Redessiner();
}

// Raising the minimum also raises the default and the individual widths below it: with a minimum
// of 30, widths 20 and 50 become 30 and 50. Lowering it later does not bring the 20 back.
void TTyxCustomList::SetDefaultMinColWidth(int Valeur) {
  FDefaultMinColWidth = std::max(Valeur, 0);
  FDefaultColWidth = std::max(FDefaultColWidth, FDefaultMinColWidth);
  for (int& Largeur : FLargeurs) Largeur = std::max(Largeur, FDefaultMinColWidth);
  MettreAJourBarres();
  Redessiner();
  ColWidthsChanged();
}

// An empty array stands for the default width everywhere. An index outside the grid throws, so
// loops over columns must use the current FColCount.
int TTyxCustomList::GetColWidths(int Colonne) const {
  if (Colonne < 0 || Colonne >= FColCount) LeverListe(RS_IndexHorsLimites);
  return FLargeurs.empty() ? FDefaultColWidth : FLargeurs[static_cast<size_t>(Colonne)];
}

// The first width set on its own fills the whole array with the default, so the other columns look
// the same as before. From then on SetDefaultColWidth is what empties it again.
void TTyxCustomList::SetColWidths(int Colonne, int Largeur) {
  if (Colonne < 0 || Colonne >= FColCount) LeverListe(RS_IndiceHorsLimites);
  if (FLargeurs.empty()) FLargeurs.assign(static_cast<size_t>(FColCount), FDefaultColWidth);
  FLargeurs[static_cast<size_t>(Colonne)] = std::max(Largeur, FDefaultMinColWidth);
  MettreAJourBarres();
  Redessiner();
  ColWidthsChanged();
}

int TTyxCustomList::GetRowHeights(int Ligne) const {
  if (Ligne < 0 || Ligne >= FRowCount) LeverListe(RS_IndexHorsLimites);
  return FHauteurs.empty() ? FDefaultRowHeight : FHauteurs[static_cast<size_t>(Ligne)];
}

// Works as SetColWidths does, but a height may go down to 0, which hides the row, and no event is
// raised: the mouse release raises OnRowHeightsChanged itself.
void TTyxCustomList::SetRowHeights(int Ligne, int Hauteur) {
  if (Ligne < 0 || Ligne >= FRowCount) LeverListe(RS_IndiceHorsLimites);
  if (FHauteurs.empty()) FHauteurs.assign(static_cast<size_t>(FRowCount), FDefaultRowHeight);
  FHauteurs[static_cast<size_t>(Ligne)] = std::max(Hauteur, 0);
  MettreAJourBarres();
  Redessiner();
}

void TTyxCustomList::SetListLineWidth(int Valeur) {
  FListLineWidth = std::max(Valeur, 0);
  MettreAJourBarres();
  Redessiner();
}

// ---------------------------------------------------------------------------- options and looks

void TTyxCustomList::SetOptions(TListOptions Valeur) {
  FOptions = Valeur;
  MettreAJourBarres();
  Redessiner();
}

void TTyxCustomList::SetTyxOptions(TTyxOptions Valeur) {
  // SansSelection wins over AvecMultiSelec, so the rest of the code never finds both.
  if (Valeur.Contient(TTyxOption::SansSelection)) Valeur = Valeur - TTyxOptions{TTyxOption::AvecMultiSelec};
  FTyxOptions = Valeur;
  // The creation row is taken from the fixed rows, so one is made when there is none. This goes
  // through SetFixedRows, which also puts the current cell and the view back at the start.
  if (Valeur.Contient(TTyxOption::AvecCreation) && FFixedRows == 0) SetFixedRows(1);
  Redessiner();
}

void TTyxCustomList::SetCreateBitmap(TCreateBitmap Valeur) {
  FCreateBitmap = Valeur;
  Redessiner();
}
void TTyxCustomList::SetImageCreation(const QImage& Image) {
  FImageCreation = Image;
  Redessiner();
}
void TTyxCustomList::SetCreateColor(TCouleur Valeur) {
  FCreateColor = Valeur;
  Redessiner();
}
void TTyxCustomList::SetFixedColor(TCouleur Valeur) {
  FFixedColor = Valeur;
  Redessiner();
}
void TTyxCustomList::SetColor(TCouleur Valeur) {
  FCouleur = Valeur;
  Redessiner();
}
void TTyxCustomList::SetScrollBars(TScrollStyle Valeur) {
  FScrollBars = Valeur;
  MettreAJourBarres();
}
void TTyxCustomList::SetBorderStyle(TBorderStyle Valeur) {
  FBorderStyle = Valeur;
  setFrameStyle(Valeur == TBorderStyle::bsSingle ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
}
// Both forms are kept because the choice depends on the room: DessinerCreation takes the long one
// only when it fits.
void TTyxCustomList::SetInvite(std::string Valeur, std::string Longue) {
  FInvite = std::move(Valeur);
  FInviteLongue = std::move(Longue);
  Redessiner();
}
void TTyxCustomList::SetPolice(const PoliceKy& Valeur) {
  FPolice = Valeur;
  Redessiner();
}
void TTyxCustomList::SetCreationEnCours(bool Valeur) {
  FCreationEnCours = Valeur;
  Redessiner();
}

// ---------------------------------------------------------------------------- selection

int TTyxCustomList::Element(int N) const {
  if (N < 1 || N > FSelection.Nombre) return 0;
  return static_cast<int>(FSelection.Elements[N - 1]);
}

// The selection holds element numbers, not row indices; NumeroElement converts between them. A
// fixed row is never selected.
bool TTyxCustomList::EstSelectionne(int Ligne) const {
  if (Ligne < FFixedRows) return false;
  int32_t Position = 0;
  return EnsembleChercher(static_cast<uint32_t>(NumeroElement(Ligne)), FSelection, Position);
}

// Drops the elements beyond the last row. The numbers are in increasing order, so it is enough to
// take them off the end until one fits. SurSelection is raised once, and only if something was
// removed.
void TTyxCustomList::ReduireSelection() {
  // Held to 0 before the conversion: a negative number made unsigned would become huge and keep
  // the whole selection.
  const auto Dernier = static_cast<uint32_t>(std::max(0, NumeroElement(FRowCount - 1)));
  bool Retire = false;
  while (FSelection.Nombre > 0 && FSelection.Elements[FSelection.Nombre - 1] > Dernier) {
    EnsembleSupprimerPosition(FSelection.Nombre, FSelection);
    Retire = true;
  }
  if (Retire) {
    Redessiner();
    Appeler(SurSelection, *this);
  }
}

// Accepts each cell here; TTyxDrawList overrides it to ask the owner.
bool TTyxCustomList::CelluleSelectionnable(int, int) {
  return true;
}

// ---------------------------------------------------------------------------- geometry

int TTyxCustomList::LargeurLigneV() const {
  return FOptions.Contient(TListOption::goFixedVertLine) || FOptions.Contient(TListOption::goVertLine)
             ? FListLineWidth
             : 0;
}
int TTyxCustomList::LargeurLigneH() const {
  return FOptions.Contient(TListOption::goFixedHorzLine) || FOptions.Contient(TListOption::goHorzLine)
             ? FListLineWidth
             : 0;
}

int TTyxCustomList::LargeurFixesGauche() const {
  int L = 0;
  for (int C = 0; C < FFixedCols; ++C) L += GetColWidths(C) + LargeurLigneV();
  return L;
}
int TTyxCustomList::LargeurFixesDroite() const {
  int L = 0;
  for (int C = FColCount - FRightFixedCols; C < FColCount; ++C) L += GetColWidths(C) + LargeurLigneV();
  return L;
}
int TTyxCustomList::HauteurFixes() const {
  int H = 0;
  for (int L = 0; L < FFixedRows; ++L) H += GetRowHeights(L) + LargeurLigneH();
  return H;
}
int TTyxCustomList::LargeurTotale() const {
  int L = 0;
  for (int C = 0; C < FColCount; ++C) L += GetColWidths(C) + LargeurLigneV();
  return L;
}

// The highest row that may come first while the last row is still wholly shown, found by going up
// from the end and adding heights. With 30 rows of 20 pixels without lines, 1 fixed row and 100
// pixels below it, rows 29 to 25 fit and the answer is 25.
int TTyxCustomList::MaxTopRow() const {
  const int Place = viewport()->height() - HauteurFixes();
  int Haut = FRowCount, Utilise = 0;
  while (Haut > FFixedRows) {
    const int H = GetRowHeights(Haut - 1) + LargeurLigneH();
    // The second condition always lets the last row in, even when it is taller than the place
    // left.
    if (Utilise + H > Place && Haut < FRowCount) break;
    Utilise += H;
    --Haut;
  }
  // Without data rows the answer is FFixedRows, although no such row exists; callers get a valid
  // starting point and a scroll range of 0.
  return std::max(FFixedRows, std::min(Haut, FRowCount - 1));
}

// The same walk as MaxTopRow, from the last scrolled column leftwards, in the room left between
// the two fixed blocks.
int TTyxCustomList::MaxLeftCol() const {
  const int Fin = FColCount - FRightFixedCols;
  const int Place = viewport()->width() - LargeurFixesGauche() - LargeurFixesDroite();
  int Gauche = Fin, Utilise = 0;
  while (Gauche > FFixedCols) {
    const int L = GetColWidths(Gauche - 1) + LargeurLigneV();
    if (Utilise + L > Place && Gauche < Fin) break;
    Utilise += L;
    --Gauche;
  }
  return std::max(FFixedCols, std::min(Gauche, std::max(FFixedCols, Fin - 1)));
}

// Lists the columns on screen from left to right with their abscissa, width and block: 0 for left
// fixed, 1 for scrolled, 2 for right fixed. Painting and hit testing both use it, so what is
// clicked is what was drawn.
std::vector<TTyxCustomList::TypePlace> TTyxCustomList::PlacesColonnes() const {
  std::vector<TypePlace> Places;
  const int Largeur = viewport()->width(), Ligne = LargeurLigneV();
  // A single column scrolls by pixels instead of by columns, so it starts at minus the offset and
  // may begin left of the view.
  if (FColCount == 1) {
    Places.push_back({0, -FDecalageX, GetColWidths(0), 1});
    return Places;
  }
  int X = 0;
  for (int C = 0; C < FFixedCols; ++C) {
    Places.push_back({C, X, GetColWidths(C), 0});
    X += GetColWidths(C) + Ligne;
  }
  const int Limite = Largeur - LargeurFixesDroite();
  for (int C = FHautGauche.Colonne; C < FColCount - FRightFixedCols && X < Limite; ++C) {
    // FHautGauche can stand on a fixed column; without this test that column would be listed
    // twice.
    if (C < FFixedCols) continue;
    Places.push_back({C, X, GetColWidths(C), 1});
    X += GetColWidths(C) + Ligne;
  }
  // The last scrolled column may run past the limit, so the right block is brought back to it. In
  // a 300-pixel view with 50 fixed on the right the limit is 250: an X of 270 goes back to 250,
  // while an X of 180 stays, the block following the columns directly. It never starts before the
  // left fixed columns end.
  X = std::min(X, std::max(Limite, LargeurFixesGauche()));
  for (int C = FColCount - FRightFixedCols; C < FColCount; ++C) {
    Places.push_back({C, X, GetColWidths(C), 2});
    X += GetColWidths(C) + Ligne;
  }
  return Places;
}

// The rows in the same form, with block 0 for the fixed ones and 1 for the data. The last one
// listed may be cut by the bottom of the view.
std::vector<TTyxCustomList::TypePlace> TTyxCustomList::PlacesLignes() const {
  std::vector<TypePlace> Places;
  const int Hauteur = viewport()->height(), Ligne = LargeurLigneH();
  int Y = 0;
  for (int L = 0; L < FFixedRows; ++L) {
    Places.push_back({L, Y, GetRowHeights(L), 0});
    Y += GetRowHeights(L) + Ligne;
  }
  for (int L = std::max(FHautGauche.Ligne, FFixedRows); L < FRowCount && Y < Hauteur; ++L) {
    Places.push_back({L, Y, GetRowHeights(L), 1});
    Y += GetRowHeights(L) + Ligne;
  }
  return Places;
}

// The smallest rectangle around the visible cells of the range, cut to the view: empty when none
// shows, and smaller than the cells when they are partly hidden. MontrerLigne relies on this cut
// to know whether a row shows whole.
QRect TTyxCustomList::RectangleCellules(int Colonne1, int Ligne1, int Colonne2, int Ligne2) const {
  QRect Resultat;
  const auto Colonnes = PlacesColonnes();
  const auto Lignes = PlacesLignes();
  for (const TypePlace& L : Lignes) {
    if (L.Indice < Ligne1 || L.Indice > Ligne2) continue;
    for (const TypePlace& C : Colonnes)
      if (C.Indice >= Colonne1 && C.Indice <= Colonne2)
        Resultat |= QRect(C.Debut, L.Debut, C.Taille, L.Taille);
  }
  return Resultat & viewport()->rect();
}

// Counts only the scrolled columns that show whole. The test on the start matters for a single
// column, whose left part may be scrolled out.
int TTyxCustomList::VisibleColCount() const {
  const int Limite = (FColCount == 1 ? viewport()->width() : viewport()->width() - LargeurFixesDroite());
  int N = 0;
  for (const TypePlace& C : PlacesColonnes())
    if (C.Bloc == 1 && C.Debut >= 0 && C.Debut + C.Taille <= Limite) ++N;
  return N;
}

int TTyxCustomList::VisibleRowCount() const {
  int N = 0;
  for (const TypePlace& L : PlacesLignes())
    if (L.Bloc == 1 && L.Debut + L.Taille <= viewport()->height()) ++N;
  return N;
}

// Each cell owns the line that follows it, so there is no gap between two cells. The loops run to
// the end and the last match wins: over a right fixed column, it is found rather than the scrolled
// column running beneath it. -1 means outside the cells.
TypeCellule TTyxCustomList::CelluleEn(QPoint Point) const {
  TypeCellule Cellule{-1, -1};
  const int LV = LargeurLigneV(), LH = LargeurLigneH();
  for (const TypePlace& C : PlacesColonnes())
    if (Point.x() >= C.Debut && Point.x() < C.Debut + C.Taille + LV) Cellule.Colonne = C.Indice;
  for (const TypePlace& L : PlacesLignes())
    if (Point.y() >= L.Debut && Point.y() < L.Debut + L.Taille + LH) Cellule.Ligne = L.Indice;
  return Cellule;
}

// The canvas exists only while paintEvent draws; a call from elsewhere throws instead of using a
// dead object.
TCanevas& TTyxCustomList::Canevas() {
  if (!FCanevas) throw std::logic_error("the list's canvas is used outside its paint");
  return *FCanevas;
}

// ---------------------------------------------------------------------------- scrolling

void TTyxCustomList::ChangerHautGauche(TypeCellule Cellule) {
  Cellule.Ligne = std::clamp(Cellule.Ligne, std::min(FFixedRows, FRowCount - 1), MaxTopRow());
  Cellule.Colonne = std::clamp(Cellule.Colonne, FFixedCols, std::max(FFixedCols, MaxLeftCol()));
  // The bars are refreshed even without a move, because the size of the view or the counts may
  // have changed the range.
  if (Cellule == FHautGauche) {
    MettreAJourBarres();
    return;
  }
  Appeler(OnPreTopLeftChanged, *this);
  FHautGauche = Cellule;
  MettreAJourBarres();
  Redessiner();
  Appeler(OnTopLeftChanged, *this);
}

void TTyxCustomList::SetTopRow(int Ligne) {
  ChangerHautGauche({FHautGauche.Colonne, Ligne});
}
void TTyxCustomList::SetLeftCol(int Colonne) {
  ChangerHautGauche({Colonne, FHautGauche.Ligne});
}

// Moves the current cell and the anchor without scrolling and without touching the selection. A
// cell outside the grid throws, while one the owner refuses is ignored in silence.
void TTyxCustomList::SetCourante(TypeCellule Cellule) {
  if (Cellule.Colonne < 0 || Cellule.Colonne >= FColCount || Cellule.Ligne < 0 || Cellule.Ligne >= FRowCount)
    LeverListe(RS_IndiceHorsLimites);
  if (!CelluleSelectionnable(Cellule.Colonne, Cellule.Ligne)) return;
  FCourante = FAncre = Cellule;
  Redessiner();
}

// The pixel offset used with a single column. It goes from 0 to what exceeds the view: a total of
// 500 in a view of 300 allows 200. Called with its own value after a resize, it brings back an
// offset that has become too large.
void TTyxCustomList::SetDecalageX(int Valeur) {
  const int Max = std::max(0, LargeurTotale() - viewport()->width());
  Valeur = std::clamp(Valeur, 0, Max);
  if (Valeur == FDecalageX) return;
  Appeler(OnPreTopLeftChanged, *this);
  FDecalageX = Valeur;
  MettreAJourBarres();
  Redessiner();
  Appeler(OnTopLeftChanged, *this);
}

void TTyxCustomList::MontrerLigne(int Ligne) {
  if (Ligne < FFixedRows || Ligne >= FRowCount) return;
  // A row above the view becomes the first one shown; no search is needed in that direction.
  if (Ligne < FHautGauche.Ligne) {
    SetTopRow(Ligne);
    return;
  }
  // Down one row at a time until the row shows whole.
  while (FHautGauche.Ligne < Ligne) {
    const QRect R = RectangleCellules(0, Ligne, std::max(0, FColCount - 1), Ligne);
    // The rectangle is cut to the view, so its full height means that the row shows whole. A row
    // taller than the view never passes this test, and the loop ends when it is first.
    if (!R.isEmpty() && R.height() == GetRowHeights(Ligne)) break;
    const int Avant = FHautGauche.Ligne;
    SetTopRow(FHautGauche.Ligne + 1);
    // SetTopRow stops at MaxTopRow; without this test the loop would not end there.
    if (FHautGauche.Ligne == Avant) break;
  }
}

void TTyxCustomList::MettreAJourBarres() {
  // Showing or hiding a bar resizes the client area, which comes back here: the outer call keeps
  // the bars' own moves ignored until it ends.
  const bool DejaEnCours = FMiseAJourBarres;
  FMiseAJourBarres = true;
  const bool Vertical = FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth;
  const bool Horizontal = FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth;
  QScrollBar* V = verticalScrollBar();
  QScrollBar* H = horizontalScrollBar();
  V->setTracking(FOptions.Contient(TListOption::goThumbTracking));
  H->setTracking(FOptions.Contient(TListOption::goThumbTracking));

  const int LignesDefilables = FRowCount - FFixedRows;
  // The number of positions the first row can take beyond the initial one; at 0 everything fits
  // and the bar is hidden.
  const int MaxHaut = MaxTopRow() - FFixedRows;
  if (Vertical && MaxHaut > 0) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    V->setRange(0, MaxBarre);
    // The page is the share of the data rows that shows: 10 rows out of 40 give 8192, a quarter of
    // the range.
    V->setPageStep(std::max(1, VersBarre(std::max(1, VisibleRowCount()), std::max(1, LignesDefilables))));
    // One unit is far less than a row in most ranges, but the arrows do not depend on it:
    // BarreDeplacee turns their action into a whole row.
    V->setSingleStep(1);
    V->setValue(VersBarre(FHautGauche.Ligne - FFixedRows, MaxHaut));
  } else {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }

  // A single column uses the bar directly in pixels, without the scaling, and an arrow moves by
  // the width of a "0" in the list's font.
  if (FColCount == 1) {
    const int Max = std::max(0, LargeurTotale() - viewport()->width());
    if (Horizontal && Max > 0) {
      setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      H->setRange(0, Max);
      H->setPageStep(std::max(1, viewport()->width()));
      H->setSingleStep(std::max(1, QFontMetrics(FPolice.VersQFont()).horizontalAdvance(QLatin1Char('0'))));
      H->setValue(FDecalageX);
    } else {
      setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
  } else {
    const int ColonnesDefilables = FColCount - FFixedCols - FRightFixedCols;
    const int MaxGauche = MaxLeftCol() - FFixedCols;
    if (Horizontal && MaxGauche > 0) {
      setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      H->setRange(0, MaxBarre);
      H->setPageStep(std::max(1, VersBarre(std::max(1, VisibleColCount()), std::max(1, ColonnesDefilables))));
      H->setSingleStep(1);
      H->setValue(VersBarre(FHautGauche.Colonne - FFixedCols, MaxGauche));
    } else {
      setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
  }
  // Puts back the former state rather than false, so that a nested call does not end the outer
  // call's protection.
  FMiseAJourBarres = DejaEnCours;
}

// Action is a QAbstractSlider action, or -1 for a new value.
void TTyxCustomList::BarreDeplacee(Qt::Orientation Orientation, int Action) {
  // The changes MettreAJourBarres makes to the bars raise the same signals as the user; they must
  // not scroll the list in turn.
  if (FMiseAJourBarres) return;
  QScrollBar* Barre = Orientation == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
  if (EntreeEnCours() || FSaisieListe) {
    // The entry field sits over a cell: the list does not move under it.
    MettreAJourBarres();
    return;
  }
  // The bar's value is already the offset in pixels, so Qt's own step is kept and only the
  // resulting value is followed.
  if (Orientation == Qt::Horizontal && FColCount == 1) {
    if (Action == -1) SetDecalageX(Barre->value());
    return;
  }
  // From here positions count from the first scrolled row or column, 0 to Max; the fixed count in
  // Premier is added back at the end.
  const bool Vertical = Orientation == Qt::Vertical;
  const int Premier = Vertical ? FFixedRows : FFixedCols;
  const int Max = (Vertical ? MaxTopRow() : MaxLeftCol()) - Premier;
  const int Actuel = (Vertical ? FHautGauche.Ligne : FHautGauche.Colonne) - Premier;
  const int Page = std::max(1, Vertical ? VisibleRowCount() : VisibleColCount());
  int Nouveau = Actuel;
  switch (Action) {
    case QAbstractSlider::SliderSingleStepAdd:
      Nouveau = Actuel + 1;
      break;
    case QAbstractSlider::SliderSingleStepSub:
      Nouveau = Actuel - 1;
      break;
    case QAbstractSlider::SliderPageStepAdd:
      Nouveau = Actuel + Page;
      break;
    case QAbstractSlider::SliderPageStepSub:
      Nouveau = Actuel - Page;
      break;
    case QAbstractSlider::SliderToMinimum:
      Nouveau = 0;
      break;
    case QAbstractSlider::SliderToMaximum:
      Nouveau = Max;
      break;
    case QAbstractSlider::SliderMove:
    case -1:
      // The thumb is followed only with goThumbTracking: the bar's tracking says so.
      if (Action == QAbstractSlider::SliderMove) return;
      Nouveau = DepuisBarre(Barre->value(), Max);
      break;
    default:
      return;
  }
  Nouveau = std::clamp(Nouveau, 0, std::max(0, Max));
  // Qt takes the slider position as the new value once this signal is handled. It is replaced by
  // the place of the chosen row, or the bar would make its own small step in the 32767 scale. The
  // flag keeps the resulting signals from coming back here.
  if (Action != -1) {
    FMiseAJourBarres = true;
    Barre->setSliderPosition(VersBarre(Nouveau, Max));
    FMiseAJourBarres = false;
  }
  if (Vertical)
    SetTopRow(Nouveau + Premier);
  else
    SetLeftCol(Nouveau + Premier);
}

// A new size moves the limits, so both positions are put through their setters again: a list at
// its end that grows taller gets an earlier first row, and the space is filled.
void TTyxCustomList::resizeEvent(QResizeEvent* Evenement) {
  QAbstractScrollArea::resizeEvent(Evenement);
  ChangerHautGauche(FHautGauche);
  SetDecalageX(FDecalageX);
  MettreAJourBarres();
}

void TTyxCustomList::wheelEvent(QWheelEvent* Evenement) {
  if (FSaisieListe) {
    Evenement->accept();
    return;
  }
  // One row for each wheel event, whatever the size of the delta; only its sign counts.
  const int Delta = Evenement->angleDelta().y();
  if (Delta < 0) {
    // Down while the last row is not wholly visible.
    const auto Lignes = PlacesLignes();
    const bool DerniereVisible = !Lignes.empty() && Lignes.back().Indice == FRowCount - 1 &&
                                 Lignes.back().Debut + Lignes.back().Taille <= viewport()->height();
    if (!DerniereVisible) SetTopRow(FHautGauche.Ligne + 1);
  } else if (Delta > 0 && FHautGauche.Ligne > FFixedRows) {
    SetTopRow(FHautGauche.Ligne - 1);
  }
  Evenement->accept();
}

bool TTyxCustomList::eventFilter(QObject* Objet, QEvent* Evenement) {
  if (Evenement->type() == QEvent::MouseButtonPress &&
      (Objet == verticalScrollBar() || Objet == horizontalScrollBar()) && (focusPolicy() & Qt::TabFocus) &&
      !FTyxOptions.Contient(TTyxOption::AvecModification))
    setFocus(Qt::MouseFocusReason);
  return QAbstractScrollArea::eventFilter(Objet, Evenement);
}

// ---------------------------------------------------------------------------- painting

void TTyxCustomList::DessinerUneCellule(TCanevas& Canevas, const TypePlace& Colonne, const TypePlace& Ligne) {
  const QRect Rectangle(Colonne.Debut, Ligne.Debut, Colonne.Taille, Ligne.Taille);
  // A cell is fixed by its row or by its column, on either side.
  const bool Fixe = Ligne.Bloc == 0 || Colonne.Bloc != 1;
  // The highlight covers the left fixed columns as well as the scrolled ones, but not the right
  // fixed columns, which keep their own colour.
  const bool Selectionne = Ligne.Bloc == 1 && Colonne.Bloc != 2 && EstSelectionne(Ligne.Indice);
  const bool Creation = Ligne.Indice == LigneCreation();
  uint8_t Etat = 0;
  if (Selectionne) Etat |= gdSelected;
  if (Fixe) Etat |= gdFixed;
  if (hasFocus() && FCourante == TypeCellule{Colonne.Indice, Ligne.Indice}) Etat |= gdFocused;
  Canevas.Police = FPolice;
  // The background is chosen in order: selection, creation row, fixed cell, data. With
  // DefaulTTyxDrawing off nothing is filled and the drawing routine provides the background too.
  if (DefaulTTyxDrawing) {
    if (Selectionne) {
      Canevas.Pinceau.Couleur = clHighlight;
      Canevas.Police.Couleur = clHighlightText;
    } else if (Creation) {
      Canevas.Pinceau.Couleur = FCreateColor;
    } else if (Fixe) {
      Canevas.Pinceau.Couleur = FFixedColor;
    } else {
      Canevas.Pinceau.Couleur = FCouleur;
    }
    Canevas.Pinceau.Vide = false;
    Canevas.Remplir(Rectangle);
  }
  // The clip keeps the drawing of a cell from running over its neighbours. The painter's state is
  // put back on an exception too, or the clip would stay on for the cells drawn next.
  Canevas.Peintre().save();
  Canevas.Peintre().setClipRect(Rectangle);
  try {
    DessinerCellule(Colonne.Indice, Ligne.Indice, Rectangle, Etat);
  } catch (...) {
    Canevas.Peintre().restore();
    throw;
  }
  Canevas.Peintre().restore();
  if (Fixe && !Creation) {
    // The 3-D edge: a highlight on the top and left.
    Canevas.Pinceau.Couleur = clBtnHighlight;
    Canevas.Remplir(QRect(Rectangle.left(), Rectangle.top(), Rectangle.width(), 1));
    Canevas.Remplir(QRect(Rectangle.left(), Rectangle.top(), 1, Rectangle.height()));
  }
}

// Draws the cells where one block of columns meets one block of rows. For data rows the owner is
// led through its table: save the position, go to the first row, advance once per row, restore.
// Each block of columns makes that whole journey again, so up to three take place in one paint.
void TTyxCustomList::DessinerBloc(TCanevas& Canevas, const std::vector<TypePlace>& Colonnes,
                                  const std::vector<TypePlace>& Lignes, int BlocColonnes, int BlocLignes) {
  std::vector<const TypePlace*> ColonnesBloc;
  for (const TypePlace& C : Colonnes)
    if (C.Bloc == BlocColonnes) ColonnesBloc.push_back(&C);
  if (ColonnesBloc.empty()) return;
  const bool Donnees = BlocLignes == 1;
  bool Premiere = true;
  // Without a data row on screen nothing is saved, and so nothing needs restoring.
  if (Donnees) {
    bool AuMoinsUne = false;
    for (const TypePlace& L : Lignes) AuMoinsUne |= L.Bloc == 1;
    if (!AuMoinsUne) return;
    Appeler(SurSauverPointeurs, *this);
  }
  try {
    for (const TypePlace& L : Lignes) {
      if (L.Bloc != BlocLignes) continue;
      if (Donnees) {
        // The owner gets the row with the first column of the block, not the column about to be
        // drawn: the call positions it for the whole row.
        const TypeCellule Cellule{ColonnesBloc.front()->Indice, L.Indice};
        if (Premiere)
          Appeler(SurAccederAuPremier, *this, Cellule);
        else
          Appeler(SurAvancer, *this, Cellule);
        Premiere = false;
      }
      for (const TypePlace* C : ColonnesBloc) DessinerUneCellule(Canevas, *C, L);
    }
  } catch (const std::exception& E) {
    // The owner's tables go back where they were whatever happened to this block.
    if (Donnees) Appeler(SurRestaurerPointeurs, *this);
    if (!SignalerExceptionApplication(nullptr, E)) qWarning("list: %s", E.what());
    return;
  } catch (...) {
    if (Donnees) Appeler(SurRestaurerPointeurs, *this);
    const std::runtime_error E("unknown exception while drawing a list");
    if (!SignalerExceptionApplication(nullptr, E)) qWarning("list: %s", E.what());
    return;
  }
  if (Donnees) Appeler(SurRestaurerPointeurs, *this);
}

// A null result means that there is no picture to draw, which includes cbCustom with an image
// never set.
const QImage* TTyxCustomList::ImageCreationGauche() const {
  switch (FCreateBitmap) {
    case TCreateBitmap::cbIndicators:
      return ImageDessinee("CREATIONGAUCHE");
    case TCreateBitmap::cbPlus:
      return ImageDessinee("CREATIONPLUS");
    case TCreateBitmap::cbCustom:
      return FImageCreation.isNull() ? nullptr : &FImageCreation;
    case TCreateBitmap::cbNone:
      break;
  }
  return nullptr;
}

const QImage* TTyxCustomList::ImageCreationDroite() const {
  return FCreateBitmap == TCreateBitmap::cbIndicators ? ImageDessinee("CREATIONDROITE") : nullptr;
}

void TTyxCustomList::DessinerCreation(TCanevas& Canevas, const std::vector<TypePlace>& Colonnes,
                                      const std::vector<TypePlace>& Lignes) {
  const int Ligne = LigneCreation();
  if (Ligne < 0) return;
  const TypePlace* PlaceLigne = nullptr;
  for (const TypePlace& L : Lignes)
    if (L.Indice == Ligne) PlaceLigne = &L;
  if (!PlaceLigne || Colonnes.empty()) return;
  const int Haut = PlaceLigne->Debut, Hauteur = PlaceLigne->Taille;
  const TypePlace& Premiere = Colonnes.front();
  const TypePlace* DerniereDefilable = nullptr;
  for (const TypePlace& C : Colonnes)
    if (C.Bloc == 1) DerniereDefilable = &C;

  const QImage* Gauche = ImageCreationGauche();
  const QImage* Droite = ImageCreationDroite();
  Canevas.Peintre().save();
  Canevas.Peintre().setClipRect(QRect(0, Haut, viewport()->width(), Hauteur));
  // The invitation runs from the first column on screen to the end of the last scrolled one, so it
  // does not go under the right fixed columns. Each picture drawn takes its width off that room.
  int XTexte = Premiere.Debut;
  int FinTexte = DerniereDefilable ? DerniereDefilable->Debut + DerniereDefilable->Taille
                                   : Colonnes.back().Debut + Colonnes.back().Taille;
  if (Gauche) {
    const int Decalage = FCreateBitmap == TCreateBitmap::cbCustom ? FDecalageImageCreation : 0;
    Canevas.Dessiner(Premiere.Debut + Decalage, Haut + (Hauteur - Gauche->height()) / 2, *Gauche);
    XTexte = Premiere.Debut + Gauche->width() + 2;
  }
  if (Droite && DerniereDefilable) {
    FinTexte -= Droite->width();
    Canevas.Dessiner(FinTexte, Haut + (Hauteur - Droite->height()) / 2, *Droite);
  }
  // Not shown while a creation is under way.
  if (!FInvite.empty() && !FCreationEnCours) {
    Canevas.Police = FPolice;
    Canevas.Police.Gras = true;
    Canevas.Police.Couleur = clWindowText;
    Canevas.Pinceau.Vide = true;
    const QRect Rectangle(XTexte, Haut, std::max(0, FinTexte - XTexte), Hauteur);
    std::string Texte = "< " + FInvite + " >";
    if (!FInviteLongue.empty()) {
      const std::string Longue = "< " + FInviteLongue + " >";
      // Measured after the bold font is set, so the width compared is the one drawn. When the long
      // text is too wide the short one is kept, without a test of its own.
      if (Canevas.LargeurTexte(Longue) <= Rectangle.width()) Texte = Longue;
    }
    Canevas.TexteDans(Rectangle, Texte, Qt::AlignLeft | Qt::AlignVCenter);
    Canevas.Pinceau.Vide = false;
  }
  Canevas.Peintre().restore();
}

void TTyxCustomList::paintEvent(QPaintEvent*) {
  TCanevas Canevas(viewport());
  // Set for the length of the drawing only, so that the owner's drawing routines can reach it
  // through Canevas().
  FCanevas = &Canevas;
  const auto Colonnes = PlacesColonnes();
  const auto Lignes = PlacesLignes();
  // The area beyond the cells in the control's colour.
  Canevas.Pinceau.Couleur = FCouleur;
  Canevas.Remplir(viewport()->rect());
  // The fixed areas, then the data rows, block by block.
  DessinerBloc(Canevas, Colonnes, Lignes, 0, 0);
  // Block 2 is drawn after block 1, here and for the data rows, because a scrolled column may run
  // beneath the right fixed ones, which must cover it.
  DessinerBloc(Canevas, Colonnes, Lignes, 1, 0);
  DessinerBloc(Canevas, Colonnes, Lignes, 2, 0);
  DessinerBloc(Canevas, Colonnes, Lignes, 0, 1);
  DessinerBloc(Canevas, Colonnes, Lignes, 1, 1);
  DessinerBloc(Canevas, Colonnes, Lignes, 2, 1);

  // Lines: black around the fixed cells, silver (grey on a silver list) between data cells.
  const int LV = LargeurLigneV(), LH = LargeurLigneH();
  const TCouleur CouleurDonnees = FCouleur == clSilver ? clGray : clSilver;
  const bool VFixes = FOptions.Contient(TListOption::goFixedVertLine),
             VDonnees = FOptions.Contient(TListOption::goVertLine);
  const bool HFixes = FOptions.Contient(TListOption::goFixedHorzLine),
             HDonnees = FOptions.Contient(TListOption::goHorzLine);
  const int Bas = Lignes.empty() ? 0 : Lignes.back().Debut + Lignes.back().Taille + LH;
  const int HautDonnees = HauteurFixes();
  if (LV > 0)
    for (const TypePlace& C : Colonnes) {
      const int X = C.Debut + C.Taille;
      const bool ColonneFixe = C.Bloc != 1;
      // Beside a fixed column the line goes down through all the rows; beside a scrolled one it
      // stops under the headings, and the data part has its own option and colour.
      if (VFixes) {
        Canevas.Pinceau.Couleur = clBlack;
        Canevas.Remplir(QRect(X, 0, LV, ColonneFixe ? Bas : HautDonnees));
      }
      if (VDonnees && !ColonneFixe && Bas > HautDonnees) {
        Canevas.Pinceau.Couleur = CouleurDonnees;
        Canevas.Remplir(QRect(X, HautDonnees, LV, Bas - HautDonnees));
      }
    }
  if (LH > 0)
    for (const TypePlace& L : Lignes) {
      const int Y = L.Debut + L.Taille;
      for (const TypePlace& C : Colonnes) {
        const bool Fixe = L.Bloc == 0 || C.Bloc != 1;
        // The option that rules a horizontal line depends on the cell, so one row may have its
        // line under the fixed cells and none under the data.
        if (Fixe ? !HFixes : !HDonnees) continue;
        Canevas.Pinceau.Couleur = Fixe ? clBlack : CouleurDonnees;
        Canevas.Remplir(QRect(C.Debut, Y, C.Taille + LV, LH));
      }
    }

  DessinerCreation(Canevas, Colonnes, Lignes);

  // The sizing line or the drop place, over everything.
  if (FEtatSouris != 0 && FPositionSouris >= 0) {
    QPainter& P = Canevas.Peintre();
    P.save();
    // States 1 and 2 size a column or a row and have a thin line; 3 and 4 move one and have a
    // thick mark. The odd states concern columns, hence a vertical line.
    QPen Crayon(Qt::black, FEtatSouris <= 2 ? 1 : 5, Qt::DotLine);
    P.setPen(Crayon);
    if (FEtatSouris == 1 || FEtatSouris == 3)
      P.drawLine(FPositionSouris, 0, FPositionSouris, viewport()->height());
    else
      P.drawLine(0, FPositionSouris, viewport()->width(), FPositionSouris);
    P.restore();
  }
  // Given up before SurAfficherInfos is raised: a handler that asked for Canevas() there would get
  // the exception.
  FCanevas = nullptr;
  Appeler(SurAfficherInfos, *this);
}

// ---------------------------------------------------------------------------- mouse

int TTyxCustomList::GripColonne(QPoint Point) const {
  if (Point.y() >= HauteurFixes()) return -1;
  const int LV = LargeurLigneV();
  const int Grip = LV > 6 ? LV : LargeurGripMin;
  for (const TypePlace& C : PlacesColonnes()) {
    const int Milieu = C.Debut + C.Taille + LV / 2;
    const int Debut = LV > 6 ? C.Debut + C.Taille : Milieu - Grip / 2;
    if (Point.x() >= Debut && Point.x() < Debut + Grip) return C.Indice;
  }
  return -1;
}

// The same for the bottom border of a row, inside the left fixed columns. A list without any
// offers no sizing of its rows.
int TTyxCustomList::GripLigne(QPoint Point) const {
  if (Point.x() >= LargeurFixesGauche()) return -1;
  const int LH = LargeurLigneH();
  const int Grip = LH > 6 ? LH : LargeurGripMin;
  for (const TypePlace& L : PlacesLignes()) {
    const int Milieu = L.Debut + L.Taille + LH / 2;
    const int Debut = LH > 6 ? L.Debut + L.Taille : Milieu - Grip / 2;
    if (Point.y() >= Debut && Point.y() < Debut + Grip) return L.Indice;
  }
  return -1;
}

void TTyxCustomList::mousePressEvent(QMouseEvent* Evenement) {
  if (Evenement->button() != Qt::LeftButton) return;
  // A press first ends an open entry, and does nothing else.
  if (EntreeEnCours()) {
    TerminerSaisie(false);
    return;
  }
  if (FSaisieListe) return;
  // A click ends the type-ahead: the next character begins a new search.
  FTampon.clear();
  setFocus(Qt::MouseFocusReason);
  // A control that keeps the focus (its value refused) ends the press.
  if (QWidget* Actif = window()->focusWidget(); Actif && Actif != this && Actif != viewport()) return;
  const QPoint Point = Evenement->position().toPoint();
  // Tested before the cells, because the catching zone spreads over the cells on both sides of the
  // line.
  if (FOptions.Contient(TListOption::goColSizing)) {
    if (const int C = GripColonne(Point); C >= 0) {
      FEtatSouris = 1;
      FIndiceSouris = C;
      // The new width will be the distance from this edge to the pointer at release: an edge at
      // 100 and a release at 180 give 80.
      FDebutSouris = RectangleCellules(C, 0, C, 0).left();
      FPositionSouris = Point.x();
      Redessiner();
      return;
    }
    if (const int L = GripLigne(Point); L >= 0) {
      FEtatSouris = 2;
      FIndiceSouris = L;
      FDebutSouris = RectangleCellules(0, L, 0, L).top();
      FPositionSouris = Point.y();
      Redessiner();
      return;
    }
  }
  const TypeCellule Cellule = CelluleEn(Point);
  if (Cellule.Colonne < 0 || Cellule.Ligne < 0) return;
  const bool ColonneFixe = Cellule.Colonne < FFixedCols || Cellule.Colonne >= FColCount - FRightFixedCols;
  if (Cellule.Ligne >= FFixedRows && !ColonneFixe) {
    PresserDonnees(Cellule, Evenement->modifiers(), Evenement->globalPosition().toPoint());
    return;
  }
  if (Cellule.Ligne == LigneCreation() && Editable) {
    if (RequeteCreation(Cellule)) CommencerCreation(Cellule);
    return;
  }
  if (Cellule.Ligne >= FFixedRows && ColonneFixe && FOptions.Contient(TListOption::goRowMoving)) {
    FEtatSouris = 4;
    FIndiceSouris = Cellule.Ligne;
    // No place for the drop yet. It is set by the first move over a possible cell, so a click
    // without a move changes nothing.
    FPositionSouris = -1;
  } else if (Cellule.Ligne < FFixedRows && !ColonneFixe && Cellule.Ligne != LigneCreation() &&
             FOptions.Contient(TListOption::goColMoving)) {
    FEtatSouris = 3;
    FIndiceSouris = Cellule.Colonne;
    FPositionSouris = -1;
  }
}

void TTyxCustomList::mouseMoveEvent(QMouseEvent* Evenement) {
  const QPoint Point = Evenement->position().toPoint();
  // An armed or running row drag takes all the moves until the release.
  if (FTimer) {
    FPointSouris = Evenement->globalPosition().toPoint();
    if (FGlissement)
      SuivreGlissement(FPointSouris);
    else if (!FTimer->Minuterie || FTimer->Minuterie->Active()) {
      const QPoint Ecart = FPointSouris - FTimer->PointEcran;
      // The larger of the two distances counts: 3 across and 6 down start the drag, 5 and 5 do
      // not.
      if (std::max(std::abs(Ecart.x()), std::abs(Ecart.y())) > DistanceGlissement) DemarrerGlissement();
    }
    return;
  }
  switch (FEtatSouris) {
    case 1:
      FPositionSouris = Point.x();
      break;
    case 2:
      FPositionSouris = Point.y();
      break;
    case 3: {
      const TypeCellule C = CelluleEn(Point);
      if (C.Colonne >= FFixedCols && C.Colonne < FColCount - FRightFixedCols) {
        const QRect R = RectangleCellules(C.Colonne, 0, C.Colonne, 0);
        // Going right the mark is on the far side of the target, going left on its near side: that
        // is where the moved column will stand once the others have shifted.
        FPositionSouris = C.Colonne > FIndiceSouris ? R.right() + 1 : R.left();
      }
      break;
    }
    case 4: {
      const TypeCellule C = CelluleEn(Point);
      if (C.Ligne >= FFixedRows) {
        const QRect R = RectangleCellules(0, C.Ligne, 0, C.Ligne);
        FPositionSouris = C.Ligne > FIndiceSouris ? R.bottom() + 1 : R.top();
      }
      break;
    }
    default: {
      const bool Taille = FOptions.Contient(TListOption::goColSizing);
      if (Taille && GripColonne(Point) >= 0)
        viewport()->setCursor(CurseurProgramme(crSeparationH));
      else if (Taille && GripLigne(Point) >= 0)
        viewport()->setCursor(CurseurProgramme(crSeparationV));
      else
        viewport()->unsetCursor();
      return;
    }
  }
  Redessiner();
}

void TTyxCustomList::mouseReleaseEvent(QMouseEvent* Evenement) {
  if (FTimer) {
    // Read before FinirGlissement, which frees the timer and clears the flag.
    const bool Glissement = FGlissement;
    const bool Suppression = FTimer->Suppression;
    FinirGlissement();
    if (!Glissement) return;
    const QPoint Point = Evenement->position().toPoint();
    // A move is reported wherever the drop falls, and its handler works out the target from the
    // point. A removal counts only when the row is dropped outside the list, so letting go inside
    // is the way to give it up.
    if (!Suppression)
      AppelerSur(SurDeplacement, *this, Evenement->button(), Evenement->modifiers(), Point);
    else if (!rect().contains(mapFromGlobal(Evenement->globalPosition().toPoint())))
      AppelerSur(SurSuppression, *this);
    return;
  }
  // The state is cleared before any event is raised, so a handler finds the list at rest and the
  // mark already gone.
  const int Etat = FEtatSouris;
  FEtatSouris = 0;
  const QPoint Point = Evenement->position().toPoint();
  const bool Place = FPositionSouris >= 0;
  FPositionSouris = -1;
  Redessiner();
  if (Etat == 1) {
    const int Taille = Point.x() - FDebutSouris;
    // A width of 1 pixel or less, or a pointer left of the edge, leaves the size as it was. Above
    // that, SetColWidths applies the minimum.
    if (Taille > 1) {
      SetColWidths(FIndiceSouris, Taille);
      ColonneRedimensionnee(FIndiceSouris);
    }
  } else if (Etat == 2) {
    const int Taille = Point.y() - FDebutSouris;
    if (Taille > 1) {
      SetRowHeights(FIndiceSouris, Taille);
      Appeler(OnRowHeightsChanged, *this);
    }
  } else if (Etat == 3 && Place) {
    const TypeCellule C = CelluleEn(Point);
    if (C.Colonne >= FFixedCols && C.Colonne < FColCount - FRightFixedCols && C.Colonne != FIndiceSouris)
      DeplacerColonne(FIndiceSouris, C.Colonne);
  } else if (Etat == 4 && Place) {
    const TypeCellule C = CelluleEn(Point);
    if (C.Ligne >= FFixedRows && C.Ligne != FIndiceSouris) DeplacerLigne(FIndiceSouris, C.Ligne);
  }
}

namespace {
// The index I becomes after the entry at Depuis moved to Vers.
int ApresDeplacement(int I, int Depuis, int Vers) {
  // Moving 1 to 3 turns 1 into 3, 2 into 1 and 3 into 2; 0 and 4 stay. Moving 3 to 1 shifts the
  // entries between the other way.
  if (I == Depuis) return Vers;
  if (Depuis < Vers && I > Depuis && I <= Vers) return I - 1;
  if (Vers < Depuis && I >= Vers && I < Depuis) return I + 1;
  return I;
}
template <class T>
void Deplacer(std::vector<T>& Tableau, int Depuis, int Vers) {
  // An empty array holds only defaults, which are the same in any order.
  if (Tableau.empty()) return;
  const T Valeur = Tableau[static_cast<size_t>(Depuis)];
  Tableau.erase(Tableau.begin() + Depuis);
  // The array is one entry shorter here, so inserting at Vers puts the entry exactly at that final
  // index, in agreement with ApresDeplacement.
  Tableau.insert(Tableau.begin() + Vers, Valeur);
}
}  // namespace

// The individual widths, the current cell and the anchor follow their column before the owner is
// told, so its handler sees the new order.
void TTyxCustomList::DeplacerColonne(int Depuis, int Vers) {
  Deplacer(FLargeurs, Depuis, Vers);
  FCourante.Colonne = ApresDeplacement(FCourante.Colonne, Depuis, Vers);
  FAncre.Colonne = ApresDeplacement(FAncre.Colonne, Depuis, Vers);
  ColonneDeplacee(Depuis, Vers);
}

void TTyxCustomList::ColonneDeplacee(int Depuis, int Vers) {
  Redessiner();
  Appeler(OnColumnMoved, *this, Depuis, Vers);
}

void TTyxCustomList::ColonneRedimensionnee(int Colonne) {
  Appeler(OnColWidthsChanged, *this);
  Appeler(SurTailleColonneChangee, *this, Colonne);
}

void TTyxCustomList::DeplacerLigne(int Depuis, int Vers) {
  Deplacer(FHauteurs, Depuis, Vers);
  FCourante.Ligne = ApresDeplacement(FCourante.Ligne, Depuis, Vers);
  FAncre.Ligne = ApresDeplacement(FAncre.Ligne, Depuis, Vers);
  Redessiner();
  Appeler(OnRowMoved, *this, Depuis, Vers);
}

void TTyxCustomList::mouseDoubleClickEvent(QMouseEvent* Evenement) {
  // An owner's edit routine running: no second modification starts under it.
  if (Evenement->button() != Qt::LeftButton || FSaisieListe) return;
  const TypeCellule Cellule = CelluleEn(Evenement->position().toPoint());
  const bool Modificateurs =
      Evenement->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (Cellule.Ligne >= FFixedRows && Cellule.Colonne >= 0 && Editable && !Modificateurs &&
      FTyxOptions.Contient(TTyxOption::AvecModification) && !EntreeEnCours()) {
    // A refused modification ends here without OnDblClick. An accepted one raises it too, at the
    // end of CommencerModification.
    if (RequeteModification(Cellule)) CommencerModification(Cellule);
    return;
  }
  AppelerSur(OnDblClick, *this);
}

// The keys decide: Ctrl+Alt arms a move, Shift extends a multiple selection, Ctrl or AvecToggle
// switches the row, and the rest selects it alone. OnClick follows in each case, even when the
// selection was refused.
void TTyxCustomList::PresserDonnees(TypeCellule Cellule, Qt::KeyboardModifiers Etat, QPoint PointEcran) {
  FinirModeCreation();
  const bool Multi = FTyxOptions.Contient(TTyxOption::AvecMultiSelec);
  const bool Ctrl = Etat & Qt::ControlModifier;
  if (Ctrl && (Etat & Qt::AltModifier) && FTyxOptions.Contient(TTyxOption::AvecDeplacement)) {
    ArmerGlissement(Cellule, PointEcran, false, DelaiDeplacement);
  } else if ((Etat & Qt::ShiftModifier) && Multi) {
    // Without multiple selection Ctrl can only take the selected row away; on another row it falls
    // through to the plain selection, which replaces it.
    EtendreSelection(Cellule);
  } else if ((Ctrl || FTyxOptions.Contient(TTyxOption::AvecToggle)) && (Multi || EstSelectionne(Cellule.Ligne))) {
    BasculerLigne(Cellule);
  } else {
    SelectionnerLigne(Cellule);
    if (Editable && FTyxOptions.Contient(TTyxOption::AvecSuppression))
      ArmerGlissement(Cellule, PointEcran, true, DelaiSuppression);
  }
  AppelerSur(OnClick, *this);
}

// The pointer's entry and exit concern the viewport, a widget of its own, so they are caught here
// rather than in the list's own event method.
bool TTyxCustomList::viewportEvent(QEvent* Evenement) {
  if (Evenement->type() == QEvent::Enter)
    Appeler(OnMouseEnter, *this);
  else if (Evenement->type() == QEvent::Leave)
    Appeler(OnMouseLeave, *this);
  return QAbstractScrollArea::viewportEvent(Evenement);
}


// ---------------------------------------------------------------------------- rows of the user


bool TTyxCustomList::Demander(const TypeRequete& Requete, TypeCellule Cellule) {
  if (!Requete) return true;
  try {
    return Requete(*this, Cellule);
  } catch (const std::exception& E) {
    SignalerListe(E);
  } catch (...) {
    SignalerListe(std::runtime_error("unknown exception in a list request"));
  }
  return false;
}

bool TTyxCustomList::RequeteCreation(TypeCellule Cellule) {
  if (!FTyxOptions.Contient(TTyxOption::AvecCreation) || Cellule.Ligne != LigneCreation()) return false;
  return Demander(SurRequeteCreation, Cellule);
}

bool TTyxCustomList::RequeteModification(TypeCellule Cellule) {
  if (!FTyxOptions.Contient(TTyxOption::AvecModification)) return false;
  return Demander(SurRequeteModification, Cellule);
}

namespace {
// The left fixed columns are excluded, the right fixed ones accepted.
bool CelluleDonnees(TypeCellule C, int FixedRows, int FixedCols, int RowCount, int ColCount) {
  return C.Ligne >= FixedRows && C.Colonne >= FixedCols && C.Ligne < RowCount && C.Colonne < ColCount;
}
}  // namespace

bool TTyxCustomList::RequeteSuppression(TypeCellule Cellule) {
  if (!FTyxOptions.Contient(TTyxOption::AvecSuppression) ||
      !CelluleDonnees(Cellule, FFixedRows, FFixedCols, FRowCount, FColCount))
    return false;
  return Demander(SurRequeteSuppression, Cellule);
}

bool TTyxCustomList::RequeteDeplacement(TypeCellule Cellule) {
  if (!FTyxOptions.Contient(TTyxOption::AvecDeplacement) ||
      !CelluleDonnees(Cellule, FFixedRows, FFixedCols, FRowCount, FColCount))
    return false;
  return Demander(SurRequeteDeplacement, Cellule);
}

// With an entry open, the request only ends it and answers no: the user must ask again to select.
bool TTyxCustomList::RequeteSelection(TypeCellule Cellule) {
  if (EntreeEnCours()) {
    TerminerSaisie(false);
    return false;
  }
  if (FSaisieListe) return false;
  if (FTyxOptions.Contient(TTyxOption::SansSelection) ||
      !CelluleDonnees(Cellule, FFixedRows, FFixedCols, FRowCount, FColCount))
    return false;
  return Demander(SurRequeteSelection, Cellule);
}

// Replaces the whole selection. The former elements are copied first, since emptying the set loses
// them. Going from {2, 5} to {5, 7} repaints 2 and 7 and leaves 5 alone. The events are raised
// even when nothing changed.
void TTyxCustomList::RemplacerSelection(const std::vector<uint32_t>& Elements) {
  std::vector<uint32_t> Anciens(FSelection.Elements, FSelection.Elements + FSelection.Nombre);
  EnsembleVider(FSelection);
  for (uint32_t E : Elements) EnsembleAjouter(E, FSelection);
  // Only the rows whose state changed are repainted.
  std::vector<uint32_t> Changes;
  std::set_symmetric_difference(Anciens.begin(), Anciens.end(), FSelection.Elements,
                                FSelection.Elements + FSelection.Nombre, std::back_inserter(Changes));
  for (uint32_t E : Changes) {
    const int Ligne = LigneElement(static_cast<int>(E));
    const QRect R = RectangleCellules(0, Ligne, FColCount - 1, Ligne);
    if (!R.isEmpty()) viewport()->update(R);
  }
  AppelerSur(SurSelection, *this);
  AppelerSur(SurAfficherInfos, *this);
}

void TTyxCustomList::SelectionnerLigne(TypeCellule Cellule) {
  if (Cellule.Ligne < FFixedRows || Cellule.Ligne >= FRowCount || !RequeteSelection(Cellule)) return;
  RemplacerSelection({static_cast<uint32_t>(NumeroElement(Cellule.Ligne))});
}

void TTyxCustomList::BasculerLigne(TypeCellule Cellule) {
  if (Cellule.Ligne < FFixedRows || Cellule.Ligne >= FRowCount) return;
  std::vector<uint32_t> Elements(FSelection.Elements, FSelection.Elements + FSelection.Nombre);
  const auto Numero = static_cast<uint32_t>(NumeroElement(Cellule.Ligne));
  const auto Place = std::lower_bound(Elements.begin(), Elements.end(), Numero);
  // Taking a row out needs no permission, adding one does. lower_bound gives both the answer and
  // the place where an insertion keeps the numbers in order; a refusal leaves without raising any
  // event.
  if (Place != Elements.end() && *Place == Numero)
    Elements.erase(Place);
  else if (RequeteSelection(Cellule))
    Elements.insert(Place, Numero);
  else
    return;
  RemplacerSelection(Elements);
}

// Selects all from the lowest to the highest of the selected elements and the new one, asking for
// each: with {3, 5} and a click on 8, elements 3 to 8 are asked for, 4 included, and the refused
// ones are left out. Nothing happens without a selection to start from or on a row already
// selected.
void TTyxCustomList::EtendreSelection(TypeCellule Cellule) {
  if (Cellule.Ligne < FFixedRows || Cellule.Ligne >= FRowCount || FSelection.Nombre == 0 ||
      EstSelectionne(Cellule.Ligne))
    return;
  const int Numero = NumeroElement(Cellule.Ligne);
  const int Premier = std::min(static_cast<int>(FSelection.Elements[0]), Numero);
  const int Dernier = std::max(static_cast<int>(FSelection.Elements[FSelection.Nombre - 1]), Numero);
  std::vector<uint32_t> Elements;
  for (int N = Premier; N <= Dernier; ++N)
    if (RequeteSelection({Cellule.Colonne, LigneElement(N)})) Elements.push_back(static_cast<uint32_t>(N));
  RemplacerSelection(Elements);
}

void TTyxCustomList::DeselectionnerTout() {
  RemplacerSelection({});
}

void TTyxCustomList::FinirModeCreation() {
  FModificationEnCours = false;
  // goEditing and goRangeSelect take turns: this method and EntrerModeEdition swap them. When they
  // are already in the resting state, the swap and its repaint are spared.
  if (!FOptions.Contient(TListOption::goEditing) && FOptions.Contient(TListOption::goRangeSelect)) return;
  FOptions = FOptions - TListOptions{TListOption::goEditing} + TListOptions{TListOption::goRangeSelect};
  SetCreationEnCours(false);
}

void TTyxCustomList::EntrerModeEdition(bool Creation) {
  FOptions = FOptions - TListOptions{TListOption::goRangeSelect} + TListOptions{TListOption::goEditing};
  if (Creation) SetCreationEnCours(true);
}

// The selection goes first, so its events come before the mode changes. The current cell moves to
// the creation row only if the owner accepts it there, but the mode is entered in any case.
void TTyxCustomList::CommencerCreation(TypeCellule Cellule) {
  RemplacerSelection({});
  EntrerModeEdition(true);
  if (CelluleSelectionnable(Cellule.Colonne, Cellule.Ligne)) FCourante = FAncre = Cellule;
  Redessiner();
  AppelerSur(OnClick, *this);
}

void TTyxCustomList::CommencerModification(TypeCellule Cellule) {
  AppelerSur(SurModification, *this);
  FModificationEnCours = true;
  // The set is changed directly rather than through RemplacerSelection, which would raise
  // SurSelection before the current cell has moved. Handlers here find the flag, the selection and
  // the cell all in place.
  EnsembleVider(FSelection);
  EnsembleAjouter(static_cast<uint32_t>(NumeroElement(Cellule.Ligne)), FSelection);
  if (CelluleSelectionnable(Cellule.Colonne, Cellule.Ligne)) FCourante = FAncre = Cellule;
  Redessiner();
  AppelerSur(SurSelection, *this);
  AppelerSur(SurAfficherInfos, *this);
  AppelerSur(OnDblClick, *this);
}

// The common end of the keyboard moves. The row is held to the data rows, so callers may pass one
// before the first or after the last. A refused selection does not stop the list from showing the
// row.
void TTyxCustomList::AllerA(int Colonne, int Ligne, bool Shift, bool ViderTampon) {
  if (FRowCount <= FFixedRows) return;
  Ligne = std::clamp(Ligne, FFixedRows, FRowCount - 1);
  SelectionnerLigne({Colonne, Ligne});
  if (ViderTampon) FTampon.clear();
  MontrerLigne(Ligne);
  const bool Edition = FTyxOptions.Contient(TTyxOption::AvecCreation) ||
                       FTyxOptions.Contient(TTyxOption::AvecModification);
  // In a list that creates or modifies, a move within the same column stops here: the selection
  // has moved, the current cell stays and OnClick is not raised.
  if (Edition && Colonne == FCourante.Colonne) return;
  if (!CelluleSelectionnable(Colonne, Ligne)) return;
  FCourante = {Colonne, Ligne};
  // With Shift the anchor stays where the range began.
  if (!Shift) FAncre = FCourante;
  Redessiner();
  AppelerSur(OnClick, *this);
}

// Type-ahead: adds the key to FTampon, asks SurParseur for the element that matches and goes
// there. True means that the key is used up, even when nothing was found; false leaves it to
// keyPressEvent.
bool TTyxCustomList::Recherche(QKeyEvent& Evenement) {
  if (!SurParseur || (Evenement.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
  const bool Retour = Evenement.key() == Qt::Key_Backspace;
  const QString Texte = Evenement.text();
  const bool Caractere = Texte.size() == 1 && (Texte[0].isLetterOrNumber() || Texte[0] == u' ');
  if (!Retour && !Caractere) return false;
  uint64_t Maintenant = 0;
  // An assigned Horloge comes before the event loop's clock, and the platform's monotonic clock
  // serves when there is neither.
  if (Horloge)
    Maintenant = Horloge();
  else if (plateforme::IBoucle* Boucle = plateforme::BoucleCourante())
    Maintenant = Boucle->Millisecondes();
  else
    Maintenant = plateforme::MillisecondesMonotones();
  // Emptied before the key is added, so a late key is the first letter of a new search. The time
  // is renewed on each key, so the delay runs between keys and not from the first one.
  if (Maintenant - FDerniereTouche > DelaiRecherche) FTampon.clear();
  FDerniereTouche = Maintenant;
  if (Retour) {
    if (!FTampon.empty()) FTampon.pop_back();
  } else if (FTampon.size() < LongueurRecherche) {
    FTampon += DepuisQString(Texte);
  }
  int Numero = -1;
  try {
    Numero = SurParseur(*this, FTampon);
  } catch (const std::exception& E) {
    SignalerListe(E);
  }
  // The text is kept for the next letter, unlike the other moves, which clear it. A negative
  // number means no match and leaves the list where it is.
  if (Numero >= 0) AllerA(FCourante.Colonne, LigneElement(Numero), false, false);
  return true;
}

// Prepares a drag without starting it: it begins when the delay ends or when the pointer goes far
// enough, whichever comes first. A former drag is ended beforehand, so there is one timer at most.
void TTyxCustomList::ArmerGlissement(TypeCellule Cellule, QPoint PointEcran, bool Suppression,
                                     uint32_t DelaiMs) {
  FinirGlissement();
  FTimer = std::make_unique<TListTimer>();
  FTimer->Cellule = Cellule;
  FTimer->PointEcran = FPointSouris = PointEcran;
  FTimer->Suppression = Suppression;
  if (plateforme::IBoucle* Boucle = plateforme::BoucleCourante()) {
    FTimer->Minuterie = Boucle->CreerMinuterie([this] { DemarrerGlissement(); });
    FTimer->Minuterie->Demarrer(DelaiMs, false);
  }
}

void TTyxCustomList::DemarrerGlissement() {
  if (!FTimer || FGlissement) return;
  // The timer stays (stopped) until the release: dropping it here would free the running callback.
  if (FTimer->Minuterie) FTimer->Minuterie->Arreter();
  // Copied because the request runs the owner's code, which may end the drag and free the timer;
  // the second test on FTimer is there for the same reason.
  const TypeCellule Cellule = FTimer->Cellule;
  const bool Suppression = FTimer->Suppression;
  // After a refusal the timer object stays, stopped: mouseMoveEvent then asks no more, and the
  // release clears it.
  if (!(Suppression ? RequeteSuppression(Cellule) : RequeteDeplacement(Cellule))) return;
  if (!FTimer) return;
  std::string Texte = TexteFantome;
  AppelerSur(SurAccederInfoFantome, *this, Cellule.Colonne, Cellule.Ligne, Texte);
  TFantome* Ghost = CreerFantomeGlissement(QSize(FDefaultColWidth, FDefaultRowHeight), FPolice, Suppression);
  Ghost->DefinirTexte(Texte);
  FGlissement = true;
  SuivreGlissement(FPointSouris);
}

void TTyxCustomList::SuivreGlissement(QPoint PointEcran) {
  TFantome* Ghost = Fantome();
  if (!Ghost) return;
  const QPoint PointListe = mapFromGlobal(PointEcran);
  if (ShowTyxLigne && SurAccederInfoFantome) {
    // CelluleEn works in viewport coordinates, while PointListe is in those of the whole list,
    // borders and bars included; the two must not be swapped.
    const TypeCellule Cellule = CelluleEn(viewport()->mapFromGlobal(PointEcran));
    if (Cellule.Ligne >= FFixedRows && Cellule.Colonne >= 0) {
      std::string Texte = TexteFantome;
      AppelerSur(SurAccederInfoFantome, *this, Cellule.Colonne, Cellule.Ligne, Texte);
      Ghost->DefinirTexte(Texte);
    }
    ColorerFantomeLigne(PointEcran, PointListe, width(), height());
    return;
  }
  TCouleur Couleur = 0, CouleurPolice = 0;
  // The defaults depend on the kind of drag and on whether the pointer is over the list. The owner
  // receives them and may change them before they are applied.
  CouleursFantomeParDefaut(FTimer && FTimer->Suppression, rect().contains(PointListe), Couleur, CouleurPolice);
  AppelerSur(SurAccederCouleursFantome, *this, Couleur, CouleurPolice);
  PlacerFantome(PointEcran, false);
  Ghost->Colorer(Couleur, CouleurPolice);
}

// May be called at any time, even with nothing armed: the press, the release and the loss of focus
// all go through it.
void TTyxCustomList::FinirGlissement() {
  FTimer.reset();
  if (FGlissement) LibererFantome();
  FGlissement = false;
}

void TTyxCustomList::focusOutEvent(QFocusEvent* Evenement) {
  // Losing the focus gives up a running drag. The timer is gone afterwards, so the release that
  // follows reports neither a move nor a removal.
  if (FGlissement) {
    FinirGlissement();
    Redessiner();
  }
  QAbstractScrollArea::focusOutEvent(Evenement);
}

bool TTyxCustomList::event(QEvent* Evenement) {
  // The keys the list takes before the window's shortcuts: characters and Enter with goEditing.
  if (Evenement->type() == QEvent::ShortcutOverride && FOptions.Contient(TListOption::goEditing)) {
    auto* Touche = static_cast<QKeyEvent*>(Evenement);
    const bool Caractere = !Touche->text().isEmpty() && Touche->text()[0].isPrint() &&
                           !(Touche->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (Caractere || Touche->key() == Qt::Key_Return || Touche->key() == Qt::Key_Enter) {
      // Accepting the override makes Qt deliver the key as an ordinary key press instead of
      // looking for a shortcut.
      Evenement->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(Evenement);
}

bool TTyxCustomList::focusNextPrevChild(bool Suivant) {
  // goTabs keeps Tab for the list.
  if (FOptions.Contient(TListOption::goTabs)) return false;
  return QAbstractScrollArea::focusNextPrevChild(Suivant);
}

void TTyxCustomList::keyPressEvent(QKeyEvent* Evenement) {
  const bool Edition = FTyxOptions.Contient(TTyxOption::AvecCreation) ||
                       FTyxOptions.Contient(TTyxOption::AvecModification);
  const int Touche = Evenement->key();
  if ((Touche == Qt::Key_Return || Touche == Qt::Key_Enter) && Edition) return;
  // With goTabs, Tab is the list's and does not go on to the window.
  if ((Touche == Qt::Key_Tab || Touche == Qt::Key_Backtab) && FOptions.Contient(TListOption::goTabs)) return;
  // Comes before the movement keys, so a letter, a digit, a space or Backspace never reaches them
  // while SurParseur is assigned.
  if (Recherche(*Evenement)) return;
  const bool Ctrl = Evenement->modifiers() & Qt::ControlModifier;
  const bool Shift = Evenement->modifiers() & Qt::ShiftModifier;
  const int Premiere = FFixedRows, Derniere = FRowCount - 1;
  const int Col = FCourante.Colonne;
  if (Ctrl) {
    switch (Touche) {
      case Qt::Key_PageUp:
        return AllerA(Col, FHautGauche.Ligne, Shift, true);
      case Qt::Key_PageDown:
        // The last row that shows whole: with row 10 first and 5 visible, row 14.
        return AllerA(Col, FHautGauche.Ligne + std::max(1, VisibleRowCount()) - 1, Shift, true);
      case Qt::Key_Home:
        return AllerA(FFixedCols, Premiere, Shift, true);
      case Qt::Key_End:
        return AllerA(std::max(FFixedCols, FColCount - FRightFixedCols - 1), Derniere, Shift, true);
      case Qt::Key_Up:
        // Ctrl with the arrows scrolls only; the selection and the current cell do not move.
        return SetTopRow(std::max(FFixedRows, FHautGauche.Ligne - 1));
      case Qt::Key_Down:
        return SetTopRow(std::min(MaxTopRow(), FHautGauche.Ligne + 1));
      default:
        return QAbstractScrollArea::keyPressEvent(Evenement);
    }
  }
  const bool Vide = FSelection.Nombre == 0;
  // Moves start from the first selected element, or from the current row when nothing is selected.
  // In that second case Down selects the current row itself instead of skipping it.
  const int Depart = Vide ? FCourante.Ligne : LigneElement(Element(1));
  const int Page = std::max(1, VisibleRowCount());
  switch (Touche) {
    case Qt::Key_Up:
      return AllerA(Col, Depart - 1, Shift, true);
    case Qt::Key_Down:
      return AllerA(Col, Vide ? Depart : Depart + 1, Shift, true);
    case Qt::Key_PageUp:
      return AllerA(Col, Depart - Page, Shift, true);
    case Qt::Key_PageDown:
      return AllerA(Col, Depart + Page, Shift, true);
    case Qt::Key_Home:
      return AllerA(Col, Premiere, Shift, true);
    case Qt::Key_End:
      return AllerA(Col, Derniere, Shift, true);
    case Qt::Key_Delete:
      // The question is asked once, for the first selected row, and the event is raised once for
      // the whole selection.
      if (!Vide && RequeteSuppression({FFixedCols, LigneElement(Element(1))})) AppelerSur(SurSuppression, *this);
      return;
    case Qt::Key_Escape:
      if (Edition && FCreationEnCours) {
        AppelerSur(SurSelection, *this);
        AppelerSur(SurAfficherInfos, *this);
      }
      return;
    default:
      QAbstractScrollArea::keyPressEvent(Evenement);
  }
}
// ---------------------------------------------------------------------------- TTyxDrawList

void TTyxDrawList::DessinerCellule(int Colonne, int Ligne, const QRect& Rectangle, uint8_t Etat) {
  Appeler(OnDrawCell, *this, Colonne, Ligne, Rectangle, Etat);
}

// Starts from yes, so that a list without a handler accepts the cell; the handler refuses by
// writing false.
bool TTyxDrawList::CelluleSelectionnable(int Colonne, int Ligne) {
  bool Possible = true;
  Appeler(OnSelectCell, *this, Colonne, Ligne, Possible);
  return Possible;
}

// Sets the number of data rows, the fixed ones being added here. A negative number counts as 0,
// and one row remains in any case.
void TTyxDrawList::ChargerLignes(int NombreLignes, int Mode, int Haut) {
  const int Lignes = std::max(1, FixedRows() + std::max(0, NombreLignes));
  // SetRowCount would raise the event itself, so it is taken away for the call and raised once
  // below. Both paths put it back: an exception must not leave the owner without its event.
  const auto Evenement = std::move(OnRowCountChanged);
  OnRowCountChanged = nullptr;
  try {
    SetRowCount(Lignes);
  } catch (...) {
    OnRowCountChanged = Evenement;
    throw;
  }
  OnRowCountChanged = Evenement;
  Appeler(OnRowCountChanged, *this);
  // Haut counts the data rows from 1, and 0 leaves the view alone. With 2 fixed rows, 5 gives row
  // 6; SetTopRow brings back a number that is too high.
  if (Haut != 0) SetTopRow(Haut + FixedRows() - 1);
  // Mode 2 brings into view the first selected element that has a row; the elements without one
  // are passed over.
  if (Mode == 2)
    for (int N = 1; N <= NombreElements(); ++N) {
      const int Ligne = LigneElement(Element(N));
      if (Ligne >= FixedRows() && Ligne < RowCount()) {
        MontrerLigne(Ligne);
        break;
      }
    }
}

// Elements count from 1, so 0 and negative numbers are ignored. Neither this nor ViderElements
// repaints or raises an event: the caller does so once its changes are complete.
void TTyxDrawList::AjouterElement(int Numero) {
  if (Numero > 0) EnsembleAjouter(static_cast<uint32_t>(Numero), FSelection);
}

void TTyxDrawList::ViderElements() {
  EnsembleVider(FSelection);
}

// ---------------------------------------------------------------------------- unit

void InitialiserUniteListeTyx() {
  // A message added at the top must be listed here to be registered. The table is static, so it
  // lasts as long as the program.
  static TypeChaineRessource* const Chaines[] = {&RS_IndiceHorsLimites, &RS_IndexHorsLimites,
                                                 &RS_TropSupprimees,    &RS_TropGrande,
                                                 &RS_ColonnesFixes,     &RS_LignesFixes};
  EnregistrerChainesRessources(Chaines);
}

void FinaliserUniteListeTyx() {}
