// What an operator reading a window would find wrong with it, found from the window as it draws
// itself: every text is caught where it is drawn (a paint engine of its own records the text, its
// box, the painter's clip and pen), so that a label, a button, a check box, a list's header or a
// custom-drawn caption is measured with the font as drawn, not as guessed.
//
// A fault is one line naming the control ("Classe 'nom' «texte»") and what is wrong:
// - "texte coupé": a text whose box goes past the control or its clip (or elided with "…"); the
//   data cells of lists and the contents of entry fields scroll or have hints, so only their
//   headers are held to it;
// - "chevauche": two visible sibling controls overlap;
// - "hors de sa fenêtre": a control goes past its parent's edge (what a scroll area scrolls aside);
// - "texte vide": a button or check box without text or picture, a window without title;
// - "clé de langue": a text that is a key of the language module, looks like one, or holds "???";
// - "contraste": below 4.5:1 between a list's text and its row's background, where the row is
//   selected (drawn with the focus out of its list, then in it) or marked by a dark colour of its
//   own; and between the selection colours of Qt's lists, active and inactive; below 3:1 (large
//   text's) between a caption in a colour of its own and what lies under it.
// Lists are given a selected row first when they have rows and none is selected; the focus is given
// back as it was.
#pragma once

#include <QColor>
#include <QWidget>
#include <string>
#include <vector>

// The faults of a shown window (its layout done), one line each, without repeats.
std::vector<std::string> DefautsLisibilite(QWidget& Fenetre);

// The contrast ratio of two colours (1 to 21), from their relative luminance.
double ContrasteCouleurs(const QColor& A, const QColor& B);
