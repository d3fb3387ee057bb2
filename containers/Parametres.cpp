/*
 * Gives typed parameters their common part (name, index, collectable flag), its saved form, and
 * their registration with the collector TRamasseMiettes. Object values read from a stream are
 * handed to that same collector, along with what they hold when they are arrays of objects. A
 * separate registry maps upper-cased type names to parameter classes: the first registration
 * creates it, InitialiserUniteParametres fills it, and its finaliser drops it.
 */
#include "containers/Parametres.h"

#include <memory>

#include "runtime/RamasseMiettes.h"
#include "runtime/Unites.h"

// Explicit instantiation compiles every member of these classes here, used or not.
// InitialiserUniteParametres has a matching registration for each value type listed.
template class _PARAMETRE_CLASS_<TMethodesParametreInteger>;
template class _PARAMETRE_CLASS_<TMethodesParametreCardinal>;
template class _PARAMETRE_CLASS_<TMethodesParametreObject>;
template class _PARAMETRE_CLASS_<TMethodesParametreWideString>;
template class _PARAMETRE_CLASS_<TMethodesParametreTDateTime>;
template class _PARAMETRE_CLASS_<TMethodesParametreBooleen>;
template class _PARAMETRE_CLASS_<TMethodesParametreDouble>;
template class _PARAMETRE_CLASS_<TMethodesParametreDuree>;
template class _PARAMETRE_CLASS_<TMethodesParametreInterface>;
template class _PARAMETRE_CLASS_<TMethodesParametreInt64>;
template class _PARAMETRE_CLASS_<TMethodesParametreReal>;
template class _PARAMETRE_CLASS_<TMethodesParametreSingle>;
template class _PARAMETRE_CLASS_<TMethodesParametreString>;

// --- TCustomParametre ----------------------------------------------------------------------------

TCustomParametre::TCustomParametre(std::string Nom, bool Collectable)
    : FNom(std::move(Nom)), FCollectable(Collectable) {
  if (Collectable) EnregistrerTemporaire();
}

TCustomParametre::~TCustomParametre() {
  // Done whatever FCollectable says, because EnregistrerTemporaire can also be called after
  // construction; the collector must not keep a destroyed parameter.
  DesenregistrerTemporaire();
}

// The order name, index, flag is the one LirePartieCommune reads back; change both together.
void TCustomParametre::Ecrire(IFormatter& Formatter, const TClasse* Parametre) {
  TCustomSerializable::Ecrire(Formatter, Parametre);
  Formatter.EcrireChaine(FNom);
  Formatter.EcrireEntier(FIndice);
  Formatter.EcrireBooleen(FCollectable);
}

void TCustomParametre::Lire(IFormatter& Formatter, const TClasse*) {
  AppliquerPartieCommune(LirePartieCommune(Formatter));
}

// Reads into a local structure and touches no field, so a read that throws leaves the parameter as
// it was.
TCustomParametre::TypePartieCommune TCustomParametre::LirePartieCommune(IFormatter& Formatter) {
  TypePartieCommune Partie;
  Partie.Nom = TMethodesLectureFlux::LireChaine(Formatter);
  Partie.Indice = TMethodesLectureFlux::LireEntier(Formatter);
  Partie.Collectable = TMethodesLectureFlux::LireBooleen(Formatter);
  return Partie;
}

// Restores the flag only: unlike the constructor, it does not register the parameter with the
// collector.
void TCustomParametre::AppliquerPartieCommune(TypePartieCommune Partie) {
  FNom = std::move(Partie.Nom);
  FIndice = Partie.Indice;
  FCollectable = Partie.Collectable;
}

// Copies the name alone; the index, the flag and the collector registration stay those of the
// target.
void TCustomParametre::Assigner(const TCustomParametre& Source) {
  if (&Source != this) FNom = Source.FNom;
}

void TCustomParametre::EnregistrerTemporaire() {
  TRamasseMiettes::Enregistrer(this);
}

void TCustomParametre::DesenregistrerTemporaire() {
  TRamasseMiettes::Desenregistrer(this);
}

// Asks the collector, not FCollectable: after DesenregistrerTemporaire the flag may still be true.
bool TCustomParametre::EstTemporaire() const {
  return TRamasseMiettes::EstEnregistre(this);
}

std::string TCustomParametre::Decrire() const {
  return GetTracable() ? Tracer(false, nullptr) : std::string();
}

// --- value methods --------------------------------------------------------------------------------

std::string TMethodesParametreObject::Tracer(TObjetInterfacable* Objet, TCustomTraceur* Traceur) {
  // The object is traced with the tracer T that TracerBloc supplies, not with Traceur directly.
  return TracerBloc(BaliseParametre, NomType, Traceur,
                    [&](TCustomTraceur& T) { return TCustomTracable::TracerObjet(Objet, true, &T); });
}

namespace {

// Hands an object read to the collector unless an owner holds it, then likewise what it holds: the
// objects of an array of objects, owned by the array or, when it owns nothing, by nobody.
void ConfierAuRamasseMiettes(TObjetInterfacable* Objet, bool Possede) {
  if (!Objet) return;
  // An owned object is not registered, as its owner already answers for it, but the walk still
  // goes into it: a non-owning array inside an owning one has its own elements registered.
  if (!Possede) TRamasseMiettes::Enregistrer(Objet);
  const auto* Tableau = dynamic_cast<const _CUSTOM_ARRAY_CLASS_<TMethodesTObject>*>(Objet);
  if (!Tableau) return;
  // Walks logical positions, so empty cells are skipped; a null element ends its own call at once.
  for (int32_t Position = 0; Position < Tableau->GetNombreElements(); ++Position)
    ConfierAuRamasseMiettes(Tableau->GetElement(Position), Tableau->PossedeElements());
}

}  // namespace

TObjetInterfacable* TMethodesParametreObject::Lire(IFormatter& Formatter, const TClasse*) {
  std::unique_ptr<TObjetInterfacable> Objet = Formatter.LireObjet();
  ConfierAuRamasseMiettes(Objet.get(), false);
  // Without release() the unique_ptr would delete, on return, an object the collector already
  // holds.
  return Objet.release();
}

// The interface pointer is ignored: the block is traced with empty content.
std::string TMethodesParametreInterface::Tracer(IInterface*, TCustomTraceur* Traceur) {
  return TracerBloc(BaliseParametre, NomType, Traceur, [](TCustomTraceur&) { return std::string(); });
}

// --- the type-name registry -----------------------------------------------------------------------

void TAssociationNomClasse::Finaliser() {
  // Lookups answer null from here on, until a new registration creates the association again.
  FAssociation.reset();
}

void EnregistrerTypeParametre(const TClasse& Classe, std::string_view NomDuType) {
  // Keys are upper-cased, ASCII letters only: "LongInt" is stored as "LONGINT".
  std::string Cle(NomDuType);
  for (char& c : Cle)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // Created on demand, so types can be registered before the unit is initialised or after
  // Finaliser; the class is then enlisted for finalisation again so that the new association is
  // dropped too.
  if (!TAssociationNomClasse::FAssociation) {
    TAssociationNomClasse::FAssociation = std::make_unique<TAssociationStringClass>();
    TClasseFinalisable::EnregistrerClasse(ClasseDe<TAssociationNomClasse>());
  }
  TAssociationNomClasse::FAssociation->Associer(Cle, &Classe);
}

// Never creates the registry: null when nothing has been registered.
const TClasse* TrouverClasseParametre(std::string_view NomDuType) {
  if (!TAssociationNomClasse::FAssociation) return nullptr;
  return TAssociationNomClasse::FAssociation->GetValeur(std::string(NomDuType));
}

// --- unit -----------------------------------------------------------------------------------------

namespace {

// Registers T by class name and under each of its type names.
template <class T>
void Enregistrer(std::initializer_list<std::string_view> NomsDeType) {
  EnregistrerClasseSerialisable<T>();
  for (std::string_view Nom : NomsDeType) EnregistrerTypeParametre<T>(Nom);
}

}  // namespace

void InitialiserUniteParametres() {
  TracerModule("Initialisation du module Parametres.");
  TClasseFinalisable::EnregistrerClasse(ClasseDe<TAssociationNomClasse>());
  // Both names lead to the same class, the second under the key "LONGINT".
  Enregistrer<TParametreInteger>({"INTEGER", "LongInt"});
  Enregistrer<TParametreObject>({"TObject"});
  Enregistrer<TParametreBooleen>({"BOOLEAN"});
  Enregistrer<TParametreCardinal>({"CARDINAL", "LONGCARD", "UINT32"});
  Enregistrer<TParametreDouble>({"Double"});
  Enregistrer<TParametreDuree>({"TypeDureeStockee"});
  Enregistrer<TParametreInt64>({"Int64"});
  Enregistrer<TParametreReal>({"Real"});
  Enregistrer<TParametreSingle>({"Single"});
  Enregistrer<TParametreString>({"STRING"});
  Enregistrer<TParametreTDateTime>({"TDateTime"});
  Enregistrer<TParametreWideString>({"WideString"});
  // No type name: this class is registered by class name only, so TrouverClasseParametre gets no
  // entry for it here.
  Enregistrer<TParametreInterface>({});
}

// Only traces; the association is released by TAssociationNomClasse::Finaliser, not here.
void FinaliserUniteParametres() {
  TracerModule("Finalisation du module Parametres.");
}
