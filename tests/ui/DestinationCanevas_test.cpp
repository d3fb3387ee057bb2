/*
 * Checks how TTyxCanvasDestination turns a printer page into a preview image and a scale. Made-up
 * measures replace the printer and the screen, so the expected sizes can be worked out by hand.
 * The measures are set first, then a label and a scroll box are attached, then the image, the
 * scale and the label's pixmap are read. The destination keeps the address of the measures, so
 * changing them and calling Recalculer gives new results.
 */
#include "ui/DestinationCanevas.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include "runtime/MulDiv.h"
#include "ui/Imprimante.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_destination_canevas {

namespace {

struct TMesuresEssai final : IMesuresDestination {
  int Resolution = 600, Ecran = 96;
  QSize Page{4960, 7016};
  bool Portrait = true, Impression = false;
  int ResolutionImprimante() override { return Resolution; }
  QSize PageImprimante() override { return Page; }
  bool PagePortrait() override { return Portrait; }
  int ResolutionEcran() override { return Ecran; }
  bool ImpressionEnCours() override { return Impression; }
};

// A preview in a scroll box of the given client size, with an A4 page at 600 dots per inch on a
// 96 dots-per-inch screen: 721 by 1020 screen pixels.
class DestinationCanevas : public testing::Test {
 protected:
  void Preparer(QSize Client, bool Portrait = true) {
    // A frame would take its width off the client area, and the expected sizes assume the full
    // box.
    Boite.setFrameShape(QFrame::NoFrame);
    Boite.resize(Client);
    Mesures.Portrait = Portrait;
    if (!Portrait) Mesures.Page = Mesures.Page.transposed();
    Destination.DefinirMesures(&Mesures);
    // Attached last, since the image is computed from the measures and the tests read its size
    // straight after.
    Destination.DefinirApercu(Libelle, &Boite);
  }
  // The bar's thickness depends on the widget style, so it is asked for instead of written as a
  // number.
  int Barre() { return Boite.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Boite.horizontalScrollBar()); }

  TMesuresEssai Mesures;
  QScrollArea Boite;
  QLabel* Libelle = new QLabel(&Boite);
  // Declared last so that it is destroyed first, before the box, the label and the measures it was
  // given.
  TTyxCanvasDestination Destination;
};

}  // namespace

TEST_F(DestinationCanevas, PageA4A600PointsSurUnEcranA96) {
  Preparer(QSize(2000, 2000));
  EXPECT_EQ(Destination.Zoom(), 90);
  EXPECT_EQ(Destination.Image().size(), QSize(721, 1020)) << "the page fits: its own size";
  // Printer dots per 100 screen pixels: 4960 x 100 / 721 = 687.9, rounded to 688.
  EXPECT_EQ(Destination.Echelle(), 688);
  Destination.DefinirAvecZoom(true);
  EXPECT_EQ(Destination.Echelle(), 688);
  // 90 % of 721 x 1020 is 648.9 x 918. The scale stays that of the unzoomed page.
  EXPECT_EQ(Destination.Image().size(), QSize(649, 918));
  EXPECT_EQ(Libelle->pixmap().size(), QSize(649, 918));
  const int Avant = Destination.Recalculs();
  Destination.DefinirZoom(90);
  Destination.DefinirAvecZoom(true);
  EXPECT_EQ(Destination.Recalculs(), Avant) << "a setter given its current value recomputes nothing";
  Destination.DefinirZoom(50);
  EXPECT_EQ(Destination.Recalculs(), Avant + 1);
  EXPECT_EQ(Destination.Image().size(), QSize(MulDiv(721, 50, 100), 510));
}

// Portrait and landscape pages fitted to the box, with and without PleinePage.
TEST_F(DestinationCanevas, AjustementALaBoite) {
  struct TCas {
    bool Portrait, PleinePage;
    QSize Boite;
    int Pourcent;  // of the page (721 x 1020, or its transpose); 0: computed in two steps below
  };
  const TCas Cas[] = {
      {true, false, {400, 300}, 28},  // 300 x 100 / 1020 = 29, less 1
      {true, true, {400, 300}, 28},   // the width fits already
      {false, false, {300, 400}, 28},
  };
  for (const TCas& C : Cas) {
    TMesuresEssai Mesures;
    QScrollArea Boite;
    Boite.setFrameShape(QFrame::NoFrame);
    Boite.resize(C.Boite);
    auto* Libelle = new QLabel(&Boite);
    TTyxCanvasDestination Destination;
    Mesures.Portrait = C.Portrait;
    if (!C.Portrait) Mesures.Page = Mesures.Page.transposed();
    Destination.DefinirMesures(&Mesures);
    Destination.DefinirPleinePage(C.PleinePage);
    Destination.DefinirApercu(Libelle, &Boite);
    const QSize Page = C.Portrait ? QSize(721, 1020) : QSize(1020, 721);
    const QSize Attendue(MulDiv(Page.width(), C.Pourcent, 100), MulDiv(Page.height(), C.Pourcent, 100));
    EXPECT_EQ(Destination.Image().size(), Attendue) << C.Portrait << C.PleinePage;
    // At 28 % the portrait image is 202 x 286 and the scale 4960 x 100 / 202 = 2455.
    EXPECT_EQ(Destination.Echelle(), MulDiv(Mesures.Page.width(), 100, Attendue.width()));
  }
}

// A narrow box: with PleinePage the whole page fits; without, the height fits less the horizontal
// scroll bar, and the width scrolls.
TEST_F(DestinationCanevas, BoiteEtroite) {
  Preparer(QSize(150, 300));
  // 300 / 1020: 28 % gives 202 x 286, wider than 150.
  const QSize Hauteur(MulDiv(721, MulDiv(300 - Barre(), 100, 1020) - 1, 100),
                      MulDiv(1020, MulDiv(300 - Barre(), 100, 1020) - 1, 100));
  EXPECT_EQ(Destination.Image().size(), Hauteur);
  Destination.DefinirPleinePage(true);
  // Two steps: the height alone gives 28 % and 202 x 286, with no bar to deduct, then the width
  // shrinks that to 73 %, or 147 x 209.
  const int Pourcent = MulDiv(150, 100, 202) - 1;  // 73
  EXPECT_EQ(Destination.Image().size(), QSize(MulDiv(202, Pourcent, 100), MulDiv(286, Pourcent, 100)));
  EXPECT_LE(Destination.Image().width(), 150);
  EXPECT_LE(Destination.Image().height(), 300);

  // Landscape, short box.
  TMesuresEssai Paysage;
  Paysage.Portrait = false;
  Paysage.Page = Paysage.Page.transposed();
  Destination.DefinirMesures(&Paysage);
  Boite.resize(300, 150);
  Destination.Recalculer();
  EXPECT_LE(Destination.Image().width(), 300);
  EXPECT_LE(Destination.Image().height(), 150);
}

TEST_F(DestinationCanevas, UnDiviseurNulLaisseLEchelleA100EtLImage) {
  Preparer(QSize(2000, 2000));
  Destination.DefinirAvecZoom(true);
  ASSERT_EQ(Destination.Image().size(), QSize(649, 918));
  const struct {
    int Ecran, Resolution;
    QSize Page;
  } Cas[] = {{0, 600, {4960, 7016}}, {96, 0, {4960, 7016}}, {96, 600, {0, 0}}, {96, 600, {4960, 0}}};
  for (const auto& C : Cas) {
    Mesures.Ecran = C.Ecran;
    Mesures.Resolution = C.Resolution;
    Mesures.Page = C.Page;
    Destination.Recalculer();
    // A zero divisor resets the scale to 100 but leaves the last good image alone, which is why
    // the same size is expected in all four cases.
    EXPECT_EQ(Destination.Echelle(), 100);
    EXPECT_EQ(Destination.Image().size(), QSize(649, 918));
  }
}

TEST_F(DestinationCanevas, SansBoiteOuSurImprimanteOuPendantUneImpression) {
  TTyxCanvasDestination SansBoite;
  TMesuresEssai M;
  SansBoite.DefinirMesures(&M);
  QLabel LibelleSeul;
  SansBoite.DefinirApercu(&LibelleSeul, nullptr);
  EXPECT_EQ(SansBoite.Zoom(), 100);
  EXPECT_EQ(SansBoite.Echelle(), 100);

  Preparer(QSize(2000, 2000));
  ASSERT_NE(Destination.Canevas(), nullptr);
  Destination.Canevas()->Pinceau.Couleur = clRed;
  Destination.Canevas()->Remplir(QRect(0, 0, 10, 10));
  // Drawing goes to the image; this call brings it to the label.
  Destination.MontrerApercu();
  EXPECT_EQ(QColor(Destination.Image().pixel(5, 5)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(Libelle->pixmap().toImage().pixel(5, 5)), QColor(255, 0, 0));

  Destination.DefinirSurImprimante(true);
  EXPECT_EQ(Destination.Echelle(), 100);
  Mesures.Impression = true;
  // The printer mode is on at this point, so this asks for a real change, which is refused while a
  // print job runs.
  EXPECT_THROW(Destination.DefinirSurImprimante(false), ETyxPrinter);
}

}  // namespace essai_destination_canevas
