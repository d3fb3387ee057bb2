/*
 * Gathers element failures under one parent error, created at the first failure if null.
 */
#include "runtime/ListeOptions.h"

#include "runtime/Arbres.h"

void RassemblerErreur(TErreur*& Erreur, TErreur* ErreurElement, std::string_view NomErreur) {
  if (!ErreurElement) return;
  if (!Erreur) Erreur = new TErreur(NomErreur);
  ErreurElement->AttacherA(Erreur);
}
