// The (base, table) pairs that the referential keeps for each article class.
//
// (B, T): T is the table of the node's class in base B; (B, null): some descendant class has a
// table in B. Neither reference is owned. The array orders pairs by the address of their base,
// unsigned (the null base first); the table takes no part. Nothing of a pair is saved: a pair read
// back is a pair of nulls. An empty cell holds a pair of nulls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "containers/Array.h"

class TBase;
class TCustomTable;

struct TypeBaseEtTable {
  TBase* Base = nullptr;
  TCustomTable* Table = nullptr;
};

class TMethodesBaseEtTable : public _DATA_CLASS_METHODS_<TMethodesBaseEtTable, TypeBaseEtTable> {
 public:
  static constexpr std::string_view NomType = "TypeBaseEtTable";
  static int8_t Comparer(const TypeBaseEtTable& A, const TypeBaseEtTable& B, TypeParametreComparaison, int32_t);
  // The element block with the lines "Base" (the base's Decrire, "NIL" for none) and "Table"
  // ("<table class> de <article class>", "NIL" for none).
  static std::string Tracer(const TypeBaseEtTable& Valeur, bool Complet, TCustomTraceur* Traceur);
  static void Ecrire(const TypeBaseEtTable&, IFormatter&, const TClasse*) {}
  static TypeBaseEtTable Lire(IFormatter&, const TClasse*) { return {}; }
};

extern template class _CUSTOM_ARRAY_CLASS_<TMethodesBaseEtTable>;
extern template class _ARRAY_CLASS_<TMethodesBaseEtTable>;

// Plain storage only.
class TArrayOfBaseEtTable : public _ARRAY_CLASS_<TMethodesBaseEtTable> {
  KY_CLASSE(TArrayOfBaseEtTable, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};
