// The three routines with which every owner-drawn list draws the text of a cell.
//
// A cell's text is data, never markup: "&" is drawn as itself, never as an accelerator. A text
// asked centred that does not fit is drawn from the left, 3 pixels in, so that its start, which tells
// rows apart, stays visible instead of both ends being cut.
#pragma once

#include <QRect>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "ui/Police.h"

class TCanevas;

// How DessinerTexte lays a text out: a set of the flags below. With none of the horizontal flags the
// text is left-aligned, with none of the vertical ones it is at the top.
using TypeFormatTexte = uint32_t;
inline constexpr TypeFormatTexte ftGauche = 0x01;
inline constexpr TypeFormatTexte ftCentre = 0x02;
inline constexpr TypeFormatTexte ftDroite = 0x04;
inline constexpr TypeFormatTexte ftHaut = 0x08;
inline constexpr TypeFormatTexte ftCentreVertical = 0x10;
inline constexpr TypeFormatTexte ftBas = 0x20;
// Lines broken between words at the rectangle's width; without it the text is drawn on one line.
inline constexpr TypeFormatTexte ftRetourALaLigne = 0x40;
inline constexpr TypeFormatTexte ftLigneSimple = 0x80;

// Fills Rectangle with the canvas's brush; a non-empty text is then drawn word-wrapped, centred as a
// block both ways, over a transparent background, in the canvas's font. Not Actif: embossed, first in
// the button highlight colour one pixel right and down, then in the button shadow colour in place.
void DessinerTexteCentre(TCanevas& Canevas, const QRect& Rectangle, std::string_view Texte, bool Actif);

// Fills Rectangle, then draws the text with DessinerTexte in Rectangle moved in by MargeHorizontale on
// the left and on the right and by MargeVerticale at the top.
void DessinerTexteCellule(TCanevas& Canevas, const QRect& Rectangle, int MargeHorizontale, int MargeVerticale,
                          std::string_view Texte, TypeFormatTexte Format);

// A list column's width that shows each of its headings whole in Police, Marges pixels in all beside
// the text: Largeur when it is wide enough already.
int LargeurColonneEntetes(int Largeur, const PoliceKy& Police, std::initializer_list<std::string_view> Entetes,
                          int Marges = 8);

// Draws the text in Rectangle (clipped to it), over a transparent background, in the canvas's font.
// Centred and wider than the rectangle's width less 3: drawn from the left, the rectangle moved in by
// 3 pixels on both sides. One line unless ftRetourALaLigne.
void DessinerTexte(TCanevas& Canevas, const QRect& Rectangle, std::string_view Texte, TypeFormatTexte Format);
