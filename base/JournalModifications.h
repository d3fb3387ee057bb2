// The modification journal: while the base's `ConserverTrace` is on, one text line per course that a
// modifying command touches, saying who did it, when, by which command, and what the course is.
//
// One file a day, "yy-mm-dd.Txt", in the folder "Journal_<base name up to its first dot>" beside the
// base; only the newest `JoursConservationJournal` files are kept (at least one). A line is twelve
// fields, each but the last followed by a tab, ended by CR LF, in the system's Windows-1252 bytes,
// written to the file at once: date, time, command name, user code ("SPR" outside requests), then the
// course's subject, duration, teachers, groups, rooms, weeks, number of weeks and weighting. A tab, CR
// or LF inside a field (a name a client sent) becomes a space, so that a line always has its twelve
// fields. The file is its owner's only: read-only (0400) while the journal is closed, writable (0600)
// while it is open.
//
// The journal moves to a new file one minute after each midnight: `ArreterJournal` closes, reopens
// and asks the console to arm its timer (`IConsoleBase::ProgrammerTimerJournal`), whose firing calls
// `ArreterJournal` again. A failed opening is told once per run in a box that closes by itself; each
// later line tries again silently. The purge never deletes the open file and stops at the first file
// it cannot choose or delete.
//
// The unit's instance is registered as the tables' `IJournalModifications` while the base units run.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "model/tables/ParametresGeneraux.h"
#include "runtime/DateHeure.h"

class TJournalModifications final : public IJournalModifications {
 public:
  TJournalModifications() = default;
  // The file is closed (left as it is: the unit's end or `FermerJournal` makes it read-only).
  ~TJournalModifications() override;
  TJournalModifications(const TJournalModifications&) = delete;
  TJournalModifications& operator=(const TJournalModifications&) = delete;

  // ---- What the tables call (model/tables/ParametresGeneraux.h) ----
  // Stops the daily timer, closes the journal, reopens today's file and arms the timer for one minute
  // after the next midnight. With `ConserverTrace` off or no base loaded it only closes: nothing is
  // kept, no file of the day is made and the timer stays stopped.
  void ArreterJournal() override;
  // `PurgerJournaux`.
  void SupprimerJournauxInutiles() override { PurgerJournaux(); }
  // `ReinitialiserBlocVerification` (base/VerificationBase.h).
  void ReinitialiserVerificationBase() override;
  // While `ConserverTrace` is on: opens the journal when closed, then one line per element of
  // Ensemble found (Genre `JournalCours`: course records; `JournalRelationsCours`: course-resource
  // rows, each written as its course). The positions of both tables are kept.
  void JournaliserModification(uint8_t Genre, CodeCommandeModification Code,
                               std::span<const uint32_t> Ensemble) override;
  // While `ConserverTrace` is on: opens the journal when closed, then one line with the command's
  // name and the user's code alone.
  void JournaliserCommande(CodeCommandeModification Code) override;

  // ---- What the console calls ----
  // While `ConserverTrace` is on and the journal is open (it is not opened for this): the line of
  // entering (Entree) or leaving the exclusive mode, the latter saying whether the changes were saved.
  void JournaliserModeExclusif(bool Entree, bool Enregistre);
  // Counts the journals, closes the journal, makes the folder and opens today's file for appending
  // (a file made counts one more and purges). False, the journal closed, when the file cannot be
  // opened: the first failure of the run is shown for 5 s.
  bool OuvrirJournal();
  // Closes the file when open and makes it read-only.
  void FermerJournal();
  // Deletes the oldest journals while more than `JoursConservationJournal` (at least 1) are counted,
  // stopping when none can be chosen or a deletion fails.
  void PurgerJournaux();
  // Deletes the journal of the oldest date not after today, never the open file; False, told for
  // 5 s, when no file was chosen or the deletion failed.
  bool SupprimerPlusAncienJournal();

  // ---- State ----
  bool Ouvert() const { return FDescripteur >= 0; }
  // The full name of the current (or last) file, and the opening day as "dd/mm/yy".
  const std::string& NomFichier() const { return FNomFichier; }
  const std::string& DateOuverture() const { return FDateTexte; }
  // The journals counted at the last opening or purge.
  int32_t NombreJournaux() const { return FNombreJournaux; }
  // Whether the failure to open was already told in this run.
  bool Averti() const { return FAverti; }

 private:
  using TypeChamps = std::array<std::string, 12>;
  // Fields 1 to 4 filled: the date and time now, the command's name (none: empty) and the user's code.
  static TypeChamps Entete(const std::string& Commande);
  // Writes one line of these fields, when the journal is open.
  void EcrireLigne(TypeChamps& Champs);
  int32_t CompterJournaux() const;

  int FDescripteur = -1;
  std::string FNomFichier;
  std::string FDateTexte;
  int32_t FNombreJournaux = 0;
  bool FAverti = false;
};

// The journal's folder for the base NomBase (full path): its folder, "Journal_" and its file name up
// to the first dot. Empty for an empty name.
std::string DossierJournalModifications(const std::string& NomBase);
// The daily file's name for the day of Date: "yy-mm-dd.Txt".
std::string NomJournalDuJour(TypeDateHeure Date);
// The day a journal's file name stands for ("yy-mm-dd" before its first dot, year 2000 + yy); False
// for any other name.
bool DateJournal(const std::string& Nom, TypeDateHeure& Date);
// The milliseconds from Maintenant to one minute after the next midnight.
uint32_t IntervalleTimerJournal(TypeDateHeure Maintenant);

// The unit's journal, registered while the base units run.
TJournalModifications& JournalModifications();

void InitialiserUniteJournalModifications();
void FinaliserUniteJournalModifications();
