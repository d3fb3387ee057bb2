/*
 * Implements class descriptors, interface lookup by identity and the object list. Units register
 * an identity with a small cast function; QueryInterface finds the identity in that shared table
 * and lets the function cast the object. An identity must therefore be registered before it can be
 * answered, and finalisation empties the table. The list's removals all unlink an object before
 * any delete.
 */
#include "runtime/Objet.h"

#include <algorithm>
#include <utility>

#include "runtime/Unites.h"

namespace {

struct TypeInterfaceConnue {
  TypeGUID Iid;
  detail_objet::TypeInterrogateur Interrogateur;
};

// The interfaces registered by the units, in order of registration; a handful, searched linearly.
// Never destroyed: units may be stopped by an object that outlives the function-local statics.
std::vector<TypeInterfaceConnue>& InterfacesConnues() {
  static auto* Interfaces = new std::vector<TypeInterfaceConnue>;
  return *Interfaces;
}

}  // namespace

// Climbs the parent links and compares addresses, which works because descriptors cannot be
// copied; a class counts as its own descendant.
bool TClasse::HeriteDe(const TClasse& Autre) const {
  for (const TClasse* C = this; C; C = C->Parent())
    if (C == &Autre) return true;
  return false;
}

std::unique_ptr<TObjetInterfacable> TClasse::Creer() const {
  if (!FFabrique) return nullptr;
  return std::unique_ptr<TObjetInterfacable>(FFabrique());
}

const TClasse& TObjetInterfacable::ClasseStatique() {
  // The null parent marks the root and ends the climb in HeriteDe.
  static constexpr TClasse Descripteur("TObjetInterfacable", nullptr,
                                       TClasse::FabriqueDe<TObjetInterfacable>(), nullptr,
                                       typeid(TObjetInterfacable));
  return Descripteur;
}

IInterface* TObjetInterfacable::QueryInterface(const TypeGUID& Iid) {
  for (const TypeInterfaceConnue& Connue : InterfacesConnues())
    if (Connue.Iid == Iid) return Connue.Interrogateur(this);
  return nullptr;
}

void detail_objet::EnregistrerInterface(const TypeGUID& Iid, TypeInterrogateur Interrogateur) {
  std::vector<TypeInterfaceConnue>& Interfaces = InterfacesConnues();
  for (const TypeInterfaceConnue& Connue : Interfaces)
    if (Connue.Iid == Iid) return;
  Interfaces.push_back({Iid, Interrogateur});
}

void OublierInterfaces() {
  // Swapping with a temporary frees the storage too, while the table itself stays usable for a
  // later registration.
  std::vector<TypeInterfaceConnue>().swap(InterfacesConnues());
}

TListeObjetsInterfacable::~TListeObjetsInterfacable() {
  Vider();
}

int32_t TListeObjetsInterfacable::Ajouter(TObjetInterfacable* Objet) {
  FObjets.push_back(Objet);
  return Nombre() - 1;
}

void TListeObjetsInterfacable::Inserer(int32_t Position, TObjetInterfacable* Objet) {
  // Position equal to Nombre() appends; otherwise the objects from Position on move up by one.
  FObjets.insert(FObjets.begin() + Position, Objet);
}

int32_t TListeObjetsInterfacable::IndexDe(const TObjetInterfacable* Objet) const {
  const auto Trouve = std::find(FObjets.begin(), FObjets.end(), Objet);
  return Trouve == FObjets.end() ? -1 : static_cast<int32_t>(Trouve - FObjets.begin());
}

bool TListeObjetsInterfacable::Extraire(TObjetInterfacable* Objet) {
  const int32_t Position = IndexDe(Objet);
  if (Position < 0) return false;
  FObjets.erase(FObjets.begin() + Position);
  return true;
}

void TListeObjetsInterfacable::Supprimer(int32_t Position) {
  TObjetInterfacable* Objet = FObjets[static_cast<size_t>(Position)];
  // Out of the list before it is freed: its destructor may look at the list.
  FObjets.erase(FObjets.begin() + Position);
  // Ownership is read at this moment, so SetPossedeObjets also governs objects added earlier;
  // deleting a null entry does nothing.
  if (FPossedeObjets) delete Objet;
}

int32_t TListeObjetsInterfacable::Retirer(TObjetInterfacable* Objet) {
  const int32_t Position = IndexDe(Objet);
  if (Position >= 0) Supprimer(Position);
  return Position;
}

void TListeObjetsInterfacable::Vider() {
  // The size is tested again on each turn, so a destructor that removes other objects from this
  // list does not upset the loop.
  while (!FObjets.empty()) {
    TObjetInterfacable* Objet = FObjets.back();
    FObjets.pop_back();
    if (FPossedeObjets) delete Objet;
  }
}

void InitialiserUniteObjet() {
  TracerModule("Initialisation du module Objet.");
}

void FinaliserUniteObjet() {
  OublierInterfaces();
  TracerModule("Finalisation du module Objet.");
}
