/*
 * Draws small pictures through TCanevas and compares them with expected ones, then checks the
 * font, colour and text conversions that drawing rests on. DessinEssai builds one picture for two
 * tests: one compares it with its stored reference, the other spoils a copy and expects the
 * comparison to fail and leave two images on disk. The tolerance test pins down how much
 * difference ComparerImages accepts. The remaining tests are tables or short lists of inputs with
 * their expected results.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <filesystem>

#include "tests/ui/EssaiUi.h"
#include "ui/Canevas.h"
#include "ui/ImagesDessinees.h"
#include "ui/TexteQt.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_canevas {

namespace {

// One drawing of each thing the canvas does, on 120 by 48 pixels.
QImage DessinEssai() {
  QImage Image(120, 48, QImage::Format_ARGB32);
  Image.fill(CouleurQt(clWindow));
  TCanevas Canevas(&Image);
  Canevas.Pinceau.Couleur = clBtnFace;
  Canevas.Remplir(QRect(0, 0, 120, 20));
  Canevas.Pinceau.Couleur = clHighlight;
  Canevas.Cadre(QRect(2, 2, 30, 16));
  Canevas.Crayon.Couleur = clBtnShadow;
  Canevas.Crayon.Epaisseur = 2;
  Canevas.Pinceau.Couleur = clYellow;
  Canevas.Rectangle(QRect(36, 2, 24, 16));
  // Pen and brush settings stay on the canvas until changed. Without the return to width 1, the
  // red lines below would be drawn 2 pixels thick.
  Canevas.Crayon.Epaisseur = 1;
  Canevas.Crayon.Couleur = clRed;
  Canevas.DeplacerVers(64, 2);
  Canevas.LigneVers(84, 17);
  Canevas.LigneVers(100, 2);
  Canevas.Dessiner(102, 2, *ImageDessinee("COCHEVERTE"));
  Canevas.Pinceau.Couleur = clWindow;
  // The space after \xE9 also ends the hexadecimal escape, which would otherwise take in the
  // letters A, B and C as further digits.
  Canevas.Texte(2, 22, "\xC9t\xE9 ABC");  // "Été ABC" in Windows-1252
  Canevas.Police.Gras = true;
  Canevas.Police.Couleur = clBlue;
  Canevas.TexteDans(QRect(60, 22, 58, 24), "Cours", Qt::AlignRight | Qt::AlignVCenter);
  return Image;
}

}  // namespace

TEST(Canevas, DessinCommeSaReference) { EXPECT_TRUE(ComparerAvecReference(DessinEssai(), "canevas")); }

TEST(Canevas, UnDessinChangeEchoueEtEcritSesDeuxImages) {
  QImage Change = DessinEssai();
  {
    // The comparison accepts 0.5 % of differing pixels, here 28 of 5760, so a square of 100 is
    // well past it.
    TCanevas Canevas(&Change);
    Canevas.Pinceau.Couleur = clLime;
    Canevas.Remplir(QRect(4, 30, 10, 10));  // 100 of 5760 pixels: 1.7 %
  }
  const std::filesystem::path Obtenu = DossierObtenus() / "canevas-change.png";
  const std::filesystem::path Difference = DossierObtenus() / "canevas-change-difference.png";
  // Files left by an earlier run would let the checks below pass without anything being written.
  std::filesystem::remove(Obtenu);
  std::filesystem::remove(Difference);
  const testing::AssertionResult Resultat = ComparerImages(Change, DessinEssai(), "canevas-change");
  EXPECT_FALSE(Resultat);
  EXPECT_NE(std::string(Resultat.message()).find(Obtenu.string()), std::string::npos) << Resultat.message();
  EXPECT_NE(std::string(Resultat.message()).find(Difference.string()), std::string::npos) << Resultat.message();
  QImage Ecarts(QString::fromStdString(Difference.string()));
  ASSERT_FALSE(Ecarts.isNull());
  // The difference image keeps the coordinates of the compared ones and marks a differing pixel in
  // pure red; (5,31) lies inside the lime square.
  EXPECT_EQ(QColor(Ecarts.pixel(5, 31)), QColor(255, 0, 0));
  EXPECT_EQ(QImage(QString::fromStdString(Obtenu.string())).size(), Change.size());
}

// The tolerance of the comparison: what font rasterisation may change passes, more fails.
TEST(Canevas, ToleranceDeLaComparaison) {
  const struct {
    int Ecart;     // added to the red channel
    int Pixels;    // of the 100 by 100
    bool Accepte;
  } Cas[] = {
      {32, 10000, true},  // every pixel, each within the channel's tolerance
      {33, 50, true},     // 0.5 %
      {33, 51, false},
      {200, 60, false},
  };
  QImage Reference(100, 100, QImage::Format_ARGB32);
  Reference.fill(QColor(100, 100, 100));
  for (const auto& C : Cas) {
    QImage Obtenue = Reference;
    // Pixels are changed row by row: 51 of them are columns 0 to 50 of row 0. The cap keeps the
    // channel within a byte, so the row with 200 ends at 255, a real gap of 155.
    for (int I = 0; I < C.Pixels; ++I) Obtenue.setPixel(I % 100, I / 100, qRgb(std::min(100 + C.Ecart, 255), 100, 100));
    EXPECT_EQ(static_cast<bool>(ComparerImages(Obtenue, Reference, "tolerance")), C.Accepte) << C.Ecart << " " << C.Pixels;
  }
  EXPECT_FALSE(ComparerImages(Reference.copy(0, 0, 100, 99), Reference, "tolerance")) << "sizes differ";
}

TEST(Police, SubstitutionsDeNotreTable) {
  const struct {
    const char* Famille;
    const char* Qt;
  } Cas[] = {
      {"Arial", "Liberation Sans"},
      {"System", "Liberation Sans"},
      {"MS Sans Serif", "Liberation Sans"},
      {"Liberation Sans", "Liberation Sans"},
      {"Courier New", "Courier New"},  // not ours to substitute
  };
  for (const auto& C : Cas) EXPECT_EQ(FamilleQt(C.Famille), QString(C.Qt)) << C.Famille;
  // QFontInfo describes the font Qt really found, not the one asked for, so this fails where
  // Liberation Sans is not available.
  EXPECT_EQ(QFontInfo(PoliceKy{}.VersQFont()).family(), QString("Liberation Sans"));
  EXPECT_EQ(QFontInfo(PoliceKy{}.VersQFont()).pixelSize(), 12);
  static_assert(PoliceKy::PixelsDePoints(8) == 11 && PoliceKy::PixelsDePoints(9) == 12 && PoliceKy::PixelsDePoints(12) == 16);
}

TEST(Couleurs, SystemeEtQt) {
  // Red sits in the low byte: 0x00030201 is red 1, green 2, blue 3. Symbolic colours are resolved
  // to such a value first, and index 99 comes out black.
  const struct {
    TCouleur Couleur;
    QColor Qt;
  } Cas[] = {
      {clBtnFace, QColor(0xF0, 0xF0, 0xF0)}, {clHighlight, QColor(0x00, 0x67, 0xC0)},
      {clBtnShadow, QColor(0xA0, 0xA0, 0xA0)}, {clWindow, QColor(0xFF, 0xFF, 0xFF)},
      {clWindowText, QColor(0, 0, 0)},         {clGrayText, QColor(0x6D, 0x6D, 0x6D)},
      {clRed, QColor(255, 0, 0)},              {CouleurRvb(1, 2, 3), QColor(1, 2, 3)},
      {0x00030201, QColor(1, 2, 3)},           {CouleurSymbolique(99), QColor(0, 0, 0)},
  };
  for (const auto& C : Cas) EXPECT_EQ(CouleurQt(C.Couleur), C.Qt) << std::hex << C.Couleur;
  EXPECT_EQ(CouleurQt(clNone).alpha(), 0);
  EXPECT_EQ(CouleursSysteme(clHighlight), 0xC06700);
  EXPECT_EQ(DepuisCouleurQt(QColor(1, 2, 3)), 0x030201);
}

// The text written on a row's own colour: black on the light ones, white on the dark ones (the served
// planning's navy row among them), the turn where both contrast alike.
TEST(Couleurs, TexteLisibleSurLeFond) {
  const struct {
    TCouleur Fond;
    TCouleur Texte;
  } Cas[] = {
      {clWindow, clWindowText},     {clBtnFace, clWindowText},      {CouleurRvb(225, 225, 225), clWindowText},
      {CouleurRvb(153, 255, 153), clWindowText}, {clYellow, clWindowText},
      {clNavy, clHighlightText},    {clHighlight, clHighlightText}, {clBlack, clHighlightText},
      {CouleurRvb(0, 153, 0), clWindowText},  // green (0,153,0): 5.6:1 with black, 3.8:1 with white
      {clMaroon, clHighlightText},  {clGray, clWindowText},
  };
  for (const auto& C : Cas) EXPECT_EQ(TexteLisibleSur(C.Fond), C.Texte) << std::hex << C.Fond;
}

TEST(TexteQt, PageDeCodeAuxBords) {
  EXPECT_EQ(VersQString("\xC9t\xE9 \x80 \x9C"), QString::fromUtf8("Été € œ"));
  EXPECT_EQ(DepuisQString(QString::fromUtf8("Été € œ")), "\xC9t\xE9 \x80 \x9C");
  // The three bytes are one character in UTF-8, so one question mark comes back, not three.
  EXPECT_EQ(DepuisQString(QString::fromUtf8("\xE6\x97\xA5")), "?");  // a character the page lacks
  EXPECT_EQ(VersQString(""), QString());
}

}  // namespace essai_canevas
