// The champ-class registry: upper-cased type names to champ classes.
//
// A table gives each published champ whose type is neither an article class, another class nor an
// interface the champ class registered for its type name. The registry is a plain array of
// (name, class) records kept sorted by name with the ASCII case ignored, duplicates refused: the first
// class registered under a name keeps it. It is filled at start by the champ units
// (TCustomChamp::EnregistrerClasseChamp) and read by the table constructors
// (TCustomChamp::ChercherClasseChamp).
//
// Saved form of a record: Nom (a string), then the class's name (a string); reading looks the class
// up in the class-name registry, a name that is not a registered champ class giving none.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "containers/Array.h"

class TClasseChamp;

// A type name, upper-cased (ASCII letters), and the champ class that holds values of that type.
struct TypeNomTypeEtClasseChamp {
  std::string Nom;
  const TClasseChamp* Classe = nullptr;
};

class TMethodesNomTypeEtClasseChamp
    : public _DATA_CLASS_METHODS_<TMethodesNomTypeEtClasseChamp, TypeNomTypeEtClasseChamp> {
 public:
  static constexpr std::string_view NomType = "TypeNomTypeEtClasseChamp";
  // By Nom alone, ASCII case ignored; the parameters are ignored.
  static int8_t Comparer(const TypeNomTypeEtClasseChamp& A, const TypeNomTypeEtClasseChamp& B,
                         TypeParametreComparaison, int32_t);
  // The element block with the lines "Nom" and "Classe" (the class's name, "NIL" for none).
  static std::string Tracer(const TypeNomTypeEtClasseChamp& Valeur, bool Complet, TCustomTraceur* Traceur);
  static void Ecrire(const TypeNomTypeEtClasseChamp& Valeur, IFormatter& Formatter, const TClasse*);
  static TypeNomTypeEtClasseChamp Lire(IFormatter& Formatter, const TClasse*);
};

extern template class _CUSTOM_ARRAY_CLASS_<TMethodesNomTypeEtClasseChamp>;
extern template class _ARRAY_CLASS_<TMethodesNomTypeEtClasseChamp>;

// Plain storage only.
class TArrayOfTypeNomTypeEtClasseChamp : public _ARRAY_CLASS_<TMethodesNomTypeEtClasseChamp> {
  KY_CLASSE(TArrayOfTypeNomTypeEtClasseChamp, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};

// The registry: null until the first registration, which creates it (32 cells a page, dynamic, not
// owning, sorted, no duplicates); freed by the finalisation of unit CustomChamp.
inline std::unique_ptr<TArrayOfTypeNomTypeEtClasseChamp> RegistreClassesChamp;
