/*
 * Checks the bevelled panel, its shadowed variant and the panel with a paint handler through their
 * setters, the layout of their children and the pixels they draw. Drawing is read back with
 * grab(), which renders a widget even while it is hidden, so the pixel tests need no shown window.
 * The frame links several tests: bevels and border add up to the inset of aligned children, and
 * the default size of 185 by 41 fixes the coordinates that are sampled. The last test puts five
 * panels on one white ground and compares the whole with a stored reference.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <memory>
#include <vector>

#include "tests/ui/EssaiUi.h"
#include "ui/Canevas.h"
#include "ui/Panneaux.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_panneaux {

namespace {

// Each call renders the widget afresh, so a pixel read after a state change shows the new state.
QColor Pixel(QWidget& Widget, int X, int Y) { return QColor(Widget.grab().toImage().pixel(X, Y)); }

}  // namespace

TEST(Panneaux, ValeursALaCreation) {
  TTyxPanel Panneau;
  EXPECT_EQ(Panneau.size(), QSize(185, 41));
  EXPECT_EQ(Panneau.Alignment(), TypeAlignementTexte::taCenter);
  EXPECT_EQ(Panneau.BevelOuter(), TypeBiseau::bvRaised);
  EXPECT_EQ(Panneau.BevelInner(), TypeBiseau::bvNone);
  EXPECT_EQ(Panneau.BevelWidth(), 1);
  EXPECT_EQ(Panneau.BorderWidth(), 0);
  EXPECT_EQ(Panneau.BorderStyle(), TypeStyleBordure::bsNone);
  EXPECT_EQ(Panneau.BevelOuterLightColor(), clBtnHighlight);
  EXPECT_EQ(Panneau.BevelInnerShadowColor(), clBtnShadow);
  EXPECT_EQ(Panneau.Color(), clBtnFace);
  EXPECT_EQ(Panneau.DisabledColor(), clBtnFace);

  TTyxPanelOmbre Ombre;
  EXPECT_EQ(Ombre.size(), QSize(185, 41));
  EXPECT_EQ(Ombre.BorderWidth(), 2);
  EXPECT_EQ(Ombre.ShadowWidth(), 2);
  EXPECT_EQ(Ombre.BorderColor(), clBtnHighlight);
  EXPECT_EQ(Ombre.LightShadowColor(), clBtnShadow);
  EXPECT_EQ(Ombre.DarkShadowColor(), clBtnShadow);
  // The shadow's names over the bevels' storage.
  Ombre.DefinirShadowWidth(5);
  // The dark shadow colour is stored as the outer bevel's shadow colour, and the shadow width as
  // the bevel width, so a change under one name is read back under the other.
  Ombre.DefinirDarkShadowColor(clRed);
  EXPECT_EQ(Ombre.BevelWidth(), 5);
  EXPECT_EQ(Ombre.BevelOuterShadowColor(), clRed);
}

TEST(Panneaux, DesactiverDonneSonEtatATousLesEnfants) {
  TTyxPanel Panneau;
  auto* A = new QLineEdit(&Panneau);
  auto* B = new QLineEdit(&Panneau);
  // Qt alone would keep a child disabled when it was disabled explicitly before its parent. The
  // panel instead pushes its own state to its children, and B is there to tell the two behaviours
  // apart.
  B->setEnabled(false);
  Panneau.setEnabled(false);
  EXPECT_FALSE(A->isEnabled());
  EXPECT_FALSE(B->isEnabled());
  Panneau.setEnabled(true);
  EXPECT_TRUE(A->isEnabled());
  EXPECT_TRUE(B->isEnabled()) << "a child disabled before is enabled again too";
}

// A disabled panel takes its disabled colour, except that clNone leaves the ordinary face colour:
// the second case stays blue in both states.
TEST(Panneaux, CouleurDeLaFaceDesactivee) {
  const struct {
    TCouleur Desactivee;
    QColor Attendue;
  } Cas[] = {{clYellow, QColor(255, 255, 0)}, {clNone, QColor(0, 0, 255)}};
  for (const auto& C : Cas) {
    TTyxPanel Panneau;
    Panneau.DefinirColor(clBlue);
    Panneau.DefinirDisabledColor(C.Desactivee);
    // The point (20, 20) is well inside the face, clear of the one-pixel bevel, and the panel has
    // no caption that could cover it.
    EXPECT_EQ(Pixel(Panneau, 20, 20), QColor(0, 0, 255));
    Panneau.setEnabled(false);
    EXPECT_EQ(Pixel(Panneau, 20, 20), C.Attendue);
  }
}

// From the outside in: white, two greys, black.
TEST(Panneaux, LesLignesDeLOmbreVontDuClairAuSombre) {
  TTyxPanelOmbre Ombre;
  Ombre.DefinirShadowWidth(4);
  Ombre.DefinirLightShadowColor(clWhite);
  Ombre.DefinirDarkShadowColor(clBlack);
  // Four lines leave three intervals, so each channel drops by 255 / 3 = 85 per line: 255, 170,
  // 85, 0.
  const TCouleur Attendues[] = {CouleurRvb(255, 255, 255), CouleurRvb(170, 170, 170), CouleurRvb(85, 85, 85),
                                CouleurRvb(0, 0, 0)};
  const QImage Image = Ombre.grab().toImage();
  for (int I = 0; I < 4; ++I) {
    EXPECT_EQ(Ombre.CouleurLigneOmbre(I), Attendues[I]) << I;
    EXPECT_EQ(QColor(Image.pixel(184 - I, 20)), CouleurQt(Attendues[I])) << "right side, line " << I;
    EXPECT_EQ(QColor(Image.pixel(90, 40 - I)), CouleurQt(Attendues[I])) << "bottom side, line " << I;
  }
  Ombre.DefinirShadowWidth(1);
  EXPECT_EQ(Ombre.CouleurLigneOmbre(0), clWhite) << "a single line has the light colour";
}

TEST(Panneaux, UnTitrePlusHautQueLePanneauNEstPasDessine) {
  TTyxPanel Avec, Sans;
  // The panels differ only by the caption, so equal images mean that it was not drawn. The second
  // comparison, at a height of 30, proves that the same caption does show when there is room.
  for (TTyxPanel* P : {&Avec, &Sans}) {
    P->resize(80, 12);
    P->DefinirBevelOuter(TypeBiseau::bvNone);
  }
  Avec.DefinirCaption("WWWW");
  EXPECT_EQ(Avec.grab().toImage(), Sans.grab().toImage());
  Avec.resize(80, 30);
  Sans.resize(80, 30);
  EXPECT_NE(Avec.grab().toImage(), Sans.grab().toImage());
}

TEST(Panneaux, LesEnfantsAlignesRestentDansLeCadre) {
  TTyxPanel Panneau;
  Panneau.resize(100, 60);
  Panneau.DefinirBevelInner(TypeBiseau::bvLowered);
  Panneau.DefinirBevelWidth(2);
  Panneau.DefinirBorderWidth(3);
  auto* Client = new QWidget;
  Panneau.Disposition().Ajouter(Client, TypeAlignement::alClient);
  Panneau.Disposition().activate();
  // The inset is outer bevel 2 + inner bevel 2 + border 3 = 7 on each side, which leaves 100 - 14
  // = 86 by 60 - 14 = 46.
  EXPECT_EQ(Client->geometry(), QRect(7, 7, 86, 46));
  Panneau.DefinirBevelOuter(TypeBiseau::bvSpace);  // takes its width too
  EXPECT_EQ(Client->geometry(), QRect(7, 7, 86, 46));
  Panneau.DefinirBevelOuter(TypeBiseau::bvNone);
  // Without the outer bevel the inset is 2 + 3 = 5. The layout is not activated again here, so the
  // setter itself has to move the children.
  EXPECT_EQ(Client->geometry(), QRect(5, 5, 90, 50));

  TTyxPanelOmbre Ombre;
  Ombre.resize(100, 60);
  auto* ClientOmbre = new QWidget;
  Ombre.Disposition().Ajouter(ClientOmbre, TypeAlignement::alClient);
  Ombre.Disposition().activate();
  // The defaults are enough for an inset: shadow 2 + border 2 = 4 on each side.
  EXPECT_EQ(ClientOmbre->geometry(), QRect(4, 4, 92, 52));
}

TEST(Panneaux, AvantEtApresLeRedimensionnement) {
  TTyxPanel Panneau;
  auto* Client = new QWidget;
  Panneau.Disposition().Ajouter(Client, TypeAlignement::alClient);
  Panneau.show();  // a hidden widget's size changes are told when it shows
  Panneau.Disposition().activate();
  std::vector<int> Largeurs;
  // Both handlers record the client's width, which shows on which side of the layout they run: 185
  // - 2 = 183 before it, 100 - 2 = 98 after it.
  Panneau.OnPreResize = [&](TTyxCustomPanel&) { Largeurs.push_back(Client->width()); };
  Panneau.OnPostResize = [&](TTyxCustomPanel&) { Largeurs.push_back(Client->width()); };
  Panneau.resize(100, 41);
  EXPECT_EQ(Largeurs, (std::vector<int>{183, 98}));
}

TEST(Panneaux, GraphicPanelPeintApresLePanneau) {
  TGraphicPanel Panneau;
  Panneau.OnPaint = [](TGraphicPanel&, TCanevas& Canevas) {
    Canevas.Pinceau.Couleur = clRed;
    Canevas.Remplir(QRect(10, 10, 5, 5));
  };
  // The handler's square covers 10 to 14 both ways. The corner still has the bevel's light colour,
  // so the handler adds to the panel's own drawing and does not replace it.
  EXPECT_EQ(Pixel(Panneau, 12, 12), QColor(255, 0, 0));
  EXPECT_EQ(Pixel(Panneau, 0, 0), CouleurQt(clBtnHighlight));
}

// Raised, lowered and double bevels, a disabled panel with a caption, a 4-pixel shadow, on white.
TEST(Panneaux, CommeLeurReference) {
  QWidget Fond;
  Fond.resize(200, 250);
  Fond.setAutoFillBackground(true);
  QPalette Palette = Fond.palette();
  Palette.setColor(QPalette::Window, Qt::white);
  Fond.setPalette(Palette);
  int Y = 4;
  // Each call moves Y down by 48, a height of 40 and a gap of 8, so the order of the calls is the
  // order in the picture. The fifth panel starts at 196 and ends at 236, inside the ground's 250.
  auto Placer = [&](TTyxCustomPanel* P) {
    P->setGeometry(8, Y, 184, 40);
    Y += 48;
  };
  auto* Saillant = new TTyxPanel(&Fond);
  Saillant->DefinirBevelWidth(2);
  Saillant->DefinirCaption("Saillant");
  Placer(Saillant);
  auto* Creux = new TTyxPanel(&Fond);
  Creux->DefinirBevelOuter(TypeBiseau::bvLowered);
  Creux->DefinirAlignment(TypeAlignementTexte::taLeftJustify);
  Creux->DefinirCaption("Creux\t!");
  Placer(Creux);
  auto* Double = new TTyxPanel(&Fond);
  Double->DefinirBevelInner(TypeBiseau::bvLowered);
  Double->DefinirBevelWidth(2);
  Double->DefinirBorderWidth(3);
  Double->DefinirBevelOuterLightColor(clAqua);
  Double->DefinirBevelInnerShadowColor(clNavy);
  Double->DefinirBorderStyle(TypeStyleBordure::bsSingle);
  Placer(Double);
  auto* Desactive = new TTyxPanel(&Fond);
  Desactive->DefinirDisabledColor(clSilver);
  Desactive->DefinirAlignment(TypeAlignementTexte::taRightJustify);
  // The hexadecimal escape ends at the first character that is not a hexadecimal digit, here the
  // s. A letter from a to f in that place would become part of the escape.
  Desactive->DefinirCaption("D\xE9sactiv\xE9");
  Desactive->setEnabled(false);
  Placer(Desactive);
  auto* Ombre = new TTyxPanelOmbre(&Fond);
  Ombre->DefinirShadowWidth(4);
  Ombre->DefinirLightShadowColor(clSilver);
  Ombre->DefinirDarkShadowColor(clBlack);
  Ombre->DefinirBorderColor(clYellow);
  Ombre->DefinirCaption("Ombre");
  Placer(Ombre);
  EXPECT_TRUE(ComparerAvecReference(Fond, "panneaux"));
}

}  // namespace essai_panneaux
