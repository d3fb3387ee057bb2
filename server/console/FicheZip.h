// The console's zip commands: a base compacted into an archive, or an archive restored into a new
// base, chosen through the global form's file dialogs and run behind the wait window `TFicheZip`.
//
// The choosing and the zip work are base/ZipBase.h's; this unit asks the person and shows the work.
// The dialogs are the program's own two base dialogs, lent for the command: their folder, filters,
// title, suffix and name are put back on every way out, so the base commands find them as they left
// them. The wait window keeps every other window disabled while it shows and steps its bar once per
// file (`SurProgressionZip`). Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "ui/Patience.h"

class QLabel;
class QProgressBar;
class TTyxPanel;

// The wait window of a compaction or a restoration: the wide wait picture, the maker's name, the
// status and a bar moved by `Avancer`.
class TFicheZip : public TFenetreAttente {
 public:
  TFicheZip();

  TTyxPanel* PanelCadre;
  QLabel* Image1;
  TTyxPanel* Panel2;
  QLabel* LabelMarque;
  TTyxPanel* Panel1;
  QProgressBar* ProgressBar1;
  TTyxPanel* Bevel1;
  TTyxPanel* Bevel2;
  TTyxPanel* Bevel3;

  // The status of Operation ("EcrZipCompactageEnCours" or "EcrZipDecompactageBaseCours").
  void DefinirOperation(uint8_t Operation);
  // One step of the bar, painted at once (the zip work does not pump the loop).
  void Avancer();
};

// Restores (Operation 0) or compacts (1) a base: the dialogs' settings kept, `BaseAOuvrir` cleared,
// the files chosen (`ChoisirFichiersZip`), then the work behind the wait window. BaseCourante: the
// open base is compacted without asking for it. True when source and target were chosen.
bool CompacterOuRecupererBase(uint8_t Operation, bool BaseCourante);

// The choice of the files of Operation through the global form's dialogs: for a restoration the
// archive (`ArchiveZipARecuperer`) and the new base (`NomBaseRecuperee`, an existing one replaced only
// after Yes); for a compaction the base
// (`FichierACompacter`: the open one with BaseCourante, else asked, BaseCourante then set when it
// names the open base, which may be saved first) and the archive (`ArchiveZipACreer`, an existing one
// replaced only after Yes). False, nothing done, when a dialog is cancelled or No answered.
bool ChoisirFichiersZip(uint8_t Operation, bool& BaseCourante);

// `ExecuterZip` behind the wait window, which steps once per file; the previous progress call is
// still called after the window's. True when done.
bool ExecuterZipAvecFenetre(const std::string& Source, const std::string& Destination, uint8_t Operation,
                            bool BaseCourante);
