// Serialisable objects described by their published parameters.
//
// A `TSerializable` holds one typed value (`TCustomParametre`) per published property of its class:
// the list (`TListeParametresPublies` of `TParametrePublie`) is built from the class's published
// properties the first time it is asked for, through a virtual creation that descendants replace
// (a network order builds parameters that know the modes they travel in). The values are where the
// object keeps its data: a descendant reads and writes them through `Parametre`.
//
// A descriptor's value is created from the property's type name through the type-name registry
// (`TrouverClasseParametre`); a property whose type is a class gets the value class of "TObject".
// A property of a type that has no value class has no value and travels as nothing.
//
// Saved form: the `TCustomSerializable` part, `Collectable` (Boolean), then the list as an object;
// a descriptor: the `TProprietePubliee` part, then its value as an object.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "containers/Parametres.h"
#include "containers/ProprietesPubliees.h"
#include "runtime/Serialisation.h"
#include "runtime/Tracable.h"

class TListeParametresPublies;

// A serialisable object with a lazily built list of published parameters. Its list, its values and
// what they hold belong to it.
class TSerializable : public TCustomSerializable, public _TDELEGUE_TRACABLE_<TSerializable> {
  KY_CLASSE(TSerializable, TCustomSerializable)
 public:
  TSerializable();
  // Leaves the collector when it was handed to it.
  ~TSerializable() override;

  // The TCustomSerializable part, Collectable, then the list as an object (built first if needed).
  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override;
  // Reads that form; the list read replaces the current one. EErreurLectureFlux, nothing changed,
  // when the object read is not a parameter list.
  void Lire(IFormatter& Formatter, const TClasse* Parametre) override;

  // The list of parameters, built by CreerListeParametres on first use.
  TListeParametresPublies& ListeParametres();
  // True once the list exists.
  bool ListeParametresCreee() const { return FListeParametres != nullptr; }
  // The value of the published property named Libelle (exact name), or null.
  TCustomParametre* Parametre(std::string_view Libelle);
  // As Parametre, as the value class T; null when the value is of another class.
  template <class T>
  T* ParametreDe(std::string_view Libelle) {
    return dynamic_cast<T*>(Parametre(Libelle));
  }

  bool GetCollectable() const { return FCollectable; }
  void SetCollectable(bool Valeur) { FCollectable = Valeur; }

 protected:
  // A new list of the object's class's published properties; descendants give their own kind.
  virtual std::unique_ptr<TListeParametresPublies> CreerListeParametres();

 public:
  // Nothing of its own.
  std::string TracerProprietes(TCustomTraceur* Traceur) const override;
  // Each parameter's trace, in list order.
  std::string TracerContenu(bool Complet, TCustomTraceur* Traceur) const override;
  // The "classe" block with the class name.
  std::string Tracer(bool Complet, TCustomTraceur* Traceur) const override;
  // Tracer(False, default tracer).
  std::string Decrire() const override;

 protected:
  // Replaces the list (a list read back, for instance).
  void RemplacerListeParametres(std::unique_ptr<TListeParametresPublies> Liste);

 private:
  std::unique_ptr<TListeParametresPublies> FListeParametres;
  bool FCollectable = false;
};

// The descriptor of one published property and its value.
class TParametrePublie : public TProprietePubliee {
  KY_CLASSE(TParametrePublie, TProprietePubliee)
 public:
  TParametrePublie();
  ~TParametrePublie() override;

  // The value, owned by the descriptor; null for a property of a type without value class.
  TCustomParametre* Valeur() const { return FValeur.get(); }

  // The TProprietePubliee part, then the value as an object.
  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override;
  // Reads that form. EErreurLectureFlux when the object read is not a typed value.
  void Lire(IFormatter& Formatter, const TClasse* Parametre) override;

  // The value's trace.
  std::string TracerContenu(bool Complet, TCustomTraceur* Traceur) const override;

  // The value class for a property: its type name's, or for a class the one of "TObject"; null
  // when the registry has none.
  static const TClasse* ClasseValeur(std::string_view NomDuType, TTypeKind Genre);

 protected:
  // Also creates the value, named after the property.
  void InitialiserDepuisInfo(const TClasse* ClasseProprietaire, const TypeInfoPropriete& Info) override;

 private:
  std::unique_ptr<TCustomParametre> FValeur;
};

// The TParametrePublie of every published property of a class; frees its elements.
class TListeParametresPublies : public TListeProprietesPubliees {
  KY_CLASSE(TListeParametresPublies, TListeProprietesPubliees)
 public:
  // An empty list, ready to be read.
  TListeParametresPublies() = default;
  // The list of Classe's properties with descriptors of class ClasseElement (null: TParametrePublie).
  TListeParametresPublies(const TClasse* Classe, const TClasse* ClasseElement);

  // The descriptor at a position, or null (a gap, or a descriptor that is not a parameter).
  TParametrePublie* ParametrePublie(int32_t Position) const;
  // The descriptor of the property named Libelle, or null.
  TParametrePublie* Chercher(std::string_view Libelle) const;
};

// Frees an object read that nobody takes, with what it holds unowned, and refuses the read
// (EErreurLectureFlux "Erreur de lecture du flux : " and Raison).
[[noreturn]] void RefuserObjetLu(std::unique_ptr<TObjetInterfacable> Objet, std::string_view Raison);

// The next object of the stream when it is a T, null for nil; any other is refused (RefuserObjetLu).
template <class T>
std::unique_ptr<T> LireObjetDe(IFormatter& Formatter, std::string_view Raison) {
  std::unique_ptr<TObjetInterfacable> Lu = Formatter.LireObjet();
  if (!Lu) return nullptr;
  auto* Objet = dynamic_cast<T*>(Lu.get());
  if (!Objet) RefuserObjetLu(std::move(Lu), Raison);
  Lu.release();
  return std::unique_ptr<T>(Objet);
}

// Registers TParametrePublie and TListeParametresPublies by class name.
void InitialiserUniteSerialisable();
void FinaliserUniteSerialisable();
