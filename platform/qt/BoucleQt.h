// The event loop of the programs, over QtCore.
//
// Qt gives the waiting: one `QSocketNotifier` per watch, one `QTimer` per timer, and a turn is one
// pass of the thread's event dispatcher, also inside the nested waits of the network layer (a
// timer wakes a wait at its deadline). The sockets stay raw non-blocking descriptors
// (`platform/Sockets.h`); the loop never quits the QCoreApplication, it only stops being turned.
//
// SIGTERM, SIGINT and SIGHUP become `DemanderArret`: the handler only writes the signal's number
// into a pipe (async-signal-safe), which the loop watches. SIGPIPE is ignored for the whole
// process: a send to a peer that went away fails with an error instead of killing the server.
#pragma once

#include <functional>
#include <memory>

#include "platform/Boucle.h"

namespace plateforme {

class TBoucleQt : public TBoucleCommune {
 public:
  // Over the QCoreApplication that the program made beforehand, on its thread (std::logic_error
  // when there is none). CapterSignaux: while this loop lives, the three signals stop it (the
  // previous handlers come back after).
  explicit TBoucleQt(bool CapterSignaux = true);
  // The watches and timers still held are cut off from the loop.
  ~TBoucleQt() override;

  std::unique_ptr<IVeille> Veiller(int Descripteur, TypeSensVeille Sens, TypeRappel Rappel,
                                   bool Active = true) override;
  std::unique_ptr<IMinuterie> CreerMinuterie(TypeRappel Rappel) override;
  uint64_t Millisecondes() const override;
  double DateHeure() const override;

  // While Retenue answers True (a request executing), a turn leaves keys and clicks queued: they
  // reach their window at the first turn after. Empty: never held back. The program's main hands it
  // the request predicate, which this layer cannot see.
  void DefinirSaisieRetenue(std::function<bool()> Retenue);

 protected:
  TypeTour TraiterEvenements(bool Attendre, uint64_t Echeance) override;
  void Reveiller() override;

 private:
  struct TInterne;
  struct TEtatVeilleQt;
  struct TEtatMinuterieQt;
  std::unique_ptr<TInterne> F;
};

}  // namespace plateforme
