// The hint of a list cell under the mouse: always for the columns the caller names, for the other
// columns only when the cell is too narrow for its text. A list calls it from its mouse moves.
//
// The last cell hinted is kept program-wide, so that moving within one cell leaves the hint on
// screen as it is. Hints are shown as plain text.
#pragma once

#include <QRect>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

class TTyxCustomList;

// Column numbers (from 1; up to 103 in the lists that use it).
using TypeColonnesBulle = std::bitset<128>;
// Gives the hint of a cell (column and row from 1, the row counted after the fixed rows) and may
// change the rectangle its text is measured against (in: the cell's).
using TypeRoutineBulle = std::function<void(int Colonne, int Ligne, std::string& Texte, QRect& Cellule)>;

// Shows, keeps or cancels the hint for the point (X, Y) of the list's viewport; answers the row
// hinted, 0 when none. Without a cell there (or with the list's hints off), or for a text that fits
// its cell in a column not always hinted, the list's hint is cleared and any hint on screen cancelled.
int32_t AfficherBulleCellule(TTyxCustomList& Liste, Qt::KeyboardModifiers Shift, int X, int Y,
                             const TypeColonnesBulle& ColonnesToujours, const TypeRoutineBulle& RoutineBulle);

// The unit: forgets the last cell hinted.
void InitialiserUniteBulleCellule();
