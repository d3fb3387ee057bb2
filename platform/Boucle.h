// The event loop: the one thread's source of socket events, timers and deferred calls.
//
// Every socket event, timer and request of the server runs on the main thread, one callback at a
// time. The network layer waits for an answer by pumping that same loop (`PomperEtAttendre`), so
// other events, and even other requests, are handled while it waits; waits nest, up to a depth of
// eight. The layers above see only `IBoucle`: the programs run it on QtCore (`platform/qt/`), the
// unit tests on a deterministic fake with a virtual clock (`platform/BoucleFactice.h`).
//
// Two rules make callbacks safe to write. A watch or a timer is never re-entered: it is held back
// while its own callback runs (a nested wait inside it does not read the same socket again) and
// comes back after, unless it was dropped meanwhile; dropping it from inside its own callback is
// allowed. The event source is told to hold it back only when a wait actually runs inside its
// callback (most callbacks run no wait, and telling the source costs system calls at every event):
// a nested wait then neither runs it nor wakes for it. And an exception escaping a callback is caught by the loop, handed to the loop's error
// report, and the loop goes on: it never ends the process nor skips the other watches.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plateforme {

using TypeRappel = std::function<void()>;
// The idle callback: True when it has no more idle work (the loop may then sleep until an event).
using TypeRappelInactivite = std::function<bool()>;
// Where the loop reports an exception that escaped a callback: its text.
using TypeRapportErreur = std::function<void(const std::string& Texte)>;

// What a watch waits for on its descriptor.
enum class TypeSensVeille { Lecture, Ecriture };

// A watch of one descriptor, created by IBoucle::Veiller. Dropping the handle drops the watch, also
// from inside its own callback. The descriptor is the caller's: the watch never closes it, and it
// must stay open while the watch is enabled.
class IVeille {
 public:
  virtual ~IVeille() = default;
  // The callback runs when the descriptor is ready, at each turn while it stays ready. A write
  // watch is kept enabled only while output is pending, or it fires at every turn.
  virtual void Activer() = 0;
  virtual void Desactiver() = 0;
  // As the owner last asked (its own callback running does not change it).
  virtual bool Active() const = 0;
  virtual int Descripteur() const = 0;
  virtual TypeSensVeille Sens() const = 0;
};

// A timer, created stopped by IBoucle::CreerMinuterie. Dropping the handle drops the timer, also
// from inside its own callback.
class IMinuterie {
 public:
  virtual ~IMinuterie() = default;
  // Arms the timer: the callback runs IntervalleMs after now, then, when periodic, every IntervalleMs
  // (ticks missed while the loop was busy are not made up). Arming an armed timer re-arms it.
  virtual void Demarrer(uint32_t IntervalleMs, bool Periodique) = 0;
  virtual void Arreter() = 0;
  // Re-arms it from now with its last interval and kind.
  virtual void Relancer() = 0;
  // Armed: a one-shot timer is no longer armed once its callback has started.
  virtual bool Active() const = 0;
  virtual uint32_t Intervalle() const = 0;
  virtual bool Periodique() const = 0;
};

// The loop. Main thread only, except DemanderArret. Every watch and timer is dropped before its loop.
class IBoucle {
 public:
  virtual ~IBoucle() = default;

  // A watch of Descripteur, enabled or not; Rappel runs on the main thread.
  virtual std::unique_ptr<IVeille> Veiller(int Descripteur, TypeSensVeille Sens, TypeRappel Rappel,
                                           bool Active = true) = 0;
  // A stopped timer.
  virtual std::unique_ptr<IMinuterie> CreerMinuterie(TypeRappel Rappel) = 0;
  // Runs Rappel at the next turn, after that turn's events (in nested waits too), in order of calls.
  virtual void Differer(TypeRappel Rappel) = 0;
  // The idle callback (empty: none); run by DeclencherInactivite.
  virtual void DefinirInactivite(TypeRappelInactivite Rappel) = 0;
  // Runs the idle callback; True when it is done, or there is none, or it threw.
  virtual bool DeclencherInactivite() = 0;

  // One turn of the loop, at any depth (inside a wait too): the events ready (when Attendre and none
  // is ready, it first waits for one), then the deferred calls due; TraiterTour(false) is one pass
  // without waiting. True when a callback ran. A loop that nothing could ever wake again (only a fake
  // one can tell) asks for a stop instead.
  virtual bool TraiterTour(bool Attendre) = 0;

  // Handles events until Predicat holds (True), DelaiMs has passed (0: no delay) or a stop is asked
  // (False). Predicat is asked first, then after every turn; an exception it throws goes to the
  // caller. A wait that would be deeper than ProfondeurMaximale fails at once. The application's
  // idle callback and its services never run inside a wait.
  virtual bool PomperEtAttendre(const std::function<bool()>& Predicat, uint32_t DelaiMs) = 0;
  // The number of waits running: 0 outside any wait.
  virtual int Profondeur() const = 0;
  static constexpr int ProfondeurMaximale = 8;

  // Asks the program to stop: every wait running ends with False and the application loop ends.
  // Callable from any thread; a stop is never taken back.
  virtual void DemanderArret() = 0;
  virtual bool ArretDemande() const = 0;

  // A monotonic clock in milliseconds, for ages, deadlines and timers.
  virtual uint64_t Millisecondes() const = 0;
  // The local date and time in days from 1899-12-30, for stamps and texts.
  virtual double DateHeure() const = 0;

  // Replaces where callback exceptions go (empty: the standard error); answers the previous one.
  virtual TypeRapportErreur DefinirRapportErreurs(TypeRapportErreur Rapport) = 0;
};

// The process's current loop (null when none), which the layers above reach their loop through.
IBoucle* BoucleCourante();
// Makes Boucle (not owned, or null) the current loop; answers the previous one.
IBoucle* DefinirBoucle(IBoucle* Boucle);

// The local date and time now in days from 1899-12-30, to the millisecond.
double DateHeureLocale();
// The monotonic clock of the system in milliseconds.
uint64_t MillisecondesMonotones();

// ---------------------------------------------------------------------------------------------
// What the loops share: the waits, the stop, the deferred and idle calls, the error report, and the
// rule that a watch or a timer is never re-entered. An implementation gives the event source.
class TBoucleCommune : public IBoucle {
 public:
  TBoucleCommune();
  ~TBoucleCommune() override;

  void Differer(TypeRappel Rappel) override;
  void DefinirInactivite(TypeRappelInactivite Rappel) override;
  bool DeclencherInactivite() override;
  bool TraiterTour(bool Attendre) override;
  bool PomperEtAttendre(const std::function<bool()>& Predicat, uint32_t DelaiMs) override;
  int Profondeur() const override { return FProfondeur; }
  void DemanderArret() override;
  bool ArretDemande() const override { return FArret.load(std::memory_order_acquire); }
  TypeRapportErreur DefinirRapportErreurs(TypeRapportErreur Rapport) override;

 protected:
  // What one look at the event source gave.
  enum class TypeTour {
    Traite,  // a callback ran
    Rien,    // nothing ran
    Bloque,  // nothing ran and nothing ever can (a fake loop with nothing left to wait for)
  };
  // Runs the callbacks of the events ready. When Attendre and none is ready, first waits for one,
  // until Echeance (monotonic ms of this loop; 0: none), a stop or a Reveiller.
  virtual TypeTour TraiterEvenements(bool Attendre, uint64_t Echeance) = 0;
  // Makes a TraiterEvenements that waits return; from any thread.
  virtual void Reveiller() = 0;

  // Runs Rappel; an exception is reported and goes no further. True when it returned normally.
  bool Executer(const TypeRappel& Rappel) noexcept;
  void Rapporter(const std::string& Texte) noexcept;

  // The state of one watch or timer, shared by its handle and its loop. Declencher runs its
  // callback unless it is disabled, dropped or already running.
  struct TEtatRappel {
    virtual ~TEtatRappel() = default;
    TypeRappel Rappel;
    bool Demande = false;              // as the owner asked (enabled, armed)
    bool EnRappel = false;             // its callback is running
    bool Suspendu = false;             // a wait runs inside its callback: held back at the source
    bool Abandonne = false;            // its handle is gone
    TBoucleCommune* Boucle = nullptr;  // null once the loop is gone
    // What the event source should watch: its callback, running, is told apart by Declencher.
    bool Effectif() const { return Demande && !Suspendu && !Abandonne && Boucle; }
    // Mirrors Effectif into the event source.
    virtual void Appliquer() {}
    // Called once the handle is gone and the callback is not running: frees the source's part.
    virtual void Liberer() {}
  };
  struct TEtatVeille : TEtatRappel {
    int Descripteur = -1;
    TypeSensVeille Sens = TypeSensVeille::Lecture;
  };
  struct TEtatMinuterie : TEtatRappel {
    uint32_t Intervalle = 0;
    bool Periodique = false;
    // Arms the source from now with Intervalle and Periodique (called while the loop lives).
    virtual void Armer() = 0;
    virtual void Desarmer() {}
  };
  // The handles over a state, for the implementations' Veiller and CreerMinuterie.
  static std::unique_ptr<IVeille> PoigneeVeille(std::shared_ptr<TEtatVeille> Etat);
  static std::unique_ptr<IMinuterie> PoigneeMinuterie(std::shared_ptr<TEtatMinuterie> Etat);

  // Runs the callback of Etat (kept alive meanwhile) under the rule above; True when it ran.
  // Desarmer: a one-shot timer, no longer armed once its callback starts (it may re-arm itself).
  bool Declencher(const std::shared_ptr<TEtatRappel>& Etat, bool Desarmer = false);
  // The handle of Etat is gone.
  static void Abandonner(TEtatRappel& Etat);

 private:
  class TPoigneeVeille;
  class TPoigneeMinuterie;

  // One turn at any depth: the events, then the deferred calls due.
  TypeTour Tour(bool Attendre, uint64_t Echeance);

  int FProfondeur = 0;
  // The callbacks running, outermost first: a wait inside them holds them back at the source.
  std::vector<TEtatRappel*> FEnRappel;
  std::atomic<bool> FArret{false};
  std::vector<TypeRappel> FDifferes;
  TypeRappelInactivite FInactivite;
  TypeRapportErreur FRapport;
};

}  // namespace plateforme
