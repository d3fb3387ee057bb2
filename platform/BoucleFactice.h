// A deterministic event loop for the tests, with a virtual clock.
//
// Time moves only when the loop says so: a wait with nothing to do jumps straight to the next timer
// or to its own deadline, and `Avancer` moves the clock by hand. So a test of a 180-second timeout
// runs instantly, and the same way every time. Descriptors are real (socketpairs, loopback sockets)
// and polled: when none is ready, the loop polls them again for up to `AttenteReelleMs` of real
// time before the clock jumps, so that bytes still in flight in the kernel are not taken for
// silence. A loop with nothing left that could ever happen (no timer, no deadline, no descriptor
// ready after that grace) makes a wait fail and the application loop stop, rather than hang.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Boucle.h"

namespace plateforme {

class TBoucleFactice : public TBoucleCommune {
 public:
  // Real time given to descriptors before the virtual clock jumps.
  static constexpr int AttenteReelleMs = 50;
  // The date shown at virtual time 0: 2024-09-02 08:00.
  static constexpr double DateInitiale = 45537.0 + 8.0 / 24.0;

  TBoucleFactice();
  // The watches and timers still held are cut off from the loop.
  ~TBoucleFactice() override;

  std::unique_ptr<IVeille> Veiller(int Descripteur, TypeSensVeille Sens, TypeRappel Rappel,
                                   bool Active = true) override;
  std::unique_ptr<IMinuterie> CreerMinuterie(TypeRappel Rappel) override;

  // The virtual clock, from 0.
  uint64_t Millisecondes() const override { return FMaintenant; }
  // The date at DefinirDateHeure's moment, moved by the virtual time since.
  double DateHeure() const override;

  // Moves the virtual clock forward by Ms, firing on the way every timer due, each at its own time,
  // in order of time, then of arming. Runs no watch and no deferred call.
  void Avancer(uint64_t Ms);
  // The date and time shown now; the clock goes on from it.
  void DefinirDateHeure(double Date);

 protected:
  TypeTour TraiterEvenements(bool Attendre, uint64_t Echeance) override;
  void Reveiller() override {}

 private:
  struct TEtatVeilleFactice;
  struct TEtatMinuterieFactice;

  // The enabled watches whose descriptors are ready within DelaiMs of real time.
  std::vector<std::shared_ptr<TEtatVeilleFactice>> Sonder(int DelaiMs);
  // Runs the watches given, in order; True when one ran.
  bool DeclencherVeilles(const std::vector<std::shared_ptr<TEtatVeilleFactice>>& Pretes);
  // Runs every timer due now, in order; True when one ran.
  bool DeclencherMinuteriesEchues();
  // The deadline of the next timer that can fire, if any.
  std::optional<uint64_t> ProchaineEcheance() const;
  bool VeilleActive() const;
  void Oublier(const TEtatRappel* Etat);

  uint64_t FMaintenant = 0;
  double FDateOrigine = DateInitiale;  // the date at virtual time FInstantOrigine
  uint64_t FInstantOrigine = 0;
  uint64_t FSequence = 0;
  std::vector<std::shared_ptr<TEtatVeilleFactice>> FVeilles;
  std::vector<std::shared_ptr<TEtatMinuterieFactice>> FMinuteries;
};

}  // namespace plateforme
