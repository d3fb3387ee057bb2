// The verification of a base by an operator, outside any served planning (`kyserveur --verifier`
// and `--reparer`).
//
// A verification must never change what it looks at: the base is copied under its lock into a
// temporary folder and the copy is opened there as the server opens a base (an older base is
// converted and upgraded in the copy), verified in mode 1, then removed; the settings are not even
// opened. A repair opens the base itself, repairs it in mode 0 (which copies the former files beside
// it before its first correction), saves it, and verifies it again in mode 1 to tell what is left.
// The rows the opening left out are defects too, told before the tests, which see only the rows
// left: the repair's save cannot keep them, so it copies the former files first whenever there are
// any, and a repair that corrected nothing and found nothing left out writes nothing.
//
// What is printed, one line each, in the system's text (Windows-1252):
//   copie PATH                                    the copy of the former files a repair made
//   fichier EXT lues N abandonnees A octets-en-trop B [vide]   a table file the opening found damaged
//   abandon EXT SLOT REASON                       a row it left out (LigneTronquee, ChampInvalide,
//                                                 ReferenceInconnue, IdentifiantEnDouble)
//   perdues N : ...                               after a repair: those rows cannot be brought back
//   defaut KIND NAME cours|ressource|base IDENT   a defect: on a course or resource row (its `Ident`),
//                                                 or found on no row (IDENT 0); NAME "-" for a kind
//                                                 that has none
//   correction KIND TABLE IDENT<TAB>NAME<TAB>CHANGE   a change a repair made (KIND -1: mended without
//                                                 a defect)
// then the report: "Vérification" or "Réparation", a table of the kinds found with their counts, the
// rows left out first, and the total. A repair prints the second run's defects after its report, and
// for each kind left a line "non-reparable KIND NAME : ..." saying what the operator can do.
//
// Outcomes: SortieNormale (no defect; after a repair, none left), SortieDefauts (defects found, or
// left after a repair), SortieConfiguration with Erreur (the base missing, held by another process,
// unreadable, not copied, or the repair not made safe or not saved).
#pragma once

#include <string>

// Verifies (Reparer false) or repairs (Reparer true) the base Chemin (its extension made ".SMP"),
// through `ExecuterHorsService`. Sortie receives the lines above, each ended by "\n".
int VerifierBaseHorsService(const std::string& Chemin, bool Reparer, std::string& Sortie, std::string& Erreur);
