// The root of the object model: interfaces without reference counting, and run-time classes.
//
// Every object is freed by its one owner, never through an interface: an interface here is an
// abstract class that an object inherits, an interface pointer owns nothing, and `IInterface` has a
// protected destructor so that nobody can delete through one. The counting half of the usual basic
// interface (add a reference, release one) is therefore absent, not faked: there is nothing to count.
// An object is asked for an interface, never cast blindly: `Interroger<I>` by type, or
// `QueryInterface` by the interface's fixed identity (`I::IID`) for code that holds only the identity.
//
// A class reference is a `TClasse`: the exact class name that travels on the wire ("TErreur"), the
// parent class, the virtual constructor (a factory making an object of the class in its initial
// state) and the class-level finaliser. A class declares its own with `KY_CLASSE` in its body; the
// descriptor is a compile-time constant, so declaring a class does no work at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

class TObjetInterfacable;

// A 128-bit identity, written "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in hexadecimal.
struct TypeGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  uint8_t D4[8] = {};

  friend constexpr bool operator==(const TypeGUID&, const TypeGUID&) = default;

  // The identity from its text form, braces included, evaluated while compiling: a malformed text
  // does not compile.
  static consteval TypeGUID Depuis(std::string_view Texte) {
    TypeGUID G;
    if (Texte.size() != 38 || Texte[0] != '{' || Texte[37] != '}') throw "identite mal formee";
    // Offsets of the 16 bytes' hex pairs in the text, in the order D1 (4), D2 (2), D3 (2), D4 (8).
    constexpr size_t Places[16] = {1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};
    uint8_t Octets[16] = {};
    for (size_t i = 0; i < 16; ++i)
      Octets[i] = static_cast<uint8_t>(Hex(Texte[Places[i]]) * 16 + Hex(Texte[Places[i] + 1]));
    G.D1 = static_cast<uint32_t>(Octets[0]) << 24 | static_cast<uint32_t>(Octets[1]) << 16 |
           static_cast<uint32_t>(Octets[2]) << 8 | Octets[3];
    G.D2 = static_cast<uint16_t>(Octets[4] << 8 | Octets[5]);
    G.D3 = static_cast<uint16_t>(Octets[6] << 8 | Octets[7]);
    for (size_t i = 0; i < 8; ++i) G.D4[i] = Octets[8 + i];
    return G;
  }

 private:
  static consteval uint8_t Hex(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    throw "chiffre hexadecimal attendu";
  }
};

// The basic interface that every interface of the model extends (virtually, so that an object has
// one of it whatever number of interfaces it implements).
class IInterface {
 public:
  // The interface of identity Iid of the object behind this one, or null when it does not implement
  // it or the identity is not known (see EnregistrerInterface).
  virtual IInterface* QueryInterface(const TypeGUID& Iid) = 0;

 protected:
  ~IInterface() = default;
};

// The interface I of an object, or null when the object is null or does not implement I.
template <class I, class T>
I* Interroger(T* Objet) {
  return Objet ? dynamic_cast<I*>(Objet) : nullptr;
}

// A class reference. Descriptors are constants declared by `KY_CLASSE`; compare them by address.
class TClasse {
 public:
  using TypeParent = const TClasse& (*)();
  using TypeFabrique = TObjetInterfacable* (*)();
  using TypeFinaliseur = void (*)();

  constexpr TClasse(std::string_view Nom, TypeParent Parent, TypeFabrique Fabrique, TypeFinaliseur Finaliseur,
                    const std::type_info& Type)
      : FNom(Nom), FParent(Parent), FFabrique(Fabrique), FFinaliseur(Finaliseur), FType(&Type) {}
  TClasse(const TClasse&) = delete;
  TClasse& operator=(const TClasse&) = delete;

  // The class name, exactly as written in the source ("TErreur"): it is stored and sent as is.
  std::string_view Nom() const { return FNom; }
  // The parent class; null for the root.
  const TClasse* Parent() const { return FParent ? &FParent() : nullptr; }
  // True when this class is Autre or descends from it.
  bool HeriteDe(const TClasse& Autre) const;
  // The virtual constructor: a new object of exactly this class in its initial state, owned by the
  // caller; null for an abstract class or one that is never instantiated.
  std::unique_ptr<TObjetInterfacable> Creer() const;
  bool Instanciable() const { return FFabrique != nullptr; }
  // The class-level finaliser (a static `Finaliser()` of the class or of an ancestor); null when the
  // class has none.
  TypeFinaliseur Finaliseur() const { return FFinaliseur; }
  // The C++ type the descriptor was declared for.
  const std::type_info& Type() const { return *FType; }

  // Factory of T when T can be made without arguments, else null.
  template <class T>
  static constexpr TypeFabrique FabriqueDe() {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      return []() -> TObjetInterfacable* { return new T(); };
    else
      return nullptr;
  }
  // T's static `Finaliser()` (own or inherited), else null.
  template <class T>
  static constexpr TypeFinaliseur FinaliseurDe() {
    if constexpr (requires { T::Finaliser(); })
      return &T::Finaliser;
    else
      return nullptr;
  }

 private:
  std::string_view FNom;
  TypeParent FParent;
  TypeFabrique FFabrique;
  TypeFinaliseur FFinaliseur;
  const std::type_info* FType;
};

// Declares the run-time class of NomClasse, derived from NomParent, in the body of NomClasse. The
// virtual constructor is NomClasse's default constructor; use KY_CLASSE_FABRIQUE to give another.
#define KY_CLASSE(NomClasse, NomParent) \
  KY_CLASSE_FABRIQUE(NomClasse, NomParent, TClasse::FabriqueDe<NomClasse>())

// As KY_CLASSE with an explicit factory (a `TObjetInterfacable* (*)()`, or nullptr).
#define KY_CLASSE_FABRIQUE(NomClasse, NomParent, Fabrique)                                       \
 public:                                                                                         \
  static const TClasse& ClasseStatique() {                                                       \
    static constexpr TClasse Descripteur(#NomClasse, &NomParent::ClasseStatique, Fabrique,       \
                                         TClasse::FinaliseurDe<NomClasse>(), typeid(NomClasse)); \
    return Descripteur;                                                                          \
  }                                                                                              \
  const TClasse& Classe() const override {                                                       \
    return ClasseStatique();                                                                     \
  }                                                                                              \
                                                                                                 \
 private:

// The class reference of T.
template <class T>
const TClasse& ClasseDe() {
  return T::ClasseStatique();
}

// The root of every class of the object model. Implements no interface beyond the basic one.
class TObjetInterfacable : public virtual IInterface {
 public:
  static const TClasse& ClasseStatique();
  TObjetInterfacable() = default;
  TObjetInterfacable(const TObjetInterfacable&) = delete;
  TObjetInterfacable& operator=(const TObjetInterfacable&) = delete;
  virtual ~TObjetInterfacable() = default;

  // The object's run-time class: the nearest class of its ancestry that declared one.
  virtual const TClasse& Classe() const { return ClasseStatique(); }
  // The name of that class.
  std::string_view NomClasse() const { return Classe().Nom(); }
  // True when the object's own C++ class declared its run-time class, so that recreating an object
  // by its class name gives an object of the same class. False for a class that forgot KY_CLASSE.
  bool ClasseExacte() const { return typeid(*this) == Classe().Type(); }

  // Looks the identity up among the registered interfaces and asks this object for it.
  IInterface* QueryInterface(const TypeGUID& Iid) override;
};

// Makes QueryInterface answer for the interface I, which carries its identity as `I::IID`. Units call
// it at their initialisation for the interfaces they declare; registering twice changes nothing.
template <class I>
void EnregistrerInterface();

// A list of objects that owns and frees them, or not, as set at its creation.
class TListeObjetsInterfacable : public TObjetInterfacable {
  KY_CLASSE(TListeObjetsInterfacable, TObjetInterfacable)
 public:
  explicit TListeObjetsInterfacable(bool PossedeObjets = true) : FPossedeObjets(PossedeObjets) {}
  ~TListeObjetsInterfacable() override;

  bool PossedeObjets() const { return FPossedeObjets; }
  void SetPossedeObjets(bool Valeur) { FPossedeObjets = Valeur; }
  int32_t Nombre() const { return static_cast<int32_t>(FObjets.size()); }
  // The object at a 0-based position below Nombre().
  TObjetInterfacable* Element(int32_t Position) const { return FObjets[static_cast<size_t>(Position)]; }

  // Appends the object (null allowed) and answers its position.
  int32_t Ajouter(TObjetInterfacable* Objet);
  // Inserts at a position from 0 to Nombre().
  void Inserer(int32_t Position, TObjetInterfacable* Objet);
  // Position of the first occurrence, or -1.
  int32_t IndexDe(const TObjetInterfacable* Objet) const;
  // Takes the object out without freeing it; True when it was there.
  bool Extraire(TObjetInterfacable* Objet);
  // Removes the object at a position, freeing it when the list owns its objects.
  void Supprimer(int32_t Position);
  // Removes the first occurrence as Supprimer does; answers its former position, or -1.
  int32_t Retirer(TObjetInterfacable* Objet);
  // Removes every object, last first, freeing them when the list owns its objects.
  void Vider();

 private:
  std::vector<TObjetInterfacable*> FObjets;
  bool FPossedeObjets;
};

// Marks a class used only through its class methods; nothing forbids an instance.
class TClasseNonInstanciable {};

// --- details -------------------------------------------------------------------------------------

namespace detail_objet {
using TypeInterrogateur = IInterface* (*)(IInterface*);
void EnregistrerInterface(const TypeGUID& Iid, TypeInterrogateur Interrogateur);
}  // namespace detail_objet

template <class I>
void EnregistrerInterface() {
  detail_objet::EnregistrerInterface(I::IID, [](IInterface* Objet) -> IInterface* {
    I* Interface = dynamic_cast<I*>(Objet);
    return Interface;
  });
}

// Forgets every registered interface identity (the unit's finalisation).
void OublierInterfaces();

void InitialiserUniteObjet();
void FinaliserUniteObjet();
