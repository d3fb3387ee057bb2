/*
 * Keeps at most one current ghost, a small borderless window that follows the pointer during a
 * drag or shows a text as a bubble. The Creer functions release the former ghost, then set font,
 * colours, size and text on a new one, still hidden. PlacerFantome moves it and shows it at its
 * first placing, and ColorerFantomeLigne also recolours it by whether the pointer is over the
 * list. LibererFantome hides it at once but leaves its destruction to the loop's next turn,
 * through a waiting list that the unit's end also empties.
 */
#include "ui/Fantome.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <vector>

#include "platform/Boucle.h"
#include "runtime/Unites.h"
#include "ui/Canevas.h"
#include "ui/DessinTexte.h"
#include "ui/Protection.h"
#include "ui/TexteQt.h"

namespace {

QPointer<TFantome> GFantome;
// Ghosts hidden but not yet freed; see LibererFantome.
std::vector<QPointer<TFantome>> GFantomesALiberer;

// The list is swapped out first, so a ghost released during a destruction joins the new list
// without disturbing this walk. Pointers gone null are skipped, and a second deferred call finds
// an empty list.
void DetruireFantomesLiberes() {
  std::vector<QPointer<TFantome>> Fantomes;
  Fantomes.swap(GFantomesALiberer);
  for (const QPointer<TFantome>& F : Fantomes)
    if (F) F->Detruire();
}

constexpr TCouleur JauneClair = 0xE1FFFF;
constexpr int DrapeauxBulle = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// Frees the former ghost and makes a new one, hidden.
TFantome* NouveauFantome() {
  LibererFantome();
  GFantome = TFiche::Creer<TFantome>();
  return GFantome;
}

}  // namespace

TFantome::TFantome() {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setObjectName("Fantome");
}

void TFantome::FormCreate() {
  resize(132, 23);
  Police.Famille = "System";
  Police.Pixels = 13;
}

void TFantome::DefinirTexte(std::string_view Texte) {
  FTexte = Texte;
  AjusterTaille();
  update();
}

void TFantome::Colorer(TCouleur Fond, TCouleur CouleurPolice) {
  Couleur = Fond;
  Police.Couleur = CouleurPolice;
  update();
}

// Wraps the text at the present width, with height practically unlimited, then fits the window to
// it: a block of 50 by 14 gives 56 by 18. The width must therefore be set before the text, and a
// later text wraps within the width the previous one left.
void TFantome::AjusterTaille() {
  if (!Bulle && !Encadre) return;
  const QRect Bloc =
      QFontMetrics(Police.VersQFont()).boundingRect(QRect(0, 0, width(), 1 << 16), DrapeauxBulle, VersQString(FTexte));
  const QSize Taille(Bloc.width() + 6, Bloc.height() + 4);
  if (Taille != size()) resize(Taille);
}

void TFantome::FormPaint(TCanevas& Canevas) {
  Canevas.Pinceau.Couleur = Couleur;
  Canevas.Remplir(rect());
  Canevas.Police = Police;
  if (Bulle || Encadre) {
    Canevas.TexteFormate(QRect(3, 1, width() - 3, height() - 1), FTexte,
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
    QRect Cadre = rect();
    if (CadreBlanc) {
      Canevas.Cadre3D(Cadre, clWhite, Police.Couleur, 1);
    } else {
      Canevas.Pinceau.Couleur = Police.Couleur;
      Canevas.Cadre(Cadre);
    }
    return;
  }
  // A text 40 wide needs a window of at least 42 to be centred; in a narrower one it is
  // left-aligned, so that its beginning stays visible.
  const bool Tient = width() >= Canevas.LargeurTexte(FTexte) + 2;
  DessinerTexte(Canevas, rect(), FTexte, ftCentreVertical | ftLigneSimple | (Tient ? ftCentre : ftGauche));
}

void TFantome::FormResize() { update(); }

void TFantome::showEvent(QShowEvent* Evenement) {
  // Placed by PlacerFantome: never centred as a form is at its first showing.
  QWidget::showEvent(Evenement);
}

void TFantome::resizeEvent(QResizeEvent* Evenement) {
  QWidget::resizeEvent(Evenement);
  ExecuterProtege([this] { FormResize(); });
}

TFantome* Fantome() { return GFantome.data(); }

// DansListe wins over Suppression: navy in a list even for a deletion.
void CouleursFantomeParDefaut(bool Suppression, bool DansListe, TCouleur& Couleur, TCouleur& CouleurPolice) {
  Couleur = DansListe ? clNavy : Suppression ? clRed : clGreen;
  CouleurPolice = clWhite;
}

TFantome* CreerFantomeGlissement(QSize TailleCellule, const PoliceKy& PoliceListe, bool Suppression) {
  TFantome* F = NouveauFantome();
  F->Police = PoliceListe;
  TCouleur Fond, CouleurPolice;
  CouleursFantomeParDefaut(Suppression, false, Fond, CouleurPolice);
  F->Colorer(Fond, CouleurPolice);
  F->resize(TailleCellule);
  F->DefinirTexte("S\xE9lection");
  return F;
}

TFantome* CreerBulle(QSize TailleCellule, std::string_view Texte) {
  TFantome* F = NouveauFantome();
  F->Bulle = true;
  F->Police = PoliceKy{"Arial", F->Police.Pixels, false, clBlack};
  F->Couleur = JauneClair;
  // The cell's width is the wrapping limit DefinirTexte measures with, so this comes after the
  // font and before the text.
  F->resize(TailleCellule);
  F->DefinirTexte(Texte);
  return F;
}

// On a 1920 by 1080 desktop at the origin, a 132 by 23 drag ghost for point (1900, 500) would
// start at 1903 and pass 1917, so X becomes 1785; Y is 500 - 17 = 483.
QPoint PositionFantome(const QRect& Bureau, QPoint Point, QSize Taille, bool Bulle, bool Borner) {
  // Computed from the sizes because QRect's right() and bottom() fall one pixel short of the true
  // edge.
  const int Droite = Bureau.x() + Bureau.width(), Bas = Bureau.y() + Bureau.height();
  int X = Point.x() + 3;
  if (X + Taille.width() > Droite - 3) X = Droite - 3 - Taille.width();
  if (Point.x() < Bureau.x()) X = Bureau.x() + 3;
  int Y;
  if (Bulle) {
    Y = Point.y() + 3;
    if (Y + Taille.height() > Bas - 3) Y = Bas - 3 - Taille.height();
    if (Point.y() < Bureau.y()) Y = Bureau.y() + 3;
  } else {
    Y = std::max(Point.y() - Taille.height() * 3 / 4, Bureau.y());
    if (Y + Taille.height() > Bas) Y = Bas - Taille.height();
  }
  if (Borner) {
    // The left and top limits are applied last, so a ghost larger than the desktop keeps its top
    // left corner in view.
    X = std::max(std::min(X, Droite - 3 - Taille.width()), Bureau.x() + 3);
    Y = std::max(std::min(Y, Bas - 3 - Taille.height()), Bureau.y() + 3);
  }
  return {X, Y};
}

void PlacerFantome(QPoint PointEcran, bool Borner) {
  TFantome* F = GFantome.data();
  if (!F) return;
  const QScreen* Ecran = QGuiApplication::screenAt(PointEcran);
  // screenAt answers null for a point on no screen.
  if (!Ecran) Ecran = QGuiApplication::primaryScreen();
  const QRect Bureau = Ecran ? Ecran->geometry() : QRect(PointEcran, QSize(1, 1));
  F->move(PositionFantome(Bureau, PointEcran, F->size(), F->Bulle, Borner));
  if (!F->isVisible()) F->show();
}

void ColorerFantomeLigne(QPoint PointEcran, QPoint PointListe, int LargeurListe, int HauteurListe) {
  if (!GFantome) return;
  PlacerFantome(PointEcran, false);
  // The far edges are excluded: in a list 200 wide, x = 199 is inside and x = 200 outside.
  const bool Dedans = PointListe.x() >= 0 && PointListe.y() >= 0 && PointListe.x() < LargeurListe &&
                      PointListe.y() < HauteurListe;
  if (Dedans)
    GFantome->Colorer(clYellow, clBlack);
  else
    GFantome->Colorer(clRed, clWhite);
}

void LibererFantome() {
  TFantome* F = GFantome.data();
  if (!F) return;
  // Cleared before hiding, so that a call made back from hide() finds no current ghost and does
  // not release it twice.
  GFantome = nullptr;
  F->hide();
  // Freed at the next turn, not here: the ghost goes away from within the toolkit's own handling of
  // it (a list losing the focus because the ghost was activated ends its drag), and the toolkit
  // still uses the window once that handling returns.
  GFantomesALiberer.emplace_back(F);
  if (plateforme::IBoucle* Boucle = plateforme::BoucleCourante())
    Boucle->Differer(DetruireFantomesLiberes);
  else
    DetruireFantomesLiberes();
}

void InitialiserUniteFantome() { TracerModule("Initialisation du module Fantome."); }

void FinaliserUniteFantome() {
  LibererFantome();
  // Destroys at once what LibererFantome may just have deferred, without relying on another turn
  // of the loop.
  DetruireFantomesLiberes();
  TracerModule("Finalisation du module Fantome.");
}
