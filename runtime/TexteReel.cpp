/*
 * Turns a double into decimal text in two stages: std::to_chars rounds it to scientific form, then
 * its digits and exponent are laid out again in fixed or scientific notation. The ReelEnTexte
 * overloads lead to ReelEnTexteChiffres, one of them supplying the shared configured separator.
 * That separator is read at each call, so changing it affects later texts only.
 */
#include "runtime/TexteReel.h"

#include <charconv>
#include <cmath>

namespace {

char SeparateurConfigure = ',';

}  // namespace

std::string ReelEnTexteChiffres(double Valeur, int ChiffresSignificatifs, char SeparateurDecimal) {
  const int Precision = ChiffresSignificatifs < 1 ? 1 : ChiffresSignificatifs > 18 ? 18 : ChiffresSignificatifs;
  if (std::isnan(Valeur)) return "NAN";
  if (std::isinf(Valeur)) return Valeur < 0 ? "-INF" : "INF";
  // Negative zero also compares equal to 0, so it loses its sign here.
  if (Valeur == 0) return "0";

  // d.dddddddddddddde±x: the rounded significant digits and the exponent of the rounded value.
  char Scientifique[48];
  // Rounding comes before the choice of notation: at 15 digits, 999999999999999.9 becomes
  // 1.00000000000000e+15 and is written 1E15.
  const std::to_chars_result Fin = std::to_chars(Scientifique, Scientifique + sizeof Scientifique,
                                                 std::fabs(Valeur), std::chars_format::scientific,
                                                 Precision - 1);
  std::string Chiffres;
  const char* p = Scientifique;
  for (; p < Fin.ptr && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') Chiffres += *p;
  int Exposant = 0;
  // std::from_chars rejects a leading "+", so it is skipped; a "-" is kept.
  std::from_chars(p + (*p == 'e') + (p[1] == '+'), Fin.ptr, Exposant);
  while (Chiffres.size() > 1 && Chiffres.back() == '0') Chiffres.pop_back();

  std::string Texte = Valeur < 0 ? "-" : "";
  if (Exposant >= -4 && Exposant < Precision) {
    if (Exposant < 0) {
      Texte += '0';
      Texte += SeparateurDecimal;
      Texte.append(static_cast<size_t>(-Exposant - 1), '0');
      Texte += Chiffres;
    } else {
      const size_t Entiers = static_cast<size_t>(Exposant) + 1;
      if (Chiffres.size() <= Entiers) {
        Texte += Chiffres;
        // Puts back zeros stripped from the integer part: 1500 has digits "15" and exponent 3, so
        // two are added.
        Texte.append(Entiers - Chiffres.size(), '0');
      } else {
        Texte.append(Chiffres, 0, Entiers);
        Texte += SeparateurDecimal;
        Texte.append(Chiffres, Entiers);
      }
    }
  } else {
    Texte += Chiffres[0];
    if (Chiffres.size() > 1) {
      Texte += SeparateurDecimal;
      Texte.append(Chiffres, 1);
    }
    Texte += 'E';
    Texte += std::to_string(Exposant);
  }
  return Texte;
}

std::string ReelEnTexte(double Valeur, char SeparateurDecimal) {
  return ReelEnTexteChiffres(Valeur, 15, SeparateurDecimal);
}

std::string ReelEnTexte(double Valeur) {
  return ReelEnTexte(Valeur, SeparateurConfigure);
}

char SeparateurDecimal() {
  return SeparateurConfigure;
}

void DefinirSeparateurDecimal(char Separateur) {
  SeparateurConfigure = Separateur;
}
