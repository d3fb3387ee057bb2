// The process-wide trace of the protocol: the last 2000 messages received and dispatched by any
// communication component, for the console's protocol window.
//
// Only messages that passed the registry's checks and reached their handler are traced, in the
// order they arrived (their reception times). The window belongs to a higher layer: it installs
// `IAffichageTraceProtocole`, which this unit calls to show, close and refresh it; without one,
// showing and closing do nothing. The table exists between the unit's start and its end. Main
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "network/AdresseSocket.h"
#include "runtime/DateHeure.h"

struct TypeLigneTraceProtocole {
  TypeDateHeure Heure = 0;                // time of reception
  uint32_t Code = 0;                      // message code
  std::string Nom;                        // registered name (at most 50 bytes)
  TypeOctetsAdresseSocket AdresseSocket{};  // the peer's socket address
  int32_t IdentConnexion = 0;             // connection number of the sender
  bool Emission = false;                  // False: received (only received messages are traced)
};

inline constexpr size_t NombreMaxLignesTraceProtocole = 2000;

// The protocol window, as the console draws it.
class IAffichageTraceProtocole {
 public:
  virtual ~IAffichageTraceProtocole() = default;
  virtual void Afficher() = 0;    // opens (creating on first use) and shows the window
  virtual void Fermer() = 0;      // closes it when shown
  virtual void Rafraichir() = 0;  // a row was added: refresh the row count when shown
};

// Installs the window (not owned; null removes it); answers the one installed before.
IAffichageTraceProtocole* DefinirAffichageTraceProtocole(IAffichageTraceProtocole* Affichage);
void AfficherTraceProtocole();
void FermerTraceProtocole();

// Adds a row, dropping the oldest beyond 2000; nothing outside the unit's life.
void AjouterLigneTraceProtocole(TypeLigneTraceProtocole Ligne);
// The rows, oldest first; empty outside the unit's life.
const std::deque<TypeLigneTraceProtocole>& LignesTraceProtocole();
void ViderTraceProtocole();

void InitialiserUniteTraceProtocole();
void FinaliserUniteTraceProtocole();
