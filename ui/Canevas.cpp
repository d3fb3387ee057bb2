/*
 * Draws fills, frames, bevels, lines, text and images through a QPainter that the canvas either
 * owns or borrows. Callers set the public brush, pen and font beforehand, and a drawing call reads
 * them at that moment. Frames are made of one-pixel fills instead of pen strokes. Text calls first
 * load the font and its colour into the painter, and temporary clips are undone by save and
 * restore.
 */
#include "ui/Canevas.h"

#include <QFontMetrics>
#include <algorithm>

#include "ui/TexteQt.h"

namespace {

// A one-pixel frame over the edge pixels of R.
void TracerCadre(QPainter& Peintre, const QRect& R, const QColor& Couleur) {
  // QRect's bottom() and right() are the last pixels inside: 10 x 5 at (0, 0) has its last row at
  // 4 and its last column at 9.
  Peintre.fillRect(QRect(R.left(), R.top(), R.width(), 1), Couleur);
  Peintre.fillRect(QRect(R.left(), R.bottom(), R.width(), 1), Couleur);
  Peintre.fillRect(QRect(R.left(), R.top(), 1, R.height()), Couleur);
  Peintre.fillRect(QRect(R.right(), R.top(), 1, R.height()), Couleur);
}

}  // namespace

TCanevas::TCanevas(QPaintDevice* Peripherique)
    : FPropre(std::make_unique<QPainter>(Peripherique)), FPeintre(FPropre.get()) {}

TCanevas::TCanevas(QPainter& Peintre) : FPeintre(&Peintre) { FPeintre->save(); }

TCanevas::~TCanevas() {
  // An empty FPropre marks a borrowed painter, whose constructor called save(); this is the
  // matching restore. An owned painter ends with FPropre.
  if (!FPropre) FPeintre->restore();
}

void TCanevas::Remplir(const QRect& Rectangle) {
  if (!Pinceau.Vide) FPeintre->fillRect(Rectangle, CouleurQt(Pinceau.Couleur));
}

void TCanevas::Cadre(const QRect& Rectangle) {
  if (Pinceau.Vide || Rectangle.isEmpty()) return;
  TracerCadre(*FPeintre, Rectangle.normalized(), CouleurQt(Pinceau.Couleur));
}

void TCanevas::Rectangle(const QRect& Rectangle) {
  Remplir(Rectangle);
  const QColor Couleur = CouleurQt(Crayon.Couleur);
  const QRect R = Rectangle.normalized();
  // Rings go inwards until the sides meet: a pen of 10 on a 5 x 5 rectangle draws three, the last
  // a single pixel.
  for (int I = 0; I < Crayon.Epaisseur && 2 * I < std::min(R.width(), R.height()); ++I)
    TracerCadre(*FPeintre, R.adjusted(I, I, -I, -I), Couleur);
}

void TCanevas::Cadre3D(QRect& Rectangle, TCouleur Haut, TCouleur Bas, int Largeur) {
  const QColor CouleurHaut = CouleurQt(Haut), CouleurBas = CouleurQt(Bas);
  for (int I = 0; I < Largeur; ++I) {
    const QRect R = Rectangle;
    if (R.width() > 0 && R.height() > 0) {
      FPeintre->fillRect(QRect(R.left(), R.top(), 1, R.height()), CouleurHaut);
      // One pixel short, as the top right corner belongs to CouleurBas; the bottom row, drawn
      // last, takes the bottom left one.
      FPeintre->fillRect(QRect(R.left(), R.top(), R.width() - 1, 1), CouleurHaut);
      FPeintre->fillRect(QRect(R.right(), R.top(), 1, R.height()), CouleurBas);
      FPeintre->fillRect(QRect(R.left(), R.bottom(), R.width(), 1), CouleurBas);
    }
    // Shrinks even when nothing was left to draw, so the caller's rectangle loses Largeur on each
    // side whatever its size.
    Rectangle.adjust(1, 1, -1, -1);
  }
}

void TCanevas::DeplacerVers(int X, int Y) { FPosition = QPoint(X, Y); }

void TCanevas::LigneVers(int X, int Y) {
  FPeintre->save();
  FPeintre->setRenderHint(QPainter::Antialiasing, false);
  FPeintre->setPen(QPen(CouleurQt(Crayon.Couleur), Crayon.Epaisseur));
  FPeintre->drawLine(FPosition, QPoint(X, Y));
  FPeintre->restore();
  FPosition = QPoint(X, Y);
}

// Called before any save(), so the font and pen stay set on the painter; Texte then measures with
// that same font.
void TCanevas::PreparerPolice() {
  FPeintre->setFont(Police.VersQFont());
  FPeintre->setPen(CouleurQt(Police.Couleur));
}

void TCanevas::Texte(int X, int Y, std::string_view Texte) {
  PreparerPolice();
  const QString Chaine = VersQString(Texte);
  const QFontMetrics Mesures(FPeintre->font());
  const QRect Boite(X, Y, Mesures.horizontalAdvance(Chaine), Mesures.height());
  Remplir(Boite);
  FPeintre->drawText(Boite, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Chaine);
}

void TCanevas::TexteDans(const QRect& Rectangle, std::string_view Texte, int Alignement) {
  PreparerPolice();
  FPeintre->save();
  // Replaces the clip in force, where TexteFormate narrows it.
  FPeintre->setClipRect(Rectangle);
  FPeintre->drawText(Rectangle, Alignement | Qt::TextSingleLine, VersQString(Texte));
  FPeintre->restore();
}

void TCanevas::TexteFormate(const QRect& Rectangle, std::string_view Texte, int Drapeaux) {
  PreparerPolice();
  FPeintre->save();
  FPeintre->setClipRect(Rectangle, Qt::IntersectClip);
  FPeintre->drawText(Rectangle, Drapeaux, VersQString(Texte));
  FPeintre->restore();
}

QRect TCanevas::MesurerTexte(const QRect& Rectangle, std::string_view Texte, int Drapeaux) {
  // Measures without touching the painter; the result matches a drawing only with the same font
  // and flags.
  return QFontMetrics(Police.VersQFont()).boundingRect(Rectangle, Drapeaux, VersQString(Texte));
}

QSize TCanevas::TailleTexte(std::string_view Texte) {
  const QFontMetrics Mesures(Police.VersQFont());
  return QSize(Mesures.horizontalAdvance(VersQString(Texte)), Mesures.height());
}

void TCanevas::Dessiner(int X, int Y, const QImage& Image) { FPeintre->drawImage(QPoint(X, Y), Image); }
