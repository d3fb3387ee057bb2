// Typed values: a small object holding one value of one type under a name, copied, traced, saved and
// read back like every serialisable object, and the type-name registry that leads from the name of
// a type ("INTEGER", "STRING") to the class of its values.
//
// The object database hands typed values to array copies (the copy gives each cell's index to the
// value's Indice), and the network layer creates one per published property of a network object:
// it looks the property's type name up with TrouverClasseParametre and creates the class found.
//
// `_PARAMETRE_CLASS_` is written once over the value methods of a type (a class derived from
// `_PARAMETRE_DATA_CLASS_METHODS_`, which takes the text and stream form of the array elements of
// that type); `TParametreCardinal` and the others are its instances. Saved form, little-endian:
// `Nom` (Int32 length, bytes), `Indice` (Int32), `Collectable` (1 byte), then the value in its
// type's stream form. A value created collectable is held by the collector of temporary objects,
// which frees it at the next turn of the message loop unless it leaves the collector first
// (DesenregistrerTemporaire, or its destructor). A value read back belongs to its reader, whatever
// its Collectable flag says: were it handed to the collector, an owning array read with it, or the
// reader, would free it a second time. The object of a TParametreObject read back, which the value
// does not own, goes to the collector with the objects it holds without owning them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "containers/ArrayOfChaines.h"
#include "containers/ArrayOfDuree.h"
#include "containers/ArrayOfNombres.h"
#include "containers/ArrayOfReferences.h"
#include "containers/Associations.h"
#include "containers/CustomArray.h"
#include "runtime/Arbres.h"
#include "runtime/Serialisation.h"
#include "runtime/Tracable.h"

// The base of every typed value: a name, a free index and the collectable flag. Traceable (its own
// trace is the class block alone), temporary (ITemporaire) and the receiver of an array copy's cell
// indexes (IIndiceAssignation).
class TCustomParametre : public TCustomSerializable,
                         public _TDELEGUE_TRACABLE_<TCustomParametre>,
                         public ITemporaire,
                         public IIndiceAssignation {
  KY_CLASSE(TCustomParametre, TCustomSerializable)
 public:
  // A value named Nom, Indice 0; when Collectable, handed to the collector of temporary objects.
  explicit TCustomParametre(std::string Nom = {}, bool Collectable = false);
  // Leaves the collector.
  ~TCustomParametre() override;

  const std::string& GetNom() const { return FNom; }
  void SetNom(std::string Nom) { FNom = std::move(Nom); }
  int32_t GetIndice() const { return FIndice; }
  void SetIndice(int32_t Indice) override { FIndice = Indice; }
  // Whether the value was created (or read back) collectable.
  bool GetCollectable() const { return FCollectable; }

  // Nom, Indice, Collectable.
  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override;
  // Reads what Ecrire wrote (EErreurLectureFlux, nothing changed, on a short stream). The flag
  // Collectable read is kept; the value is not handed to the collector for it.
  void Lire(IFormatter& Formatter, const TClasse* Parametre) override;
  // Copies Nom; a typed value also copies the value (and requires Source of its own class). Indice
  // and Collectable are not copied.
  virtual void Assigner(const TCustomParametre& Source);

  void EnregistrerTemporaire() override;
  void DesenregistrerTemporaire() override;
  bool EstTemporaire() const override;

  // The whole trace (default tracer, Complet false) while traceable; else the empty text.
  std::string Decrire() const override;

 protected:
  // The common part of the saved form, read but not applied.
  struct TypePartieCommune {
    std::string Nom;
    int32_t Indice = 0;
    bool Collectable = false;
  };
  static TypePartieCommune LirePartieCommune(IFormatter& Formatter);
  void AppliquerPartieCommune(TypePartieCommune Partie);

 private:
  std::string FNom;
  int32_t FIndice = 0;
  bool FCollectable = false;
};

// The value methods of one type, as a base for the methods class (Methodes) of that type, over the
// array element methods E of the same type: the value is E's element, its text EnChaine and its
// stream form E's. Methodes supplies NomType (the type named in the trace) and may replace any of
// these class methods.
template <class Methodes, class E>
class _PARAMETRE_DATA_CLASS_METHODS_ : public TClasseNonInstanciable {
 public:
  using TypeValeur = typename E::TypeElement;

  // Releases a value the typed value owns: nothing for the types here.
  static void LibererValeur(TypeValeur& Valeur) { (void)Valeur; }
  static void Copier(const TypeValeur& Valeur, TypeValeur& Copie) { Copie = Valeur; }
  // The "Parametre" block of the type with one line "Valeur = " and the value's text.
  static std::string Tracer(const TypeValeur& Valeur, TCustomTraceur* Traceur) {
    return TracerBloc(BaliseParametre, Methodes::NomType, Traceur,
                      [&](TCustomTraceur& T) { return T.TracerValeur("Valeur", E::EnChaine(Valeur)); });
  }
  static void Ecrire(const TypeValeur& Valeur, IFormatter& Formatter, const TClasse* Parametre) {
    E::Ecrire(Valeur, Formatter, Parametre);
  }
  // Checked read: EErreurLectureFlux when the stream is short.
  static TypeValeur Lire(IFormatter& Formatter, const TClasse* Parametre) { return E::Lire(Formatter, Parametre); }
};

// A typed value of the type that the value methods M know: the common part and `Valeur` (zero at
// creation: 0, null, empty).
template <class M>
class _PARAMETRE_CLASS_ : public TCustomParametre {
 public:
  using TypeValeur = typename M::TypeValeur;
  using TypeMethodes = M;

  explicit _PARAMETRE_CLASS_(std::string Nom = {}, bool Collectable = false)
      : TCustomParametre(std::move(Nom), Collectable) {}
  ~_PARAMETRE_CLASS_() override { M::LibererValeur(FValeur); }

  const TypeValeur& GetValeur() const { return FValeur; }
  // Stores the value unchanged.
  void SetValeur(const TypeValeur& Valeur) { FValeur = Valeur; }

  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override {
    TCustomParametre::Ecrire(Formatter, Parametre);
    M::Ecrire(FValeur, Formatter, Parametre);
  }
  // The whole form is read before anything changes.
  void Lire(IFormatter& Formatter, const TClasse* Parametre) override {
    TypePartieCommune Partie = LirePartieCommune(Formatter);
    TypeValeur Valeur = M::Lire(Formatter, Parametre);
    M::LibererValeur(FValeur);
    FValeur = std::move(Valeur);
    AppliquerPartieCommune(std::move(Partie));
  }
  // Throws std::bad_cast, nothing copied, when Source is not a value of this class.
  void Assigner(const TCustomParametre& Source) override {
    const auto& Autre = dynamic_cast<const _PARAMETRE_CLASS_&>(Source);
    TCustomParametre::Assigner(Source);
    if (&Autre == this) return;
    TypeValeur Copie{};
    M::Copier(Autre.FValeur, Copie);
    FValeur = std::move(Copie);
  }

  // The value's "Parametre" block, while traceable.
  std::string TracerProprietes(TCustomTraceur* Traceur) const override {
    if (!GetTracable()) return {};
    return M::Tracer(FValeur, Traceur);
  }

 private:
  TypeValeur FValeur{};
};

// --- value methods of each type -----------------------------------------------------------------

class TMethodesParametreInteger : public _PARAMETRE_DATA_CLASS_METHODS_<TMethodesParametreInteger, TMethodesInteger> {
 public:
  static constexpr std::string_view NomType = "INTEGER";
};

// Traced in unsigned decimal.
class TMethodesParametreCardinal
    : public _PARAMETRE_DATA_CLASS_METHODS_<TMethodesParametreCardinal, TMethodesCardinal> {
 public:
  static constexpr std::string_view NomType = "CARDINAL";
};

// An object reference that the value does not own, in the object form; an object read back is
// handed to the collector of temporary objects (nobody else owns it), with the objects it holds
// without owning them.
class TMethodesParametreObject : public _PARAMETRE_DATA_CLASS_METHODS_<TMethodesParametreObject, TMethodesTObject> {
 public:
  static constexpr std::string_view NomType = "TObject";
  // The block holding the object's own complete trace (nothing for an object that is not traceable).
  static std::string Tracer(TObjetInterfacable* Objet, TCustomTraceur* Traceur);
  static TObjetInterfacable* Lire(IFormatter& Formatter, const TClasse* Parametre);
};

// UTF-16, traced in Windows-1252.
class TMethodesParametreWideString
    : public _PARAMETRE_DATA_CLASS_METHODS_<TMethodesParametreWideString, TMethodesWideString> {
 public:
  static constexpr std::string_view NomType = "WideString";
};

// Traced as the short date, then the long time unless midnight.
class TMethodesParametreTDateTime
    : public _PARAMETRE_DATA_CLASS_METHODS_<TMethodesParametreTDateTime, TMethodesTDateTime> {
 public:
  static constexpr std::string_view NomType = "TDateTime";
};

class TMethodesParametreBooleen : public _PARAMETRE_DATA_CLASS_METHODS_<TMethodesParametreBooleen, TMethodesBooleen> {
 public:
  static constexpr std::string_view NomType = "BOOLEAN";
};

class TMethodesParametreDouble : public _PARAMETRE_DATA_CLASS_METHODS_<TMethodesParametreDouble, TMethodesDouble> {
 public:
  static constexpr std::string_view NomType = "Double";
};

// The whole record is copied; read back with a null reserved reference; traced under "Duree".
class TMethodesParametreDuree : public _PARAMETRE_DATA_CLASS_METHODS_<TMethodesParametreDuree, TMethodesDuree> {
 public:
  static constexpr std::string_view NomType = "Duree";
};

// An interface, not owned (interfaces here count nothing); neither saved nor read back (null), and
// traced as an empty block.
class TMethodesParametreInterface
    : public _PARAMETRE_DATA_CLASS_METHODS_<TMethodesParametreInterface, TMethodesIInterface> {
 public:
  static constexpr std::string_view NomType = "Interface";
  static std::string Tracer(IInterface* Interface, TCustomTraceur* Traceur);
};

class TMethodesParametreInt64 : public _PARAMETRE_DATA_CLASS_METHODS_<TMethodesParametreInt64, TMethodesInt64> {
 public:
  static constexpr std::string_view NomType = "Int64";
};

class TMethodesParametreReal : public _PARAMETRE_DATA_CLASS_METHODS_<TMethodesParametreReal, TMethodesReal> {
 public:
  static constexpr std::string_view NomType = "Real";
};

// Traced widened; saved as a Double, read back to the nearest single.
class TMethodesParametreSingle : public _PARAMETRE_DATA_CLASS_METHODS_<TMethodesParametreSingle, TMethodesSingle> {
 public:
  static constexpr std::string_view NomType = "Single";
};

// Any bytes, zero included; traced unquoted.
class TMethodesParametreString : public _PARAMETRE_DATA_CLASS_METHODS_<TMethodesParametreString, TMethodesString> {
 public:
  static constexpr std::string_view NomType = "STRING";
};

// --- the typed values -----------------------------------------------------------------------------

extern template class _PARAMETRE_CLASS_<TMethodesParametreInteger>;
extern template class _PARAMETRE_CLASS_<TMethodesParametreCardinal>;
extern template class _PARAMETRE_CLASS_<TMethodesParametreObject>;
extern template class _PARAMETRE_CLASS_<TMethodesParametreWideString>;
extern template class _PARAMETRE_CLASS_<TMethodesParametreTDateTime>;
extern template class _PARAMETRE_CLASS_<TMethodesParametreBooleen>;
extern template class _PARAMETRE_CLASS_<TMethodesParametreDouble>;
extern template class _PARAMETRE_CLASS_<TMethodesParametreDuree>;
extern template class _PARAMETRE_CLASS_<TMethodesParametreInterface>;
extern template class _PARAMETRE_CLASS_<TMethodesParametreInt64>;
extern template class _PARAMETRE_CLASS_<TMethodesParametreReal>;
extern template class _PARAMETRE_CLASS_<TMethodesParametreSingle>;
extern template class _PARAMETRE_CLASS_<TMethodesParametreString>;

#define KY_PARAMETRE(NomClasse, Methodes)                 \
  class NomClasse : public _PARAMETRE_CLASS_<Methodes> {  \
    KY_CLASSE(NomClasse, TCustomParametre)                \
   public:                                                \
    using _PARAMETRE_CLASS_::_PARAMETRE_CLASS_;           \
  }

KY_PARAMETRE(TParametreInteger, TMethodesParametreInteger);
KY_PARAMETRE(TParametreCardinal, TMethodesParametreCardinal);
KY_PARAMETRE(TParametreObject, TMethodesParametreObject);
KY_PARAMETRE(TParametreWideString, TMethodesParametreWideString);
KY_PARAMETRE(TParametreTDateTime, TMethodesParametreTDateTime);
KY_PARAMETRE(TParametreBooleen, TMethodesParametreBooleen);
KY_PARAMETRE(TParametreDouble, TMethodesParametreDouble);
KY_PARAMETRE(TParametreDuree, TMethodesParametreDuree);
// Registered by class name only: no type name leads to it.
KY_PARAMETRE(TParametreInterface, TMethodesParametreInterface);
KY_PARAMETRE(TParametreInt64, TMethodesParametreInt64);
KY_PARAMETRE(TParametreReal, TMethodesParametreReal);
KY_PARAMETRE(TParametreSingle, TMethodesParametreSingle);
KY_PARAMETRE(TParametreString, TMethodesParametreString);

#undef KY_PARAMETRE

// --- the type-name registry ---------------------------------------------------------------------

// Holds the type-name registry (type names to classes of typed values); never instantiated. The
// registry is created by the first registration and freed with the finalisable classes.
class TAssociationNomClasse : public TClasseFinalisable {
  KY_CLASSE(TAssociationNomClasse, TClasseFinalisable)
 public:
  // Frees the registry; lookups answer null until the next registration.
  static void Finaliser();

 private:
  friend void EnregistrerTypeParametre(const TClasse& Classe, std::string_view NomDuType);
  friend const TClasse* TrouverClasseParametre(std::string_view NomDuType);
  static inline std::unique_ptr<TAssociationStringClass> FAssociation;
};

// Registers Classe under NomDuType with its ASCII letters upper-cased; a later registration of the
// same key replaces the earlier one.
void EnregistrerTypeParametre(const TClasse& Classe, std::string_view NomDuType);
template <class T>
void EnregistrerTypeParametre(std::string_view NomDuType) {
  EnregistrerTypeParametre(ClasseDe<T>(), NomDuType);
}
// The class registered under exactly that key (no case folding: callers pass upper-cased names),
// or null. The caller tests it before creating anything.
const TClasse* TrouverClasseParametre(std::string_view NomDuType);

// Registers every typed value by class name and their type names, in this order: "INTEGER",
// "LongInt", "TObject", "BOOLEAN", "CARDINAL", "LONGCARD", "UINT32", "Double", "TypeDureeStockee",
// "Int64", "Real", "Single", "STRING", "TDateTime", "WideString".
void InitialiserUniteParametres();
void FinaliserUniteParametres();
