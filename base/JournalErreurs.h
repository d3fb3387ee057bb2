// The error log: a plain text file that only grows, receiving the reports of base repairs.
//
// It lies beside the loaded base ("<base>.LOG"), or, with no base loaded, in the server's state
// folder under the program's name with ".LOG" (the program's own folder is not writable on Linux).
// Each text is appended whole or not at all: a write cut short is taken back, so a reader never
// finds half a report. The file is open only for the length of one append, locked against any other
// writer meanwhile. A failure is traced and never told to the caller, who has nothing better to do.
//
// Main thread only.
#pragma once

#include <string>

// The log's path now: `NomBaseCourante` with ".LOG" while a base is loaded, else the program's name
// with ".LOG" in `plateforme::RepertoireEtat()`.
std::string NomJournalErreurs();

// Appends Texte, its bytes unchanged, at the end of the log; an empty text creates nothing.
void EcrireJournalErreurs(const std::string& Texte);
