/*
 * Turns the kernel's enumerated values and byte sets into text, and provides upper-casing and
 * comparison limited to ASCII letters. The name lookups share one bounds-checked template over
 * constant tables, and both text helpers share one character conversion, so they agree on which
 * letters are equal.
 */
#include "objectdb/TypeDBNoyau.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::string_view Inconnu = "Inconnu";

constexpr std::string_view NomsEtatInstance[] = {"EI_Valide", "EI_EnChargement", "EI_Detruite"};
constexpr std::string_view NomsRegleUnicite[] = {"ruiSansRegle", "ruiCleUnique", "ruiCleUniqueSiNonNulle"};
constexpr std::string_view NomsRegleSuppression[] = {"RSR_Suppression", "RSR_SuppressionInterdite",
                                                     "RSR_ValeurParDefaut"};
// These checks catch a table whose length no longer matches its enumeration, but not a wrong
// order: each name must stand at the index equal to its value.
static_assert(std::size(NomsEtatInstance) == EI_Detruite + 1);
static_assert(std::size(NomsRegleUnicite) == ruiCleUniqueSiNonNulle + 1);
static_assert(std::size(NomsRegleSuppression) == RSR_ValeurParDefaut + 1);

// N is deduced from the table, so a value past its end gives Inconnu instead of reading outside
// it.
template <size_t N>
std::string_view NomDe(const std::string_view (&Noms)[N], uint8_t Valeur) {
  return Valeur < N ? Noms[Valeur] : Inconnu;
}

char MajusculeAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string_view TChaineType::TexteEtatInstance(uint8_t Valeur) { return NomDe(NomsEtatInstance, Valeur); }

std::string_view TChaineType::TexteRegleUnicite(uint8_t Valeur) { return NomDe(NomsRegleUnicite, Valeur); }

std::string_view TChaineType::TexteRegleSuppression(uint8_t Valeur) {
  return NomDe(NomsRegleSuppression, Valeur);
}

// Writes runs of consecutive members as ranges: 1, 2, 3 and 7 give "[1..3,7]", and an empty set
// gives "[]".
std::string TChaineType::TexteEnsembleOctets(const TypeEnsembleOctets& Ensemble) {
  std::string Texte = "[";
  const size_t Taille = Ensemble.size();
  for (size_t i = 0; i < Taille;) {
    if (!Ensemble.test(i)) {
      ++i;
      continue;
    }
    size_t Fin = i;
    while (Fin + 1 < Taille && Ensemble.test(Fin + 1)) ++Fin;
    // A length above 1 means that something already follows the opening bracket, so a comma is
    // due.
    if (Texte.size() > 1) Texte += ',';
    Texte += std::to_string(i);
    if (Fin > i) Texte += ".." + std::to_string(Fin);
    i = Fin + 1;
  }
  return Texte + "]";
}

std::string MajusculesAscii(std::string_view Texte) {
  std::string Resultat(Texte);
  std::transform(Resultat.begin(), Resultat.end(), Resultat.begin(), MajusculeAscii);
  return Resultat;
}

int8_t ComparerTexteAscii(std::string_view A, std::string_view B) {
  const size_t Commun = std::min(A.size(), B.size());
  for (size_t i = 0; i < Commun; ++i) {
    // Compared as unsigned so that bytes from 128 up sort after ASCII whether or not char is
    // signed.
    const auto a = static_cast<unsigned char>(MajusculeAscii(A[i]));
    const auto b = static_cast<unsigned char>(MajusculeAscii(B[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  // With the common part equal, the shorter text comes first: "ab" against "ABC" gives -1, and
  // "abc" against "ABC" gives 0.
  return A.size() < B.size() ? -1 : (A.size() > B.size() ? 1 : 0);
}
