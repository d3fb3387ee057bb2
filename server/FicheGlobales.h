// The program's globals about the open base: its file, its modified state, the weekly closing.
//
// The table handlers mark the base modified after every change (through `IFicheGlobales`,
// model/tables/Voisinage.h). While write-through is on every change is already in the table files,
// so only a base worked on with write-through off becomes "modified" and needs saving. The weekly
// closing locks the elapsed weeks of the base's calendar when a base is opened and again at 01:00
// on each Monday that starts a week, from a timer of the event loop (so the fake loop of the tests
// drives it with its virtual clock and date).
#pragma once

#include <functional>
#include <memory>

#include "model/tables/Voisinage.h"
#include "platform/Boucle.h"
#include "runtime/DateHeure.h"
#include "runtime/Fichier.h"

class TFicheGlobales final : public IFicheGlobales {
 public:
  // Over Boucle (which outlives this object) for its timers, both stopped.
  explicit TFicheGlobales(plateforme::IBoucle& Boucle);
  ~TFicheGlobales() override;
  TFicheGlobales(const TFicheGlobales&) = delete;
  TFicheGlobales& operator=(const TFicheGlobales&) = delete;

  // Sets `Modifie` of FichierTyx unless write-through is on.
  void MarquerBaseModifiee() override;
  // Re-arms the automatic export through the export's routine when one is set; nothing otherwise.
  void ProgrammerExportAutomatique() override;
  // Clears `Modifie` of FichierTyx and the base parameters' flag (and so the working days').
  void MarquerBaseNonModifiee();
  // A base is loaded and it, or its parameters, differ from the files.
  bool BaseAEnregistrer() const;

  // Stops the closing timer, locks the elapsed weeks of the base parameters, then arms the timer
  // for 01:00 on `DateClotureAuto`.
  void ProgrammerClotureAuto();
  // The Monday that starts the week after today's in the base's calendar (week 1's when the week
  // number cannot grow), at midnight.
  TypeDateHeure DateClotureAuto() const;

  // The open base file; its events reach the main window through the owner's handlers.
  TFichier FichierTyx;
  plateforme::IMinuterie& TimerClotureAuto() { return *FTimerClotureAuto; }
  // The modification journal's daily restart; the journal sets what it runs.
  plateforme::IMinuterie& TimerJournal() { return *FTimerJournal; }
  void SetSurTimerJournal(std::function<void()> Routine) { FSurTimerJournal = std::move(Routine); }
  void SetSurProgrammerExport(std::function<void()> Routine) { FSurProgrammerExport = std::move(Routine); }

 private:
  plateforme::IBoucle& FBoucle;
  std::unique_ptr<plateforme::IMinuterie> FTimerClotureAuto;
  std::unique_ptr<plateforme::IMinuterie> FTimerJournal;
  std::function<void()> FSurTimerJournal;
  std::function<void()> FSurProgrammerExport;
};
