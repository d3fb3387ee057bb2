// A box that draws its own frame and title bar. The small boxes a person must answer at once (the
// logins, the password asked again) are shown where no window manager may decorate them: the
// console on a virtual display, the gallery's pictures. Without a frame they read as a stray
// rectangle over the main window; so they ask for no decoration and draw it themselves, the same
// with or without a window manager. The bar shows the window's title as it changes and moves the
// window when dragged.
#pragma once

#include <QPoint>
#include <QWidget>

inline constexpr int HauteurBandeTitre = 24;
inline constexpr int EpaisseurCadre = 2;

// The title bar of a framed window (its parent's window title, in white on the selection blue).
class TBandeTitre : public QWidget {
 public:
  explicit TBandeTitre(QWidget& Fenetre);

 protected:
  bool eventFilter(QObject* Objet, QEvent* Evenement) override;
  void paintEvent(QPaintEvent* Evenement) override;
  void mousePressEvent(QMouseEvent* Evenement) override;
  void mouseMoveEvent(QMouseEvent* Evenement) override;
  void mouseReleaseEvent(QMouseEvent* Evenement) override;

 private:
  QWidget& FFenetre;
  QPoint FPrise;
  bool FDeplacement = false;
};

// Gives Fenetre (a top-level window of fixed size, its children placed) its own frame and title bar:
// the window asks for no decoration, grows by the bar and the frame, and its children move inside;
// its client area keeps its size. Answers the bar, a child of Fenetre.
TBandeTitre* EncadrerFenetre(QWidget& Fenetre);
