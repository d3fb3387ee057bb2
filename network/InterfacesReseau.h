// The interfaces of network objects and network orders.
//
// A network order travels as a serialisable object whose parts are chosen by the mode of the
// exchange: in request mode the parameters the sender fills, in answer mode the parameters the
// receiver fills and its error tree. Objects, formats and behaviours find each other through these
// interfaces (`Interroger<I>`), never by casting, so that a class takes part in a mode, a behaviour
// or the identification of objects by implementing the interface alone. The identities are fixed:
// peers and stored forms name them.
#pragma once

#include "runtime/Objet.h"

class IFormatter;
class TErreur;
class TOrdreReseau;

// A party that sends network orders to its peer: a client/server component.
class IInterlocuteurReseau : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{27BAF69D-B126-43FC-9CBB-5D38733C6350}");

  // Sends the order in request mode, waits for the answer and reads it into the order; answers the
  // order's error tree (owned by the order) or a new error (held by the collector), null on success.
  virtual TErreur* EnvoyerOrdreReseauSynchrone(TOrdreReseau& Ordre) = 0;
  // Sends the order without waiting for its answer.
  virtual void EnvoyerOrdreReseau(TOrdreReseau& Ordre) = 0;

 protected:
  ~IInterlocuteurReseau() = default;
};

// Written and read in request mode (what the sender fills).
class ISerialisationRequete : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{3F828176-B7DA-4D94-90E9-EB1D10C367B5}");

  virtual void EcrireRequete(IFormatter& Formatter) = 0;
  virtual void LireRequete(IFormatter& Formatter) = 0;

 protected:
  ~ISerialisationRequete() = default;
};

// Written and read in answer mode (what the receiver fills).
class ISerialisationReponse : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{6B787D55-DE66-44C9-B1AD-CD53F57D8B4D}");

  virtual void EcrireReponse(IFormatter& Formatter) = 0;
  virtual void LireReponse(IFormatter& Formatter) = 0;

 protected:
  ~ISerialisationReponse() = default;
};

// Written and read as the declaration of the objects it stands for.
class IDeclarationObjets : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{70BE343D-8445-4E96-8D70-F5A4BD382C9D}");

  virtual void EcrireDeclarations(IFormatter& Formatter) = 0;
  virtual void LireDeclarations(IFormatter& Formatter) = 0;

 protected:
  ~IDeclarationObjets() = default;
};

// Written and read as a reference: what lets the other side find its own copy.
class IObjetParReference : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{EDEF1829-D118-44B3-9D10-F5B43F1970D9}");

  virtual void EcrireReference(IFormatter& Formatter) = 0;
  virtual void LireReference(IFormatter& Formatter) = 0;

 protected:
  ~IObjetParReference() = default;
};

// Written and read as its content, after its reference.
class IContenuObjet : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{2595DF3D-448F-478D-BF87-9A6E9583632C}");

  virtual void EcrireContenu(IFormatter& Formatter) = 0;
  virtual void LireContenu(IFormatter& Formatter) = 0;

 protected:
  ~IContenuObjet() = default;
};

// An object known to both ends by a 16-byte identifier (TGestionnaireIdentificationReseau).
class IIdentifiableReseau : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{ACD3522B-93E2-47D4-8BCB-BB7F0700DB82}");

  virtual TypeGUID GetIdentifiantReseau() const = 0;
  virtual void SetIdentifiantReseau(const TypeGUID& Identifiant) = 0;

 protected:
  ~IIdentifiableReseau() = default;
};

// What the local behaviour (TComportementLocal) runs.
class IExecutableLocal : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{388BA9D1-8568-4F44-BC4B-4B18DEDAA09C}");

  // Executes Ordre here; answers the error tree (see TOrdreReseau::Traiter for who owns it).
  virtual TErreur* ExecuterLocalement(TObjetInterfacable& Ordre) = 0;

 protected:
  ~IExecutableLocal() = default;
};

// What the default behaviour (TComportementOrdreParDefaut) runs.
class ITraitementParDefaut : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{A3C0A9C5-26C8-4DBD-A916-864E1C67A371}");

  virtual TErreur* TraiterParDefaut() = 0;

 protected:
  ~ITraitementParDefaut() = default;
};

// A party to which orders are given (an order's interlocutors).
class IInterlocuteur : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{0AE82C36-8AF5-41E1-84AA-1FBB65383F4D}");

  // Gives the order to the party; answers its error (a new root, or the order's own tree), or null.
  virtual TErreur* DonnerOrdre(TOrdreReseau& Ordre) = 0;

 protected:
  ~IInterlocuteur() = default;
};

// Registers the identities above for QueryInterface.
void InitialiserUniteInterfacesReseau();
void FinaliserUniteInterfacesReseau();
