// The champ of objects, ordered through IComparable when both offer it, otherwise by reference;
// text always "objet". Type name: TOBJECT. A table gives this class directly to class-typed champs
// whose class is not an article class.
//
// A computed object champ owns the objects it caches (the list of the articles reached, or the array
// of their end values): replacing or deleting one frees it. An object Put into a champ that owns its
// objects leaves the collector of temporary objects first, so that only the champ frees it.
#pragma once

#include "objectdb/CustomChamp.h"

extern template class _CHAMP_CLASS_<TMethodesTObject, TParametreObject>;

class TChampObject : public _CHAMP_CLASS_<TMethodesTObject, TParametreObject> {
  KY_CLASSE(TChampObject, TCustomChamp)
 public:
  // The template's Create; a computed champ's value array then owns its objects.
  TChampObject(std::string Nom, TCustomTable* Table, int32_t& Capacite, int32_t Reserve, bool LibererElements);
  TChampObject() = default;

  static std::vector<std::string> TypesAcceptes() { return {"TOBJECT"}; }
  const TClasseChamp& ClasseChamp() const override { return ClasseChampDe<TChampObject>(); }

  // When the value array owns its objects, an object that is temporary leaves the collector first.
  void Put(int32_t Indice, TObjetInterfacable* const& Valeur) override;
  // "objet".
  std::string Texte(int32_t Indice) const override;
  // Null when no article was reached. When the end champ F (champ NumeroChamp of the first article's
  // table) is a reference champ, the list of the articles reached itself, taken from the caller (and
  // out of the collector); otherwise a new array of F's element type holding, for each article
  // reached in order, the value of champ NumeroChamp of its table at its row. The answer is owned by
  // whoever stores it (a computed champ's cell).
  TObjetInterfacable* ValeurFinChemin(std::unique_ptr<TListeArticles>& Articles, int32_t NumeroChamp) const override;
};

// Registers TChampObject under its type name.
void InitialiserUniteChampObject();
