// Children aligned to an edge of their parent, as the forms were designed: the aligned children
// are placed in the order they were added, each taking its side of what the ones before it left,
// inside the parent's client rectangle less the layout's insets (its contents margins); the client
// child takes what remains. A child aligned to nothing keeps the geometry it was given.
#pragma once

#include <QLayout>
#include <QList>

enum class TypeAlignement { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TDispositionAlignee : public QLayout {
 public:
  explicit TDispositionAlignee(QWidget* Parent = nullptr) : QLayout(Parent) { setContentsMargins(0, 0, 0, 0); }
  ~TDispositionAlignee() override;

  // Adds Enfant (made a child of the parent) with its alignment, after those already there.
  void Ajouter(QWidget* Enfant, TypeAlignement Alignement);
  // Changes the alignment of a child already added; False when it is not in this layout.
  bool DefinirAlignement(QWidget* Enfant, TypeAlignement Alignement);

  void addItem(QLayoutItem* Element) override;
  int count() const override { return static_cast<int>(FElements.size()); }
  QLayoutItem* itemAt(int Index) const override;
  QLayoutItem* takeAt(int Index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override { return QSize(0, 0); }
  void setGeometry(const QRect& Rectangle) override;

 private:
  struct TElement {
    QLayoutItem* Element;
    TypeAlignement Alignement;
  };
  QList<TElement> FElements;
};
