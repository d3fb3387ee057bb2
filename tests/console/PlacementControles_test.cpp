// Placing a control after or before another one, or against its parent's right edge.
#include <gtest/gtest.h>

#include <QWidget>

#include "server/console/PlacementControles.h"

// After a reference, the left edge is its right edge plus the gap: 30 + 50 + 5 = 85. Before one,
// it is 30 - 20 - 4 = 6. Against the parent's edge it is 200 - 20 - 8 = 172, and without a parent
// the width counts as 0, giving -28.
TEST(PlacementControles, ApresEtAvantAvecEtSansReference) {
  const struct {
    const char* Cas;
    bool Apres;
    bool AvecReference;
    bool AvecParent;
    int Ecart;
    int Gauche;  // the control's left edge obtained
  } Cas[] = {
      // Reference at x 30, 50 wide; control 20 wide; parent 200 wide.
      {"apres la reference", true, true, true, 5, 85},
      {"apres la reference, ecart negatif", true, true, true, -10, 70},
      {"apres rien: l'ecart seul", true, false, true, 7, 7},
      {"avant la reference", false, true, true, 4, 6},
      {"avant la reference, qui deborde a gauche", false, true, true, 40, -30},
      {"avant le bord droit du parent", false, false, true, 8, 172},
      {"avant le bord droit, sans parent", false, false, false, 8, -28},
  };
  for (const auto& C : Cas) {
    QWidget Parent;
    Parent.resize(200, 100);
    QWidget* Reference = new QWidget(&Parent);
    Reference->setGeometry(30, 12, 50, 20);
    QWidget Seul;
    QWidget& Controle = C.AvecParent ? *new QWidget(&Parent) : Seul;
    // Starts at x 111, which no case expects, so the control must really move; its top and size
    // must stay as they are.
    Controle.setGeometry(111, 40, 20, 18);
    if (C.Apres)
      AlignerControleApres(Controle, C.AvecReference ? Reference : nullptr, C.Ecart);
    else
      AlignerControleAvant(Controle, C.AvecReference ? Reference : nullptr, C.Ecart);
    EXPECT_EQ(Controle.geometry(), QRect(C.Gauche, 40, 20, 18)) << C.Cas;
  }
}
