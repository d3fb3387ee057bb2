// Arrays of champs: the columns of a table.
//
// The array refers to its champs and never releases them, even when LibererElements is set: the
// table frees each champ itself. Its order depends on ParametreComparaison: 0 (the default) the
// champs' names with the ASCII case ignored, 1 their addresses, any other value every two champs
// equal. An element is traced as the champ's own trace. Nothing of an element is saved: a champ
// read back is null.
//
// Copying an array (Assigner) copies each champ: a new champ of the source champ's class, made by
// its class's factory and Assigner'd from the source with the four references of the
// TParametreAssignationChamp given as the copy's parameter (none when another parameter is given).
// The new champs belong to whoever made the copy (a table frees them as it frees its own).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "containers/Array.h"
#include "objectdb/CustomChamp.h"

class TMethodesChamp : public _DATA_CLASS_METHODS_<TMethodesChamp, TCustomChamp*> {
 public:
  static constexpr std::string_view NomType = "TCustomChamp";
  static int8_t Comparer(const TCustomChamp* A, const TCustomChamp* B, TypeParametreComparaison ParametreComparaison,
                         int32_t);
  // A new champ of Valeur's class assigned from it (null for a null champ).
  static void Copier(TCustomChamp* const& Valeur, TCustomChamp*& Copie, TObjetInterfacable* ParametreAssignation);
  // The champ's own trace (Complet handed on); nothing for a null or untraceable champ.
  static std::string Tracer(const TCustomChamp* Champ, bool Complet, TCustomTraceur* Traceur);
  static void Ecrire(const TCustomChamp*, IFormatter&, const TClasse*) {}
  static TCustomChamp* Lire(IFormatter&, const TClasse*) { return nullptr; }
};

extern template class _CUSTOM_ARRAY_CLASS_<TMethodesChamp>;
extern template class _ARRAY_CLASS_<TMethodesChamp>;

// Plain storage only; not recreated by name (its elements cannot be saved).
class TArrayOfChamp : public _ARRAY_CLASS_<TMethodesChamp> {
  KY_CLASSE(TArrayOfChamp, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};
