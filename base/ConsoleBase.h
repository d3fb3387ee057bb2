// What the opening, saving and closing of a base ask of the console and of the layers above this one.
//
// The console (server/) owns the file component of the open base, the data server, the recent-bases
// menus, the timers and the served profile; the users base lives in users/. None of them may be
// included here, so the console registers an `IConsoleBase` when it starts and tests plug a fake.
// With nothing registered a headless stand-in answers: no base to save, no server active, the save
// command is `SauverBase` (False), the journal closed by `FermerJournal`, everything else does
// nothing.
//
// Also here: what the upgrades after a load leave for the lifecycle (`ReparationNecessaire`, the
// defect list); the upgrades themselves are in base/MiseAJourBase.h.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/MiseAJourBase.h"

class IConsoleBase {
 public:
  virtual ~IConsoleBase() = default;
  // The current user looked up again in the users base (`TrouverUtilisateurParCode` with
  // `CodeUtilisateurCourant`), the files of the base having closed or changed.
  virtual void RetrouverUtilisateurCourant() = 0;
  // The served profile's base file set to NomBase and the profile sent to the users-base server
  // (`EnregistrerProfilServeurDistant`); nothing when no profile is served or it is not found.
  virtual void EnregistrerBaseDuProfil(const std::string& NomBase) = 0;
  // The data server: its base name (with its active flag; clients are told), whether it serves
  // clients now, whether it is in exclusive mode, and the flag that says the base was saved.
  virtual std::string NomBaseServeur() = 0;
  virtual void DefinirBaseServeur(const std::string& NomBase, bool Active) = 0;
  virtual bool ServeurActif() = 0;
  virtual bool ModeExclusif() = 0;
  virtual void SignalerBaseEnregistree() = 0;
  // The file component of the open base (`FichierTyx`).
  virtual void DefinirFichierTyx(bool Charge, const std::string& NomFichier, const std::string& Repertoire) = 0;
  virtual bool BaseConsultee() = 0;
  virtual bool BaseAEnregistrer() = 0;
  virtual void MarquerBaseNonModifiee() = 0;
  // The path made the most recent base (`MemoriserBase`), then the recent-bases menus rebuilt.
  virtual void MemoriserBaseRecente(const std::string& Chemin) = 0;
  virtual void RafraichirMenusBasesRecentes() = 0;
  // The timers of the open base.
  virtual void ProgrammerSauvegarde() = 0;
  virtual void ProgrammerArchivage() = 0;
  virtual void ProgrammerClotureAuto() = 0;
  // The console's save command (`CmdEnregistrerClick`); True when the base was saved.
  virtual bool CommandeEnregistrer() = 0;
  // The placement switches of a new base.
  virtual void DefautsPlacementNouvelleBase() = 0;
  // The modification journal's file closed and made read-only.
  virtual void FermerJournalModifications() = 0;
  // The modification journal's daily timer armed to fire once in Millisecondes, calling
  // `ArreterJournal` (base/JournalModifications.h); 0 stops it.
  virtual void ProgrammerTimerJournal(uint32_t Millisecondes) = 0;
};

// Registers the console (null: the headless stand-in) and answers the previous one. Not owned.
IConsoleBase* EnregistrerConsoleBase(IConsoleBase* Console);
// The one registered, or the headless stand-in.
IConsoleBase& ConsoleBase();

// Set by the upgrades when the verification found defects; cleared before each reading.
extern bool ReparationNecessaire;
// The courses the verification found defective, in the order found; emptied before each reading.
extern std::vector<uint32_t> ListeDefautsCours;
