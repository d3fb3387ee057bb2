// Interlocutors: the parties to which the default behaviour gives an order.
//
// `TInterlocuteurReseau` stands for a client/server component (anything implementing
// IInterlocuteurReseau): sending goes to the component, and giving it an order calls its handler
// routine, which decides what to do with it (send it, execute it here).
#pragma once

#include <functional>

#include "network/InterfacesReseau.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Objet.h"

// A party to which orders are given; by itself it does nothing with them.
class TInterlocuteur : public TObjetInterfacable, public IInterlocuteur {
  KY_CLASSE(TInterlocuteur, TObjetInterfacable)
 public:
  // Null.
  TErreur* DonnerOrdre(TOrdreReseau& Ordre) override;
};

// An interlocutor over a component, which it does not own.
class TInterlocuteurReseau : public TInterlocuteur, public IExecutableLocal, public IInterlocuteurReseau {
  KY_CLASSE(TInterlocuteurReseau, TInterlocuteur)
 public:
  // Called with the order and the interlocutor; answers an error or null.
  using TypeTraitement = std::function<TErreur*(TOrdreReseau& Ordre, TInterlocuteurReseau& Interlocuteur)>;

  TInterlocuteurReseau() = default;
  TInterlocuteurReseau(TObjetInterfacable* Composant, TypeTraitement Traitement);

  TObjetInterfacable* Composant() const { return FComposant; }
  void SetComposant(TObjetInterfacable* Composant) { FComposant = Composant; }
  void SetTraitement(TypeTraitement Traitement) { FTraitement = std::move(Traitement); }

  // The handler routine's answer; null without one.
  TErreur* DonnerOrdre(TOrdreReseau& Ordre) override;
  // The component's; a new error "L'interface IInterlocuteurReseau n'est pas implémentée par la
  // classe <component>" when it does not implement the interface.
  TErreur* EnvoyerOrdreReseauSynchrone(TOrdreReseau& Ordre) override;
  // The component's; nothing when it does not implement the interface.
  void EnvoyerOrdreReseau(TOrdreReseau& Ordre) override;
  // Ordre executed with TComportementLocal; the "n'est pas implémenté" error when Ordre is not an order.
  TErreur* ExecuterLocalement(TObjetInterfacable& Ordre) override;

 private:
  TObjetInterfacable* FComposant = nullptr;
  TypeTraitement FTraitement;
};

// "L'interface IInterlocuteurReseau n'est pas implémentée par la classe %s" (component).
extern TypeChaineRessource Interlocuteur_RS_InterfaceNonImplementee_S;

// Registers the unit's resource string.
void InitialiserUniteInterlocuteur();
void FinaliserUniteInterlocuteur();
