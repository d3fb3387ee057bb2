// Formatting of messages with placeholders, safe with formats read from files.
//
// The formats of messages are translated texts: they come from language modules, that is from
// files, so a format may name an argument that is not given, expect a number where a text is given
// or carry any byte at all. `FormaterTexte` therefore takes typed arguments and trusts nothing in
// the format: it never throws, never reads past its arguments, and bounds what a specifier may ask.
//
// Specifiers: "%" [index ":"] ["-"] [width] ["." precision] type, type one of d u x s f g e (either
// case), and "%%" for a percent sign. The index (from 0) chooses the argument and the next
// specifiers go on from the one after it. "-" aligns left within the width, which pads with blanks.
// For d, u and x the precision is a minimum number of digits (zeros in front); for s the most
// characters kept; for f the digits after the separator (2 when absent); for g and e the
// significant digits (15 when absent). x writes capital hexadecimal digits, a negative value that
// fits in 32 bits as its 32-bit two's complement. e writes "d.dddE+ddd" (at least three exponent
// digits), g the shorter of fixed and scientific like the general float text. Floats use the
// configured decimal separator (`SeparateurDecimal`) and write "NAN", "INF" and "-INF".
//
// What does not fit: a specifier whose argument is missing, whose type letter is unknown, or whose
// width or precision exceeds 1024, is copied as written. An argument of another kind than the type
// asks is written in its own kind: an integer in decimal, a float as the general float text, a
// text as it stands.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// One argument of a format: a signed or unsigned integer, a float or a text. A text argument refers
// to its characters, which must outlive the formatting (a temporary in the call is fine).
class TypeArgumentFormat {
 public:
  enum class TypeNature { Entier, Cardinal, Reel, Texte };

  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  TypeArgumentFormat(T Valeur) {
    if constexpr (std::is_signed_v<T>) {
      FNature = TypeNature::Entier;
      FEntier = Valeur;
    } else {
      FNature = TypeNature::Cardinal;
      FCardinal = Valeur;
    }
  }
  TypeArgumentFormat(double Valeur) : FNature(TypeNature::Reel), FReel(Valeur) {}
  TypeArgumentFormat(std::string_view Valeur) : FNature(TypeNature::Texte), FTexte(Valeur) {}
  TypeArgumentFormat(const char* Valeur) : FNature(TypeNature::Texte), FTexte(Valeur ? Valeur : "") {}
  TypeArgumentFormat(const std::string& Valeur) : FNature(TypeNature::Texte), FTexte(Valeur) {}

  TypeNature Nature() const { return FNature; }
  int64_t Entier() const { return FEntier; }
  uint64_t Cardinal() const { return FCardinal; }
  double Reel() const { return FReel; }
  std::string_view Texte() const { return FTexte; }

 private:
  TypeNature FNature;
  int64_t FEntier = 0;
  uint64_t FCardinal = 0;
  double FReel = 0;
  std::string_view FTexte;
};

// Modele with its specifiers replaced by the arguments (see above).
std::string FormaterTexte(std::string_view Modele, std::span<const TypeArgumentFormat> Arguments);
inline std::string FormaterTexte(std::string_view Modele, std::initializer_list<TypeArgumentFormat> Arguments) {
  return FormaterTexte(Modele, std::span<const TypeArgumentFormat>(Arguments.begin(), Arguments.size()));
}
