// The small text conversions shared by the text forms of the system (the internet publication
// settings, the course texts, the security parameters file): decimal integers, Booleans as "vrai"
// and "faux", and the cutting of a list of elements at its separator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Class operations only.
class TMethodesConversionChaine {
 public:
  TMethodesConversionChaine() = delete;

  // The decimal text of Valeur (with its minus sign), "0" characters added in front until it has at
  // least Largeur characters: (-5, 3) gives "0-5".
  static void EntierEnChaineZeros(int32_t Valeur, int32_t Largeur, std::string& Texte);
  // "vrai" or "faux".
  static void BooleenEnChaine(bool Valeur, std::string& Texte);
  // The integer written in Texte (blanks in front, a sign, decimal digits, nothing after); 0 for any
  // other text, and for a number outside the Int32 range.
  static int32_t ChaineEnEntier(std::string_view Texte);
  // Element := what precedes the first occurrence of Separateur in Texte, Texte := what follows it.
  // Without an occurrence Element gets the whole text and Texte becomes empty; with an empty
  // Separateur, Element gets the whole text and Texte is unchanged.
  static void ExtraireJusquASeparateur(std::string& Texte, std::string_view Separateur, std::string& Element);
};
