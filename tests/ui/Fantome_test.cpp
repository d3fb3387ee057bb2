/*
 * Checks where the ghost window goes, which colours it takes, how long it lives and how it is
 * drawn. Placement is first checked as plain arithmetic on made-up desktops, then on the real
 * window against the primary screen. The ghost is a single object shared by the whole program, so
 * each test that creates one holds a guard that frees it before the next test starts.
 */
#include "ui/Fantome.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include "platform/Boucle.h"
#include "tests/ui/EssaiUi.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_fantome {

namespace {

// The ghost freed at the end of the test, whatever it did.
struct TFantomeLibere {
  // Runs after a failed ASSERT too, which returns from the test early. Freeing when no ghost is
  // left is allowed, so a test may also free it itself.
  ~TFantomeLibere() { LibererFantome(); }
};

QRect Bureau() { return QGuiApplication::primaryScreen()->geometry(); }

}  // namespace

// A bubble goes 3 pixels right of and below the point and stays 3 pixels inside the desktop, even
// with Borner false: at x 790, 793 + 60 would pass 797, so x becomes 737. A drag ghost rises by
// three quarters of its height instead: 100 - 15 = 85. Without Borner its y is held within 0 to
// 580, with it within 3 to 577, so 5 - 15 = -10 gives 0 or 3.
TEST(Fantome, PositionSelonLesTroisRegles) {
  const QRect D(0, 0, 800, 600);
  const QSize T(60, 20);
  const struct {
    const char* Cas;
    QPoint Point;
    bool Bulle, Borner;
    QPoint Attendue;
  } Cas[] = {
      {"bulle au large", {100, 100}, true, false, {103, 103}},
      {"bulle au bord droit", {790, 100}, true, false, {800 - 3 - 60, 103}},
      {"bulle au bord bas", {100, 595}, true, false, {103, 600 - 3 - 20}},
      {"point a gauche du bureau", {-50, 100}, true, false, {3, 103}},
      {"point au-dessus du bureau", {100, -10}, true, false, {103, 3}},
      {"fantome: trois quarts de sa hauteur au-dessus", {100, 100}, false, false, {103, 85}},
      {"fantome pres du haut", {100, 5}, false, false, {103, 0}},
      {"fantome sous le bas", {100, 700}, false, false, {103, 580}},
      {"fantome borne", {100, 5}, false, true, {103, 3}},
      {"fantome borne en bas", {100, 700}, false, true, {103, 577}},
  };
  for (const auto& C : Cas) EXPECT_EQ(PositionFantome(D, C.Point, T, C.Bulle, C.Borner), C.Attendue) << C.Cas;
  // The geometry of another screen, left of the first.
  EXPECT_EQ(PositionFantome(QRect(-1024, 0, 1024, 768), {-10, 10}, T, true, true), QPoint(-1024 + 1024 - 63, 13));
}

TEST(Fantome, FantomeDeGlissementRougeOuVertTexteBlancMarineSurLaListe) {
  TFantomeLibere Garde;
  const PoliceKy PoliceListe{"Arial", 12, false, clBlack};
  TFantome* F = CreerFantomeGlissement(QSize(64, 24), PoliceListe, true);
  ASSERT_EQ(F, Fantome());
  EXPECT_EQ(F->Texte(), "S\xE9lection");
  EXPECT_EQ(F->size(), QSize(64, 24));
  EXPECT_EQ(F->Couleur, clRed);
  EXPECT_EQ(F->Police.Couleur, clWhite);
  EXPECT_EQ(F->Police.Famille, "Arial");
  EXPECT_FALSE(F->Bulle || F->Encadre);
  EXPECT_TRUE(F->windowFlags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_TRUE(F->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(F->windowFlags() & Qt::FramelessWindowHint);
  // One ghost at a time: a new one hides the former at once and frees it at the next turn.
  const QPointer<TFantome> Ancien(F);
  F->show();
  F = CreerFantomeGlissement(QSize(64, 24), PoliceListe, false);
  // The former ghost must still exist here, as the next line reads it; the ASSERT stops the test
  // before a null pointer is used.
  ASSERT_FALSE(Ancien.isNull());
  EXPECT_FALSE(Ancien->isVisible());
  EXPECT_TRUE(plateforme::BoucleCourante()->PomperEtAttendre([&] { return Ancien.isNull(); }, 60000));
  EXPECT_EQ(F, Fantome());
  EXPECT_EQ(F->Couleur, clGreen);
  TCouleur Fond, Texte;
  CouleursFantomeParDefaut(true, true, Fond, Texte);
  EXPECT_EQ(Fond, clNavy);
  EXPECT_EQ(Texte, clWhite);
  CouleursFantomeParDefaut(true, false, Fond, Texte);
  // Red is the lowest byte of a TCouleur, so 0x0000FF is red.
  EXPECT_EQ(Fond, 0x0000FF);
  CouleursFantomeParDefaut(false, false, Fond, Texte);
  EXPECT_EQ(Fond, 0x008000);
  LibererFantome();
  EXPECT_EQ(Fantome(), nullptr);
  LibererFantome();  // none: nothing
}

TEST(Fantome, ColorerFantomeLigneJauneDedansRougeDehors) {
  TFantomeLibere Garde;
  TFantome* F = CreerFantomeGlissement(QSize(64, 24), PoliceKy{}, false);
  ColorerFantomeLigne(QPoint(200, 200), QPoint(10, 10), 100, 50);
  EXPECT_EQ(F->Couleur, clYellow);
  EXPECT_EQ(F->Police.Couleur, clBlack);
  EXPECT_TRUE(F->isVisible());
  // Colouring also shows and places the ghost: 3 to the right, and up by 18, three quarters of its
  // height of 24.
  EXPECT_EQ(F->pos(), QPoint(203, 200 - 18));
  // The limits themselves are outside: x 100 for a width of 100, y 50 for a height of 50.
  for (const QPoint Dehors : {QPoint(100, 10), QPoint(-1, 10), QPoint(10, 50), QPoint(10, -1)}) {
    ColorerFantomeLigne(QPoint(200, 200), Dehors, 100, 50);
    EXPECT_EQ(F->Couleur, clRed);
    EXPECT_EQ(F->Police.Couleur, clWhite);
  }
}

TEST(Fantome, UneBulleAuBordDroitResteATroisPixelsDuBord) {
  TFantomeLibere Garde;
  TFantome* B = CreerBulle(QSize(64, 24), "Heures de cours par semaine");
  EXPECT_TRUE(B->Bulle);
  EXPECT_EQ(B->Couleur, 0xE1FFFF);
  EXPECT_EQ(B->Police.Couleur, clBlack);
  // Wrapped within the cell's width, then fitted to the text.
  EXPECT_LE(B->width(), 64 + 6);
  // Taller than the 24 pixels asked for, which shows that the text took more than one line.
  EXPECT_GT(B->height(), 24);
  const QRect D = Bureau();
  // QRect::right() is the last column inside the screen. The point is two columns before it, so
  // the usual offset of 3 would leave the screen; the bubble is pushed back until three columns
  // stay free.
  PlacerFantome(QPoint(D.right() - 2, D.top() + 40), false);
  EXPECT_EQ(B->geometry().right(), D.right() - 3);
  EXPECT_EQ(B->y(), D.top() + 43);
  PlacerFantome(QPoint(D.right() - 2, D.bottom() - 2), true);
  EXPECT_EQ(B->geometry().bottom(), D.bottom() - 3);
}

TEST(Fantome, ImagesDeReference) {
  TFantomeLibere Garde;
  const PoliceKy PoliceListe{"Arial", 12, false, clBlack};
  // Three ghosts of 64 pixels at steps of 70, with 6 white pixels after each.
  QImage Trois(3 * 70, 24, QImage::Format_ARGB32);
  Trois.fill(Qt::white);
  {
    // The inner block ends the painter before the image is compared.
    QPainter Peintre(&Trois);
    int X = 0;
    for (const auto& [Suppression, DansListe] : {std::pair{true, false}, {false, false}, {true, true}}) {
      TFantome* F = CreerFantomeGlissement(QSize(64, 24), PoliceListe, Suppression);
      TCouleur Fond, Texte;
      CouleursFantomeParDefaut(Suppression, DansListe, Fond, Texte);
      F->Colorer(Fond, Texte);
      Peintre.drawImage(X, 0, F->grab().toImage());
      X += 70;
    }
  }
  EXPECT_TRUE(ComparerAvecReference(Trois, "fantomes"));
  TFantome* B = CreerBulle(QSize(64, 24), "Heures de cours par semaine");
  EXPECT_TRUE(ComparerAvecReference(*B, "fantome-bulle"));
}

}  // namespace essai_fantome
