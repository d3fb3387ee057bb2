// Format classes of network objects: which part of an object a stream carries.
//
// A format writes and reads an object through one interface, when the object implements it, and
// does nothing otherwise: `TFSModeRequete` through ISerialisationRequete, `TFSModeReponse` through
// ISerialisationReponse, `TFSDeclarationObjet` through IDeclarationObjets, `TFSObjetParReference`
// through IObjetParReference (the object's reference alone) and `TFSContenuObjet` the reference then
// the content (IContenuObjet). Creating an object from a stream makes it with its class's factory
// and reads it through the same interface.
//
// A reference leads to an object that already lives here, registered by identifier, which the
// reader must not own. The formatter's generic read (LireObjet) hands the caller what it makes, so
// there a reference is read and answers null; only the readers that hold objects without owning
// them resolve references (`Resoudre`): the network object parameter (TParametreObjetReseau).
// A resolved object must be of the class the stream names, or it is not found.
#pragma once

#include <memory>

#include "runtime/Serialisation.h"

// The common part: an object created by its class's factory (EErreurLectureFlux when the class
// cannot make one), then read by Lire.
class TFSReseau : public TCustomFormatSerialisation {
  KY_CLASSE(TFSReseau, TCustomFormatSerialisation)
 public:
  std::unique_ptr<TObjetInterfacable> LireNouvelObjet(const TClasse& Classe, IFormatter& Formatter) override;
};

class TFSModeRequete : public TFSReseau {
  KY_CLASSE(TFSModeRequete, TFSReseau)
 public:
  void Ecrire(TObjetInterfacable* Objet, IFormatter& Formatter) override;
  void Lire(TObjetInterfacable* Objet, IFormatter& Formatter) override;
};

class TFSModeReponse : public TFSReseau {
  KY_CLASSE(TFSModeReponse, TFSReseau)
 public:
  void Ecrire(TObjetInterfacable* Objet, IFormatter& Formatter) override;
  void Lire(TObjetInterfacable* Objet, IFormatter& Formatter) override;
};

class TFSDeclarationObjet : public TFSReseau {
  KY_CLASSE(TFSDeclarationObjet, TFSReseau)
 public:
  void Ecrire(TObjetInterfacable* Objet, IFormatter& Formatter) override;
  void Lire(TObjetInterfacable* Objet, IFormatter& Formatter) override;
};

class TFSObjetParReference : public TFSReseau {
  KY_CLASSE(TFSObjetParReference, TFSReseau)
 public:
  // The reference.
  void Ecrire(TObjetInterfacable* Objet, IFormatter& Formatter) override;
  void Lire(TObjetInterfacable* Objet, IFormatter& Formatter) override;
  // Reads what Resoudre reads and answers null: the object referred to is not the caller's to own.
  std::unique_ptr<TObjetInterfacable> LireNouvelObjet(const TClasse& Classe, IFormatter& Formatter) override;
  // Reads the reference into a throw-away object of Classe and answers the object registered under
  // its identifier when it is a Classe, else null; not owned by the caller.
  virtual TObjetInterfacable* Resoudre(const TClasse& Classe, IFormatter& Formatter);

 protected:
  // The identifier of the object whose reference is read into a throw-away object of Classe (zero
  // when the class cannot make one or does not carry identifiers). Descendants read the rest of
  // their form into Lu, which is that object or null.
  TypeGUID LireIdentifiant(const TClasse& Classe, IFormatter& Formatter,
                           std::unique_ptr<TObjetInterfacable>& Lu);
};

class TFSContenuObjet : public TFSObjetParReference {
  KY_CLASSE(TFSContenuObjet, TFSObjetParReference)
 public:
  // The reference, then the content.
  void Ecrire(TObjetInterfacable* Objet, IFormatter& Formatter) override;
  void Lire(TObjetInterfacable* Objet, IFormatter& Formatter) override;
  // The reference, then the content read into the object found, or into the throw-away object when
  // none is (so that the stream stays in step).
  TObjetInterfacable* Resoudre(const TClasse& Classe, IFormatter& Formatter) override;
};

// Registers TFSModeRequete, TFSModeReponse, TFSDeclarationObjet and TFSContenuObjet by class name.
void InitialiserUniteFormatsReseau();
void FinaliserUniteFormatsReseau();
