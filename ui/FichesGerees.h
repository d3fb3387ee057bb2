// Forms made on demand and freed later, never under their own handlers.
//
// A window that closes itself from one of its buttons cannot be freed there: its handler is still
// running. Such forms are made with CreerFicheGeree into a variable of the caller's (a TFiche*, or a
// pointer to a derived form), and LibererFicheGeree only queues them: the queue is emptied at the
// next CreerFicheGeree, last queued first, each variable set to null. A form still on the call stack
// then (a handler of its own or its modal wait running, TFiche::EnAppel) stays queued until the next
// emptying. A listed form deleted another way (with its parent) leaves both lists at once, so nothing
// frees it twice, and its variable is set to null.
//
// The lists hold the addresses of the variables: a variable lives at least as long as its entry.
#pragma once

#include <cstdint>

#include "ui/Fiche.h"

namespace fiches_gerees {

// A variable holding a form, whatever the form's class.
struct TypeReference {
  void* Adresse = nullptr;
  TFiche* (*Lire)(void* Adresse) = nullptr;
  // The pointer held, not converted: safe while its form is being destroyed.
  const void* (*Valeur)(void* Adresse) = nullptr;
  void (*Vider)(void* Adresse) = nullptr;

  TFiche* Fiche() const { return Lire(Adresse); }
};

template <class T>
TypeReference Reference(T*& Variable) {
  return {&Variable, [](void* A) -> TFiche* { return *static_cast<T**>(A); },
          [](void* A) -> const void* { return *static_cast<T**>(A); },
          [](void* A) { *static_cast<T**>(A) = nullptr; }};
}

void AjouterGeree(const TypeReference& Reference);
bool LibererGeree(void* Adresse);
int32_t Differer(const TypeReference& Reference);
bool Annuler(const TypeReference& Reference);

}  // namespace fiches_gerees

// Frees the queued forms, then makes a T into Reference (TFiche::Creer) and lists Reference as managed.
template <class T>
void CreerFicheGeree(T*& Reference);

// False when Reference is not managed; otherwise unlists it, queues its form for release and
// answers True.
template <class T>
bool LibererFicheGeree(T*& Reference) {
  return fiches_gerees::LibererGeree(&Reference);
}

// 0 when Reference holds no form or is queued already; otherwise queues it and answers 1.
template <class T>
int32_t DifferLiberationFiche(T*& Reference) {
  return fiches_gerees::Differer(fiches_gerees::Reference(Reference));
}

// Takes Reference out of the queue; False when it holds no form or was not queued.
template <class T>
bool AnnulerLiberationFiche(T*& Reference) {
  return fiches_gerees::Annuler(fiches_gerees::Reference(Reference));
}

// Frees every queued form but those on the call stack, the last queued first, setting each
// variable to null.
void LibererFichesDifferees();

// Cancels every other form of the screen (modal result 2), hiding those not modal: all but Sauf
// (null: the main form), the form named "FicheProfile" and hidden forms, a hidden
// "AttenteReponseServeur" excepted. True when at least one form was concerned.
bool FermerAutresFiches(QWidget* Sauf = nullptr);

// The number of managed variables and of queued ones.
int NombreFichesGerees();
int NombreFichesDifferees();

template <class T>
void CreerFicheGeree(T*& Reference) {
  LibererFichesDifferees();
  Reference = TFiche::Creer<T>();
  fiches_gerees::AjouterGeree(fiches_gerees::Reference(Reference));
}
