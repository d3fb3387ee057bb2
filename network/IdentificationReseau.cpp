/*
 * Converts identifiers to and from their stored bytes, keeps the process-wide table that leads
 * from identifier to object, and carries identifiers to a peer as declarations. One end declares
 * its objects and writes the set; the other reads it and applies each declaration to its own copy,
 * after which references to those identifiers resolve there too. The static registry methods share
 * one table, made by the first registration and dropped by Finaliser. An object's own identifier
 * and its table entry must change together, which is why Appliquer goes through Desinscrire and
 * Inscrire.
 */
#include "network/IdentificationReseau.h"

#include <utility>

#include "containers/CustomArray.h"
#include "network/FormatsReseau.h"
#include "network/InterfacesReseau.h"
#include "network/Serialisable.h"
#include "platform/Cryptographie.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

// The single instantiation that the header's extern template declaration refers to; without it,
// units using the association would not link.
template class _TEMPLATE_ASSOC<TypeGUID, TObjetInterfacable*, ComparaisonsIdentifiantObjet>;

// --- identifiers ---------------------------------------------------------------------------------

std::array<uint8_t, 16> OctetsIdentifiant(const TypeGUID& Identifiant) {
  // The integer fields are stored least significant byte first and D4 in its own order. A D1 of
  // 0x01020304 becomes the bytes 04 03 02 01.
  std::array<uint8_t, 16> Octets{};
  EcrireLE<uint32_t>(&Octets[0], Identifiant.D1);
  EcrireLE<uint16_t>(&Octets[4], Identifiant.D2);
  EcrireLE<uint16_t>(&Octets[6], Identifiant.D3);
  for (size_t i = 0; i < 8; ++i) Octets[8 + i] = Identifiant.D4[i];
  return Octets;
}

// Octets must point to at least 16 readable bytes.
TypeGUID IdentifiantDepuisOctets(const uint8_t* Octets) {
  TypeGUID Identifiant;
  Identifiant.D1 = LireLE<uint32_t>(&Octets[0]);
  Identifiant.D2 = LireLE<uint16_t>(&Octets[4]);
  Identifiant.D3 = LireLE<uint16_t>(&Octets[6]);
  for (size_t i = 0; i < 8; ++i) Identifiant.D4[i] = Octets[8 + i];
  return Identifiant;
}

bool IdentifiantNul(const TypeGUID& Identifiant) {
  return Identifiant == TypeGUID{};
}

int ComparerIdentifiants(const TypeGUID& A, const TypeGUID& B) {
  const std::array<uint8_t, 16> OctetsA = OctetsIdentifiant(A);
  const std::array<uint8_t, 16> OctetsB = OctetsIdentifiant(B);
  // The halves are compared as signed numbers, so this is not a byte-by-byte order: an identifier
  // whose byte 7 is 0x80 or more has a negative first half and sorts before the all-zero one. The
  // second half is read only when the first halves are equal.
  for (size_t Moitie = 0; Moitie < 16; Moitie += 8) {
    const int c = ComparerOrdonnes(LireLE<int64_t>(&OctetsA[Moitie]), LireLE<int64_t>(&OctetsB[Moitie]));
    if (c != 0) return c;
  }
  return 0;
}

TypeGUID NouvelIdentifiant() {
  std::array<uint8_t, 16> Octets{};
  plateforme::OctetsAleatoires(Octets.data(), Octets.size());
  TypeGUID Identifiant = IdentifiantDepuisOctets(Octets.data());
  // The top four bits of D3 become the version, 4: 0xABCD turns into 0x4BCD. These fixed bits also
  // mean that a new identifier can't be the all-zero one.
  Identifiant.D3 = static_cast<uint16_t>((Identifiant.D3 & 0x0FFF) | 0x4000);
  // The top two bits become the variant, 10: 0xFF turns into 0xBF.
  Identifiant.D4[0] = static_cast<uint8_t>((Identifiant.D4[0] & 0x3F) | 0x80);
  return Identifiant;
}

// --- TGestionnaireIdentificationReseau -----------------------------------------------------------

namespace {

std::unique_ptr<TAssociationIdentifiantObject> AssociationIdentifiants;

// Inscrire alone comes through here. The other methods test the pointer themselves, so a lookup or
// a removal does not create an empty table.
TAssociationIdentifiantObject& Association() {
  if (!AssociationIdentifiants) {
    AssociationIdentifiants = std::make_unique<TAssociationIdentifiantObject>();
    // Enrolled together with the creation, so that Finaliser is called for a table that exists.
    TClasseFinalisable::EnregistrerClasse(ClasseDe<TGestionnaireIdentificationReseau>());
  }
  return *AssociationIdentifiants;
}

}  // namespace

void TGestionnaireIdentificationReseau::Inscrire(TObjetInterfacable* Objet) {
  IIdentifiableReseau* Identifiable = Interroger<IIdentifiableReseau>(Objet);
  if (!Identifiable) return;
  TypeGUID Identifiant = Identifiable->GetIdentifiantReseau();
  if (IdentifiantNul(Identifiant)) {
    Identifiant = NouvelIdentifiant();
    // Stored in the object before the table is filled, because Desinscrire later finds the entry
    // through the object's own identifier.
    Identifiable->SetIdentifiantReseau(Identifiant);
  }
  Association().Associer(Identifiant, Objet);
}

bool TGestionnaireIdentificationReseau::Desinscrire(TObjetInterfacable* Objet) {
  IIdentifiableReseau* Identifiable = Interroger<IIdentifiableReseau>(Objet);
  if (!Identifiable || !AssociationIdentifiants) return false;
  const TypeGUID Identifiant = Identifiable->GetIdentifiantReseau();
  if (IdentifiantNul(Identifiant)) return false;
  bool Retire = false;
  // Another object may since have been registered under the same identifier. Comparing the
  // pointers keeps the removal of the older object from taking out the newer one's entry.
  if (AssociationIdentifiants->GetValeur(Identifiant) == Objet) {
    AssociationIdentifiants->SupprimerCle(Identifiant);
    Retire = true;
  }
  // Cleared even when the entry belonged to another object, so a later Inscrire gives this one a
  // fresh identifier.
  Identifiable->SetIdentifiantReseau(TypeGUID{});
  return Retire;
}

TObjetInterfacable* TGestionnaireIdentificationReseau::Trouver(const TypeGUID& Identifiant) {
  return AssociationIdentifiants ? AssociationIdentifiants->GetValeur(Identifiant) : nullptr;
}

int32_t TGestionnaireIdentificationReseau::Nombre() {
  return AssociationIdentifiants ? AssociationIdentifiants->NombrePaires() : 0;
}

void TGestionnaireIdentificationReseau::Finaliser() {
  // From here on Trouver answers null and Nombre 0. The objects keep their identifiers, and a
  // later Inscrire would start a new table.
  AssociationIdentifiants.reset();
}

// --- TInfoDeclarationObjetReseau -----------------------------------------------------------------

TInfoDeclarationObjetReseau::TInfoDeclarationObjetReseau(const TObjetInterfacable& Objet)
    : FNomClasse(Objet.NomClasse()) {
  if (const auto* Identifiable = dynamic_cast<const IIdentifiableReseau*>(&Objet))
    FIdentifiant = Identifiable->GetIdentifiantReseau();
}

void TInfoDeclarationObjetReseau::Appliquer(TObjetInterfacable* Objet) {
  IIdentifiableReseau* Identifiable = Interroger<IIdentifiableReseau>(Objet);
  if (!Identifiable) return;
  // Must come before the identifier changes: afterwards the old entry could no longer be found
  // from the object and would go on leading to it.
  TGestionnaireIdentificationReseau::Desinscrire(Objet);
  Identifiable->SetIdentifiantReseau(FIdentifiant);
  // If the declared identifier is zero, Inscrire replaces it with a new one, so the object then
  // differs from the declaration.
  TGestionnaireIdentificationReseau::Inscrire(Objet);
}

void TInfoDeclarationObjetReseau::Ecrire(IFormatter& Formatter, const TClasse* Parametre) {
  TCustomInfoDeclaration::Ecrire(Formatter, Parametre);
  // Name first, then the identifier block: Lire depends on this order.
  Formatter.EcrireChaine(FNomClasse);
  const std::array<uint8_t, 16> Octets = OctetsIdentifiant(FIdentifiant);
  Formatter.EcrireBloc(Octets.data(), static_cast<int32_t>(Octets.size()));
}

void TInfoDeclarationObjetReseau::Lire(IFormatter& Formatter, const TClasse* Parametre) {
  TCustomInfoDeclaration::Lire(Formatter, Parametre);
  // Both parts are read into locals and reach the fields only after the length check, so a refusal
  // leaves the old name and identifier in place.
  std::string NomClasse = TMethodesLectureFlux::LireChaine(Formatter);
  std::array<uint8_t, 16> Octets{};
  if (Formatter.LireBloc(Octets.data(), static_cast<int32_t>(Octets.size())) !=
      static_cast<int32_t>(Octets.size()))
    TMethodesLectureFlux::Refuser("identifiant incomplet");
  FNomClasse = std::move(NomClasse);
  FIdentifiant = IdentifiantDepuisOctets(Octets.data());
}

// --- TDeclarationObjetsReseau --------------------------------------------------------------------

namespace {
constexpr int32_t DeclarationsParPage = 16;
}

TDeclarationObjetsReseau::TDeclarationObjetsReseau()
    : FDeclarations(std::make_unique<TArrayOfTObject>(DeclarationsParPage, true, true)) {}

TDeclarationObjetsReseau::~TDeclarationObjetsReseau() = default;

TInfoDeclarationObjetReseau* TDeclarationObjetsReseau::Declarer(const TObjetInterfacable& Objet) {
  auto Declaration = std::make_unique<TInfoDeclarationObjetReseau>(Objet);
  // The set keeps ownership. This pointer stays usable until the set is destroyed or Lire replaces
  // its contents.
  TInfoDeclarationObjetReseau* Resultat = Declaration.get();
  Ajouter(std::move(Declaration));
  return Resultat;
}

void TDeclarationObjetsReseau::Ajouter(std::unique_ptr<TCustomInfoDeclaration> Declaration) {
  if (!Declaration) return;
  FDeclarations->Ajouter(Declaration.get());
  // Released only once the array has taken the pointer; if Ajouter throws, the unique_ptr still
  // frees the declaration.
  Declaration.release();
}

TCustomInfoDeclaration* TDeclarationObjetsReseau::Declaration(int32_t Position) const {
  // Out-of-range positions answer null: with 3 declarations, 0 to 2 are valid.
  if (Position < 0 || Position >= Nombre()) return nullptr;
  return dynamic_cast<TCustomInfoDeclaration*>(FDeclarations->GetElement(Position));
}

void TDeclarationObjetsReseau::Ecrire(IFormatter& Formatter, const TClasse* Parametre) {
  TCustomSerializable::Ecrire(Formatter, Parametre);
  Formatter.EcrireObjet(FDeclarations.get());
}

void TDeclarationObjetsReseau::Lire(IFormatter& Formatter, const TClasse* Parametre) {
  TCustomSerializable::Lire(Formatter, Parametre);
  constexpr std::string_view Raison =
      "tableau de d\xE9"
      "clarations attendu";
  std::unique_ptr<TArrayOfTObject> Lu = LireObjetDe<TArrayOfTObject>(Formatter, Raison);
  if (!Lu) TMethodesLectureFlux::Refuser(Raison);
  // Exactly the plain array: a descendant may hold its elements in ways of its own.
  if (&Lu->Classe() != &ClasseDe<TArrayOfTObject>()) RefuserObjetLu(std::move(Lu), Raison);
  TArrayOfTObject* Tableau = Lu.get();
  // The whole array is checked before anything is moved, so a bad element leaves the current set
  // as it was. A null element fails the cast and is refused as well.
  for (int32_t Position = 0; Position < Tableau->GetNombreElements(); ++Position)
    if (!dynamic_cast<TCustomInfoDeclaration*>(Tableau->GetElement(Position)))
      RefuserObjetLu(std::move(Lu), Raison);
  // The declarations read belong to this set whether or not the array read owned them.
  auto Declarations = std::make_unique<TArrayOfTObject>(DeclarationsParPage, true, true);
  for (int32_t Position = 0; Position < Tableau->GetNombreElements(); ++Position)
    Declarations->Ajouter(Tableau->GetElement(Position));
  // Emptied without freeing before it goes: its elements now belong to Declarations.
  Tableau->SetNombreTotalElements(0);
  // Frees the previous declarations, so pointers obtained earlier from Declarer or Declaration
  // must not be used after a read.
  FDeclarations = std::move(Declarations);
}

// --- unit ----------------------------------------------------------------------------------------

void InitialiserUniteIdentificationReseau() {
  TracerModule("Initialisation du module IdentificationReseau.");
  EnregistrerClasseSerialisable<TInfoDeclarationObjetReseau>();
  EnregistrerClasseSerialisable<TFSObjetParReference>();
  EnregistrerClasseSerialisable<TDeclarationObjetsReseau>();
}

void FinaliserUniteIdentificationReseau() {
  // The table is not freed here but in Finaliser, through the finalisable classes.
  TracerModule("Finalisation du module IdentificationReseau.");
}
