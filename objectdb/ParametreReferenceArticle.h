// The typed value holding one reference to an article, as a reference champ hands its values in and
// out (EcrireValeur, LireValeur).
//
// The value is the null reference at creation. Its saved form is the common part of every typed
// value only: the reference is not written, and reading sets it back to the null reference. Its
// trace is a block "Parametre" of type "TypeReferenceArticle" with the lines "Table" (the table's
// whole trace) and "IndiceArticle", and nothing for a reference without table or article. The class
// is registered by class name only: no type name leads to it.
#pragma once

#include <string>

#include "containers/Parametres.h"
#include "objectdb/ArrayOfReferenceArticle.h"

class TMethodesParametreReferenceArticle
    : public _PARAMETRE_DATA_CLASS_METHODS_<TMethodesParametreReferenceArticle, TMethodesReferenceArticle> {
 public:
  static constexpr std::string_view NomType = "TypeReferenceArticle";
  static std::string Tracer(const TypeReferenceArticle& Valeur, TCustomTraceur* Traceur);
};

extern template class _PARAMETRE_CLASS_<TMethodesParametreReferenceArticle>;

class TParametreReferenceArticle : public _PARAMETRE_CLASS_<TMethodesParametreReferenceArticle> {
  KY_CLASSE(TParametreReferenceArticle, TCustomParametre)
 public:
  // A value named Nom holding the null reference.
  explicit TParametreReferenceArticle(std::string Nom = {}, bool Collectable = false)
      : _PARAMETRE_CLASS_(std::move(Nom), Collectable) {
    SetValeur(ReferenceArticleNulle);
  }
};

// Registers TParametreReferenceArticle by class name.
void InitialiserUniteParametreReferenceArticle();
