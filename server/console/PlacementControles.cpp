/*
 * Moves a control horizontally beside a reference or its parent's edge, keeping its height and
 * size.
 */
#include "server/console/PlacementControles.h"

#include <QWidget>

void AlignerControleApres(QWidget& Controle, const QWidget* Reference, int Ecart) {
  // Reference at 10, 80 wide, Ecart 5: left edge at 95.
  const int Gauche = Ecart + (Reference ? Reference->x() + Reference->width() : 0);
  Controle.move(Gauche, Controle.y());
}

void AlignerControleAvant(QWidget& Controle, const QWidget* Reference, int Ecart) {
  int Bord = 0;
  if (Reference)
    Bord = Reference->x();
  else if (const QWidget* Parent = Controle.parentWidget())
    Bord = Parent->width();
  Controle.move(Bord - Controle.width() - Ecart, Controle.y());
}
