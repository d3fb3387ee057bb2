// The hint of a list cell: shown once per cell, cancelled off the cells, shown for a column always
// hinted or a text too wide for its cell only, as plain text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <string>

#include "server/console/BulleCellule.h"
#include "ui/ListeTyx.h"

namespace {

class TListeBulle final : public TTyxDrawList {
 public:
  using TTyxDrawList::TTyxDrawList;
};

class BulleCellule : public testing::Test {
 protected:
  void SetUp() override {
    InitialiserUniteBulleCellule();
    Fenetre.resize(320, 140);
    Liste = new TListeBulle(&Fenetre);
    Liste->setGeometry(0, 0, 320, 140);
    Liste->SetColCount(4);
    Liste->SetFixedCols(0);
    Liste->SetFixedRows(1);
    Liste->SetDefaultColWidth(70);
    Liste->SetDefaultRowHeight(20);
    Liste->ChargerLignes(3, 0, 0);
    Fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Fenetre));
    Routine = [this](int Colonne, int Ligne, std::string& Texte, QRect&) {
      ++Appels;
      Texte = Colonne == 2 ? "court" : "un texte bien trop long pour sa cellule " + std::to_string(Ligne);
    };
  }
  void TearDown() override {
    QToolTip::hideText();
    InitialiserUniteBulleCellule();
  }
  // The centre of a cell (grid column and row).
  QPoint Centre(int Colonne, int Ligne) { return Liste->RectangleCellule(Colonne, Ligne).center(); }
  int32_t Survoler(QPoint Point, const TypeColonnesBulle& Toujours = {}) {
    return AfficherBulleCellule(*Liste, Qt::NoModifier, Point.x(), Point.y(), Toujours, Routine);
  }

  QWidget Fenetre;
  TListeBulle* Liste = nullptr;
  TypeRoutineBulle Routine;
  int Appels = 0;
};

TEST_F(BulleCellule, UneCelluleNEstIndiqueeQuUneFoisEtLaSortieAnnule) {
  // Grid column 0, row 2: column 1, the second data row.
  EXPECT_EQ(Survoler(Centre(0, 2)), 2);
  EXPECT_EQ(Appels, 1);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("trop long pour sa cellule 2")));
  EXPECT_TRUE(Liste->toolTip().contains(QStringLiteral("cellule 2")));
  // Elsewhere in the same cell: the routine is not asked again.
  EXPECT_EQ(Survoler(Centre(0, 2) + QPoint(5, 3)), 2);
  EXPECT_EQ(Appels, 1);
  // Another row: asked again.
  EXPECT_EQ(Survoler(Centre(0, 3)), 3);
  EXPECT_EQ(Appels, 2);
  // Off the cells (beyond the last column), then on the title row: cancelled and forgotten.
  for (const QPoint Dehors : {QPoint(4 * 71 + 20, Centre(0, 3).y()), Centre(0, 0)}) {
    EXPECT_TRUE(Liste->toolTip().size() > 0);
    EXPECT_EQ(Survoler(Dehors), 0);
    EXPECT_TRUE(Liste->toolTip().isEmpty());
    QTRY_VERIFY(!QToolTip::isVisible());
    EXPECT_EQ(Survoler(Centre(0, 3)), 3);
  }
  EXPECT_EQ(Appels, 4);
}

TEST_F(BulleCellule, UnTexteCourtNEstIndiqueQuePourUneColonneToujoursIndiquee) {
  // Grid column 1 is column 2: "court" fits its 70 pixels.
  EXPECT_EQ(Survoler(Centre(1, 1)), 0);
  EXPECT_TRUE(Liste->toolTip().isEmpty());
  EXPECT_FALSE(QToolTip::isVisible());
  TypeColonnesBulle Toujours;
  Toujours.set(2);
  EXPECT_EQ(Survoler(Centre(1, 1), Toujours), 1);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("court")));
  // A narrow cell: the short text is too wide once the cell is under its width plus 4.
  InitialiserUniteBulleCellule();
  QToolTip::hideText();
  QTRY_VERIFY(!QToolTip::isVisible());
  TypeRoutineBulle Etroite = [](int, int, std::string& Texte, QRect& Cellule) {
    Texte = "court";
    Cellule.setWidth(10);
  };
  EXPECT_EQ(AfficherBulleCellule(*Liste, Qt::NoModifier, Centre(1, 1).x(), Centre(1, 1).y(), {}, Etroite), 1);
  EXPECT_TRUE(QToolTip::isVisible());
}

TEST_F(BulleCellule, SansIndicationsRienEtLeTexteResteDuTexte) {
  Liste->ShowHint = false;
  EXPECT_EQ(Survoler(Centre(0, 1)), 0);
  EXPECT_EQ(Appels, 0);
  EXPECT_FALSE(QToolTip::isVisible());
  Liste->ShowHint = true;
  TypeColonnesBulle Toujours;
  Toujours.set(1);
  TypeRoutineBulle Balises = [](int, int, std::string& Texte, QRect&) { Texte = "<b>gras</b> & co"; };
  EXPECT_EQ(AfficherBulleCellule(*Liste, Qt::NoModifier, Centre(0, 1).x(), Centre(0, 1).y(), Toujours, Balises), 1);
  EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;b&gt;gras&lt;/b&gt; &amp; co")));
}

}  // namespace
