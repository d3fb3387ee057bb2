/*
 * Gives a top-level window a frame of its own: the existing children are shifted, the window is
 * enlarged and made frameless, then a title bar and three border strips are added as plain child
 * widgets. The bar paints the window's title and repaints when an event filter reports a change of
 * it. A drag begins in the press handler, which either hands the move to the window system or
 * records the grip that the move handler uses until release.
 */
#include "ui/CadreFenetre.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "ui/Couleurs.h"
#include "ui/Police.h"

namespace {

const QColor CouleurCadre = CouleurQt(clHighlight);

// One side of the frame: a band of the frame's colour.
void Bord(QWidget& Fenetre, const char* Nom, const QRect& Place) {
  auto* W = new QWidget(&Fenetre);
  W->setObjectName(Nom);
  W->setAutoFillBackground(true);
  QPalette Palette = W->palette();
  Palette.setColor(QPalette::Window, CouleurCadre);
  W->setPalette(Palette);
  W->setGeometry(Place);
}

}  // namespace

TBandeTitre::TBandeTitre(QWidget& Fenetre) : QWidget(&Fenetre), FFenetre(Fenetre) {
  setObjectName("BandeTitre");
  // Qt no longer erases the background before a paint, so paintEvent has to cover the whole bar
  // itself; its fillRect does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  FFenetre.installEventFilter(this);
}

bool TBandeTitre::eventFilter(QObject* Objet, QEvent* Evenement) {
  if (Objet == &FFenetre && Evenement->type() == QEvent::WindowTitleChange) update();
  return QWidget::eventFilter(Objet, Evenement);
}

void TBandeTitre::paintEvent(QPaintEvent*) {
  QPainter Peintre(this);
  Peintre.fillRect(rect(), CouleurCadre);
  Peintre.setFont(PoliceKy{"Arial", 12, true}.VersQFont());
  Peintre.setPen(CouleurQt(clHighlightText));
  const QRect Texte = rect().adjusted(8, 0, -8, 0);
  Peintre.drawText(Texte, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetrics(Peintre.font()).elidedText(FFenetre.windowTitle(), Qt::ElideRight, Texte.width()));
}

void TBandeTitre::mousePressEvent(QMouseEvent* Evenement) {
  if (Evenement->button() != Qt::LeftButton) return QWidget::mousePressEvent(Evenement);
  // A window manager moves the window itself; without one, the bar follows the mouse.
  QWindow* Fenetre = FFenetre.windowHandle();
  FDeplacement = !(Fenetre && Fenetre->startSystemMove());
  // The grip is the cursor's offset in the window: pressed at (110, 205) on a window at (100, 200)
  // it is (10, 5), and a move to (150, 230) puts the window at (140, 225).
  FPrise = Evenement->globalPosition().toPoint() - FFenetre.frameGeometry().topLeft();
}

void TBandeTitre::mouseMoveEvent(QMouseEvent* Evenement) {
  if (FDeplacement && (Evenement->buttons() & Qt::LeftButton))
    FFenetre.move(Evenement->globalPosition().toPoint() - FPrise);
}

void TBandeTitre::mouseReleaseEvent(QMouseEvent*) { FDeplacement = false; }

TBandeTitre* EncadrerFenetre(QWidget& Fenetre) {
  const QSize Client = Fenetre.size();
  // Runs before the bar and the borders exist, or they would be shifted too. Only direct children
  // move; deeper ones follow their parent.
  for (QObject* Objet : Fenetre.children())
    if (auto* W = qobject_cast<QWidget*>(Objet); W && !W->isWindow())
      W->move(W->pos() + QPoint(EpaisseurCadre, HauteurBandeTitre));
  Fenetre.setWindowFlags(Fenetre.windowFlags() | Qt::FramelessWindowHint);
  // A client area of 300 x 200 gives a window of 304 x 226: 2 pixels on each side, 24 above, 2
  // below.
  const QSize Taille(Client.width() + 2 * EpaisseurCadre, Client.height() + HauteurBandeTitre + EpaisseurCadre);
  Fenetre.setFixedSize(Taille);
  auto* Bande = new TBandeTitre(Fenetre);
  Bande->setGeometry(0, 0, Taille.width(), HauteurBandeTitre);
  Bord(Fenetre, "BordGauche", QRect(0, HauteurBandeTitre, EpaisseurCadre, Client.height() + EpaisseurCadre));
  Bord(Fenetre, "BordDroit",
       QRect(Taille.width() - EpaisseurCadre, HauteurBandeTitre, EpaisseurCadre, Client.height() + EpaisseurCadre));
  Bord(Fenetre, "BordBas", QRect(EpaisseurCadre, Taille.height() - EpaisseurCadre, Client.width(), EpaisseurCadre));
  return Bande;
}
