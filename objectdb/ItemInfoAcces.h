// The steps of an access path and their array.
//
// An access path leads from an article to the champ whose value a computed champ shows: each step
// names the article class it works on, the number of the champ it follows in that class's tables
// and the filter that decides which articles it keeps. Steps are copied by value; an empty cell
// holds a step of zeros. The array orders steps by class name (ASCII case ignored), then by champ
// number as an unsigned number; the filter takes no part.
//
// Saved form of a step: the class's name (a string; empty for none), then NumeroChamp (Int32). The
// filter is not saved: a step read back has none, and a class name that is not registered reads
// back as no class.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "containers/Array.h"
#include "objectdb/IterateurTableau.h"

// The filter of the articles of one step; the path that holds the step owns it.
class TCustomFiltreArticle;

// One step of an access path.
struct TypeItemInfoAcces {
  const TClasse* ClasseArticle = nullptr;
  int32_t NumeroChamp = 0;
  TCustomFiltreArticle* Filtre = nullptr;
};

class TMethodesItemInfoAcces : public _DATA_CLASS_METHODS_<TMethodesItemInfoAcces, TypeItemInfoAcces> {
 public:
  static constexpr std::string_view NomType = "TypeItemInfoAcces";
  // By class name (ASCII case ignored), then NumeroChamp unsigned; the parameters are ignored.
  static int8_t Comparer(const TypeItemInfoAcces& A, const TypeItemInfoAcces& B, TypeParametreComparaison,
                         int32_t);
  // The element block with the lines "ClasseArticle" (the class name, "NIL" for none) and
  // "NumeroChamp".
  static std::string Tracer(const TypeItemInfoAcces& Valeur, bool Complet, TCustomTraceur* Traceur);
  static void Ecrire(const TypeItemInfoAcces& Valeur, IFormatter& Formatter, const TClasse*);
  static TypeItemInfoAcces Lire(IFormatter& Formatter, const TClasse*);
};

extern template class _CUSTOM_ARRAY_CLASS_<TMethodesItemInfoAcces>;
extern template class _ARRAY_CLASS_<TMethodesItemInfoAcces>;

// The steps of a path in position order (plain storage only).
class TArrayOfItemInfoAcces : public _ARRAY_CLASS_<TMethodesItemInfoAcces> {
  KY_CLASSE(TArrayOfItemInfoAcces, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;

  // A new iterator over this array, before its first step; the caller frees it.
  std::unique_ptr<_ARRAY_ITERATOR_<TypeItemInfoAcces>> CreerIterateur() const {
    return std::make_unique<_ARRAY_ITERATOR_<TypeItemInfoAcces>>(this);
  }
};

// Registers TArrayOfItemInfoAcces by class name.
void InitialiserUniteItemInfoAcces();
void FinaliserUniteItemInfoAcces();
