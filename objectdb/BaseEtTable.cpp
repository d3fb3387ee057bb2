/*
 * Orders and traces the (base, table) pairs, and holds the one instantiation of the array
 * templates that the header declares extern.
 */
#include "objectdb/BaseEtTable.h"

#include "objectdb/Base.h"
#include "objectdb/CustomTable.h"

template class _CUSTOM_ARRAY_CLASS_<TMethodesBaseEtTable>;
template class _ARRAY_CLASS_<TMethodesBaseEtTable>;

int8_t TMethodesBaseEtTable::Comparer(const TypeBaseEtTable& A, const TypeBaseEtTable& B, TypeParametreComparaison,
                                      int32_t) {
  // The addresses are compared as integers because the language leaves the built-in order of
  // unrelated pointers unspecified; two pairs of the same base are equal even with different
  // tables.
  return ComparerNombres(reinterpret_cast<uintptr_t>(A.Base), reinterpret_cast<uintptr_t>(B.Base));
}

std::string TMethodesBaseEtTable::Tracer(const TypeBaseEtTable& Valeur, bool, TCustomTraceur* Traceur) {
  return TracerBlocElement(NomType, Traceur, [&](TCustomTraceur& T) {
    std::string Texte = T.TracerValeur("Base", Valeur.Base ? Valeur.Base->Decrire() : std::string("NIL"));
    std::string Table = "NIL";
    if (Valeur.Table)
      Table = std::string(Valeur.Table->NomClasse()) + " de " + std::string(Valeur.Table->ClasseArticle().Nom());
    return Texte + T.TracerValeur("Table", Table);
  });
}
