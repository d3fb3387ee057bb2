// The general text of a floating-point value: how a real is shown wherever it has no format of its
// own (traces, typed values, messages).
//
// Fifteen significant digits, trailing zeros dropped; fixed notation when 0.0001 <= |x| < 1E15 once
// rounded, else scientific notation with "E", a "-" for negative exponents and no leading zeros in
// the exponent; "NAN", "INF" and "-INF" for the special values. The decimal separator is an
// argument or the configured setting, never the process locale, so that a library call changing
// the C locale cannot alter what is written.
#pragma once

#include <string>

// The general text of Valeur with the given decimal separator.
std::string ReelEnTexte(double Valeur, char SeparateurDecimal);
// The same with the configured separator (SeparateurDecimal()).
std::string ReelEnTexte(double Valeur);
// The general text with ChiffresSignificatifs digits (1 to 18, clamped) in place of 15, fixed
// notation up to 10 to that power.
std::string ReelEnTexteChiffres(double Valeur, int ChiffresSignificatifs, char SeparateurDecimal);

// The configured decimal separator: "," (the French setting) unless DefinirSeparateurDecimal chose
// another. For start-up, before any formatting.
char SeparateurDecimal();
void DefinirSeparateurDecimal(char Separateur);
