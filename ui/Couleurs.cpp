/*
 * Turns stored colours into drawable ones: symbolic system colours go through a fixed table, then
 * the bytes, red lowest, are split for Qt.
 */
#include "ui/Couleurs.h"

#include <cmath>

TCouleur CouleursSysteme(TCouleur Couleur) {
  if (!EstCouleurSysteme(Couleur)) return Couleur;
  // The low byte is the index: clHighlight, 0xFF00000D, gives 13.
  switch (static_cast<uint32_t>(Couleur) & 0xFFu) {
    case 5:  // window
    case 14:  // highlighted text
    case 20:  // button highlight
      return CouleurRvb(0xFF, 0xFF, 0xFF);
    case 13:
      return CouleurRvb(0x00, 0x67, 0xC0);
    case 15:
      return CouleurRvb(0xF0, 0xF0, 0xF0);
    case 16:
      return CouleurRvb(0xA0, 0xA0, 0xA0);
    case 17:
      return CouleurRvb(0x6D, 0x6D, 0x6D);
    default:  // window text, button text and the rest
      return clBlack;
  }
}

QColor CouleurQt(TCouleur Couleur) {
  // Tested first: clNone is not a system colour, and its low bytes would otherwise decode as
  // opaque white.
  if (Couleur == clNone) return QColor(0, 0, 0, 0);
  const uint32_t Rvb = static_cast<uint32_t>(CouleursSysteme(Couleur));
  return QColor(Rvb & 0xFF, (Rvb >> 8) & 0xFF, (Rvb >> 16) & 0xFF);
}

TCouleur DepuisCouleurQt(const QColor& Couleur) {
  return CouleurRvb(static_cast<uint8_t>(Couleur.red()), static_cast<uint8_t>(Couleur.green()),
                    static_cast<uint8_t>(Couleur.blue()));
}

TCouleur TexteLisibleSur(TCouleur Fond) {
  const QColor C = CouleurQt(Fond);
  const auto Canal = [](double V) { return V <= 0.03928 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4); };
  const double Luminance = 0.2126 * Canal(C.redF()) + 0.7152 * Canal(C.greenF()) + 0.0722 * Canal(C.blueF());
  // Contrast with black (Luminance + 0.05) / 0.05 against white 1.05 / (Luminance + 0.05).
  return (Luminance + 0.05) * (Luminance + 0.05) >= 0.05 * 1.05 ? clWindowText : clHighlightText;
}
