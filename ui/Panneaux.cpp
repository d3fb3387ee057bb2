/*
 * Draws framed panels with a caption and keeps their child widgets inside the frame. A setter that
 * changes a width or a frame style goes through `Realigner`, which turns the derived class's
 * `Retrait` into layout margins, while one that changes only looks just asks for a repaint.
 * `paintEvent` draws the optional single-line border, then hands the inner rectangle to the
 * derived `Peindre`, which works inwards from the frame to the face and the caption. `Retrait`
 * must count what `Peindre` takes on a side, or children would cover the frame.
 */
#include "ui/Panneaux.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "ui/Canevas.h"
#include "ui/Protection.h"
#include "ui/TexteQt.h"

namespace {

// A one-pixel polyline through Points, each segment horizontal or vertical, the last point left
// out as the platform's line drawing does.
void Polyligne(QPainter& Peintre, std::initializer_list<QPoint> Points, const QColor& Couleur) {
  // Each segment stops one pixel before its end, where the next one starts, so a corner is painted
  // once: (0,0) to (5,0) fills x 0 to 4, and (5,0) to (0,0) fills x 5 down to 1. A slanted or
  // zero-length segment paints nothing, but its end still starts the next one.
  const QPoint* Precedent = nullptr;
  for (const QPoint& Point : Points) {
    if (Precedent) {
      const QPoint A = *Precedent;
      // The segment A..Point without Point.
      if (A.y() == Point.y() && A.x() != Point.x()) {
        const int Pas = Point.x() > A.x() ? 1 : -1;
        const int Fin = Point.x() - Pas;
        Peintre.fillRect(QRect(QPoint(std::min(A.x(), Fin), A.y()), QPoint(std::max(A.x(), Fin), A.y())), Couleur);
      } else if (A.x() == Point.x() && A.y() != Point.y()) {
        const int Pas = Point.y() > A.y() ? 1 : -1;
        const int Fin = Point.y() - Pas;
        Peintre.fillRect(QRect(QPoint(A.x(), std::min(A.y(), Fin)), QPoint(A.x(), std::max(A.y(), Fin))), Couleur);
      }
    }
    Precedent = &Point;
  }
}

// The panel's layout tells the panel before it moves the children for a new size.
class TDispositionPanneau final : public TDispositionAlignee {
 public:
  TDispositionPanneau(QWidget* Panneau, std::function<void()> AvantRedimensionnement)
      : TDispositionAlignee(Panneau), FAvant(std::move(AvantRedimensionnement)) {}
  void setGeometry(const QRect& Rectangle) override {
    // Must precede the base call: the callback then runs while the children still have their old
    // places. A move without a change of size does not call it.
    if (Rectangle.size() != geometry().size()) FAvant();
    TDispositionAlignee::setGeometry(Rectangle);
  }

 private:
  std::function<void()> FAvant;
};

}  // namespace

int AlignementQt(TypeAlignementTexte A) {
  switch (A) {
    case TypeAlignementTexte::taLeftJustify:
      return Qt::AlignLeft;
    case TypeAlignementTexte::taRightJustify:
      return Qt::AlignRight;
    case TypeAlignementTexte::taCenter:
      break;
  }
  // Horizontal part only; `PeindreCaption` adds the vertical flag.
  return Qt::AlignHCenter;
}

TTyxCustomPanel::TTyxCustomPanel(QWidget* Parent)
    : QWidget(Parent), FDisposition(new TDispositionPanneau(this, [this] {
        // The handler is looked up at each resize, so one assigned after construction is honoured.
        if (OnPreResize) ExecuterProtege([this] { OnPreResize(*this); });
      })) {
  resize(185, 41);
}

TTyxCustomPanel::~TTyxCustomPanel() = default;

void TTyxCustomPanel::DefinirCaption(std::string_view Texte) {
  FCaption = Texte;
  update();
}

void TTyxCustomPanel::DefinirPolice(const PoliceKy& Police) {
  FPolice = Police;
  update();
}

void TTyxCustomPanel::DefinirAlignment(TypeAlignementTexte Valeur) {
  FAlignment = Valeur;
  update();
}

void TTyxCustomPanel::DefinirBevelOuter(TypeBiseau Valeur) {
  FBevelOuter = Valeur;
  Realigner();
}

void TTyxCustomPanel::DefinirBevelInner(TypeBiseau Valeur) {
  FBevelInner = Valeur;
  Realigner();
}

void TTyxCustomPanel::DefinirBevelWidth(int Valeur) {
  FBevelWidth = std::max(Valeur, 0);
  Realigner();
}

void TTyxCustomPanel::DefinirBorderWidth(int Valeur) {
  FBorderWidth = std::max(Valeur, 0);
  Realigner();
}

void TTyxCustomPanel::DefinirBorderStyle(TypeStyleBordure Valeur) {
  FBorderStyle = Valeur;
  Realigner();
}

// `Champ` is the colour field itself, written through the reference. No colour enters the margins,
// so a repaint is enough.
void TTyxCustomPanel::DefinirCouleur(TCouleur& Champ, TCouleur Valeur) {
  Champ = Valeur;
  update();
}

TCouleur TTyxCustomPanel::CouleurFace() const {
  // clNone as the disabled colour means that a disabled panel keeps its normal face.
  return !isEnabled() && FDisabledColor != clNone ? FDisabledColor : FColor;
}

void TTyxCustomPanel::Realigner() {
  // The extra pixel is the one `paintEvent` takes for the single-line border: a `Retrait` of 4
  // gives margins of 5 with it.
  const int Marge = Retrait() + (FBorderStyle == TypeStyleBordure::bsSingle ? 1 : 0);
  FDisposition->setContentsMargins(Marge, Marge, Marge, Marge);
  // Lays the children out at once with the new margins, without waiting for a resize.
  FDisposition->setGeometry(rect());
  update();
}

void TTyxCustomPanel::PeindreCaption(TCanevas& Canevas, const QRect& Rectangle) {
  if (FCaption.empty()) return;
  Canevas.Police = FPolice;
  const int Hauteur = QFontMetrics(FPolice.VersQFont()).height();
  // A caption needs a rectangle strictly higher than its line; at equal height nothing is drawn.
  if (Hauteur >= Rectangle.height()) return;
  // One line around the middle.
  const int Haut = (Rectangle.top() + Rectangle.bottom() + 1 - Hauteur) / 2;
  const QRect Ligne(Rectangle.left(), Haut, Rectangle.width(), Hauteur);
  Canevas.TexteDans(Ligne, FCaption, AlignementQt(FAlignment) | Qt::AlignVCenter | Qt::TextExpandTabs);
}

void TTyxCustomPanel::paintEvent(QPaintEvent*) {
  ExecuterProtege([this] {
    TCanevas Canevas(this);
    QRect Rectangle = rect();
    if (FBorderStyle == TypeStyleBordure::bsSingle) {
      Canevas.Pinceau.Couleur = clBlack;
      Canevas.Cadre(Rectangle);
      Rectangle.adjust(1, 1, -1, -1);
    }
    // Keeps the derived drawing, and an owner's, off the border just drawn.
    Canevas.Peintre().setClipRect(Rectangle);
    Peindre(Canevas, Rectangle);
  });
}

void TTyxCustomPanel::changeEvent(QEvent* Evenement) {
  QWidget::changeEvent(Evenement);
  if (Evenement->type() != QEvent::EnabledChange) return;
  const bool Actif = isEnabled();
  // Direct children get the panel's state explicitly, so one disabled on its own is enabled again
  // with the panel. Deeper widgets follow through Qt.
  for (QWidget* Enfant : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) Enfant->setEnabled(Actif);
  update();
}

void TTyxCustomPanel::resizeEvent(QResizeEvent* Evenement) {
  QWidget::resizeEvent(Evenement);
  // Qt passes a resize to the layout before the widget's own handler, so the children are already
  // in their new places here, unlike in `OnPreResize`.
  if (OnPostResize) ExecuterProtege([this] { OnPostResize(*this); });
}

// ---- TTyxPanel

TTyxPanel::TTyxPanel(QWidget* Parent) : TTyxCustomPanel(Parent) { Realigner(); }

// Both bevels share one width, and bvSpace counts like a drawn one: a border of 3 with a raised
// outer bevel of 1 and no inner one gives 4.
int TTyxPanel::Retrait() const {
  int Retrait = BorderWidth();
  if (BevelOuter() != TypeBiseau::bvNone) Retrait += BevelWidth();
  if (BevelInner() != TypeBiseau::bvNone) Retrait += BevelWidth();
  return Retrait;
}

namespace {

void PeindreBiseau(TCanevas& Canevas, QRect& Rectangle, TypeBiseau Biseau, TCouleur Clair, TCouleur Sombre,
                   int Largeur) {
  switch (Biseau) {
    case TypeBiseau::bvNone:
      return;
    case TypeBiseau::bvSpace:
      // The ring is reserved but left unpainted.
      Rectangle.adjust(Largeur, Largeur, -Largeur, -Largeur);
      return;
    case TypeBiseau::bvRaised:
      Canevas.Cadre3D(Rectangle, Clair, Sombre, Largeur);
      return;
    case TypeBiseau::bvLowered:
      Canevas.Cadre3D(Rectangle, Sombre, Clair, Largeur);
      return;
  }
}

// A flat frame of Largeur in Couleur inside Rectangle, which it shrinks.
void PeindreBordure(TCanevas& Canevas, QRect& Rectangle, TCouleur Couleur, int Largeur) {
  Canevas.Cadre3D(Rectangle, Couleur, Couleur, Largeur);
}

}  // namespace

void TTyxPanel::Peindre(TCanevas& Canevas, QRect Rectangle) {
  // Each call shrinks `Rectangle`, so the order sets the nesting: outer bevel, border, inner
  // bevel, face. The border takes `Color()` and not `CouleurFace()`, so a disabled colour changes
  // the face alone.
  PeindreBiseau(Canevas, Rectangle, BevelOuter(), BevelOuterLightColor(), BevelOuterShadowColor(), BevelWidth());
  PeindreBordure(Canevas, Rectangle, Color(), BorderWidth());
  PeindreBiseau(Canevas, Rectangle, BevelInner(), BevelInnerLightColor(), BevelInnerShadowColor(), BevelWidth());
  Canevas.Pinceau.Couleur = CouleurFace();
  Canevas.Remplir(Rectangle);
  PeindreCaption(Canevas, Rectangle);
}

void TGraphicPanel::Peindre(TCanevas& Canevas, QRect Rectangle) {
  TTyxPanel::Peindre(Canevas, Rectangle);
  // Comes last, so the owner draws over the face and the caption.
  if (OnPaint) OnPaint(*this, Canevas);
}

// ---- TTyxPanelOmbre

TTyxPanelOmbre::TTyxPanelOmbre(QWidget* Parent) : TTyxCustomPanel(Parent) {
  // The widths are set in this body because `Retrait` of this class is not yet reachable from the
  // base constructor.
  DefinirBorderWidth(2);
  DefinirShadowWidth(2);
  DefinirBorderColor(clBtnHighlight);
  DefinirLightShadowColor(clBtnShadow);
  DefinirDarkShadowColor(clBtnShadow);
}

int TTyxPanelOmbre::Retrait() const { return BorderWidth() + ShadowWidth(); }

// Colour of shadow line `I`, from 0 (light) to `ShadowWidth()` - 1 (dark), interpolated per
// channel: with three lines, 200 to 100 gives 200, 150, 100.
TCouleur TTyxPanelOmbre::CouleurLigneOmbre(int I) const {
  const uint32_t Clair = static_cast<uint32_t>(CouleursSysteme(LightShadowColor()));
  const int S = ShadowWidth();
  // Also avoids dividing by zero below, where S - 1 would be 0.
  if (S < 2) return static_cast<TCouleur>(Clair);
  const uint32_t Sombre = static_cast<uint32_t>(CouleursSysteme(DarkShadowColor()));
  auto Canal = [&](int Decalage) {
    const int A = static_cast<int>((Clair >> Decalage) & 0xFF), B = static_cast<int>((Sombre >> Decalage) & 0xFF);
    return static_cast<uint8_t>(A + I * (B - A) / (S - 1));
  };
  return CouleurRvb(Canal(0), Canal(8), Canal(16));
}

void TTyxPanelOmbre::Peindre(TCanevas& Canevas, QRect Client) {
  // Nothing is erased: where neither the face nor the shadow lies, the parent shows.
  const int S = ShadowWidth();
  const int L = Client.left(), T = Client.top();
  int R = Client.right() + 1, B = Client.bottom() + 1;
  for (int I = 0; I < S; ++I) {
    Polyligne(Canevas.Peintre(),
              {{R - S - 1 + I, T + S + I}, {R - 1, T + S + I}, {R - 1, B - 1}, {L + S + I, B - 1}, {L + S + I, B - S - 1 + I}},
              CouleurQt(CouleurLigneOmbre(I)));
    --R;
    --B;
  }
  // `R` and `B` have lost S each, so the face spans 0 to 7 in that example. Painting it after the
  // shadow covers the line ends that reach under it.
  QRect Face(QPoint(L, T), QPoint(R - 1, B - 1));
  PeindreBordure(Canevas, Face, BorderColor(), BorderWidth());
  Canevas.Pinceau.Couleur = CouleurFace();
  Canevas.Remplir(Face);
  PeindreCaption(Canevas, Face);
}
