/*
 * Renders short texts into small white images and examines the pixels. ImageTexte prepares the
 * page and hands a canvas to the drawing passed in; PremiereColonneEncree tells where the ink
 * starts. Some tests compare two renderings that must be equal, which keeps them independent of
 * how the machine rasterises fonts. Others measure or count pixels, and the last compares a sheet
 * of six cells with a stored reference.
 */
#include "ui/DessinTexte.h"

#include <gtest/gtest.h>

#include <QImage>
#include <functional>

#include "tests/ui/EssaiUi.h"
#include "ui/Canevas.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_dessin_texte {

namespace {

// An image of Taille on a white page, drawn on by Dessin with black Arial 12 px.
QImage ImageTexte(QSize Taille, const std::function<void(TCanevas&)>& Dessin) {
  QImage Image(Taille, QImage::Format_ARGB32);
  Image.fill(Qt::white);
  {
    TCanevas Canevas(&Image);
    Canevas.Police.Couleur = clBlack;
    Canevas.Pinceau.Couleur = clWhite;
    Dessin(Canevas);
  }
  return Image;
}

// The first column holding a pixel that is not white (-1: none).
int PremiereColonneEncree(const QImage& Image) {
  // Columns form the outer loop, so the first hit is the leftmost ink. Faint edge pixels of
  // smoothed letters count too, as anything but pure white does.
  for (int X = 0; X < Image.width(); ++X)
    for (int Y = 0; Y < Image.height(); ++Y)
      if (Image.pixel(X, Y) != qRgb(255, 255, 255)) return X;
  return -1;
}

}  // namespace

// Centred but too wide for the cell: drawn from the left, 3 pixels in, the start of the text kept.
TEST(DessinTexte, UnTexteCentreTropLargePartATroisPixelsDuBordGauche) {
  const QRect Cellule(0, 0, 40, 20);
  const std::string Long = "Mathematiques appliquees";
  const QImage Centre =
      ImageTexte(Cellule.size(), [&](TCanevas& C) { DessinerTexte(C, Cellule, Long, ftCentre | ftCentreVertical); });
  // Shrinking the cell by 3 on both sides also cuts the text 3 pixels before the right edge, so
  // equality with this image checks both ends.
  const QImage AGauche = ImageTexte(Cellule.size(), [&](TCanevas& C) {
    DessinerTexte(C, Cellule.adjusted(3, 0, -3, 0), Long, ftGauche | ftCentreVertical);
  });
  EXPECT_EQ(Centre, AGauche);
  EXPECT_GE(PremiereColonneEncree(Centre), 3);
  EXPECT_LE(PremiereColonneEncree(Centre), 4);
  // A text that fits stays centred.
  const QImage Court =
      ImageTexte(Cellule.size(), [&](TCanevas& C) { DessinerTexte(C, Cellule, "ab", ftCentre | ftCentreVertical); });
  EXPECT_GT(PremiereColonneEncree(Court), 10);
}

TEST(DessinTexte, LEsperluetteSeDessineTelleQuelle) {
  const QRect Cellule(0, 0, 80, 20);
  const auto Largeur = [&](const char* Texte) {
    const QImage I = ImageTexte(Cellule.size(), [&](TCanevas& C) { DessinerTexte(C, Cellule, Texte, ftDroite); });
    // The text ends at the right edge, so its width is the distance from the first ink to that
    // edge.
    return Cellule.width() - PremiereColonneEncree(I);
  };
  // Taken as a mnemonic mark, the ampersand would vanish and both widths would be about equal; the
  // 4 pixels ask for a drawn character.
  EXPECT_GT(Largeur("A&B"), Largeur("AB") + 4);
}

TEST(DessinTexte, LaCelluleEstRempliePuisLeTexteRentreDeSesMarges) {
  const QRect Cellule(0, 0, 60, 20);
  const QImage Cell = ImageTexte(Cellule.size(), [&](TCanevas& C) {
    C.Pinceau.Couleur = clYellow;
    DessinerTexteCellule(C, Cellule, 5, 2, "Salle", ftGauche);
  });
  const QImage Attendue = ImageTexte(Cellule.size(), [&](TCanevas& C) {
    C.Pinceau.Couleur = clYellow;
    C.Remplir(Cellule);
    // The side margin of 5 applies left and right, the margin of 2 only at the top. The fill comes
    // before the inset, so the margins are yellow too.
    DessinerTexte(C, Cellule.adjusted(5, 2, -5, 0), "Salle", ftGauche);
  });
  EXPECT_EQ(Cell, Attendue);
  EXPECT_EQ(Cell.pixel(0, 0), CouleurQt(clYellow).rgb());
}

TEST(DessinTexte, UnTexteCentreVideNeFaitQueRemplir) {
  const QImage Image = ImageTexte(QSize(30, 16), [](TCanevas& C) {
    C.Pinceau.Couleur = clRed;
    DessinerTexteCentre(C, QRect(0, 0, 30, 16), "", true);
  });
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) ASSERT_EQ(Image.pixel(X, Y), CouleurQt(clRed).rgb()) << X << "," << Y;
}

// Disabled: the highlight one pixel right and down, the shadow in place, never the font's colour.
TEST(DessinTexte, UnTexteCentreInactifEstEnRelief) {
  const QRect R(0, 0, 60, 24);
  const QImage Image = ImageTexte(R.size(), [&](TCanevas& C) {
    C.Pinceau.Couleur = clGray;
    // The drawing must fill all of R: white page pixels left over would count as light and hide a
    // missing highlight.
    DessinerTexteCentre(C, R, "Lundi", false);
  });
  int Noirs = 0, Clairs = 0;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      Noirs += qGray(Image.pixel(X, Y)) < 40;
      Clairs += qGray(Image.pixel(X, Y)) > 180;  // the highlight, over a grey page
    }
  EXPECT_EQ(Noirs, 0);
  EXPECT_GT(Clairs, 0);
}

TEST(DessinTexte, ImageDeReference) {
  const int L = 90, H = 36;
  const struct {
    const char* Texte;
    std::function<void(TCanevas&, const QRect&, const char*)> Dessin;
  } Cellules[] = {
      {"Centre", [](TCanevas& C, const QRect& R, const char* T) { DessinerTexteCellule(C, R, 2, 2, T, ftCentre | ftCentreVertical); }},
      {"A droite", [](TCanevas& C, const QRect& R, const char* T) { DessinerTexteCellule(C, R, 2, 2, T, ftDroite | ftBas); }},
      {"Trop large pour la cellule", [](TCanevas& C, const QRect& R, const char* T) { DessinerTexteCellule(C, R, 0, 0, T, ftCentre | ftCentreVertical); }},
      {"Un texte sur deux lignes", [](TCanevas& C, const QRect& R, const char* T) { DessinerTexteCellule(C, R, 2, 0, T, ftGauche | ftRetourALaLigne); }},
      {"Actif centre", [](TCanevas& C, const QRect& R, const char* T) { DessinerTexteCentre(C, R, T, true); }},
      {"En relief", [](TCanevas& C, const QRect& R, const char* T) { DessinerTexteCentre(C, R, T, false); }},
  };
  const QImage Image = ImageTexte(QSize(L * 3, H * 2), [&](TCanevas& C) {
    int I = 0;
    for (const auto& Cellule : Cellules) {
      // Cells run left to right, three to a row: index 4 starts at (90, 36). Each is one pixel
      // short, which leaves a white line between neighbours.
      const QRect R((I % 3) * L, (I / 3) * H, L - 1, H - 1);
      // Indexes 4 and 5 are the DessinerTexteCentre cells, so this test depends on the order of
      // the table.
      C.Pinceau.Couleur = I >= 4 ? clBtnFace : clWindow;
      Cellule.Dessin(C, R, Cellule.Texte);
      ++I;
    }
  });
  EXPECT_TRUE(ComparerAvecReference(Image, "textes-cellules"));
}

}  // namespace essai_dessin_texte
