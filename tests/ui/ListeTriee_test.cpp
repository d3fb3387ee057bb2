// The sorted list: its header and two sort cursors, dragged onto column titles, and the inner list
// whose events reach the control's.
#include "ui/ListeTriee.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

#include "tests/ui/EssaiUi.h"
#include "ui/Canevas.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_liste_triee {

namespace essai_liste_triee {

// A sorted list of four columns A, B, C, D of 50 pixels without fixed column or frame, 260 by 160,
// so that column k starts at 51 (k - 1) in the header as in the list. Records its two events.
struct ListeTrieeEssai {
  TTyxSortedStringList Liste;
  std::vector<std::pair<char, int>> Evenements;  // 'T' sort or 'I' invert, with the cursors' bits
  ListeTrieeEssai() {
    TTyxStringList& L = Liste.Liste();
    L.SetBorderStyle(TBorderStyle::bsNone);
    L.SetScrollBars(TScrollStyle::ssNone);
    L.SetDefaultRowHeight(20);
    const auto Titre = [](TTyxStringList& Interne, int Colonne, int, uint8_t, const QRect& R) {
      TCanevas& C = Interne.Canevas();
      C.Police.Gras = true;
      C.Pinceau.Vide = true;
      C.TexteDans(R, Interne.NomColonne(Interne.ColonneAffichee(Colonne + 1)), Qt::AlignCenter);
    };
    for (const char* Nom : {"A", "B", "C", "D"}) Liste.AjouterColonne(Nom, 50, Titre, nullptr, nullptr, nullptr, "");
    L.SetFixedCols(0);
    Liste.ChargerLignes(4, 0, 0);
    Liste.SurTrierColonnes = [this](TTyxSortedStringList& E, TypeEnsembleCurseurs C) {
      EXPECT_EQ(&E, &Liste);
      Evenements.emplace_back('T', C);
    };
    Liste.SurInverserTri = [this](TTyxSortedStringList& E, TypeEnsembleCurseurs C) {
      EXPECT_EQ(&E, &Liste);
      Evenements.emplace_back('I', C);
    };
    Liste.resize(260, 160);
    Liste.show();
  }
  static int Gauche(int Colonne) { return 51 * (Colonne - 1); }
  // Drags cursor n by the middle of its picture and drops it at an abscissa of the header.
  void Glisser(int Numero, int X) {
    TCurseurTri& C = Liste.Curseur(Numero);
    const int Y = C.height() / 2, Milieu = C.Image().width() / 2;
    QTest::mousePress(&C, Qt::LeftButton, {}, QPoint(Milieu, Y));
    QTest::mouseMove(&C, QPoint(X - C.x(), Y));
    QTest::mouseRelease(&C, Qt::LeftButton, {}, QPoint(X - C.x(), Y));
  }
  // Where cursor n stands: the column under its picture's middle.
  int ColonneSous(int Numero) {
    TCurseurTri& C = Liste.Curseur(Numero);
    return (C.x() + C.Image().width() / 2) / 51 + 1;
  }
};

}  // namespace essai_liste_triee

using namespace essai_liste_triee;

TEST(ListeTriee, NombreDeTrisEtDisposition) {
  ListeTrieeEssai Essai;
  TTyxSortedStringList& S = Essai.Liste;
  struct Cas {
    int Demande, Obtenu;
    bool Curseur1, Curseur2;
  };
  for (const Cas& C : {Cas{5, 2, true, true}, Cas{1, 1, true, false}, Cas{-1, 0, false, false}, Cas{2, 2, true, true}}) {
    S.SetNombreTris(C.Demande);
    EXPECT_EQ(S.NombreTris(), C.Obtenu) << C.Demande;
    EXPECT_EQ(S.Entete().isVisible(), C.Obtenu > 0);
    EXPECT_EQ(S.Curseur(1).isVisible(), C.Curseur1);
    EXPECT_EQ(S.Curseur(2).isVisible(), C.Curseur2);
    // The header takes 20 pixels when shown; the list the rest, or the whole control.
    const int Haut = C.Obtenu > 0 ? 20 : 0;
    EXPECT_EQ(S.Liste().geometry(), QRect(0, Haut, 260, 160 - Haut));
    if (Haut > 0) {
      EXPECT_EQ(S.Entete().geometry(), QRect(0, 0, 260, 20));
      EXPECT_EQ(S.Curseur(1).height(), 18);
    }
  }
  // A change of size lays it out again.
  S.resize(300, 120);
  EXPECT_EQ(S.Entete().width(), 300);
  EXPECT_EQ(S.Liste().geometry(), QRect(0, 20, 300, 100));
  // The starting values of a sorted list.
  EXPECT_EQ(S.Liste().DefaultMinColWidth(), 16);
  EXPECT_FALSE(S.Liste().Options().Contient(TListOption::goThumbTracking));
  EXPECT_TRUE(S.Liste().Options().Contient(TListOption::goRangeSelect));
  EXPECT_EQ(S.Liste().HintCursor, 0);
  EXPECT_EQ(S.Liste().focusPolicy(), Qt::NoFocus);
}

TEST(ListeTriee, CurseursPlacesParTitreEtEchanges) {
  ListeTrieeEssai Essai;
  TTyxSortedStringList& S = Essai.Liste;
  S.SetNombreTris(2);
  // Cursor 1 alone designating a column is no complete order yet with two cursors.
  S.DefinirColonneTri(1, "A");
  EXPECT_TRUE(Essai.Evenements.empty());
  S.DefinirColonneTri(2, "C");
  EXPECT_EQ(Essai.Evenements, (std::vector<std::pair<char, int>>{{'T', CurseurTri2}}));
  EXPECT_EQ(S.ColonneTri(1), "A");
  EXPECT_EQ(S.ColonneTri(2), "C");
  EXPECT_EQ(S.ColonneTri(3), "");
  // Each picture is centred over its column's title.
  EXPECT_EQ(S.Curseur(1).x(), ListeTrieeEssai::Gauche(1) + (50 - 16) / 2);
  EXPECT_EQ(S.Curseur(2).x(), ListeTrieeEssai::Gauche(3) + (50 - 16) / 2);
  // An unknown title moves nothing.
  S.DefinirColonneTri(1, "Z");
  EXPECT_EQ(S.ColonneTri(1), "A");

  // Cursor 1 dropped on cursor 2's column: the two exchange their columns, told once for both.
  Essai.Evenements.clear();
  Essai.Glisser(1, ListeTrieeEssai::Gauche(3) + 25);
  EXPECT_EQ(S.ColonneTri(1), "C");
  EXPECT_EQ(S.ColonneTri(2), "A");
  EXPECT_EQ(Essai.ColonneSous(1), 3);
  EXPECT_EQ(Essai.ColonneSous(2), 1);
  EXPECT_EQ(Essai.Evenements, (std::vector<std::pair<char, int>>{{'T', CurseurTri1 | CurseurTri2}}));
  EXPECT_FALSE(S.Curseur(1).Glissement());

  // Back on its own column: the order is to be inverted; a double click asks for the sort again.
  Essai.Evenements.clear();
  Essai.Glisser(2, ListeTrieeEssai::Gauche(1) + 40);
  QTest::mouseDClick(&S.Curseur(2), Qt::LeftButton, {}, QPoint(8, 9));
  ASSERT_GE(Essai.Evenements.size(), 2u);
  EXPECT_EQ(Essai.Evenements.front(), (std::pair<char, int>{'I', CurseurTri2}));
  EXPECT_EQ(Essai.Evenements.back(), (std::pair<char, int>{'T', CurseurTri2}));
  EXPECT_EQ(S.ColonneTri(2), "A");
}

TEST(ListeTriee, UneColonneSansTriRenvoieAuPlusProche) {
  struct Cas {
    const char* Nom;
    std::vector<int> NonTriables;
    int Lachee;
    const char* Attendue;
  };
  const Cas Cases[] = {
      {"the nearest on the left", {2}, 2, "A"},
      {"on the right when none on the left", {1, 2}, 2, "C"},
      {"on the right from the first", {1}, 1, "B"},
      {"none anywhere: where it was", {1, 2, 3, 4}, 2, "D"},
  };
  for (const Cas& C : Cases) {
    SCOPED_TRACE(C.Nom);
    ListeTrieeEssai Essai;
    TTyxSortedStringList& S = Essai.Liste;
    S.SetNombreTris(1);
    S.DefinirColonneTri(1, "D");
    for (int N : C.NonTriables) S.Liste().DefinirTriable(N, false);
    Essai.Evenements.clear();
    Essai.Glisser(1, ListeTrieeEssai::Gauche(C.Lachee) + 25);
    EXPECT_EQ(S.ColonneTri(1), C.Attendue);
    EXPECT_EQ(Essai.ColonneSous(1), S.Liste().NumeroColonne(C.Attendue));
    // A user's drop always tells the window; on its own column it asks for the inversion.
    ASSERT_EQ(Essai.Evenements.size(), 1u);
    EXPECT_EQ(Essai.Evenements[0].first, std::string(C.Attendue) == "D" ? 'I' : 'T');
  }
}

TEST(ListeTriee, CurseursSuiventLesColonnesEtLaListeRelaieSesEvenements) {
  ListeTrieeEssai Essai;
  TTyxSortedStringList& S = Essai.Liste;
  S.SetNombreTris(1);
  S.DefinirColonneTri(1, "B");
  // A column moved with the mouse takes its cursor along, after the owner heard of the move.
  std::vector<std::pair<int, int>> Deplacees;
  S.OnColumnMoved = [&](TTyxSortedStringList& E, int De, int Vers) {
    EXPECT_EQ(&E, &S);
    Deplacees.emplace_back(De, Vers);
  };
  TTyxStringList& L = S.Liste();
  L.SetOptions(L.Options() + TListOptions{TListOption::goColMoving});
  QWidget* Zone = L.viewport();
  QTest::mousePress(Zone, Qt::LeftButton, {}, QPoint(76, 10));
  QTest::mouseMove(Zone, QPoint(178, 10));
  QTest::mouseRelease(Zone, Qt::LeftButton, {}, QPoint(178, 10));
  ASSERT_EQ(Deplacees, (std::vector<std::pair<int, int>>{{1, 3}}));
  EXPECT_EQ(S.ColonneTri(1), "B");
  EXPECT_EQ(Essai.ColonneSous(1), 4);

  // An inner event reaches the control's with the control as sender; taken away, the inner list
  // sees it absent again (a request absent says yes).
  TTyxSortedStringList* Emetteur = nullptr;
  int Selections = 0;
  S.SurSelection = [&](TTyxSortedStringList& E) {
    Emetteur = &E;
    ++Selections;
  };
  S.SurRequeteSelection = [](TTyxSortedStringList&, TypeCellule) { return false; };
  QTest::mouseClick(Zone, Qt::LeftButton, {}, QPoint(25, 50));
  EXPECT_EQ(S.NombreElements(), 0);
  S.SurRequeteSelection = nullptr;
  QTest::mouseClick(Zone, Qt::LeftButton, {}, QPoint(25, 70));
  EXPECT_EQ(S.NombreElements(), 1);
  EXPECT_EQ(S.Element(1), 3);
  EXPECT_EQ(Emetteur, &S);
  EXPECT_GE(Selections, 1);
  EXPECT_EQ(S.GetColWidths(3), 50);
  EXPECT_EQ(S.LargeurTotale(), 1 + 4 * 51);
}

TEST(ListeTriee, UnCurseurAuBordFaitDefilerLaListe) {
  ListeTrieeEssai Essai;
  TTyxSortedStringList& S = Essai.Liste;
  TTyxStringList& L = S.Liste();
  for (const char* Nom : {"E", "F", "G"}) S.AjouterColonne(Nom, 50, nullptr, nullptr, nullptr, nullptr, "");
  L.SetFixedCols(0);
  L.SetScrollBars(TScrollStyle::ssHorizontal);
  S.resize(160, 160);
  S.SetNombreTris(1);
  S.DefinirColonneTri(1, "A");
  ASSERT_TRUE(L.horizontalScrollBar()->isVisible());
  ASSERT_EQ(L.LeftCol(), 0);
  // Past the right edge the cursor stops there and the list scrolls a column at each move.
  TCurseurTri& C = S.Curseur(1);
  const int Y = C.height() / 2;
  QTest::mousePress(&C, Qt::LeftButton, {}, QPoint(8, Y));
  QTest::mouseMove(&C, QPoint(400 - C.x(), Y));
  QTest::mouseMove(&C, QPoint(410 - C.x(), Y));
  EXPECT_EQ(L.LeftCol(), 2);
  EXPECT_EQ(C.x() + 8, 159);
  QTest::mouseRelease(&C, Qt::LeftButton, {}, QPoint(410 - C.x(), Y));
  // Dropped at the right edge: on the column shown there, its picture over that column.
  EXPECT_EQ(S.ColonneTri(1), "F");
  EXPECT_EQ(C.x(), L.RectangleCellules(5, 0, 5, 0).left() + 17);
}

TEST(ListeTriee, ImageEnteteEtDeuxCurseurs) {
  ListeTrieeEssai Essai;
  TTyxSortedStringList& S = Essai.Liste;
  S.SetNombreTris(2);
  S.DefinirColonneTri(1, "B");
  S.DefinirColonneTri(2, "D");
  EXPECT_TRUE(ComparerAvecReference(S, "liste_triee"));
}

}  // namespace essai_liste_triee
