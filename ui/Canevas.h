// The surface that owner-drawn controls, cells and print-outs draw on: a QPainter over a widget
// (inside its paint event), an image or a printer, with the system's brush, pen and font. Rectangles
// are QRects, drawn exactly over their pixels (no half-pixel pen offsets): a frame of a 10-pixel-wide
// rectangle is 10 pixels wide.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <memory>
#include <string_view>

#include "ui/Couleurs.h"
#include "ui/Police.h"

class TCanevas {
 public:
  // Draws on Peripherique (a widget inside its paint event, an image, a printer) until destroyed.
  explicit TCanevas(QPaintDevice* Peripherique);
  // Draws through a painter someone else holds; the painter's state is given back at the end.
  explicit TCanevas(QPainter& Peintre);
  ~TCanevas();
  TCanevas(const TCanevas&) = delete;
  TCanevas& operator=(const TCanevas&) = delete;

  struct TypePinceau {
    TCouleur Couleur = clWhite;
    bool Vide = false;  // fills nothing, text has no background
  } Pinceau;
  struct TypeCrayon {
    TCouleur Couleur = clBlack;
    int Epaisseur = 1;
  } Crayon;
  PoliceKy Police;

  // The rectangle in the brush's colour.
  void Remplir(const QRect& Rectangle);
  // A one-pixel frame in the brush's colour, inside the rectangle.
  void Cadre(const QRect& Rectangle);
  // Filled with the brush, framed with the pen inside its edge.
  void Rectangle(const QRect& Rectangle);
  // A bevel of Largeur one-pixel rings inside Rectangle, which it shrinks by Largeur on each side:
  // Haut on the top row and left column, Bas on the right column and bottom row (the top-right
  // and bottom-left corners in Bas).
  void Cadre3D(QRect& Rectangle, TCouleur Haut, TCouleur Bas, int Largeur);
  // From the current position to (X, Y), which becomes the current position.
  void DeplacerVers(int X, int Y);
  void LigneVers(int X, int Y);
  // Text whose top left corner is at (X, Y), over the brush's colour unless it is empty.
  void Texte(int X, int Y, std::string_view Texte);
  // Text inside the rectangle, clipped to it; Alignement is Qt's (Qt::AlignLeft | Qt::AlignVCenter).
  void TexteDans(const QRect& Rectangle, std::string_view Texte, int Alignement);
  // Text inside the rectangle, clipped to it, with Qt's flags as given (wrapping, mnemonics).
  void TexteFormate(const QRect& Rectangle, std::string_view Texte, int Drapeaux);
  // The rectangle that TexteFormate would cover.
  QRect MesurerTexte(const QRect& Rectangle, std::string_view Texte, int Drapeaux);
  QSize TailleTexte(std::string_view Texte);
  int LargeurTexte(std::string_view Texte) { return TailleTexte(Texte).width(); }
  int HauteurTexte(std::string_view Texte) { return TailleTexte(Texte).height(); }
  // A picture at its own size, its transparency kept.
  void Dessiner(int X, int Y, const QImage& Image);

  QPainter& Peintre() { return *FPeintre; }

 private:
  void PreparerPolice();

  std::unique_ptr<QPainter> FPropre;
  QPainter* FPeintre;
  QPoint FPosition;
};
