// Published-property descriptors and their lists.
//
// The object database and the network objects describe their data by the published properties of
// their classes. With no compiler-made run-time type information here, each class declares a static
// table of its own published properties (`TypeInfoPropriete`) and its unit registers it at start
// (`EnregistrerProprietesPubliees<T>()`); a class's properties are its ancestors' first, root first,
// then its own in declaration order. A list places each property's descriptor at the position its
// index specifier gives, filling gaps with empty descriptors.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "containers/ArrayOfReferences.h"
#include "runtime/Serialisation.h"
#include "runtime/Tracable.h"

// The kinds of types, numbered as the stored and sent forms number them (a class is 7).
enum TTypeKind : uint8_t {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod, tkWChar,
  tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64, tkDynArray,
};

// The name of a kind ("tkClass"); "" for a number outside the enumeration.
std::string_view NomGenreType(TTypeKind Genre);

// The run-time description of one published property, as a class declares it.
struct TypeInfoPropriete {
  // The index specifier of a property that has none.
  static constexpr int32_t SansIndex = INT32_MIN;

  std::string_view Nom;
  std::string_view NomDuType;
  TTypeKind Genre = tkUnknown;
  // For a property of kind tkClass, its class; null otherwise.
  const TClasse& (*Classe)() = nullptr;
  int32_t Index = SansIndex;
  // The property has a storage specifier.
  bool Stockee = true;
};

// Registers the published properties that Classe declares itself (not its ancestors'), in
// declaration order; the table must outlive every list built from it. A second registration replaces
// the first.
void EnregistrerProprietesPubliees(const TClasse& Classe, std::span<const TypeInfoPropriete> Proprietes);
// Registers T::ProprietesPubliees (a static array of TypeInfoPropriete).
template <class T>
void EnregistrerProprietesPubliees() {
  EnregistrerProprietesPubliees(ClasseDe<T>(), T::ProprietesPubliees);
}
// Every published property of Classe: its ancestors' first, root first, then its own.
std::vector<const TypeInfoPropriete*> ProprietesPubliees(const TClasse& Classe);

// The descriptor of one published property, serialisable and traceable.
class TProprietePubliee : public TCustomSerializable, public _TDELEGUE_TRACABLE_<TProprietePubliee> {
  KY_CLASSE(TProprietePubliee, TCustomSerializable)
 public:
  // An empty descriptor: no owner, no name, kind tkUnknown, class TObject, not stored.
  TProprietePubliee();
  // The six values; the type name is stored upper-cased (ASCII letters).
  TProprietePubliee(const TClasse* ClasseProprietaire, std::string_view Libelle, std::string_view NomDuType,
                    TTypeKind Type, const TClasse* Classe, bool Stockee);

  // A new descriptor of class ClasseElement (TProprietePubliee or a descendant) for one property of
  // ClasseProprietaire. Throws std::bad_cast when ClasseElement makes no descriptor.
  static std::unique_ptr<TProprietePubliee> CreerDepuisInfo(const TClasse& ClasseElement,
                                                            const TClasse* ClasseProprietaire,
                                                            const TypeInfoPropriete& Info);

  const TClasse* ClasseProprietaire() const { return FClasseProprietaire; }
  const std::string& Libelle() const { return FLibelle; }
  const std::string& NomDuType() const { return FNomDuType; }
  TTypeKind Type() const { return FType; }
  // The property's class for kind tkClass; TObject (the root class) otherwise.
  const TClasse* GetClasse() const { return FClasse; }
  bool Stockee() const { return FStockee; }

  // Owner's class name, Libelle, NomDuType, Type as Int32, and the class name for kind tkClass.
  // Stockee is not saved.
  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override;
  // Reads that form; unregistered class names give null, "TObject" as the class leaves it as it
  // was. Throws EErreurLectureFlux for a kind outside the enumeration.
  void Lire(IFormatter& Formatter, const TClasse* Parametre) override;

  // "Libelle", "NomDuType", "Type" (the kind's name), and "Classe" for kind tkClass.
  std::string TracerProprietes(TCustomTraceur* Traceur) const override;
  // The whole trace (not complete, default tracer) when traceable, else empty.
  std::string Decrire() const override;
  // "NULL" for null, else the descriptor's Decrire.
  static std::string Decrire(const TProprietePubliee* Descripteur);

 protected:
  // Fills the descriptor from the run-time description of a property; descendants extend it.
  virtual void InitialiserDepuisInfo(const TClasse* ClasseProprietaire, const TypeInfoPropriete& Info);
  void Initialiser(const TClasse* ClasseProprietaire, std::string_view Libelle, std::string_view NomDuType,
                   TTypeKind Type, const TClasse* Classe, bool Stockee);

 private:
  friend class TListeProprietesPubliees;

  const TClasse* FClasseProprietaire = nullptr;
  std::string FLibelle;
  std::string FNomDuType;
  TTypeKind FType = tkUnknown;
  const TClasse* FClasse;
  bool FStockee = false;
};

// The descriptors of every published property of a class, position p holding the property whose
// index specifier is p. A plain array of objects, 32 cells a page, dynamic, not freeing its
// elements: the descriptors it made itself (built or read) it frees when it goes.
class TListeProprietesPubliees : public TArrayOfTObject {
  KY_CLASSE(TListeProprietesPubliees, TArrayOfTObject)
 public:
  // An empty list with no class, ready to be read.
  TListeProprietesPubliees();
  // The list of Classe's properties with descriptors of class ClasseElement (null:
  // TProprietePubliee); empty for a null Classe. Throws std::bad_cast when ClasseElement is not a
  // descriptor class.
  TListeProprietesPubliees(const TClasse* Classe, const TClasse* ClasseElement);
  ~TListeProprietesPubliees() override;

  const TClasse* GetClasse() const { return FClasse; }
  const TClasse* ClasseElement() const { return FClasseElement; }
  // The descriptor at a position, or null.
  TProprietePubliee* Propriete(int32_t Position) const;
  // True when it frees every element: as an owning array, or each one being a descriptor it made
  // or read (a list read back).
  bool PossedeElements() const override;

  // The array of descriptors, then the class names of Classe and ClasseElement. Throws
  // std::logic_error when either is not set.
  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override;
  void Lire(IFormatter& Formatter, const TClasse* Parametre) override;

 protected:
  // As the public constructor, for descendants that free their elements.
  TListeProprietesPubliees(const TClasse* Classe, const TClasse* ClasseElement, bool LibererElements);
  // Descripteur takes the place of the descriptor at Position, which is freed when the list holds it;
  // False, Descripteur freed, when there is none there.
  bool RemplacerPropriete(int32_t Position, std::unique_ptr<TProprietePubliee> Descripteur);

 private:
  void Construire();
  // Takes the descriptors now in the cells as its own, unless the array frees them itself.
  void AdopterElements();
  // Checks that the element at a position is a ClasseElement (std::bad_cast otherwise).
  void VerifierElement(int32_t Position) const;

  const TClasse* FClasse = nullptr;
  const TClasse* FClasseElement = nullptr;
  std::vector<std::unique_ptr<TObjetInterfacable>> FPossedes;
};

// Registers both classes by class name.
void InitialiserUniteProprietesPubliees();
