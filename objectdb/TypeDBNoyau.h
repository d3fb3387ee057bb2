// The small shared types of the object database: the reference to an article, the states and rules
// that tables, indexes and reference champs carry, and their texts for traces.
//
// MaxInt stands throughout the object database for no article, no index and a search that found
// nothing; article numbers are article indices + 1.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Objet.h"

class TCustomTable;

// No article, no index, nothing found.
inline constexpr int32_t MaxInt = 2147483647;

// The state of a table, an index, a base or an article list: valid after creation, loading (a table
// skips its duplicate test, an index queues its insertions), destroyed from the start of destruction.
enum TypeEtatInstance : uint8_t { EI_Valide, EI_EnChargement, EI_Detruite };

// The uniqueness rule of an index.
enum TypeRegleUniciteIndex : uint8_t { ruiSansRegle, ruiCleUnique, ruiCleUniqueSiNonNulle };

// What deleting a designated article does to a reference champ that designates it.
enum TypeRegleSuppressionReference : uint8_t {
  RSR_Suppression,
  RSR_SuppressionInterdite,
  RSR_ValeurParDefaut
};

// The reference to an article: its index in its table. The interface part is a plain pointer that
// nothing counts (the object model counts no references): it is copied with the reference and never
// compared. A record of zeros is article 0 of no table; the null reference is ReferenceArticleNulle.
struct TypeReferenceArticle {
  IInterface* Interface = nullptr;
  int32_t IndiceArticle = 0;
  TCustomTable* Table = nullptr;
};

// No interface, IndiceArticle MaxInt, no table.
inline constexpr TypeReferenceArticle ReferenceArticleNulle{nullptr, MaxInt, nullptr};

// True when the reference designates no article: its index is MaxInt or it has no table.
constexpr bool EstReferenceNulle(const TypeReferenceArticle& Reference) {
  return Reference.IndiceArticle == MaxInt || Reference.Table == nullptr;
}

// A set of numbers from 0 to 255: champ numbers (the champs of a key, the champs changed).
using TypeEnsembleOctets = std::bitset<256>;

// The texts of the kernel types, for traces; never instantiated.
class TChaineType : public TClasseNonInstanciable {
 public:
  // The value's name ("EI_Valide"); "Inconnu" outside the enumeration.
  static std::string_view TexteEtatInstance(uint8_t Valeur);
  static std::string_view TexteRegleUnicite(uint8_t Valeur);
  static std::string_view TexteRegleSuppression(uint8_t Valeur);
  // "[", the runs of consecutive members in increasing order joined by "," (a run of one is its
  // number, a longer one "first..last"), "]": {1, 2, 3, 5} gives "[1..3,5]", the empty set "[]".
  static std::string TexteEnsembleOctets(const TypeEnsembleOctets& Ensemble);
};

// ASCII letters upper-cased, other bytes unchanged (type names, champ names).
std::string MajusculesAscii(std::string_view Texte);
// -1, 0 or 1: the two texts byte by byte with ASCII letters upper-cased, then the shorter first.
int8_t ComparerTexteAscii(std::string_view A, std::string_view B);
