/*
 * Drives a TTyxDrawList through its setters, its scroll bars and mouse events sent to its
 * viewport, then checks the geometry, the owner's events and the painted pixels. Lists are built
 * inside the tests, so list settings do not carry over from one test to the next. What does
 * outlive a test is program-wide: the application's exception handler and RoutineEntreeEnCours,
 * which the tests replace for a few lines and then put back. Expected numbers mostly come from
 * ListeEssai's cells, 40 by 20 pixels with a 1-pixel line after each.
 */
#include "ui/ListeTyx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/EvenementException.h"
#include "tests/ui/EssaiListeTyx.h"
#include "tests/ui/EssaiUi.h"
#include "ui/Ressources.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_liste_tyx {

namespace {

// The message of the EInvalidListOperation an action raises, or "" when none.
std::string MessageListe(const std::function<void()>& Action) {
  // Another exception type is not caught here and fails the calling test, so a wrong type cannot
  // pass for "no error".
  try {
    Action();
  } catch (const EInvalidListOperation& E) {
    return E.what();
  }
  return "";
}

// Delta is the vertical angle in eighths of a degree: 120 is one notch away from the user, -120
// one notch towards them. sendEvent delivers before it returns, so the event can live on the stack
// and the caller can read the new top row at once.
void Molette(TTyxCustomList& Liste, int Delta) {
  QWheelEvent Evenement(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, Delta), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Liste.viewport(), &Evenement);
}

}  // namespace

using namespace essai_liste;

TEST(ListeTyx, ValeursALaCreation) {
  // The count is taken first because other users may already exist. A list adds one for as long as
  // it lives, so the inner scope must end before the count is compared with this value again.
  const int32_t Curseurs = UtilisateursCurseurs();
  {
    TTyxDrawList Autre;
    EXPECT_EQ(UtilisateursCurseurs(), Curseurs + 1);
  }
  EXPECT_EQ(UtilisateursCurseurs(), Curseurs);
  TTyxDrawList Liste;
  EXPECT_EQ(Liste.ColCount(), 5);
  EXPECT_EQ(Liste.RowCount(), 5);
  EXPECT_EQ(Liste.FixedCols(), 1);
  EXPECT_EQ(Liste.RightFixedCols(), 0);
  EXPECT_EQ(Liste.FixedRows(), 1);
  EXPECT_EQ(Liste.DefaultColWidth(), 64);
  EXPECT_EQ(Liste.DefaultRowHeight(), 24);
  EXPECT_EQ(Liste.DefaultMinColWidth(), 5);
  EXPECT_EQ(Liste.ListLineWidth(), 1);
  EXPECT_EQ(Liste.TyxOptions(), TTyxOptions{TTyxOption::AvecMultiSelec});
  EXPECT_TRUE(Liste.Options().Contient(TListOption::goThumbTracking));
  EXPECT_FALSE(Liste.Options().Contient(TListOption::goColSizing));
  EXPECT_EQ(Liste.CreateBitmap(), TCreateBitmap::cbIndicators);
  EXPECT_EQ(Liste.CreateColor(), 0xFFFF80);
  EXPECT_EQ(Liste.FixedColor(), clBtnFace);
  EXPECT_EQ(Liste.NombreElements(), 0);
  // Items are numbered from 1, and asking for one that does not exist gives 0 instead of raising.
  EXPECT_EQ(Liste.Element(1), 0);
  // Column 0 and row 0 are fixed, so the first cell that can scroll is {1, 1}.
  EXPECT_EQ(Liste.HautGauche(), (TypeCellule{1, 1}));
}

// Table of setter calls, each tried on a new list of 5 columns and 5 rows with one fixed column
// and one fixed row. The cases cover both refused values and values that the list corrects by
// itself.
TEST(ListeTyx, Modificateurs) {
  const std::string Indice = "Indice de grille hors limites";
  const std::string Index = "Index de grille hors limites";
  // The accents are single bytes, not UTF-8, and the comparison is byte for byte. A hex escape
  // swallows all the hex digits after it, so an accent followed by a letter from a to f needs the
  // literal cut in two, as in the "supprim" message below.
  const std::string Colonnes = "Le nombre de colonnes fixes doit \xEAtre inf\xE9rieur au nombre de colonnes";
  const std::string Lignes = "Le nombre de lignes fixes doit \xEAtre inf\xE9rieur au nombre de lignes";
  // An empty Message means the action must not raise, and a null Verifier means the state
  // afterwards is not checked. An action may chain setters with commas; when the second raises,
  // the first stays applied. With 5 columns, 2 fixed on the left and 3 on the right leave none to
  // scroll, so the right count is refused and stays 0 while the left one stays 2.
  struct Cas {
    const char* Nom;
    std::function<void(TTyxDrawList&)> Action;
    std::string Message;
    std::function<bool(TTyxDrawList&)> Verifier;
  };
  const Cas Table[] = {
      {"colonnes fixes negatives", [](TTyxDrawList& L) { L.SetFixedCols(-1); }, Indice,
       [](TTyxDrawList& L) { return L.FixedCols() == 1; }},
      {"colonnes fixes droites negatives", [](TTyxDrawList& L) { L.SetRightFixedCols(-1); }, Indice, nullptr},
      {"lignes fixes negatives", [](TTyxDrawList& L) { L.SetFixedRows(-2); }, Indice, nullptr},
      {"colonnes fixes trop nombreuses", [](TTyxDrawList& L) { L.SetFixedCols(5); }, Colonnes, nullptr},
      {"colonnes fixes des deux cotes", [](TTyxDrawList& L) { L.SetFixedCols(2), L.SetRightFixedCols(3); },
       Colonnes, [](TTyxDrawList& L) { return L.FixedCols() == 2 && L.RightFixedCols() == 0; }},
      {"lignes fixes trop nombreuses", [](TTyxDrawList& L) { L.SetFixedRows(6); }, Lignes, nullptr},
      {"lignes fixes egales au nombre", [](TTyxDrawList& L) { L.SetFixedRows(5); }, "",
       [](TTyxDrawList& L) { return L.FixedRows() == 5; }},
      {"zero colonne", [](TTyxDrawList& L) { L.SetColCount(0); }, "",
       [](TTyxDrawList& L) { return L.ColCount() == 0 && L.FixedCols() == 0 && L.RightFixedCols() == 0; }},
      {"colonnes fixes reduites", [](TTyxDrawList& L) { L.SetRightFixedCols(2), L.SetColCount(2); }, "",
       [](TTyxDrawList& L) { return L.FixedCols() == 1 && L.RightFixedCols() == 0; }},
      {"zero ligne donne une", [](TTyxDrawList& L) { L.SetRowCount(0); }, "",
       [](TTyxDrawList& L) { return L.RowCount() == 1 && L.FixedRows() == 1; }},
      {"largeur minimale elargit",
       [](TTyxDrawList& L) { L.SetColWidths(2, 10), L.SetDefaultMinColWidth(30); }, "",
       [](TTyxDrawList& L) {
         // Column 2 was 10 wide and is raised to the new minimum of 30. Column 1 still has the
         // default of 64, already above it, so neither it nor the default changes.
         return L.GetColWidths(2) == 30 && L.GetColWidths(1) == 64 && L.DefaultColWidth() == 64;
       }},
      {"largeur minimale au-dela du defaut", [](TTyxDrawList& L) { L.SetDefaultMinColWidth(80); }, "",
       [](TTyxDrawList& L) { return L.GetColWidths(0) == 80; }},
      {"largeur sous le minimum", [](TTyxDrawList& L) { L.SetColWidths(1, 2); }, "",
       [](TTyxDrawList& L) { return L.GetColWidths(1) == 5 && L.AvecLargeursIndividuelles(); }},
      {"largeur par defaut oublie les individuelles",
       [](TTyxDrawList& L) { L.SetColWidths(1, 9), L.SetDefaultColWidth(50); }, "",
       [](TTyxDrawList& L) { return !L.AvecLargeursIndividuelles() && L.GetColWidths(1) == 50; }},
      {"colonne au-dela", [](TTyxDrawList& L) { L.SetColWidths(5, 10); }, Indice, nullptr},
      {"lecture au-dela", [](TTyxDrawList& L) { (void)L.GetColWidths(5); }, Index, nullptr},
      {"hauteur au-dela", [](TTyxDrawList& L) { L.SetRowHeights(-1, 10); }, Indice, nullptr},
      {"trop supprime", [](TTyxDrawList& L) { L.SetColCount(-3); },
       "Trop de lignes ou colonnes supprim\xE9"
       "es",
       [](TTyxDrawList& L) { return L.ColCount() == 5 && L.RowCount() == 5; }},
      {"trop grande restaure", [](TTyxDrawList& L) { L.SetColCount(100000), L.SetRowCount(2000); },
       "Grille trop grande pour l'op\xE9ration",
       [](TTyxDrawList& L) { return L.ColCount() == 100000 && L.RowCount() == 5; }},
      {"sans selection perd la multiselection",
       [](TTyxDrawList& L) {
         // The two options exclude each other, and SansSelection wins: the list removes
         // AvecMultiSelec from the set it was given.
         L.SetTyxOptions({TTyxOption::AvecMultiSelec, TTyxOption::SansSelection});
       },
       "", [](TTyxDrawList& L) { return L.TyxOptions() == TTyxOptions{TTyxOption::SansSelection}; }},
      {"creation sans ligne fixe en donne une",
       [](TTyxDrawList& L) { L.SetFixedRows(0), L.SetTyxOptions({TTyxOption::AvecCreation}); }, "",
       [](TTyxDrawList& L) { return L.FixedRows() == 1 && L.LigneCreation() == 0; }},
      {"lignes fixes remettent les cellules",
       [](TTyxDrawList& L) { L.SetRowCount(50), L.SetTopRow(9), L.SetFixedRows(2); }, "",
       [](TTyxDrawList& L) {
         // Changing the fixed rows sends both the top left cell and the current cell back to the
         // first cell past the fixed ones. The top row was 9, and two fixed rows make that cell
         // {1, 2}.
         return L.HautGauche() == TypeCellule{1, 2} && L.Courante() == TypeCellule{1, 2};
       }},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(C.Nom);
    // A list per case keeps a refused or half-applied action from changing the starting point of
    // the next case.
    TTyxDrawList Liste;
    Liste.resize(300, 200);
    EXPECT_EQ(MessageListe([&] { C.Action(Liste); }), C.Message);
    // Calling an empty std::function throws, so cases without a check must be skipped.
    if (C.Verifier) {
      EXPECT_TRUE(C.Verifier(Liste));
    }
  }
}

// Painting visits the data rows in three blocks of columns: fixed left, scrolling, fixed right. In
// each block the owner is told to save its position, go to the first row, advance once per further
// row, and restore. An owner that reads from a cursor relies on this order.
TEST(ListeTyx, LeProprietaireParcourtSesDonneesBlocParBloc) {
  ListeEssai Essai;
  TTyxDrawList& Liste = Essai.Liste;
  Liste.SetTopRow(4);
  // Later expectations all start from row 4, so the test stops here if the list did not scroll.
  ASSERT_EQ(Liste.TopRow(), 4);
  std::vector<std::string> Appels;
  auto Cellule = [](const char* Nom, TypeCellule C) {
    return std::string(Nom) + " " + std::to_string(C.Colonne) + "," + std::to_string(C.Ligne);
  };
  Liste.SurSauverPointeurs = [&](TTyxCustomList&) { Appels.push_back("sauver"); };
  Liste.SurRestaurerPointeurs = [&](TTyxCustomList&) { Appels.push_back("restaurer"); };
  Liste.SurAccederAuPremier = [&](TTyxCustomList&, TypeCellule C) {
    Appels.push_back(Cellule("premier", C));
  };
  Liste.SurAvancer = [&](TTyxCustomList&, TypeCellule C) { Appels.push_back(Cellule("avancer", C)); };
  // Number of failures still to provoke. It is lowered before the throw, so a value of 1 fails a
  // single paint of cell {2, 6} and later paints go through.
  int Lancer = 0;
  Liste.OnDrawCell = [&](TTyxDrawList&, int Colonne, int Ligne, const QRect&, uint8_t) {
    if (Lancer > 0 && Colonne == 2 && Ligne == 6) {
      --Lancer;
      throw std::runtime_error("panne du proprietaire");
    }
  };
  // Rows 4 to 12 show (9 rows of 21 pixels under the fixed row); columns 1 to 3 scroll, 4 is fixed.
  auto Bloc = [&](int Colonne, int Derniere) {
    // Builds the expected calls of one block, with Derniere as the last row reached. Bloc(1, 6)
    // gives sauver, premier 1,4, avancer 1,5, avancer 1,6, restaurer.
    std::vector<std::string> B{"sauver", Cellule("premier", {Colonne, 4})};
    for (int L = 5; L <= Derniere; ++L) B.push_back(Cellule("avancer", {Colonne, L}));
    B.push_back("restaurer");
    return B;
  };
  std::vector<std::string> Attendus;
  for (int Colonne : {0, 1, 4})
    for (const std::string& A : Bloc(Colonne, 12)) Attendus.push_back(A);
  (void)Liste.grab();
  EXPECT_EQ(Appels, Attendus);

  // A throwing owner: the block ends, the owner is restored, the next blocks and paints run whole.
  std::vector<std::string> Signalees;
  // The handler belongs to the whole application and this one refers to a local vector, so the
  // previous handler is kept and put back before the vector goes away.
  const TypeEvenementException Ancien = DefinirEvenementExceptionApplication(
      [&](TObjetInterfacable*, const std::exception& E) { Signalees.push_back(E.what()); });
  Appels.clear();
  Lancer = 1;
  (void)Liste.grab();
  DefinirEvenementExceptionApplication(Ancien);
  std::vector<std::string> AvecPanne;
  for (const std::string& A : Bloc(0, 12)) AvecPanne.push_back(A);
  // Cell {2, 6} belongs to the block that starts at column 1. That block has already advanced to
  // row 6 when the throw comes, so rows 7 to 12 are missing but "restaurer" is still there.
  for (const std::string& A : Bloc(1, 6)) AvecPanne.push_back(A);
  for (const std::string& A : Bloc(4, 12)) AvecPanne.push_back(A);
  EXPECT_EQ(Appels, AvecPanne);
  EXPECT_EQ(Signalees, std::vector<std::string>{"panne du proprietaire"});
  Appels.clear();
  (void)Liste.grab();
  EXPECT_EQ(Appels, Attendus);
}

TEST(ListeTyx, ChargerLignes) {
  ListeEssai Essai;
  TTyxDrawList& Liste = Essai.Liste;
  int Changements = 0, Selections = 0;
  Liste.OnRowCountChanged = [&](TTyxCustomList&) { ++Changements; };
  Liste.SurSelection = [&](TTyxCustomList&) { ++Selections; };
  Liste.ChargerLignes(40, 0, 6);
  // The count given is of data rows; the fixed row comes on top, so 40 gives 41. In mode 0 the
  // third argument becomes the top row.
  EXPECT_EQ(Liste.RowCount(), 41);
  EXPECT_EQ(Changements, 1);
  EXPECT_EQ(Liste.TopRow(), 6);

  // Mode 2 shows the first selected row that exists; fewer rows drop the items beyond.
  Liste.SetTopRow(1);
  Liste.AjouterElement(25);
  Liste.AjouterElement(38);
  EXPECT_EQ(Liste.NombreElements(), 2);
  Liste.ChargerLignes(30, 2, 0);
  // Items 25 and 38 were selected. With 30 rows left, 38 no longer exists and is dropped, while 25
  // stays and becomes item 1 of the selection.
  EXPECT_EQ(Liste.NombreElements(), 1);
  EXPECT_EQ(Liste.Element(1), 25);
  // The counter has run since the start of the test, so this single event covers the two added
  // items and both loads.
  EXPECT_EQ(Selections, 1);
  const QRect Rangee = Liste.RectangleCellule(1, Liste.LigneElement(25));
  EXPECT_EQ(Rangee.height(), 20);
  // Together with the full height of 20, this shows that the row of item 25 was scrolled wholly
  // into view, not cut at the bottom.
  EXPECT_LE(Rangee.bottom(), Liste.viewport()->height() - 1);
  Liste.ViderElements();
  EXPECT_EQ(Liste.NombreElements(), 0);
  Liste.ChargerLignes(0, 0, 0);
  // Loading no data still leaves the fixed row.
  EXPECT_EQ(Liste.RowCount(), 1);
}

TEST(ListeTyx, RectanglesEtNombresVisibles) {
  ListeEssai Essai;
  TTyxDrawList& Liste = Essai.Liste;
  EXPECT_EQ(Liste.RectangleCellules(0, 0, 0, 0), QRect(0, 0, 40, 20));
  // A block includes the lines between its cells but not the one after the last: 40 + 1 + 40 = 81
  // wide and 20 + 1 + 20 = 41 high, starting just after the first column and row at (41, 21).
  EXPECT_EQ(Liste.RectangleCellules(1, 1, 2, 2), QRect(41, 21, 81, 41));
  // Clipped to the client area; a cell scrolled away has none.
  EXPECT_EQ(Liste.RectangleCellules(0, 0, 4, 29), QRect(0, 0, 199, 200));
  EXPECT_TRUE(Liste.RectangleCellules(1, 20, 1, 20).isEmpty());
  // The right fixed column sits at the client's right edge when the columns overflow.
  EXPECT_EQ(Liste.RectangleCellules(4, 0, 4, 0), QRect(159, 0, 40, 20));
  // Counts whole rows below the fixed one: 200 - 21 = 179 pixels hold 8 rows of 21, and the ninth
  // is cut. For the columns, 200 less the two fixed ones of 41 leaves 118, which holds 2.
  EXPECT_EQ(Liste.VisibleRowCount(), 8);
  EXPECT_EQ(Liste.VisibleColCount(), 2);
  EXPECT_EQ(&Liste.WidgetSaisie(), Liste.viewport());
  EXPECT_EQ(Liste.HauteurLigne(3), 20);
}

TEST(ListeTyx, DefilementParBarreEtMolette) {
  ListeEssai Essai;
  TTyxDrawList& Liste = Essai.Liste;
  Liste.SetScrollBars(TScrollStyle::ssBoth);
  int Avant = 0, Apres = 0, HautAvant = -1;
  // Reads the top row inside the event to prove that it comes before the move: it must still see 1
  // when the list goes to 2.
  Liste.OnPreTopLeftChanged = [&](TTyxCustomList& L) { ++Avant, HautAvant = L.TopRow(); };
  Liste.OnTopLeftChanged = [&](TTyxCustomList&) { ++Apres; };
  QScrollBar* Barre = Liste.verticalScrollBar();
  // The bar runs over a fixed scale, not over row numbers, so positions have to be converted to
  // rows and back.
  EXPECT_EQ(Barre->maximum(), 32767);
  Barre->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(Liste.TopRow(), 2);
  EXPECT_EQ(HautAvant, 1);
  EXPECT_EQ(Avant, 1);
  EXPECT_EQ(Apres, 1);
  Barre->triggerAction(QAbstractSlider::SliderToMaximum);
  // Taken from the list instead of being written as a number, because the last possible top row
  // depends on the height left for the rows. The wheel checks below use it again.
  const int Max = Liste.TopRow();
  // The last row shows whole, the one before the top row does not fit any more.
  EXPECT_EQ(Liste.RectangleCellule(1, 29).height(), 20);
  EXPECT_EQ(Barre->value(), 32767);
  Barre->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(Liste.TopRow(), Max - Liste.VisibleRowCount());
  Barre->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(Liste.TopRow(), 1);
  // The thumb dragged to the middle: followed with goThumbTracking.
  Barre->setSliderDown(true);
  Barre->setSliderPosition(16384);
  EXPECT_GT(Liste.TopRow(), 1);
  Barre->setSliderDown(false);

  // The wheel: one row each way, not above the first data row, not past the last row.
  Liste.SetTopRow(1);
  Molette(Liste, 120);
  EXPECT_EQ(Liste.TopRow(), 1);
  Molette(Liste, -120);
  EXPECT_EQ(Liste.TopRow(), 2);
  Molette(Liste, 120);
  EXPECT_EQ(Liste.TopRow(), 1);
  Liste.SetTopRow(Max);
  Molette(Liste, -120);
  EXPECT_EQ(Liste.TopRow(), Max);

  // While an entry field is open the bars move nothing.
  const TypeRoutineEntreeEnCours Routine = RoutineEntreeEnCours;
  // Makes the list believe an entry is in progress. SetTopRow must still work in that state, since
  // the check expects row 5; the bar's step is what must be ignored.
  RoutineEntreeEnCours = [] { return true; };
  Liste.SetTopRow(5);
  Barre->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // Put back before the check, so the replacement does not reach later tests.
  RoutineEntreeEnCours = Routine;
  EXPECT_EQ(Liste.TopRow(), 5);
}

// Without goThumbTracking, dragging the thumb leaves the rows where they are, and the position is
// applied once the thumb is let go.
TEST(ListeTyx, SansSuiviDuCurseurLaBarreAttendLeRelachement) {
  ListeEssai Essai;
  TTyxDrawList& Liste = Essai.Liste;
  Liste.SetScrollBars(TScrollStyle::ssVertical);
  Liste.SetOptions(Liste.Options() - TListOptions{TListOption::goThumbTracking});
  QScrollBar* Barre = Liste.verticalScrollBar();
  Barre->setSliderDown(true);
  Barre->setSliderPosition(32767);
  EXPECT_EQ(Liste.TopRow(), 1);
  Barre->setSliderDown(false);
  EXPECT_GT(Liste.TopRow(), 1);
}

TEST(ListeTyx, UneColonneDefileParPixels) {
  TTyxDrawList Liste;
  Liste.SetBorderStyle(TBorderStyle::bsNone);
  Liste.SetColCount(1);
  // A single column cannot be fixed, as one must be left to scroll, so the fixed count falls from
  // 1 to 0.
  EXPECT_EQ(Liste.FixedCols(), 0);
  Liste.SetDefaultColWidth(500);
  Liste.resize(200, 200);
  Liste.show();
  QScrollBar* Barre = Liste.horizontalScrollBar();
  const int Client = Liste.viewport()->width();
  // 501 is the column's 500 pixels plus its line. With one column the bar counts pixels, so its
  // maximum is the part that does not fit in the client width.
  EXPECT_EQ(Barre->maximum(), 501 - Client);
  EXPECT_EQ(Barre->pageStep(), Client);
  // One step of the bar moves by the width of the digit 0 in the list's own font, so the expected
  // value is measured, not fixed.
  const int Zero = QFontMetrics(Liste.Police().VersQFont()).horizontalAdvance(QLatin1Char('0'));
  Barre->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(Liste.DecalageX(), Zero);
  // The cell now starts left of the client area, but its rectangle is clipped and still begins at
  // 0.
  EXPECT_EQ(Liste.RectangleCellules(0, 0, 0, 0).left(), 0);
  Barre->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(Liste.DecalageX(), 501 - Client);
  Barre->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(Liste.DecalageX(), 0);
}

TEST(ListeTyx, ColonneTailleeEtLigneDeplaceeALaSouris) {
  ListeEssai Essai;
  TTyxDrawList& Liste = Essai.Liste;
  Liste.SetOptions(Liste.Options() + TListOptions{TListOption::goColSizing, TListOption::goRowMoving});
  std::vector<std::string> Evenements;
  Liste.OnColWidthsChanged = [&](TTyxCustomList&) { Evenements.push_back("largeurs"); };
  Liste.SurTailleColonneChangee = [&](TTyxCustomList&, int C) {
    Evenements.push_back("colonne " + std::to_string(C));
  };
  Liste.OnRowMoved = [&](TTyxCustomList&, int De, int Vers) {
    Evenements.push_back("ligne " + std::to_string(De) + " " + std::to_string(Vers));
  };
  QWidget* Zone = Liste.viewport();
  // Column 1's line is at x = 81; its grip is 7 pixels wide around it.
  // Qt drops a move to where the pointer already is, which an earlier test may have left it at:
  // each hover starts from elsewhere.
  QTest::mouseMove(Zone, QPoint(0, 0));
  QTest::mouseMove(Zone, QPoint(83, 10));
  EXPECT_EQ(Zone->cursor().shape(), Qt::SplitHCursor);
  QTest::mousePress(Zone, Qt::LeftButton, {}, QPoint(83, 10));
  QTest::mouseMove(Zone, QPoint(120, 10));
  QTest::mouseRelease(Zone, Qt::LeftButton, {}, QPoint(120, 10));
  // The width runs from the column's left edge to the release point: 120 - 41 = 79. The 2 pixels
  // between the press and the line are not carried over.
  EXPECT_EQ(Liste.GetColWidths(1), 79);
  // A 1-pixel size is not kept.
  QTest::mousePress(Zone, Qt::LeftButton, {}, QPoint(120, 10));
  // 42 - 41 would make the column 1 pixel wide, so the drag is dropped and no further event is
  // recorded.
  QTest::mouseRelease(Zone, Qt::LeftButton, {}, QPoint(42, 10));
  EXPECT_EQ(Liste.GetColWidths(1), 79);
  // Row 2's line (y = 62) within the fixed column.
  Liste.OnRowHeightsChanged = [&](TTyxCustomList&) { Evenements.push_back("hauteurs"); };
  QTest::mouseMove(Zone, QPoint(0, 0));
  QTest::mouseMove(Zone, QPoint(10, 61));
  EXPECT_EQ(Zone->cursor().shape(), Qt::SplitVCursor);
  QTest::mousePress(Zone, Qt::LeftButton, {}, QPoint(10, 61));
  QTest::mouseRelease(Zone, Qt::LeftButton, {}, QPoint(10, 72));
  // Row 2 starts at y = 42, so a release at 72 makes it 30 high.
  EXPECT_EQ(Liste.GetRowHeights(2), 30);

  // Row 3 dragged by its fixed cell onto row 6: heights and the current cell follow.
  Liste.SetRowHeights(3, 18);
  Liste.SetCourante({1, 3});
  // Measured before the drag, while row 6 is still where the mouse has to go.
  const QRect Rangee6 = Liste.RectangleCellules(0, 6, 0, 6);
  QTest::mousePress(Zone, Qt::LeftButton, {}, QPoint(10, Liste.RectangleCellules(0, 3, 0, 3).center().y()));
  QTest::mouseMove(Zone, QPoint(10, Rangee6.center().y()));
  QTest::mouseRelease(Zone, Qt::LeftButton, {}, QPoint(10, Rangee6.center().y()));
  EXPECT_EQ(Liste.GetRowHeights(6), 18);
  // Rows 4 to 6 each move up one place, so row 3 now has the old row 4's height of 20.
  EXPECT_EQ(Liste.GetRowHeights(3), 20);
  EXPECT_EQ(Liste.Courante(), (TypeCellule{1, 6}));
  // The list must match exactly, so it also proves what stays silent: "hauteurs" appears once
  // although row 3 was also given a height by code.
  EXPECT_EQ(Evenements, (std::vector<std::string>{"largeurs", "colonne 1", "hauteurs", "ligne 3 6"}));
}

namespace {

// A list of users as the console shows them: a title row and a creation row, item numbers in the
// left fixed column, a state in the right fixed one, rows 2 and 3 selected.
struct ListeDessinee {
  TTyxDrawList Liste;
  explicit ListeDessinee(TCreateBitmap Marques) {
    Liste.SetBorderStyle(TBorderStyle::bsNone);
    Liste.SetScrollBars(TScrollStyle::ssNone);
    Liste.SetColCount(5);
    Liste.SetRowCount(8);
    Liste.SetFixedRows(2);
    Liste.SetRightFixedCols(1);
    Liste.SetDefaultRowHeight(18);
    Liste.SetColWidths(0, 24);
    Liste.SetColWidths(4, 40);
    Liste.SetTyxOptions({TTyxOption::AvecMultiSelec, TTyxOption::AvecCreation});
    Liste.SetCreateBitmap(Marques);
    Liste.SetInvite("Nouveau", "Nouvel utilisateur");
    Liste.AjouterElement(2);
    Liste.AjouterElement(3);
    Liste.OnDrawCell = [](TTyxDrawList& L, int Colonne, int Ligne, const QRect& Rectangle, uint8_t) {
      std::string Texte;
      // The creation row, row 1, matches neither test, so its text stays empty and the owner
      // writes nothing there. Other cells name their place: row 2, column 3 shows "L2C3".
      if (Ligne == 0)
        Texte = Colonne == 0 ? "N" : "Titre " + std::to_string(Colonne);
      else if (Ligne >= L.FixedRows())
        Texte = Colonne == 0 ? std::to_string(L.NumeroElement(Ligne))
                             : "L" + std::to_string(Ligne) + "C" + std::to_string(Colonne);
      if (!Texte.empty())
        L.Canevas().TexteDans(Rectangle.adjusted(2, 0, -2, 0), Texte, Qt::AlignLeft | Qt::AlignVCenter);
    };
    // The size is set explicitly because the list is compared with stored pictures.
    Liste.resize(290, 150);
    Liste.show();
  }
};

}  // namespace

TEST(ListeTyx, Images) {
  {
    ListeDessinee Essai(TCreateBitmap::cbIndicators);
    EXPECT_TRUE(ComparerAvecReference(Essai.Liste, "liste_indicateurs"));
  }
  {
    // The longer prompt does not fit: the short one shows.
    ListeDessinee Essai(TCreateBitmap::cbPlus);
    // With one fixed column on each side, three columns leave column 1 as the only one that
    // scrolls, and it is then narrowed to 40.
    Essai.Liste.SetColCount(3);
    Essai.Liste.SetColWidths(1, 40);
    Essai.Liste.SetColor(clSilver);
    EXPECT_TRUE(ComparerAvecReference(Essai.Liste, "liste_plus_argent"));
  }
  {
    ListeDessinee Essai(TCreateBitmap::cbCustom);
    QImage Marque(10, 10, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be filled before it is used.
    Marque.fill(Qt::red);
    Essai.Liste.SetImageCreation(Marque);
    Essai.Liste.SetCreationEnCours(true);
    EXPECT_TRUE(ComparerAvecReference(Essai.Liste, "liste_perso_creation"));
  }
}

TEST(ListeTyx, DoubleClicEtEntreeDeLaSouris) {
  ListeEssai Essai;
  int Doubles = 0;
  Essai.Liste.OnDblClick = [&](TTyxCustomList&) { ++Doubles; };
  QTest::mouseDClick(Essai.Liste.viewport(), Qt::LeftButton, {}, QPoint(60, 50));
  EXPECT_EQ(Doubles, 1);
  int Entrees = 0, Sorties = 0;
  Essai.Liste.OnMouseEnter = [&](TTyxCustomList&) { ++Entrees; };
  Essai.Liste.OnMouseLeave = [&](TTyxCustomList&) { ++Sorties; };
  // Sent by hand, so the counts do not depend on where the pointer really is.
  QEvent Entree(QEvent::Enter), Sortie(QEvent::Leave);
  QApplication::sendEvent(Essai.Liste.viewport(), &Entree);
  QApplication::sendEvent(Essai.Liste.viewport(), &Sortie);
  EXPECT_EQ(Entrees, 1);
  EXPECT_EQ(Sorties, 1);
}

TEST(ListeTyx, ColonneDeplaceeParSonTitre) {
  ListeEssai Essai;
  TTyxDrawList& Liste = Essai.Liste;
  Liste.SetOptions(Liste.Options() + TListOptions{TListOption::goColMoving});
  Liste.SetColWidths(1, 30);
  Liste.SetCourante({1, 2});
  std::vector<std::pair<int, int>> Deplacees;
  Liste.OnColumnMoved = [&](TTyxCustomList&, int De, int Vers) { Deplacees.emplace_back(De, Vers); };
  QWidget* Zone = Liste.viewport();
  // Both centres are taken before the drag, since the columns change places and widths during it.
  const QPoint Titre1 = Liste.RectangleCellules(1, 0, 1, 0).center();
  const QPoint Titre3 = Liste.RectangleCellules(3, 0, 3, 0).center();
  QTest::mousePress(Zone, Qt::LeftButton, {}, Titre1);
  QTest::mouseMove(Zone, Titre3);
  QTest::mouseRelease(Zone, Qt::LeftButton, {}, Titre3);
  EXPECT_EQ(Deplacees, (std::vector<std::pair<int, int>>{{1, 3}}));
  EXPECT_EQ(Liste.GetColWidths(3), 30);
  // Columns 2 and 3 each shift one place to the left, so column 1 takes the width of 40 that
  // column 2 had. The current cell follows its own column to 3.
  EXPECT_EQ(Liste.GetColWidths(1), 40);
  EXPECT_EQ(Liste.Courante(), (TypeCellule{3, 2}));
  // A press on a fixed column's title moves nothing.
  QTest::mousePress(Zone, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseRelease(Zone, Qt::LeftButton, {}, Titre3);
  EXPECT_EQ(Deplacees.size(), 1u);
}

TEST(ListeTyx, UnClicSurLaBarreDonneLeFocus) {
  // Declared before its children on purpose: locals are destroyed in reverse order, so the
  // children leave their parent first and it does not delete objects that live on the stack.
  QWidget Fenetre;
  QLineEdit Champ(&Fenetre);
  TTyxDrawList Liste(&Fenetre);
  Liste.SetRowCount(40);
  Liste.setGeometry(0, 30, 200, 150);
  Fenetre.resize(220, 200);
  Fenetre.show();
  QApplication::setActiveWindow(&Fenetre);
  // A widget reports focus only in the active window, so the checks below mean nothing until the
  // window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Fenetre));
  Champ.setFocus();
  ASSERT_TRUE(Champ.hasFocus());
  QTest::mouseClick(Liste.verticalScrollBar(), Qt::LeftButton, {}, QPoint(5, 100));
  EXPECT_TRUE(Liste.hasFocus());
  // A list that modifies its rows in place leaves the focus where it is.
  Champ.setFocus();
  Liste.SetTyxOptions({TTyxOption::AvecModification});
  QTest::mouseClick(Liste.verticalScrollBar(), Qt::LeftButton, {}, QPoint(5, 100));
  EXPECT_TRUE(Champ.hasFocus());
}

TEST(ListeTyx, CelluleRefuseeEtFondLaisseAuProprietaire) {
  ListeEssai Essai;
  TTyxDrawList& Liste = Essai.Liste;
  Liste.OnSelectCell = [](TTyxDrawList&, int Colonne, int, bool& Possible) { Possible = Colonne != 2; };
  Liste.SetCourante({2, 3});
  // A cell refused by OnSelectCell is ignored without an error and the current cell stays. A
  // column that does not exist, as {5, 3} below, raises instead.
  EXPECT_EQ(Liste.Courante(), (TypeCellule{1, 1}));
  Liste.SetCourante({3, 3});
  EXPECT_EQ(Liste.Courante(), (TypeCellule{3, 3}));
  EXPECT_EQ(MessageListe([&] { Liste.SetCourante({5, 3}); }), "Indice de grille hors limites");

  // Without the default drawing a selected cell keeps what the owner paints.
  Liste.AjouterElement(1);
  Liste.OnDrawCell = [](TTyxDrawList& L, int, int, const QRect& Rectangle, uint8_t) {
    L.Canevas().Pinceau.Couleur = clYellow;
    // Leaves the bottom 10 of the cell's 20 pixels unpainted, so one cell shows both the owner's
    // colour and the background under it.
    L.Canevas().Remplir(Rectangle.adjusted(0, 0, 0, -10));
  };
  const QRect Cellule = Liste.RectangleCellules(2, 1, 2, 1);
  const QPoint Bas(Cellule.center().x(), Cellule.bottom() - 2), Haut(Cellule.center().x(), Cellule.top() + 2);
  // Grabs the list again at each call, so the same point can be compared before and after the
  // default drawing is turned off.
  auto Couleur = [&](QPoint P) { return Liste.grab().toImage().pixelColor(P).rgb(); };
  EXPECT_EQ(Couleur(Bas), CouleurQt(CouleursSysteme(clHighlight)).rgb());
  Liste.DefaulTTyxDrawing = false;
  // The item is still selected, but with the default drawing off the highlight is gone and the
  // plain window colour shows where the owner did not paint.
  EXPECT_EQ(Couleur(Bas), CouleurQt(CouleursSysteme(clWindow)).rgb());
  EXPECT_EQ(Couleur(Haut), CouleurQt(clYellow).rgb());
}

}  // namespace essai_liste_tyx
