/*
 * Lays cell text out on a canvas: the format flags are translated to Qt's, the rectangle is
 * adjusted, and TCanevas clips and draws. The cell variants fill the background first.
 */
#include "ui/DessinTexte.h"

#include "ui/Canevas.h"

#include <QFontMetrics>
#include <algorithm>

#include "ui/TexteQt.h"

namespace {

int DrapeauxQt(TypeFormatTexte Format) {
  int Drapeaux = Qt::AlignLeft;
  // Later tests win: ftDroite overrides ftCentre, and ftCentreVertical overrides ftBas.
  if (Format & ftCentre) Drapeaux = Qt::AlignHCenter;
  if (Format & ftDroite) Drapeaux = Qt::AlignRight;
  if (Format & ftCentreVertical)
    Drapeaux |= Qt::AlignVCenter;
  else if (Format & ftBas)
    Drapeaux |= Qt::AlignBottom;
  else
    Drapeaux |= Qt::AlignTop;
  Drapeaux |= (Format & ftRetourALaLigne) ? Qt::TextWordWrap : Qt::TextSingleLine;
  return Drapeaux;
}

}  // namespace

void DessinerTexte(TCanevas& Canevas, const QRect& Rectangle, std::string_view Texte, TypeFormatTexte Format) {
  QRect R = Rectangle;
  // In a rectangle 100 wide, a text of 97 stays centred; one of 98 is drawn from the left in the
  // 94 pixels that remain.
  if ((Format & ftCentre) && Canevas.LargeurTexte(Texte) > R.width() - 3) {
    Format = (Format & ~ftCentre) | ftGauche;
    R.adjust(3, 0, -3, 0);
  }
  Canevas.TexteFormate(R, Texte, DrapeauxQt(Format));
}

void DessinerTexteCellule(TCanevas& Canevas, const QRect& Rectangle, int MargeHorizontale, int MargeVerticale,
                          std::string_view Texte, TypeFormatTexte Format) {
  Canevas.Remplir(Rectangle);
  DessinerTexte(Canevas, Rectangle.adjusted(MargeHorizontale, MargeVerticale, -MargeHorizontale, 0), Texte, Format);
}

void DessinerTexteCentre(TCanevas& Canevas, const QRect& Rectangle, std::string_view Texte, bool Actif) {
  Canevas.Remplir(Rectangle);
  if (Texte.empty()) return;
  constexpr int Drapeaux = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
  const QRect Bloc = Canevas.MesurerTexte(Rectangle, Texte, Drapeaux);
  QRect R = Rectangle;
  const int Place = R.width() - Bloc.width() - 4 - (Actif ? 0 : 1);
  // Leaves the block's width and a little slack, so lines break as measured. Active, 100 wide with
  // a block of 40: Place is 56, 28 go from each side and 44 remain.
  if (Place > 0) R.adjust(Place / 2, 0, -(Place / 2), 0);
  // Only the top moves, by half the free height; a block taller than the rectangle starts at its
  // top and is clipped.
  if (const int Hauteur = R.height() - Bloc.height(); Hauteur > 0) R.adjust(0, Hauteur / 2, 0, 0);
  if (Actif) {
    Canevas.TexteFormate(R, Texte, Drapeaux);
    return;
  }
  // The font colour is the canvas's public state, so it is put back after the two passes; the
  // shadow goes second, over the highlight.
  const TCouleur Couleur = Canevas.Police.Couleur;
  Canevas.Police.Couleur = clBtnHighlight;
  Canevas.TexteFormate(R.translated(1, 1), Texte, Drapeaux);
  Canevas.Police.Couleur = clBtnShadow;
  Canevas.TexteFormate(R, Texte, Drapeaux);
  Canevas.Police.Couleur = Couleur;
}

int LargeurColonneEntetes(int Largeur, const PoliceKy& Police, std::initializer_list<std::string_view> Entetes,
                          int Marges) {
  const QFontMetrics Mesures(Police.VersQFont());
  // An empty heading adds nothing, not even Marges. From 40, a heading of 50 with Marges at 8
  // gives 58.
  for (std::string_view Texte : Entetes)
    if (!Texte.empty()) Largeur = std::max(Largeur, Mesures.horizontalAdvance(VersQString(Texte)) + Marges);
  return Largeur;
}
