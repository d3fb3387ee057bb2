// Colours as the system stores them: 0x00BBGGRR, or a system colour as a symbolic value 0xFF0000nn
// (nn the index of the colour in the system's table) resolved only when drawn, so that a stored
// colour follows the theme. clNone draws nothing.
#pragma once

#include <QColor>
#include <cstdint>

using TCouleur = int32_t;

constexpr TCouleur CouleurRvb(uint8_t Rouge, uint8_t Vert, uint8_t Bleu) {
  return static_cast<TCouleur>(Rouge | (Vert << 8) | (Bleu << 16));
}
constexpr TCouleur CouleurSymbolique(uint8_t Index) { return static_cast<TCouleur>(0xFF000000u | Index); }

inline constexpr TCouleur clNone = 0x1FFFFFFF;
inline constexpr TCouleur clBlack = CouleurRvb(0, 0, 0);
inline constexpr TCouleur clWhite = CouleurRvb(255, 255, 255);
inline constexpr TCouleur clRed = CouleurRvb(255, 0, 0);
inline constexpr TCouleur clLime = CouleurRvb(0, 255, 0);
inline constexpr TCouleur clBlue = CouleurRvb(0, 0, 255);
inline constexpr TCouleur clYellow = CouleurRvb(255, 255, 0);
inline constexpr TCouleur clFuchsia = CouleurRvb(255, 0, 255);
inline constexpr TCouleur clAqua = CouleurRvb(0, 255, 255);
inline constexpr TCouleur clMaroon = CouleurRvb(128, 0, 0);
inline constexpr TCouleur clGreen = CouleurRvb(0, 128, 0);
inline constexpr TCouleur clNavy = CouleurRvb(0, 0, 128);
inline constexpr TCouleur clOlive = CouleurRvb(128, 128, 0);
inline constexpr TCouleur clPurple = CouleurRvb(128, 0, 128);
inline constexpr TCouleur clTeal = CouleurRvb(0, 128, 128);
inline constexpr TCouleur clGray = CouleurRvb(128, 128, 128);
inline constexpr TCouleur clSilver = CouleurRvb(192, 192, 192);

// System colours (the index is the system's own).
inline constexpr TCouleur clWindow = CouleurSymbolique(5);
inline constexpr TCouleur clWindowText = CouleurSymbolique(8);
inline constexpr TCouleur clHighlight = CouleurSymbolique(13);
inline constexpr TCouleur clHighlightText = CouleurSymbolique(14);
inline constexpr TCouleur clBtnFace = CouleurSymbolique(15);
inline constexpr TCouleur clBtnShadow = CouleurSymbolique(16);
inline constexpr TCouleur clGrayText = CouleurSymbolique(17);
inline constexpr TCouleur clBtnText = CouleurSymbolique(18);
inline constexpr TCouleur clBtnHighlight = CouleurSymbolique(20);

constexpr bool EstCouleurSysteme(TCouleur Couleur) { return (static_cast<uint32_t>(Couleur) & 0xFF000000u) == 0xFF000000u; }

// The colour itself (0x00BBGGRR) of a system colour: button face F0F0F0, highlight 0067C0, shadow
// A0A0A0, window FFFFFF, window text 000000, grey text 6D6D6D; an unknown index gives black. Any other
// colour is answered unchanged.
TCouleur CouleursSysteme(TCouleur Couleur);

// As Qt draws it; clNone is fully transparent.
QColor CouleurQt(TCouleur Couleur);
// The reverse, for a colour chosen in a Qt dialog (opaque).
TCouleur DepuisCouleurQt(const QColor& Couleur);

// The text colour to write on Fond: the window text (black) on a light background, the highlighted
// text (white) on a dark one, whichever contrasts more, so that a row marked by a colour of its own
// stays readable.
TCouleur TexteLisibleSur(TCouleur Fond);
