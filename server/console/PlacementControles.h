// Placing a control beside another one of the same parent, on the horizontal axis only: captions of
// different lengths in different languages push the controls that follow them.
#pragma once

class QWidget;

// The control's left edge set to Ecart past Reference's right edge (left + width); with no
// Reference, to Ecart.
void AlignerControleApres(QWidget& Controle, const QWidget* Reference, int Ecart);
// The control's right edge set Ecart before Reference's left edge; with no Reference, Ecart before
// the right edge of its parent's client area (0 without a parent).
void AlignerControleAvant(QWidget& Controle, const QWidget* Reference, int Ecart);
