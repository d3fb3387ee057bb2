// The typed value of a published property whose type is a class, for network objects.
//
// It holds an object reference it does not own and travels in the object form, with the format
// class its parameter gives (a network object sent by reference, for instance). Read back, an object
// made from the stream goes to the collector of temporary objects, as for `TParametreObject`; a
// reference (`TFSObjetParReference`, `TFSContenuObjet`) leads to the object registered here under
// its identifier, which stays its owner's. Traced under the type name "IObjetReseau".
//
// Its unit makes it the value class of the type name "TObject" in place of `TParametreObject`,
// so that every published property of a class type gets one, and gives the name back when it stops.
#pragma once

#include <string>
#include <string_view>

#include "containers/Parametres.h"

class TMethodesParametreObjetReseau
    : public _PARAMETRE_DATA_CLASS_METHODS_<TMethodesParametreObjetReseau, TMethodesTObject> {
 public:
  static constexpr std::string_view NomType = "IObjetReseau";
  // The block holding the object's own complete trace.
  static std::string Tracer(TObjetInterfacable* Objet, TCustomTraceur* Traceur);
  // The object form. A reference resolves to the registered object (not owned); any other object
  // read goes to the collector with what it holds unowned. References nested through contents are
  // bounded as objects are (EErreurLectureFlux beyond TCustomFormatter::ProfondeurObjetsMax).
  static TObjetInterfacable* Lire(IFormatter& Formatter, const TClasse* Parametre);
};

extern template class _PARAMETRE_CLASS_<TMethodesParametreObjetReseau>;

class TParametreObjetReseau : public _PARAMETRE_CLASS_<TMethodesParametreObjetReseau> {
  KY_CLASSE(TParametreObjetReseau, TCustomParametre)
 public:
  using _PARAMETRE_CLASS_::_PARAMETRE_CLASS_;
};

// Registers the class under the type name "TObject", then by class name.
void InitialiserUniteParametreObjetReseau();
// Gives "TObject" back to TParametreObject.
void FinaliserUniteParametreObjetReseau();
