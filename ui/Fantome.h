// The drag ghost and the hint bubble of the lists: one small frameless window floating above
// everything, which never takes the focus.
//
// One ghost exists at a time, program-wide: the list creates it when a drag starts or a hint is asked,
// moves and colours it while the mouse moves, and frees it on release. Its geometry is that of the
// screen under the point, so that a bubble near an edge stays wholly visible.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <string>
#include <string_view>

#include "ui/Couleurs.h"
#include "ui/Fiche.h"
#include "ui/Police.h"

// The form "Fantome": 132 by 23 at design, "System" 13 px.
class TFantome : public TFiche {
 public:
  TFantome();

  // The hint bubble rather than the drag ghost: the text is wrapped and the window fits it.
  bool Bulle = false;
  // A one-pixel frame in the font's colour; white-edged: white on the top and left edges.
  bool Encadre = false;
  bool CadreBlanc = false;
  TCouleur Couleur = clBtnFace;
  PoliceKy Police;

  // The text shown (the caption of a drag ghost, the hint of a bubble); a bubble or framed ghost is
  // resized to fit it at once.
  void DefinirTexte(std::string_view Texte);
  const std::string& Texte() const { return FTexte; }
  // Colours of the window and of its text, repainted.
  void Colorer(TCouleur Fond, TCouleur CouleurPolice);

 protected:
  void FormCreate() override;
  void FormPaint(TCanevas& Canevas) override;
  virtual void FormResize();

  void showEvent(QShowEvent* Evenement) override;
  void resizeEvent(QResizeEvent* Evenement) override;

 private:
  // A bubble or framed ghost: text width + 6 by text height + 4, the text wrapped at the width.
  void AjusterTaille();

  std::string FTexte;
};

// The one ghost (null when none).
TFantome* Fantome();

// The colours of a drag ghost as the lists give them when their owner does not: navy over the list,
// outside it red for a deletion or green for a move; the text white.
void CouleursFantomeParDefaut(bool Suppression, bool DansListe, TCouleur& Couleur, TCouleur& CouleurPolice);

// A new drag ghost (the former one freed), hidden: captioned "Sélection", red for a deletion or green
// for a move, no frame, the size of a list's default cell, the list's font in white.
TFantome* CreerFantomeGlissement(QSize TailleCellule, const PoliceKy& PoliceListe, bool Suppression);
// A new hint bubble (the former one freed), hidden: light yellow, black regular Arial, first the
// size of a list's default cell, then fitted to the text.
TFantome* CreerBulle(QSize TailleCellule, std::string_view Texte);

// Where a ghost of Taille goes for Point in a desktop of geometry Bureau: 3 pixels right of the point
// and, for a bubble, 3 below it, for a drag ghost three quarters of its height above it; kept inside
// the desktop (3 pixels from its right and bottom edges, and 3 inside its left edge when the point is
// left of it). Borner: then moved wholly inside with 3 pixels to spare on every side.
QPoint PositionFantome(const QRect& Bureau, QPoint Point, QSize Taille, bool Bulle, bool Borner);
// Places the ghost (when there is one) for a point of the screen, in the geometry of the screen under
// the point, and shows it without activating it.
void PlacerFantome(QPoint PointEcran, bool Borner);
// Places the ghost at PointEcran, then colours it yellow with black text when PointListe lies inside
// the list's rectangle (0, 0, LargeurListe, HauteurListe), red with white text otherwise.
void ColorerFantomeLigne(QPoint PointEcran, QPoint PointListe, int LargeurListe, int HauteurListe);
// Hides the ghost at once when there is one, and frees it at the next turn of the loop.
void LibererFantome();

void InitialiserUniteFantome();
void FinaliserUniteFantome();
