// Arrays of references: objects, class references and interfaces, and their element methods.
//
// Objects order through IComparable when both offer it, else by reference; an array that owns its
// objects frees each one once, when it leaves the array's last cell holding it (the same object may
// sit in several cells). Objects travel in the formatter's object form; reading an array that does
// not own its objects hands them to the caller, who frees them.
//
// Class references order by name, ASCII case ignored, and travel as the name, which reads back
// through the class-name registry (an unknown name gives null). Interfaces are neither ordered (every
// two compare equal) nor saved (a cell reads back null), and are never released: an interface here
// owns nothing.
//
// Their operations are those of `_ARRAY_INTERFACE_` (containers/CustomArray.h) and of the storage:
// plain (containers/Array.h), paged (containers/PagedArray.h), fixed (containers/FixedArray.h). The
// public classes stand at the end of this header, after the element methods, because each derives
// from a storage instantiated over its element methods:
//   TArrayOfTObject with TPagedArrayOfTObject and TFixedArrayOfTObject, TArrayOfClasses,
//   TArrayOfIInterface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "containers/Array.h"
#include "containers/FixedArray.h"
#include "containers/PagedArray.h"

class TArrayOfTObject;
class TArrayOfIInterface;

// Objects, owned or not.
class TMethodesTObject : public _DATA_CLASS_METHODS_<TMethodesTObject, TObjetInterfacable*> {
 public:
  static constexpr std::string_view NomType = "TObject";
  static constexpr bool AvecLiberation = true;
  // Copier copies the reference.
  static constexpr bool CopiePartagee = true;
  static int8_t Comparer(const TObjetInterfacable* A, const TObjetInterfacable* B,
                         TypeParametreComparaison ParametreComparaison, int32_t) {
    return TCustomComparable::Comparer(A, B, ParametreComparaison);
  }
  static const void* Identite(const TObjetInterfacable* Objet) { return Objet; }
  // Frees the object and clears the reference.
  static void LibererElement(TObjetInterfacable*& Objet);
  // Frees an object read that nobody takes, and first the objects it holds without owning them (those
  // of an array of objects that does not own its elements, at any depth), which its reader would
  // have had to free.
  static void LibererLu(TObjetInterfacable*& Objet);
  // The element block holding the object's own trace (nothing for an object that is not traceable).
  static std::string Tracer(const TObjetInterfacable* Objet, bool Complet, TCustomTraceur* Traceur);
  // The object form, Parametre as the format class.
  static void Ecrire(TObjetInterfacable* Objet, IFormatter& Formatter, const TClasse* Parametre) {
    Formatter.EcrireObjet(Objet, Parametre);
  }
  static TObjetInterfacable* Lire(IFormatter& Formatter, const TClasse*) {
    return Formatter.LireObjet().release();
  }
  static std::unique_ptr<TArrayOfTObject> CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                       bool LibererElements);
};

// Class references; no CreerTableau.
class TMethodesClasses : public _DATA_CLASS_METHODS_<TMethodesClasses, const TClasse*> {
 public:
  static constexpr std::string_view NomType = "TClass";
  static int8_t Comparer(const TClasse* A, const TClasse* B, TypeParametreComparaison, int32_t);
  // The element block with the line "Classe" and the class's name ("NIL" for null).
  static std::string Tracer(const TClasse* Classe, bool Complet, TCustomTraceur* Traceur);
  // The class's name (empty for null).
  static void Ecrire(const TClasse* Classe, IFormatter& Formatter, const TClasse*);
  static const TClasse* Lire(IFormatter& Formatter, const TClasse*);
};

// Interfaces, not owned.
class TMethodesIInterface : public _DATA_CLASS_METHODS_<TMethodesIInterface, IInterface*> {
 public:
  static constexpr std::string_view NomType = "IInterface";
  static int8_t Comparer(const IInterface*, const IInterface*, TypeParametreComparaison, int32_t) {
    return 0;
  }
  // The element block, empty.
  static std::string Tracer(const IInterface* Interface, bool Complet, TCustomTraceur* Traceur);
  static void Ecrire(const IInterface*, IFormatter&, const TClasse*) {}
  static IInterface* Lire(IFormatter&, const TClasse*) { return nullptr; }
  static std::unique_ptr<TArrayOfIInterface> CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                          bool LibererElements);
};

extern template class _CUSTOM_ARRAY_CLASS_<TMethodesTObject>;
extern template class _ARRAY_CLASS_<TMethodesTObject>;
extern template class _CUSTOM_ARRAY_CLASS_<TMethodesClasses>;
extern template class _ARRAY_CLASS_<TMethodesClasses>;
extern template class _CUSTOM_ARRAY_CLASS_<TMethodesIInterface>;
extern template class _ARRAY_CLASS_<TMethodesIInterface>;
extern template class _PAGED_ARRAY_CLASS_<TMethodesTObject>;
extern template class _FIXED_ARRAY_CLASS_<TMethodesTObject>;

class TArrayOfTObject : public _ARRAY_CLASS_<TMethodesTObject> {
  KY_CLASSE(TArrayOfTObject, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};

class TPagedArrayOfTObject : public _PAGED_ARRAY_CLASS_<TMethodesTObject> {
  KY_CLASSE(TPagedArrayOfTObject, TCustomArray)
 public:
  using _PAGED_ARRAY_CLASS_::_PAGED_ARRAY_CLASS_;
};

class TFixedArrayOfTObject : public _FIXED_ARRAY_CLASS_<TMethodesTObject> {
  KY_CLASSE(TFixedArrayOfTObject, TCustomArray)
 public:
  using _FIXED_ARRAY_CLASS_::_FIXED_ARRAY_CLASS_;
};

class TArrayOfClasses : public _ARRAY_CLASS_<TMethodesClasses> {
  KY_CLASSE(TArrayOfClasses, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};

// Not registered by class name: its elements cannot be saved.
class TArrayOfIInterface : public _ARRAY_CLASS_<TMethodesIInterface> {
  KY_CLASSE(TArrayOfIInterface, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};

// Registers TArrayOfTObject, its paged and fixed storages, and TArrayOfClasses by class name.
void InitialiserUniteArrayOfReferences();
void FinaliserUniteArrayOfReferences();
