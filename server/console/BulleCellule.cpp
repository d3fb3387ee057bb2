/*
 * Decides whether the list cell under the mouse gets a hint. AfficherBulleCellule locates the
 * cell, asks the caller's routine for its text, then shows it or clears the old one through
 * Annuler. DerniereBulle is shared by the lists and lets a move within the same cell return early.
 */
#include "server/console/BulleCellule.h"

#include <QCursor>
#include <QFontMetrics>
#include <QPointer>
#include <QToolTip>

#include "ui/ListeTyx.h"
#include "ui/TexteQt.h"

namespace {

struct TypeDerniereBulle {
  // Becomes null when the list is destroyed, so a new list at the same address is not taken for
  // it.
  QPointer<TTyxCustomList> Liste;
  int Colonne = 0;
  int Ligne = 0;
};
TypeDerniereBulle DerniereBulle;

// A hint is rich text to Qt as soon as it looks like a tag: the text is escaped inside a paragraph
// that keeps its blanks.
QString TexteBulle(const std::string& Texte) {
  return QStringLiteral("<p style='white-space:pre'>") + VersQString(Texte).toHtmlEscaped() + QStringLiteral("</p>");
}

int32_t Annuler(TTyxCustomList& Liste) {
  Liste.setToolTip({});
  QToolTip::hideText();
  DerniereBulle = {};
  return 0;
}

}  // namespace

int32_t AfficherBulleCellule(TTyxCustomList& Liste, Qt::KeyboardModifiers, int X, int Y,
                             const TypeColonnesBulle& ColonnesToujours, const TypeRoutineBulle& RoutineBulle) {
  const TypeCellule Grille = Liste.CelluleEn(QPoint(X, Y));
  // The grid counts columns from 0, the caller from 1: grid column 2 is column 3 for the routine
  // and ColonnesToujours.
  const int Colonne = Grille.Colonne + 1;
  const int Ligne = Liste.NumeroElement(Grille.Ligne);
  if (!Liste.ShowHint || Grille.Colonne < 0 || Grille.Ligne < 0 || Ligne < 1) return Annuler(Liste);
  if (DerniereBulle.Liste == &Liste && DerniereBulle.Colonne == Colonne && DerniereBulle.Ligne == Ligne) return Ligne;
  std::string Texte;
  QRect Cellule = Liste.RectangleCellule(Grille.Colonne, Grille.Ligne);
  if (RoutineBulle) RoutineBulle(Colonne, Ligne, Texte, Cellule);
  // test() throws past the last bit, hence the size check before it.
  const bool Toujours = Colonne < static_cast<int>(ColonnesToujours.size()) && ColonnesToujours.test(Colonne);
  // Four pixels are set aside: a 60-pixel cell holds a text of 56 without a hint, one of 57 gets
  // it.
  if (!Toujours &&
      Cellule.width() - 4 >= QFontMetrics(Liste.Police().VersQFont()).horizontalAdvance(VersQString(Texte)))
    return Annuler(Liste);
  Liste.setToolTip(TexteBulle(Texte));
  QToolTip::showText(QCursor::pos(), Liste.toolTip(), &Liste);
  DerniereBulle = {&Liste, Colonne, Ligne};
  return Ligne;
}

void InitialiserUniteBulleCellule() { DerniereBulle = {}; }
