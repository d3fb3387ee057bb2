/*
 * Lays out child widgets by docking them in list order: each one takes a strip off an edge of the
 * rectangle still free, and a client child gets what is left at its turn. The shared list
 * `FElements` holds the layout items with their alignments, so the order of adding decides who
 * gets the corners. Adding a child or changing its alignment invalidates the layout, and Qt then
 * calls `setGeometry`.
 */
#include "ui/Alignement.h"

#include <QWidget>
#include <QWidgetItem>
#include <algorithm>

// Deletes the layout items, which the list owns; a QWidgetItem does not delete its widget.
TDispositionAlignee::~TDispositionAlignee() {
  while (QLayoutItem* Element = takeAt(0)) delete Element;
}

void TDispositionAlignee::Ajouter(QWidget* Enfant, TypeAlignement Alignement) {
  addChildWidget(Enfant);
  FElements.append({new QWidgetItem(Enfant), Alignement});
  invalidate();
}

bool TDispositionAlignee::DefinirAlignement(QWidget* Enfant, TypeAlignement Alignement) {
  for (TElement& Element : FElements)
    if (Element.Element->widget() == Enfant) {
      Element.Alignement = Alignement;
      invalidate();
      return true;
    }
  return false;
}

// An item arriving through Qt's generic path gets `alNone`, so `setGeometry` leaves it where it
// is.
void TDispositionAlignee::addItem(QLayoutItem* Element) { FElements.append({Element, TypeAlignement::alNone}); }

QLayoutItem* TDispositionAlignee::itemAt(int Index) const {
  return Index >= 0 && Index < FElements.size() ? FElements[Index].Element : nullptr;
}

QLayoutItem* TDispositionAlignee::takeAt(int Index) {
  if (Index < 0 || Index >= FElements.size()) return nullptr;
  return FElements.takeAt(Index).Element;
}

QSize TDispositionAlignee::sizeHint() const {
  const QWidget* Parent = parentWidget();
  return Parent ? Parent->size() : QSize(0, 0);
}

void TDispositionAlignee::setGeometry(const QRect& Rectangle) {
  QLayout::setGeometry(Rectangle);
  QRect Reste = Rectangle.marginsRemoved(contentsMargins());
  for (const TElement& Element : FElements) {
    if (Element.Element->isEmpty()) continue;  // a hidden child takes no room
    const QWidget* Enfant = Element.Element->widget();
    // The strip's thickness is the child's current size, cut to the room left and never negative.
    const int Hauteur = std::min(Enfant ? Enfant->height() : 0, std::max(Reste.height(), 0));
    const int Largeur = std::min(Enfant ? Enfant->width() : 0, std::max(Reste.width(), 0));
    QRect Place;
    switch (Element.Alignement) {
      case TypeAlignement::alNone:
        continue;
      case TypeAlignement::alTop:
        Place = QRect(Reste.left(), Reste.top(), Reste.width(), Hauteur);
        Reste.setTop(Reste.top() + Hauteur);
        break;
      case TypeAlignement::alBottom:
        // QRect's bottom is top + height - 1, hence the + 1: with rows 0 to 99 free and a height
        // of 20, the strip starts at 80 and `Reste` then ends at 79.
        Place = QRect(Reste.left(), Reste.bottom() + 1 - Hauteur, Reste.width(), Hauteur);
        Reste.setBottom(Reste.bottom() - Hauteur);
        break;
      case TypeAlignement::alLeft:
        Place = QRect(Reste.left(), Reste.top(), Largeur, Reste.height());
        Reste.setLeft(Reste.left() + Largeur);
        break;
      case TypeAlignement::alRight:
        Place = QRect(Reste.right() + 1 - Largeur, Reste.top(), Largeur, Reste.height());
        Reste.setRight(Reste.right() - Largeur);
        break;
      case TypeAlignement::alClient:
        // `Reste` is not reduced, so elements later in the list share this same area.
        Place = Reste;
        break;
    }
    // Straight onto the widget: the layout item would bound it by the widget's size policy.
    if (QWidget* Widget = Element.Element->widget())
      Widget->setGeometry(Place);
    else
      Element.Element->setGeometry(Place);
  }
}
