// The verification of a base by an operator, outside any served planning (`kyserveur --verifier`
// and `--reparer`).
//
// A verification must never change what it looks at: the base is copied under its lock into a
// temporary folder and the copy is opened there as the server opens a base (an older base is
// converted and upgraded in the copy), verified in mode 1, then removed. A repair opens the base
// itself, repairs it in mode 0 (which copies the former files beside it before its first
// correction), saves it, and verifies it again in mode 1 to tell what is left.
//
// What is printed, one line each, in the system's text (Windows-1252):
//   defaut KIND NAME cours|ressource|base IDENT   a defect: on a course or resource row (its `Ident`),
//                                                 or found on no row (IDENT 0); NAME "-" for a kind
//                                                 that has none
//   copie PATH                                    the copy of the former files a repair made
//   correction KIND TABLE IDENT<TAB>NAME<TAB>CHANGE   a change a repair made (KIND -1: mended without
//                                                 a defect)
// then the report's lines. A repair prints the second run's defects after its report.
//
// Outcomes: SortieNormale (no defect; after a repair, none left), SortieDefauts (defects found, or
// left after a repair), SortieConfiguration with Erreur (the base missing, held by another process,
// unreadable, not copied, or the repair not made safe or not saved).
#pragma once

#include <string>

// Verifies (Reparer false) or repairs (Reparer true) the base Chemin (its extension made ".SMP"),
// through `ExecuterHorsService`. Sortie receives the lines above, each ended by "\n".
int VerifierBaseHorsService(const std::string& Chemin, bool Reparer, std::string& Sortie, std::string& Erreur);
