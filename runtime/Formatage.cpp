#include "runtime/Formatage.h"

#include <charconv>
#include <cmath>

#include "runtime/TexteReel.h"

namespace {

// Above this a width, a precision or an index is taken for a damaged format, not a request.
constexpr int LimiteNombre = 1024;

using TypeNature = TypeArgumentFormat::TypeNature;

struct TypeSpecificateur {
  bool Gauche = false;
  int Largeur = -1;    // -1: none
  int Precision = -1;  // -1: none
  char Type = 0;       // lower case
};

std::string Decimal(uint64_t Valeur, bool Negatif, int ChiffresMinimum) {
  char Chiffres[24];
  const std::to_chars_result Fin = std::to_chars(Chiffres, Chiffres + sizeof Chiffres, Valeur);
  const size_t Longueur = static_cast<size_t>(Fin.ptr - Chiffres);
  std::string Texte = Negatif ? "-" : "";
  if (ChiffresMinimum > 0 && Longueur < static_cast<size_t>(ChiffresMinimum))
    Texte.append(static_cast<size_t>(ChiffresMinimum) - Longueur, '0');
  Texte.append(Chiffres, Longueur);
  return Texte;
}

std::string Signe(int64_t Valeur, int ChiffresMinimum) {
  // The magnitude in unsigned arithmetic, which the most negative value needs.
  const uint64_t Magnitude = Valeur < 0 ? 0 - static_cast<uint64_t>(Valeur) : static_cast<uint64_t>(Valeur);
  return Decimal(Magnitude, Valeur < 0, ChiffresMinimum);
}

std::string Hexadecimal(uint64_t Valeur, int ChiffresMinimum) {
  char Chiffres[24];
  const std::to_chars_result Fin = std::to_chars(Chiffres, Chiffres + sizeof Chiffres, Valeur, 16);
  std::string Texte;
  const size_t Longueur = static_cast<size_t>(Fin.ptr - Chiffres);
  if (ChiffresMinimum > 0 && Longueur < static_cast<size_t>(ChiffresMinimum))
    Texte.append(static_cast<size_t>(ChiffresMinimum) - Longueur, '0');
  for (size_t i = 0; i < Longueur; ++i)
    Texte += Chiffres[i] >= 'a' ? static_cast<char>(Chiffres[i] - 'a' + 'A') : Chiffres[i];
  return Texte;
}

// The special values as the general float text writes them, or empty for a finite value.
std::string ReelSpecial(double Valeur) {
  if (std::isnan(Valeur)) return "NAN";
  if (std::isinf(Valeur)) return Valeur < 0 ? "-INF" : "INF";
  return {};
}

std::string ReelFixe(double Valeur, int Decimales) {
  if (std::string Special = ReelSpecial(Valeur); !Special.empty()) return Special;
  // 309 integer digits at most, the decimales, a sign and a separator.
  std::string Texte(static_cast<size_t>(Decimales) + 320, '\0');
  const std::to_chars_result Fin =
      std::to_chars(Texte.data(), Texte.data() + Texte.size(), Valeur, std::chars_format::fixed, Decimales);
  Texte.resize(static_cast<size_t>(Fin.ptr - Texte.data()));
  for (char& c : Texte)
    if (c == '.') c = SeparateurDecimal();
  return Texte;
}

// "d.dddE+ddd": ChiffresSignificatifs digits, an exponent of three digits at least.
std::string ReelScientifique(double Valeur, int ChiffresSignificatifs) {
  if (std::string Special = ReelSpecial(Valeur); !Special.empty()) return Special;
  const int Precision = ChiffresSignificatifs < 1 ? 1 : ChiffresSignificatifs > 18 ? 18 : ChiffresSignificatifs;
  char Tampon[48];
  const std::to_chars_result Fin =
      std::to_chars(Tampon, Tampon + sizeof Tampon, Valeur, std::chars_format::scientific, Precision - 1);
  const std::string_view Forme(Tampon, static_cast<size_t>(Fin.ptr - Tampon));
  const size_t E = Forme.find('e');
  std::string Texte;
  for (const char c : Forme.substr(0, E)) Texte += c == '.' ? SeparateurDecimal() : c;
  Texte += 'E';
  Texte += Forme[E + 1];  // the exponent's sign, always written
  const std::string_view Exposant = Forme.substr(E + 2);
  if (Exposant.size() < 3) Texte.append(3 - Exposant.size(), '0');
  Texte += Exposant;
  return Texte;
}

// The argument in its own kind, for a type that does not suit it.
std::string FormeNaturelle(const TypeArgumentFormat& Argument) {
  switch (Argument.Nature()) {
    case TypeNature::Entier: return Signe(Argument.Entier(), 0);
    case TypeNature::Cardinal: return Decimal(Argument.Cardinal(), false, 0);
    case TypeNature::Reel: return ReelEnTexte(Argument.Reel());
    case TypeNature::Texte: break;
  }
  return std::string(Argument.Texte());
}

std::string Formater(const TypeSpecificateur& S, const TypeArgumentFormat& Argument) {
  const TypeNature Nature = Argument.Nature();
  switch (S.Type) {
    case 'd':
    case 'u':
      if (Nature == TypeNature::Entier) return Signe(Argument.Entier(), S.Precision);
      if (Nature == TypeNature::Cardinal) return Decimal(Argument.Cardinal(), false, S.Precision);
      break;
    case 'x':
      if (Nature == TypeNature::Cardinal) return Hexadecimal(Argument.Cardinal(), S.Precision);
      if (Nature == TypeNature::Entier) {
        const int64_t Valeur = Argument.Entier();
        // A negative 32-bit integer shows its 32 bits, as the formats written for them expect.
        const uint64_t Bits = Valeur < 0 && Valeur >= INT32_MIN ? static_cast<uint32_t>(Valeur)
                                                                 : static_cast<uint64_t>(Valeur);
        return Hexadecimal(Bits, S.Precision);
      }
      break;
    case 's':
      if (Nature == TypeNature::Texte) {
        const std::string_view Texte = Argument.Texte();
        if (S.Precision >= 0 && Texte.size() > static_cast<size_t>(S.Precision))
          return std::string(Texte.substr(0, static_cast<size_t>(S.Precision)));
        return std::string(Texte);
      }
      break;
    case 'f':
      if (Nature == TypeNature::Reel) return ReelFixe(Argument.Reel(), S.Precision < 0 ? 2 : S.Precision);
      break;
    case 'g':
      if (Nature == TypeNature::Reel) {
        if (std::string Special = ReelSpecial(Argument.Reel()); !Special.empty()) return Special;
        return ReelEnTexteChiffres(Argument.Reel(), S.Precision < 0 ? 15 : S.Precision, SeparateurDecimal());
      }
      break;
    case 'e':
      if (Nature == TypeNature::Reel) return ReelScientifique(Argument.Reel(), S.Precision < 0 ? 15 : S.Precision);
      break;
  }
  return FormeNaturelle(Argument);
}

// Reads a decimal number at Position; false when there is no digit. A number above LimiteNombre
// is read whole and reported as LimiteNombre + 1.
bool LireNombre(std::string_view Modele, size_t& Position, int& Valeur) {
  const size_t Debut = Position;
  Valeur = 0;
  while (Position < Modele.size() && Modele[Position] >= '0' && Modele[Position] <= '9') {
    if (Valeur <= LimiteNombre) Valeur = Valeur * 10 + (Modele[Position] - '0');
    ++Position;
  }
  if (Valeur > LimiteNombre) Valeur = LimiteNombre + 1;
  return Position > Debut;
}

// Reads the specifier that starts with the "%" at Position; on success Position is just past its
// type letter. Index is -1 when the specifier names no argument.
bool LireSpecificateur(std::string_view Modele, size_t& Position, int& Index, TypeSpecificateur& S) {
  size_t p = Position + 1;
  int Nombre = 0;
  bool Chiffres = LireNombre(Modele, p, Nombre);
  Index = -1;
  if (Chiffres && p < Modele.size() && Modele[p] == ':') {
    Index = Nombre;
    ++p;
    Chiffres = false;
  }
  if (Chiffres) {
    S.Largeur = Nombre;
  } else {
    if (p < Modele.size() && Modele[p] == '-') {
      S.Gauche = true;
      ++p;
    }
    if (LireNombre(Modele, p, Nombre)) S.Largeur = Nombre;
  }
  if (p < Modele.size() && Modele[p] == '.') {
    ++p;
    if (!LireNombre(Modele, p, Nombre)) return false;
    S.Precision = Nombre;
  }
  if (p >= Modele.size()) return false;
  const char Type = Modele[p] >= 'A' && Modele[p] <= 'Z' ? static_cast<char>(Modele[p] - 'A' + 'a') : Modele[p];
  if (std::string_view("dusxfge").find(Type) == std::string_view::npos) return false;
  if (Index > LimiteNombre || S.Largeur > LimiteNombre || S.Precision > LimiteNombre) return false;
  S.Type = Type;
  Position = p + 1;
  return true;
}

}  // namespace

std::string FormaterTexte(std::string_view Modele, std::span<const TypeArgumentFormat> Arguments) {
  std::string Texte;
  Texte.reserve(Modele.size() + 16 * Arguments.size());
  size_t Suivant = 0;  // the argument of the next specifier that names none
  size_t i = 0;
  while (i < Modele.size()) {
    const size_t Pourcent = Modele.find('%', i);
    if (Pourcent == std::string_view::npos) {
      Texte.append(Modele, i);
      break;
    }
    Texte.append(Modele, i, Pourcent - i);
    if (Pourcent + 1 < Modele.size() && Modele[Pourcent + 1] == '%') {
      Texte += '%';
      i = Pourcent + 2;
      continue;
    }
    size_t Fin = Pourcent;
    int Index = -1;
    TypeSpecificateur S;
    if (!LireSpecificateur(Modele, Fin, Index, S)) {
      // Not a specifier: the "%" stands for itself and the rest is read as text.
      Texte += '%';
      i = Pourcent + 1;
      continue;
    }
    const size_t Rang = Index >= 0 ? static_cast<size_t>(Index) : Suivant;
    Suivant = Rang + 1;
    i = Fin;
    if (Rang >= Arguments.size()) {
      Texte.append(Modele, Pourcent, Fin - Pourcent);
      continue;
    }
    const std::string Valeur = Formater(S, Arguments[Rang]);
    const size_t Marge = S.Largeur > 0 && Valeur.size() < static_cast<size_t>(S.Largeur)
                             ? static_cast<size_t>(S.Largeur) - Valeur.size()
                             : 0;
    if (!S.Gauche) Texte.append(Marge, ' ');
    Texte += Valeur;
    if (S.Gauche) Texte.append(Marge, ' ');
  }
  return Texte;
}
