// Arrays of references to articles: the values of reference champs and the article lists.
//
// An element is a TypeReferenceArticle (objectdb/TypeDBNoyau.h). The arrays have the plain storage
// only, never own the articles their elements designate and are not registered by class name: a
// saved array cannot be recreated by name.
//
// Order of two references (Comparer):
// - ParametreComparaison2 0: by table, the tables in the order of their addresses as unsigned
//   numbers (so the null reference, without table, comes first), then by article index, unsigned.
// - ParametreComparaison2 N + 1: by the values of champ N of the two designated articles (-2 when
//   B's cell is empty). An int32 cannot carry the typed value the comparison is described with, so
//   the champ number travels in it shifted by one; ComparerParChamp takes the typed value itself.
//   A reference without table comes before any with one; two without table are equal.
// Saved form: an element writes nothing and reads back as the null reference, so an array read back
// keeps its occupied cells, each holding the null reference.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "containers/Array.h"
#include "containers/Parametres.h"
#include "objectdb/TypeDBNoyau.h"

class TArrayOfReferenceArticle;

class TMethodesReferenceArticle : public _DATA_CLASS_METHODS_<TMethodesReferenceArticle, TypeReferenceArticle> {
 public:
  static constexpr std::string_view NomType = "TypeReferenceArticle";
  // The block title of an element's trace: the element-methods class of the instance.
  static constexpr std::string_view NomClasseMethodes = "_DATA_CLASS_METHODS_";

  // The value a new cell of a reference champ receives.
  static constexpr TypeReferenceArticle ValeurParDefaut() { return ReferenceArticleNulle; }

  // A new plain array of references; the caller owns it.
  static std::unique_ptr<TArrayOfReferenceArticle> CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                                bool LibererElements);
  // Copie's IndiceArticle := Valeur's. Its table: when ParametreAssignation is a
  // TParametreAssignationChamp with a BaseSource and Valeur has a table, that base's TableDeClasse of
  // Valeur's table's article class (null unless the base has exactly one); otherwise Valeur's table.
  // Copie's interface part is left as it was.
  static void Copier(const TypeReferenceArticle& Valeur, TypeReferenceArticle& Copie,
                     TObjetInterfacable* ParametreAssignation);
  // -1, 0 or 1 (see the header); by champ, -2 when B's cell is empty. A champ number the table does
  // not have throws std::out_of_range.
  static int8_t Comparer(const TypeReferenceArticle& A, const TypeReferenceArticle& B,
                         TypeParametreComparaison ParametreComparaison, int32_t ParametreComparaison2);
  // The order by the values of champ Parametre (a TParametreInteger: std::bad_cast otherwise).
  static int8_t ComparerParChamp(const TypeReferenceArticle& A, const TypeReferenceArticle& B,
                                 const TCustomParametre& Parametre);
  // Empty without table or article. Complet: the table's TracerArticle. Otherwise a block "classe"
  // titled "_DATA_CLASS_METHODS_" holding the lines "Table" (the table's own short trace) and
  // "IndiceArticle".
  static std::string Tracer(const TypeReferenceArticle& Valeur, bool Complet, TCustomTraceur* Traceur);
  // The designated article's text (its table's TexteArticle); empty without table, for a table whose
  // tracing is off, for an article that does not exist, and for an article whose text is being made
  // already (a reference that leads back to it would never end).
  static std::string EnChaine(const TypeReferenceArticle& Valeur);
  static void Ecrire(const TypeReferenceArticle&, IFormatter&, const TClasse*) {}
  static TypeReferenceArticle Lire(IFormatter&, const TClasse*) { return ReferenceArticleNulle; }
};

extern template class _CUSTOM_ARRAY_CLASS_<TMethodesReferenceArticle>;
extern template class _ARRAY_CLASS_<TMethodesReferenceArticle>;

// The plain array of references; it never releases an element.
class TArrayOfReferenceArticle : public _ARRAY_CLASS_<TMethodesReferenceArticle> {
  KY_CLASSE(TArrayOfReferenceArticle, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};

// Two references designate the same article of the same table (the interface part is not compared).
constexpr bool MemeReference(const TypeReferenceArticle& A, const TypeReferenceArticle& B) {
  return A.IndiceArticle == B.IndiceArticle && A.Table == B.Table;
}
