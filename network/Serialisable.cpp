/*
 * Gives serialisable objects a list of typed parameters, one descriptor per published property,
 * which is written, read, searched and traced with the object. The list is built on first access
 * through a virtual method, so a derived class can supply its own kind. Each descriptor owns a
 * value object chosen from the property's type name. Reading an object replaces its whole list,
 * which ends the life of the descriptors and values handed out before.
 */
#include "network/Serialisable.h"

#include <utility>

#include "containers/ArrayOfReferences.h"
#include "containers/CustomArray.h"
#include "runtime/RamasseMiettes.h"
#include "runtime/Unites.h"

void RefuserObjetLu(std::unique_ptr<TObjetInterfacable> Objet, std::string_view Raison) {
  // Ownership is given up before LibererLu takes the object; otherwise the unique_ptr would delete
  // it again when Refuser throws.
  TObjetInterfacable* Brut = Objet.release();
  TMethodesTObject::LibererLu(Brut);
  TMethodesLectureFlux::Refuser(Raison);
}

// --- TSerializable -------------------------------------------------------------------------------

TSerializable::TSerializable() = default;

TSerializable::~TSerializable() {
  // The object may be destroyed by its owner while the collector still lists it; the entry has to
  // go first.
  if (TRamasseMiettes::EstEnregistre(this)) TRamasseMiettes::Desenregistrer(this);
}

TListeParametresPublies& TSerializable::ListeParametres() {
  // Built here and not in the constructor, where a virtual call would not reach the derived
  // class's CreerListeParametres.
  if (!FListeParametres) FListeParametres = CreerListeParametres();
  return *FListeParametres;
}

std::unique_ptr<TListeParametresPublies> TSerializable::CreerListeParametres() {
  return std::make_unique<TListeParametresPublies>(&Classe(), &ClasseDe<TParametrePublie>());
}

void TSerializable::RemplacerListeParametres(std::unique_ptr<TListeParametresPublies> Liste) {
  // Frees the previous list, so pointers obtained from it become invalid. A null Liste makes the
  // next ListeParametres call build a new one.
  FListeParametres = std::move(Liste);
}

TCustomParametre* TSerializable::Parametre(std::string_view Libelle) {
  TParametrePublie* Descripteur = ListeParametres().Chercher(Libelle);
  // Null means either an unknown label or a property without a typed value. The value stays owned
  // by its descriptor.
  return Descripteur ? Descripteur->Valeur() : nullptr;
}

void TSerializable::Ecrire(IFormatter& Formatter, const TClasse* Parametre) {
  TCustomSerializable::Ecrire(Formatter, Parametre);
  Formatter.EcrireBooleen(FCollectable);
  // Goes through the accessor, so a list is built if none exists yet and a list is present in the
  // stream; Lire refuses a missing one. The order base, flag, list must match Lire.
  Formatter.EcrireObjet(&ListeParametres());
}

void TSerializable::Lire(IFormatter& Formatter, const TClasse* Parametre) {
  TCustomSerializable::Lire(Formatter, Parametre);
  // Held in a local until the list has been read, so a failure there leaves the current flag and
  // list unchanged.
  const bool Collectable = TMethodesLectureFlux::LireBooleen(Formatter);
  constexpr std::string_view Raison = "liste de param\xE8tres attendue";
  std::unique_ptr<TListeParametresPublies> Liste = LireObjetDe<TListeParametresPublies>(Formatter, Raison);
  if (!Liste) TMethodesLectureFlux::Refuser(Raison);
  FCollectable = Collectable;
  FListeParametres = std::move(Liste);
}

std::string TSerializable::TracerProprietes(TCustomTraceur*) const {
  return {};
}

std::string TSerializable::TracerContenu(bool Complet, TCustomTraceur* Traceur) const {
  // Tracing does not build the list: an object whose parameters were not yet accessed gives an
  // empty text.
  if (!FListeParametres) return {};
  std::string Texte;
  for (int32_t Position = 0; Position < FListeParametres->GetNombreElements(); ++Position)
    Texte += TCustomTracable::TracerObjet(FListeParametres->GetElement(Position), Complet, Traceur);
  return Texte;
}

std::string TSerializable::Tracer(bool Complet, TCustomTraceur* Traceur) const {
  return TracerBlocClasse(NomClasse(), *this, Complet, Traceur);
}

std::string TSerializable::Decrire() const {
  return Tracer(false, nullptr);
}

// --- TParametrePublie ----------------------------------------------------------------------------

TParametrePublie::TParametrePublie() = default;
TParametrePublie::~TParametrePublie() = default;

const TClasse* TParametrePublie::ClasseValeur(std::string_view NomDuType, TTypeKind Genre) {
  // An exact type registration wins. Otherwise a class-typed property shares the value class
  // registered for "TOBJECT", while an unregistered type of another kind gets null and so no
  // value.
  if (const TClasse* Classe = TrouverClasseParametre(NomDuType)) return Classe;
  return Genre == tkClass ? TrouverClasseParametre("TOBJECT") : nullptr;
}

void TParametrePublie::InitialiserDepuisInfo(const TClasse* ClasseProprietaire,
                                             const TypeInfoPropriete& Info) {
  TProprietePubliee::InitialiserDepuisInfo(ClasseProprietaire, Info);
  // Dropped before the lookup, so a descriptor reinitialised for a type without value class does
  // not keep the former value.
  FValeur.reset();
  const TClasse* Classe = ClasseValeur(NomDuType(), Type());
  if (!Classe) return;
  std::unique_ptr<TObjetInterfacable> Objet = Classe->Creer();
  // An instance that is not a TCustomParametre is freed with Objet, and the descriptor stays
  // without value.
  if (auto* Valeur = dynamic_cast<TCustomParametre*>(Objet.get())) {
    Objet.release();
    FValeur.reset(Valeur);
    // The value carries the property's label as its own name.
    FValeur->SetNom(Libelle());
  }
}

void TParametrePublie::Ecrire(IFormatter& Formatter, const TClasse* Parametre) {
  TProprietePubliee::Ecrire(Formatter, Parametre);
  // The value can be null here, when the type had no value class. It follows the property's own
  // fields, the order in which Lire takes them back.
  Formatter.EcrireObjet(FValeur.get());
}

void TParametrePublie::Lire(IFormatter& Formatter, const TClasse* Parametre) {
  TProprietePubliee::Lire(Formatter, Parametre);
  FValeur = LireObjetDe<TCustomParametre>(Formatter,
                                          "valeur typ\xE9"
                                          "e attendue");
}

std::string TParametrePublie::TracerContenu(bool Complet, TCustomTraceur* Traceur) const {
  return TCustomTracable::TracerObjet(FValeur.get(), Complet, Traceur);
}

// --- TListeParametresPublies ---------------------------------------------------------------------

TListeParametresPublies::TListeParametresPublies(const TClasse* Classe, const TClasse* ClasseElement)
    : TListeProprietesPubliees(Classe, ClasseElement ? ClasseElement : &ClasseDe<TParametrePublie>(), true) {}

TParametrePublie* TListeParametresPublies::ParametrePublie(int32_t Position) const {
  // Null when the element at this position is another kind of property, which Chercher passes
  // over.
  return dynamic_cast<TParametrePublie*>(Propriete(Position));
}

TParametrePublie* TListeParametresPublies::Chercher(std::string_view Libelle) const {
  for (int32_t Position = 0; Position < GetNombreElements(); ++Position) {
    TParametrePublie* Descripteur = ParametrePublie(Position);
    // Exact comparison, case included: "Prix" does not find "prix". With duplicate labels the
    // first in list order is returned.
    if (Descripteur && Descripteur->Libelle() == Libelle) return Descripteur;
  }
  return nullptr;
}

// --- unit ----------------------------------------------------------------------------------------

void InitialiserUniteSerialisable() {
  TracerModule("Initialisation du module Serialisable.");
  // Registered so that both classes can be recreated from a stream: TSerializable writes its list
  // as an object.
  EnregistrerClasseSerialisable<TParametrePublie>();
  EnregistrerClasseSerialisable<TListeParametresPublies>();
}

void FinaliserUniteSerialisable() {
  TracerModule("Finalisation du module Serialisable.");
}
