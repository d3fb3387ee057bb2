// Network identification of objects: 16-byte identifiers shared by both ends of a connection.
//
// An object that implements `IIdentifiableReseau` is registered under its identifier with the
// registry `TGestionnaireIdentificationReseau`, so that a reference read from a peer (the identifier
// alone, `TFSObjetParReference`) leads back to the object. The registry does not own the objects: an
// object leaves it (Desinscrire) before it is freed. New identifiers are random version-4 GUIDs.
//
// Identifiers are ordered as two signed 64-bit integers taken little-endian from bytes 0-7 and
// 8-15 of the identifier's 16 bytes (the GUID's stored form: D1, D2, D3 little-endian, then D4), the
// first deciding.
//
// A declaration (`TInfoDeclarationObjetReseau`) carries an object's identifier and class name to
// the other end, which applies it to its own copy. Saved forms: a declaration is the
// `TCustomSerializable` part, the class name (string) and the 16 identifier bytes (a block); a set
// of declarations (`TDeclarationObjetsReseau`) the `TCustomSerializable` part and the array of
// declarations as an object.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "containers/ArrayOfReferences.h"
#include "containers/Associations.h"
#include "runtime/Classes.h"
#include "runtime/Serialisation.h"

// The 16 stored bytes of an identifier, and back.
std::array<uint8_t, 16> OctetsIdentifiant(const TypeGUID& Identifiant);
TypeGUID IdentifiantDepuisOctets(const uint8_t* Octets);
// True for the all-zero identifier, which stands for "none".
bool IdentifiantNul(const TypeGUID& Identifiant);
// -1, 0 or 1: the signed little-endian 64-bit integer of bytes 0-7 decides, that of bytes 8-15
// breaks ties.
int ComparerIdentifiants(const TypeGUID& A, const TypeGUID& B);
// A new random version-4 GUID (variant bits 10). Throws std::runtime_error when the system has no
// randomness to give.
TypeGUID NouvelIdentifiant();

struct ComparaisonsIdentifiantObjet {
  static int ComparerCles(const TypeGUID& A, const TypeGUID& B) { return ComparerIdentifiants(A, B); }
  static int ComparerValeurs(const TObjetInterfacable* A, const TObjetInterfacable* B) {
    return ComparerAdresses(A, B);
  }
};

extern template class _TEMPLATE_ASSOC<TypeGUID, TObjetInterfacable*, ComparaisonsIdentifiantObjet>;

// Identifiers to objects: unique keys, null for no object, objects not owned.
class TAssociationIdentifiantObject
    : public _TEMPLATE_ASSOC<TypeGUID, TObjetInterfacable*, ComparaisonsIdentifiantObjet> {
  KY_CLASSE(TAssociationIdentifiantObject, TObjetInterfacable)
 public:
  TAssociationIdentifiantObject() : _TEMPLATE_ASSOC(nullptr, true, false, false) {}
};

// The registry of identified objects; never instantiated. Its association is created on first use
// and freed with the finalisable classes; the objects are not freed with it. Main thread only.
class TGestionnaireIdentificationReseau : public TClasseFinalisable {
  KY_CLASSE(TGestionnaireIdentificationReseau, TClasseFinalisable)
 public:
  // For an identifiable object: an all-zero identifier is first replaced by a new one, stored back
  // into the object; then the identifier leads to the object (replacing any object registered under
  // it). Nothing for any other object.
  static void Inscrire(TObjetInterfacable* Objet);
  // For an identifiable object with an identifier, while the registry exists: the identifier is
  // removed only when it leads to this object, and the object's identifier is cleared. Answers
  // whether it was removed.
  static bool Desinscrire(TObjetInterfacable* Objet);
  // The object registered under the identifier, or null.
  static TObjetInterfacable* Trouver(const TypeGUID& Identifiant);
  // The number of objects registered (0 before the registry exists).
  static int32_t Nombre();
  // Frees the association.
  static void Finaliser();
};

// An abstract declaration of an object.
class TCustomInfoDeclaration : public TCustomSerializable {
  KY_CLASSE(TCustomInfoDeclaration, TCustomSerializable)
 public:
  // Makes Objet agree with the declaration.
  virtual void Appliquer(TObjetInterfacable* Objet) = 0;
};

// The declaration of one network object: its identifier and class name.
class TInfoDeclarationObjetReseau : public TCustomInfoDeclaration {
  KY_CLASSE(TInfoDeclarationObjetReseau, TCustomInfoDeclaration)
 public:
  // An empty declaration (zero identifier, no class name), ready to be read.
  TInfoDeclarationObjetReseau() = default;
  // The declaration of Objet: its identifier when it is identifiable (else zero), its class name.
  explicit TInfoDeclarationObjetReseau(const TObjetInterfacable& Objet);

  const TypeGUID& Identifiant() const { return FIdentifiant; }
  const std::string& NomClasse() const { return FNomClasse; }

  // Takes Objet out of the registry, gives it the declared identifier and registers it again.
  // Nothing for an object that is not identifiable.
  void Appliquer(TObjetInterfacable* Objet) override;

  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override;
  // EErreurLectureFlux, nothing changed, on a short stream.
  void Lire(IFormatter& Formatter, const TClasse* Parametre) override;

 private:
  TypeGUID FIdentifiant;
  std::string FNomClasse;
};

// A set of declarations, owned.
class TDeclarationObjetsReseau : public TCustomSerializable {
  KY_CLASSE(TDeclarationObjetsReseau, TCustomSerializable)
 public:
  TDeclarationObjetsReseau();
  ~TDeclarationObjetsReseau() override;

  // Appends the declaration of Objet and answers it.
  TInfoDeclarationObjetReseau* Declarer(const TObjetInterfacable& Objet);
  // Appends a declaration and takes it.
  void Ajouter(std::unique_ptr<TCustomInfoDeclaration> Declaration);
  int32_t Nombre() const { return FDeclarations->GetNombreElements(); }
  TCustomInfoDeclaration* Declaration(int32_t Position) const;

  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override;
  // EErreurLectureFlux, nothing changed, when the object read is not an array of declarations
  // (every element a declaration).
  void Lire(IFormatter& Formatter, const TClasse* Parametre) override;

 private:
  std::unique_ptr<TArrayOfTObject> FDeclarations;
};

// Registers TInfoDeclarationObjetReseau, TFSObjetParReference and TDeclarationObjetsReseau by class
// name.
void InitialiserUniteIdentificationReseau();
void FinaliserUniteIdentificationReseau();
