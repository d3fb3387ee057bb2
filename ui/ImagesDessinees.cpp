/*
 * Draws the program's pictures and cursors with QPainter, from fixed pixel coordinates, when they
 * are first asked for. Two tables tie the names to their drawings: Images gives a size and a
 * routine, Curseurs a kind of drawing that DessinerCurseur interprets. ImageDessinee searches its
 * store, then the two tables, draws on a transparent image and keeps the result for the rest of
 * the run. The store takes no lock, so requests must not run concurrently. Pen and brush stay set
 * on the painter between helpers, so the order of calls inside a routine matters.
 */
#include "ui/ImagesDessinees.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <functional>
#include <map>
#include <string>

namespace {

// How a cursor is drawn over the common arrow (or instead of it).
enum class TypeDessinCurseur {
  DoubleClic, ClicDroit, PoigneeBas, PoigneeHaut, PoigneeVerticale, PoigneeDroite, PoigneeGauche,
  PoigneeHorizontale, Deplacer, Ranger, Detruire, Absence, Retard, Exclu, SensInterdit, Pinceau,
  ClicLong, CreationCours,
};

struct TypeCurseurDessine {
  // The last two values of a row follow the drawing: (1, 1) is the arrow's tip, (15, 15) the
  // middle of the disc and (2, 29) the end of the bristles. Moving a shape means changing them
  // too.
  TypeCurseurProgramme Curseur;
  TypeDessinCurseur Dessin;
  QRgb Couleur;  // the brush's paint
};

// The first value of a row is not its rank: it passes from 24 to 26, so the twenty-fifth row
// carries 26.
constexpr TypeCurseurDessine Curseurs[] = {
    {{1, "CurseurDoubleClic", 1, 1}, TypeDessinCurseur::DoubleClic, 0},
    {{2, "CurseurClicDroit", 1, 1}, TypeDessinCurseur::ClicDroit, 0},
    {{3, "CurseurFlecheAvecPoigneeVersLeBas", 1, 1}, TypeDessinCurseur::PoigneeBas, 0},
    {{4, "CurseurFlecheAvecPoigneeVersLeHaut", 1, 1}, TypeDessinCurseur::PoigneeHaut, 0},
    {{5, "CurseurFlecheAvecPoigneeDoubleVerticale", 1, 1}, TypeDessinCurseur::PoigneeVerticale, 0},
    {{6, "CurseurFlecheAvecPoigneeVersLaDroite", 1, 1}, TypeDessinCurseur::PoigneeDroite, 0},
    {{7, "CurseurFlecheAvecPoigneeVersLaGauche", 1, 1}, TypeDessinCurseur::PoigneeGauche, 0},
    {{8, "CurseurFlecheAvecPoigneeDoubleHorizontale", 1, 1}, TypeDessinCurseur::PoigneeHorizontale, 0},
    {{9, "CurDeplacerFichier", 1, 1}, TypeDessinCurseur::Deplacer, 0},
    {{10, "CurRangerFichier", 1, 1}, TypeDessinCurseur::Ranger, 0},
    {{11, "CurDetruireFichier", 1, 1}, TypeDessinCurseur::Detruire, 0},
    {{12, "CurSignalerAbsence", 1, 1}, TypeDessinCurseur::Absence, 0},
    {{13, "CurSignalerRetard", 1, 1}, TypeDessinCurseur::Retard, 0},
    {{14, "CurSignalerExclu", 1, 1}, TypeDessinCurseur::Exclu, 0},
    {{15, "CurseurSensInterdit", 15, 15}, TypeDessinCurseur::SensInterdit, 0},
    {{16, "CurseurPinceau", 2, 29}, TypeDessinCurseur::Pinceau, qRgb(0, 0, 0)},
    {{17, "CurseurPinceauBleu", 2, 29}, TypeDessinCurseur::Pinceau, qRgb(0, 0, 255)},
    {{18, "CurseurPinceauMagenta", 2, 29}, TypeDessinCurseur::Pinceau, qRgb(255, 0, 255)},
    {{19, "CurseurPinceauViolet", 2, 29}, TypeDessinCurseur::Pinceau, qRgb(128, 0, 128)},
    {{20, "CurseurPinceauBleuClair", 2, 29}, TypeDessinCurseur::Pinceau, qRgb(0, 255, 255)},
    {{21, "CurseurPinceauOrange", 2, 29}, TypeDessinCurseur::Pinceau, qRgb(255, 128, 0)},
    {{22, "CurseurPinceauRouge", 2, 29}, TypeDessinCurseur::Pinceau, qRgb(255, 0, 0)},
    {{23, "CurseurPinceauVert", 2, 29}, TypeDessinCurseur::Pinceau, qRgb(0, 160, 0)},
    {{24, "CurseurCliclong", 1, 1}, TypeDessinCurseur::ClicLong, 0},
    {{26, "CurseurCreationCours", 1, 1}, TypeDessinCurseur::CreationCours, 0},
};

const QColor Noir(0, 0, 0);
const QColor Blanc(255, 255, 255);
const QColor Rouge(220, 0, 0);
const QColor Vert(0, 150, 0);
const QColor Bleu(0, 90, 200);
const QColor Gris(128, 128, 128);

// Both settings remain after the call: Document draws its text lines with the pen left by this
// one, and a later shape inherits them unless it sets its own.
void Contour(QPainter& P, const QColor& Trait, const QColor& Fond) {
  P.setPen(QPen(Trait, 1));
  P.setBrush(Fond);
}

// The common arrow, its tip at (1, 1).
void Fleche(QPainter& P) {
  const QPolygon Forme({{1, 1}, {1, 17}, {5, 13}, {8, 20}, {10, 19}, {7, 12}, {12, 12}});
  Contour(P, Noir, Blanc);
  P.drawPolygon(Forme);
}

// A small arrow head pointing to (X, Y) from the direction (DX, DY).
void Pointe(QPainter& P, int X, int Y, int DX, int DY) {
  // (DX, DY) must be a unit step along one axis. For the tip (22, 30) and direction (0, 1), the
  // base corners are (25, 27) and (19, 27): three pixels back and three to each side.
  const QPolygon Forme({{X, Y}, {X - 3 * DX + 3 * DY, Y - 3 * DY + 3 * DX}, {X - 3 * DX - 3 * DY, Y - 3 * DY - 3 * DX}});
  Contour(P, Noir, Noir);
  P.drawPolygon(Forme);
}

// The top right corner is cut from (X + 7, Y) to (X + 10, Y + 3), and the two lines of text fall
// below the cut.
void Document(QPainter& P, int X, int Y) {
  Contour(P, Noir, Blanc);
  P.drawPolygon(QPolygon({{X, Y}, {X + 7, Y}, {X + 10, Y + 3}, {X + 10, Y + 12}, {X, Y + 12}}));
  P.drawLine(X + 2, Y + 5, X + 8, Y + 5);
  P.drawLine(X + 2, Y + 8, X + 8, Y + 8);
}

// The disc is centred on (23, 23), the point from which the hands of the Retard cursor start.
void Pastille(QPainter& P, const QColor& Couleur) {
  Contour(P, Noir, Couleur);
  P.drawEllipse(QRect(17, 17, 12, 12));
}

// A handle across the arrow's corner with its heads: Suivant points down or right, Precedent up or
// left. The horizontal handle is the vertical one mirrored over the diagonal.
void Poignee(QPainter& P, bool Verticale, bool Suivant, bool Precedent) {
  // Swapping the coordinates gives the mirror image. Verticale names the direction of the heads,
  // not of the bar: the vertical handle has a flat bar from (16, 21) to (27, 23), the horizontal
  // one an upright bar from (21, 16) to (23, 27).
  const auto Point = [Verticale](int A, int B) { return Verticale ? QPoint(A, B) : QPoint(B, A); };
  Contour(P, Noir, Gris);
  P.drawRect(QRect(Point(16, 21), Point(27, 23)));
  // Sens goes through the same swap as the points, becoming (1, 0) for a horizontal handle, so the
  // heads turn with the bar.
  const QPoint Bas = Point(22, 30), Haut = Point(22, 15), Sens = Point(0, 1);
  if (Suivant) Pointe(P, Bas.x(), Bas.y(), Sens.x(), Sens.y());
  if (Precedent) Pointe(P, Haut.x(), Haut.y(), -Sens.x(), -Sens.y());
}

void DessinerCurseur(QPainter& P, const TypeCurseurDessine& C) {
  // These two kinds replace the arrow; the others are drawn over it, to its lower right. No
  // antialiasing is asked for in this routine, which keeps the edges on whole pixels.
  if (C.Dessin != TypeDessinCurseur::SensInterdit && C.Dessin != TypeDessinCurseur::Pinceau) Fleche(P);
  switch (C.Dessin) {
    case TypeDessinCurseur::DoubleClic:
      P.setBrush(Qt::NoBrush);
      P.setPen(QPen(Noir, 1));
      P.drawEllipse(QPoint(22, 22), 3, 3);
      P.drawEllipse(QPoint(22, 22), 7, 7);
      break;
    case TypeDessinCurseur::ClicDroit:
      Contour(P, Noir, Blanc);
      P.drawRoundedRect(QRect(17, 14, 11, 16), 4, 4);
      P.setBrush(Noir);
      // Fills the upper right of the mouse body, the button meant; drawn after the body, which
      // would otherwise cover it.
      P.drawRect(QRect(23, 14, 5, 6));
      break;
    case TypeDessinCurseur::PoigneeBas:
      Poignee(P, true, true, false);
      break;
    case TypeDessinCurseur::PoigneeHaut:
      Poignee(P, true, false, true);
      break;
    case TypeDessinCurseur::PoigneeVerticale:
      Poignee(P, true, true, true);
      break;
    case TypeDessinCurseur::PoigneeDroite:
      Poignee(P, false, true, false);
      break;
    case TypeDessinCurseur::PoigneeGauche:
      Poignee(P, false, false, true);
      break;
    case TypeDessinCurseur::PoigneeHorizontale:
      Poignee(P, false, true, true);
      break;
    case TypeDessinCurseur::Deplacer:
      Document(P, 17, 17);
      break;
    case TypeDessinCurseur::Ranger:
      Contour(P, Noir, QColor(240, 200, 80));
      P.drawRect(QRect(15, 20, 15, 10));
      P.drawRect(QRect(15, 17, 6, 3));
      break;
    case TypeDessinCurseur::Detruire:
      Document(P, 17, 17);
      // The cross comes after the page so that it lies on top, and its 2-pixel pen replaces the
      // one Document left.
      P.setPen(QPen(Rouge, 2));
      P.drawLine(16, 16, 29, 30);
      P.drawLine(29, 16, 16, 30);
      break;
    case TypeDessinCurseur::Absence:
      Pastille(P, Rouge);
      break;
    case TypeDessinCurseur::Retard:
      Pastille(P, QColor(255, 150, 0));
      P.setPen(QPen(Noir, 1));
      P.drawLine(23, 23, 23, 19);
      P.drawLine(23, 23, 26, 23);
      break;
    case TypeDessinCurseur::Exclu:
      Pastille(P, Blanc);
      P.setPen(QPen(Noir, 2));
      P.drawLine(19, 27, 27, 19);
      break;
    case TypeDessinCurseur::SensInterdit:
      Contour(P, Noir, Rouge);
      P.drawEllipse(QRect(3, 3, 25, 25));
      // fillRect uses neither pen nor brush, so the white bar has no black outline.
      P.fillRect(QRect(8, 13, 16, 5), Blanc);
      break;
    case TypeDessinCurseur::Pinceau:
      // The handle from the top right, the bristles in the paint's colour at the hot spot.
      Contour(P, Noir, QColor(200, 150, 80));
      P.drawPolygon(QPolygon({{28, 1}, {31, 4}, {15, 20}, {12, 17}}));
      Contour(P, Noir, Gris);
      // Each piece of the brush starts on the edge where the former one ends: (12, 17)-(15, 20)
      // joins handle and ferrule, (9, 20)-(12, 23) ferrule and bristles. Moving one piece alone
      // opens a gap.
      P.drawPolygon(QPolygon({{12, 17}, {15, 20}, {12, 23}, {9, 20}}));
      Contour(P, Noir, QColor(C.Couleur));
      P.drawPolygon(QPolygon({{9, 20}, {12, 23}, {2, 29}, {3, 26}}));
      break;
    case TypeDessinCurseur::ClicLong:
      Contour(P, Noir, Blanc);
      P.drawEllipse(QRect(16, 16, 13, 13));
      P.setPen(QPen(Noir, 1));
      P.drawLine(22, 22, 22, 18);
      P.drawLine(22, 22, 26, 22);
      break;
    case TypeDessinCurseur::CreationCours:
      Contour(P, Noir, Vert);
      P.drawRect(QRect(17, 17, 12, 12));
      // Two bars of 3 by 9 crossing at pixel (23, 23) make the plus.
      P.fillRect(QRect(22, 19, 3, 9), Blanc);
      P.fillRect(QRect(19, 22, 9, 3), Blanc);
      break;
  }
}

// A white glyph on a disc: the "i" of information or the "?" of a question.
void Disque(QPainter& P, const QColor& Couleur, bool Question) {
  P.setRenderHint(QPainter::Antialiasing);
  Contour(P, Couleur.darker(140), Couleur);
  // The disc runs from 2.5 to 45.5, so its centre is (24, 24) in the 48-pixel picture; the glyphs
  // below are laid out around x = 24.
  P.drawEllipse(QRectF(2.5, 2.5, 43, 43));
  P.setPen(Qt::NoPen);
  P.setBrush(Blanc);
  if (!Question) {
    P.drawEllipse(QRectF(20.5, 9, 7, 7));
    P.drawRoundedRect(QRectF(20.5, 19, 7, 20), 2, 2);
    return;
  }
  QPainterPath Crochet;
  Crochet.moveTo(15, 18);
  // The first curve arches from (15, 18) to (33, 18), rising to y = 10.5 at its middle; the second
  // comes back to the axis and ends going straight down at (24, 31). With the flat cap the stroke
  // stops there, leaving 3 pixels above the dot at 34.
  Crochet.cubicTo(15, 8, 33, 8, 33, 18);
  Crochet.cubicTo(33, 24, 24, 24, 24, 31);
  // Without this the path would be closed and filled in white, and the hook would become a blob.
  P.setBrush(Qt::NoBrush);
  P.setPen(QPen(Blanc, 6, Qt::SolidLine, Qt::FlatCap));
  P.drawPath(Crochet);
  P.setPen(Qt::NoPen);
  P.setBrush(Blanc);
  P.drawEllipse(QRectF(20.5, 34, 7, 7));
}

void Sablier(QPainter& P, const QRectF& R) {
  P.setRenderHint(QPainter::Antialiasing);
  const double X = R.x(), Y = R.y(), L = R.width(), H = R.height();
  Contour(P, Noir, QColor(230, 230, 230));
  // The outline narrows at half height to a neck of L / 6. For the rectangle (62, 44, 44, 80) the
  // neck is centred on (84, 84) and about 7 pixels wide.
  P.drawPolygon(QPolygonF({{X, Y}, {X + L, Y}, {X + L / 2 + L / 12, Y + H / 2}, {X + L, Y + H}, {X, Y + H},
                           {X + L / 2 - L / 12, Y + H / 2}}));
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(230, 180, 60));
  // The sand left above starts at a quarter of the height and ends in the neck; the heap below
  // peaks at three quarters and stops 2 pixels above the bottom. In the same rectangle these are
  // (73, 64), (95, 64), (84, 84), then (84, 104), (100.5, 122), (67.5, 122).
  P.drawPolygon(QPolygonF({{X + L / 4, Y + H / 4}, {X + 3 * L / 4, Y + H / 4}, {X + L / 2, Y + H / 2}}));
  P.drawPolygon(QPolygonF({{X + L / 2, Y + 3 * H / 4}, {X + 7 * L / 8, Y + H - 2}, {X + L / 8, Y + H - 2}}));
}

void Patience2(QPainter& P) {
  Sablier(P, QRectF(1.5, 1.5, 16, 29));
  // Three dots of progress beside it.
  P.setBrush(Bleu);
  // The dots have no outline because Sablier leaves the painter without a pen. They start at x =
  // 21, 27 and 33, the last ending at 37 in a picture 38 wide.
  for (int I = 0; I < 3; ++I) P.drawEllipse(QRectF(21 + I * 6, 14, 4, 4));
}

void FenetrePatience(QPainter& P) {
  P.setRenderHint(QPainter::Antialiasing);
  Contour(P, QColor(60, 60, 60), QColor(245, 245, 245));
  P.drawEllipse(QRectF(4.5, 4.5, 159, 159));
  P.setPen(QPen(QColor(60, 60, 60), 3));
  for (int Heure = 0; Heure < 12; ++Heure) {
    // Each mark is drawn as if at noon, then turned by 30 degrees an hour about the centre (84,
    // 84). Without save and restore the translations and rotations would add up from one hour to
    // the next.
    P.save();
    P.translate(84, 84);
    P.rotate(Heure * 30.0);
    P.drawLine(0, -70, 0, -62);
    P.restore();
  }
  Sablier(P, QRectF(62, 44, 44, 80));
}

// The wide wait picture of the zip window: the base's pages going through the hourglass into the
// archive.
void PatienceElargi(QPainter& P) {
  P.setRenderHint(QPainter::Antialiasing);
  Contour(P, QColor(60, 60, 60), QColor(245, 245, 245));
  P.drawRoundedRect(QRectF(1.5, 1.5, 161, 100), 8, 8);
  // Three pages of the base.
  for (int I = 2; I >= 0; --I) {
    Contour(P, Gris, Blanc);
    P.drawRect(QRectF(12.5 + I * 5, 22.5 + I * 5, 30, 40));
  }
  P.setPen(QPen(Bleu, 2));
  for (int L = 0; L < 4; ++L) P.drawLine(QPointF(28, 40 + L * 7), QPointF(47, 40 + L * 7));
  Sablier(P, QRectF(66.5, 26.5, 30, 52));
  // The archive: a box tied with its zip.
  Contour(P, QColor(0, 100, 0), QColor(40, 180, 40));
  P.drawRoundedRect(QRectF(110.5, 28.5, 42, 48), 4, 4);
  P.setPen(QPen(QColor(230, 180, 60), 3));
  P.drawLine(QPointF(131.5, 30), QPointF(131.5, 75));
  P.setPen(QPen(Noir, 1));
  // Six teeth, from y = 34 to 69 in steps of 7, each centred on the zip's line at x = 131.5.
  for (int D = 0; D < 6; ++D) P.drawLine(QPointF(128, 34 + D * 7), QPointF(135, 34 + D * 7));
}

// The two arrows mirror each other about x = 8: every x becomes 16 - x, so the tip at 1.5 goes to
// 14.5. A change to one shape has to be carried over to the other.
void CreationFleche(QPainter& P, bool Gauche) {
  P.setRenderHint(QPainter::Antialiasing);
  Contour(P, QColor(0, 100, 0), QColor(40, 180, 40));
  if (Gauche)
    P.drawPolygon(QPolygonF({{1.5, 8}, {7.5, 2.5}, {7.5, 5.5}, {14.5, 5.5}, {14.5, 10.5}, {7.5, 10.5}, {7.5, 13.5}}));
  else
    P.drawPolygon(QPolygonF({{14.5, 8}, {8.5, 2.5}, {8.5, 5.5}, {1.5, 5.5}, {1.5, 10.5}, {8.5, 10.5}, {8.5, 13.5}}));
}

void CreationPlus(QPainter& P) {
  P.fillRect(QRect(6, 2, 4, 12), Vert);
  P.fillRect(QRect(2, 6, 12, 4), Vert);
}

// The tip is at the top for Montant and at the bottom otherwise; the two triangles mirror each
// other about y = 8, 4.5 becoming 11.5.
void CurseurTri(QPainter& P, bool Montant) {
  P.setRenderHint(QPainter::Antialiasing);
  Contour(P, QColor(80, 80, 80), QColor(160, 160, 160));
  if (Montant)
    P.drawPolygon(QPolygonF({{8, 4.5}, {13.5, 11.5}, {2.5, 11.5}}));
  else
    P.drawPolygon(QPolygonF({{8, 11.5}, {13.5, 4.5}, {2.5, 4.5}}));
}

void CocheVerte(QPainter& P) {
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(Vert, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  P.drawPolyline(QPolygonF({{2.5, 8.5}, {6.5, 12.5}, {13.5, 3.5}}));
}

void CadenasRouge(QPainter& P) {
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(Rouge.darker(130), 2));
  P.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: 180 * 16 is
  // the upper half. The arc ends at y = 6.5, and the two short lines carry it down to 8, where the
  // body painted afterwards covers their ends.
  P.drawArc(QRectF(4, 1.5, 8, 10), 0, 180 * 16);
  P.drawLine(QPointF(4, 6.5), QPointF(4, 8));
  P.drawLine(QPointF(12, 6.5), QPointF(12, 8));
  Contour(P, Rouge.darker(130), Rouge);
  P.drawRect(QRectF(2.5, 7.5, 11, 7));
}

void ImageRessource(QPainter& P) {
  Contour(P, Gris, Blanc);
  P.drawRect(QRect(1, 2, 13, 11));
  // The sun and the hill are filled without an outline; the grey pen of the frame would otherwise
  // run round them.
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(255, 200, 0));
  P.drawEllipse(QRect(9, 4, 3, 3));
  P.setBrush(Vert);
  P.drawPolygon(QPolygon({{2, 13}, {6, 7}, {10, 13}}));
}

// The eight steps of the clock the progress animations turn: the hand an eighth of a turn further
// at each step, from noon.
void Horloge(QPainter& P, int Etape) {
  P.setRenderHint(QPainter::Antialiasing);
  Contour(P, QColor(60, 60, 60), QColor(250, 250, 235));
  P.drawEllipse(QRectF(1.5, 1.5, 29, 29));
  P.setPen(QPen(QColor(60, 60, 60), 1));
  for (int Heure = 0; Heure < 12; Heure += 3) {
    P.save();
    P.translate(16, 16);
    P.rotate(Heure * 30.0);
    P.drawLine(QPointF(0, -13), QPointF(0, -10.5));
    P.restore();
  }
  P.save();
  P.translate(16, 16);
  // Step 0 points to noon and step 2 to three o'clock (90 degrees). Step 7 stands at 315 degrees,
  // so going back to step 0 is one more eighth and the animation turns without a jump.
  P.rotate(Etape * 45.0);
  P.setPen(QPen(Rouge.darker(120), 2, Qt::SolidLine, Qt::RoundCap));
  P.drawLine(QPointF(0, 0), QPointF(0, -11));
  P.restore();
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(60, 60, 60));
  // The hub is drawn last, over the start of the hand.
  P.drawEllipse(QRectF(14, 14, 4, 4));
}

// The about box's banner: a week of the timetable grid, some of its slots taken, on a blue ground
// with rounded corners.
void FondEcranServeur(QPainter& P) {
  P.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset keeps the 1-pixel outline inside the 329 by 120 picture, its far edges at
  // 328.5 and 119.5.
  const QRectF Cadre(0.5, 0.5, 328, 119);
  QLinearGradient Degrade(0, 0, 0, 120);
  Degrade.setColorAt(0, QColor(30, 80, 160));
  Degrade.setColorAt(1, QColor(10, 40, 100));
  P.setPen(QPen(QColor(10, 30, 70), 1));
  P.setBrush(Degrade);
  P.drawRoundedRect(Cadre, 10, 10);
  // Six days of eight slots.
  const double X0 = 24, Y0 = 18, Largeur = 46, Hauteur = 11;
  P.setPen(QPen(QColor(150, 180, 230), 1));
  for (int Jour = 0; Jour < 6; ++Jour)
    for (int Creneau = 0; Creneau < 8; ++Creneau) {
      // A fixed arithmetic pattern, not real timetable data, so the banner is the same at each
      // drawing. Day 0, slot 0 gives 0, taken; day 1, slot 0 gives 3, free; day 1, slot 1 gives 8
      // % 7 = 1, taken.
      const bool Pris = (Jour * 3 + Creneau * 5) % 7 < 3;
      P.setBrush(Pris ? QColor(255, 200, 60) : QColor(240, 245, 255));
      P.drawRect(QRectF(X0 + Jour * Largeur, Y0 + Creneau * Hauteur, Largeur - 4, Hauteur - 2));
    }
}

// The controller: a tower with its state drawn beside it (0 stopped, 1 searched, 2 connected).
void Controleur(QPainter& P, int Etat) {
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(QColor(40, 40, 40), 1));
  P.setBrush(Etat == 0 ? QColor(150, 150, 150) : QColor(70, 110, 170));
  P.drawRoundedRect(QRectF(4.5, 4.5, 22, 38), 3, 3);
  P.setBrush(QColor(230, 230, 230));
  for (int I = 0; I < 3; ++I) P.drawRect(QRectF(8.5, 9.5 + I * 8, 14, 4));
  // State 0 also greys the tower and gets two upright bars, state 1 a magnifying glass; another
  // value falls to the last branch and is drawn as connected.
  if (Etat == 0) {
    P.setBrush(QColor(200, 40, 40));
    P.drawRect(QRectF(32.5, 14.5, 4, 18));
    P.drawRect(QRectF(40.5, 14.5, 4, 18));
  } else if (Etat == 1) {
    P.setPen(QPen(QColor(230, 140, 0), 3));
    P.setBrush(Qt::NoBrush);
    P.drawEllipse(QRectF(30, 12, 13, 13));
    P.drawLine(QPointF(41, 23), QPointF(46, 30));
  } else {
    // Yellow: it is shown on the green of the title area.
    P.setPen(QPen(QColor(255, 220, 0), 3));
    P.drawLine(QPointF(29, 24), QPointF(45, 24));
    P.setBrush(QColor(255, 240, 120));
    P.drawEllipse(QRectF(40, 19, 9, 9));
  }
}

void Voyant(QPainter& P, const QColor& Couleur) {
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(QColor(40, 40, 40), 1));
  P.setBrush(Couleur);
  P.drawEllipse(QRectF(1.5, 1.5, 13, 13));
}

// The outline is symmetrical about x = 12: down the right side to the point (12, 22), then up the
// left side to (3, 5), closed back to the top.
void Bouclier(QPainter& P) {
  P.setRenderHint(QPainter::Antialiasing);
  QPainterPath Forme;
  Forme.moveTo(12, 2);
  Forme.lineTo(21, 5);
  Forme.quadTo(21, 17, 12, 22);
  Forme.quadTo(3, 17, 3, 5);
  Forme.closeSubpath();
  P.setPen(QPen(QColor(255, 255, 255), 1.5));
  P.setBrush(QColor(0, 110, 0));
  P.drawPath(Forme);
}

// The program's icon: a server of three green racks, each with its light.
void IconeServeur(QPainter& P) {
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(QColor(0, 80, 0), 1));
  for (int i = 0; i < 3; ++i) {
    // The racks start at y = 3.5, 12.5 and 21.5 and are 7 high, leaving 2 pixels between them;
    // each light sits at mid-height, 7 + 9 * i.
    const QRectF Baie(4.5, 3.5 + i * 9, 23, 7);
    P.setBrush(QColor(0, 153, 0));
    P.drawRoundedRect(Baie, 1.5, 1.5);
    P.setBrush(QColor(153, 255, 153));
    P.drawEllipse(QPointF(23, 7 + i * 9), 1.6, 1.6);
  }
}

struct TypeImage {
  const char* Nom;
  int Largeur;
  int Hauteur;
  // A plain function pointer lets the table be constexpr; the lambdas in it convert because they
  // capture nothing.
  void (*Dessiner)(QPainter&);
};

// Nothing scales a drawing to the size given here: a smaller size cuts it, a larger one leaves an
// empty margin. Names are compared exactly, case included.
constexpr TypeImage Images[] = {
    {"PATIENCE2", 38, 32, Patience2},
    {"FENETREPATIENCE", 168, 168, FenetrePatience},
    {"PATIENCEELARGI", 164, 103, PatienceElargi},
    {"MESSAGEINFORMATION", 48, 48, [](QPainter& P) { Disque(P, QColor(0, 90, 200), false); }},
    {"MESSAGECONFIRMATION", 48, 48, [](QPainter& P) { Disque(P, QColor(0, 90, 200), true); }},
    {"MESSAGEAIDE", 48, 48, [](QPainter& P) { Disque(P, QColor(0, 140, 70), true); }},
    {"CREATIONGAUCHE", 16, 16, [](QPainter& P) { CreationFleche(P, true); }},
    {"CREATIONDROITE", 16, 16, [](QPainter& P) { CreationFleche(P, false); }},
    {"CREATIONPLUS", 16, 16, CreationPlus},
    {"CURSEURTRI1", 16, 16, [](QPainter& P) { CurseurTri(P, true); }},
    {"CURSEURTRI2", 16, 16, [](QPainter& P) { CurseurTri(P, false); }},
    {"COCHEVERTE", 16, 16, CocheVerte},
    {"CADENASROUGE", 16, 16, CadenasRouge},
    {"IMAGERESSOURCE", 16, 16, ImageRessource},
    {"CLOCK1", 32, 32, [](QPainter& P) { Horloge(P, 0); }},
    {"CLOCK2", 32, 32, [](QPainter& P) { Horloge(P, 1); }},
    {"CLOCK3", 32, 32, [](QPainter& P) { Horloge(P, 2); }},
    {"CLOCK4", 32, 32, [](QPainter& P) { Horloge(P, 3); }},
    {"CLOCK5", 32, 32, [](QPainter& P) { Horloge(P, 4); }},
    {"CLOCK6", 32, 32, [](QPainter& P) { Horloge(P, 5); }},
    {"CLOCK7", 32, 32, [](QPainter& P) { Horloge(P, 6); }},
    {"CLOCK8", 32, 32, [](QPainter& P) { Horloge(P, 7); }},
    {"FONDECRANSERVEUR", 329, 120, FondEcranServeur},
    {"RECH_CONTR_SUSPENDUE", 50, 48, [](QPainter& P) { Controleur(P, 0); }},
    {"RECHERCHE_CONTROLEUR", 50, 48, [](QPainter& P) { Controleur(P, 1); }},
    {"CONNEXION_CONTROLEUR", 50, 48, [](QPainter& P) { Controleur(P, 2); }},
    {"BOUTONROUGE", 16, 16, [](QPainter& P) { Voyant(P, QColor(210, 30, 30)); }},
    {"BOUTONGRIS", 16, 16, [](QPainter& P) { Voyant(P, QColor(150, 150, 150)); }},
    {"BTN_SECURITE_SERVEUR", 24, 24, Bouclier},
    {"KYSERVEUR", 32, 32, IconeServeur},
};

QImage Dessiner(int Largeur, int Hauteur, const std::function<void(QPainter&)>& Routine) {
  QImage Image(Largeur, Hauteur, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it is cleared before painting; what the routine leaves
  // untouched stays transparent.
  Image.fill(Qt::transparent);
  // Declared after the image so that it is destroyed first: a painter must end before the device
  // it paints on.
  QPainter Peintre(&Image);
  Routine(Peintre);
  return Image;
}

}  // namespace

// Answers null for an unknown name. Otherwise the pointer belongs to the store and stays valid for
// the rest of the run: a map does not move its elements when others are added, and none is removed
// here.
const QImage* ImageDessinee(std::string_view Nom) {
  // The transparent comparison lets find take the string_view without building a string.
  static std::map<std::string, QImage, std::less<>> Gardees;
  if (auto Trouvee = Gardees.find(Nom); Trouvee != Gardees.end()) return &Trouvee->second;
  for (const TypeImage& Image : Images)
    if (Nom == Image.Nom)
      return &Gardees.emplace(std::string(Nom), Dessiner(Image.Largeur, Image.Hauteur, Image.Dessiner)).first->second;
  // Reached only when no picture has the name, so a picture would win over a cursor of the same
  // name. The lambda's reference to the row is used within the Dessiner call alone.
  for (const TypeCurseurDessine& Curseur : Curseurs)
    if (Nom == Curseur.Curseur.Nom)
      return &Gardees
                  .emplace(std::string(Nom), Dessiner(TailleCurseur, TailleCurseur,
                                                      [&Curseur](QPainter& P) { DessinerCurseur(P, Curseur); }))
                  .first->second;
  return nullptr;
}

// Pictures first, then cursors, each in table order; nothing is drawn to list them.
std::vector<std::string_view> NomsImagesDessinees() {
  std::vector<std::string_view> Noms;
  for (const TypeImage& Image : Images) Noms.emplace_back(Image.Nom);
  for (const TypeCurseurDessine& Curseur : Curseurs) Noms.emplace_back(Curseur.Curseur.Nom);
  return Noms;
}

std::span<const TypeCurseurProgramme> TableCurseurs() {
  // The span answered needs contiguous entries without the drawing data, hence this copy. Being
  // static, it is built at the first call and outlives the return.
  static const std::vector<TypeCurseurProgramme> Table = [] {
    std::vector<TypeCurseurProgramme> Liste;
    for (const TypeCurseurDessine& Curseur : Curseurs) Liste.push_back(Curseur.Curseur);
    return Liste;
  }();
  return Table;
}
