/*
 * Passes orders between the default behaviour and a client/server component. DonnerOrdre hands an
 * order to the handler routine, which may call back into the interlocutor it receives to send the
 * order through the component or run it locally. Both sending methods ask the component for its
 * interface on each call, so replacing the component takes effect at once.
 */
#include "network/Interlocuteur.h"

#include <string>

#include "network/OrdreReseau.h"
#include "runtime/Formatage.h"
#include "runtime/Unites.h"

// The text is cut after the last \xE9 because the next letter, e, is a hexadecimal digit and would
// be taken into the escape.
TypeChaineRessource Interlocuteur_RS_InterfaceNonImplementee_S{
    "Interlocuteur_RS_InterfaceNonImplementee_S",
    "L'interface IInterlocuteurReseau n'est pas impl\xE9"
    "ment\xE9"
    "e par la classe %s"};

TErreur* TInterlocuteur::DonnerOrdre(TOrdreReseau&) {
  return nullptr;
}

TInterlocuteurReseau::TInterlocuteurReseau(TObjetInterfacable* Composant, TypeTraitement Traitement)
    : FComposant(Composant), FTraitement(std::move(Traitement)) {}

TErreur* TInterlocuteurReseau::DonnerOrdre(TOrdreReseau& Ordre) {
  return FTraitement ? FTraitement(Ordre, *this) : nullptr;
}

TErreur* TInterlocuteurReseau::EnvoyerOrdreReseauSynchrone(TOrdreReseau& Ordre) {
  // A component that is this interlocutor would forward to itself for ever.
  if (FComposant != this)
    if (auto* Interlocuteur = Interroger<IInterlocuteurReseau>(FComposant))
      return Interlocuteur->EnvoyerOrdreReseauSynchrone(Ordre);
  return new TErreur(FormaterTexte(ChargerChaineRessource(Interlocuteur_RS_InterfaceNonImplementee_S),
                                   {FComposant ? FComposant->NomClasse() : std::string_view("NIL")}));
}

void TInterlocuteurReseau::EnvoyerOrdreReseau(TOrdreReseau& Ordre) {
  if (FComposant == this) return;
  if (auto* Interlocuteur = Interroger<IInterlocuteurReseau>(FComposant))
    Interlocuteur->EnvoyerOrdreReseau(Ordre);
}

// An order goes through Traiter, which creates the behaviour from its class; another object is
// given straight to a behaviour.
TErreur* TInterlocuteurReseau::ExecuterLocalement(TObjetInterfacable& Ordre) {
  if (auto* OrdreReseau = dynamic_cast<TOrdreReseau*>(&Ordre))
    return OrdreReseau->Traiter(&ClasseDe<TComportementLocal>());
  return TComportementLocal().Executer(Ordre);
}

void InitialiserUniteInterlocuteur() {
  TracerModule("Initialisation du module Interlocuteur.");
  static TypeChaineRessource* const Chaines[] = {&Interlocuteur_RS_InterfaceNonImplementee_S};
  EnregistrerChainesRessources(Chaines);
}

void FinaliserUniteInterlocuteur() {
  TracerModule("Finalisation du module Interlocuteur.");
}
