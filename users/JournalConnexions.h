// The connection journal: a daily HTML file to which the server appends, at the period the security
// level gives, a snapshot of who is connected.
//
// The file is "yyyy-mm-dd.log" in the journal's folder; an administrator opens it with a browser. Its
// head (style rules and the title "Suivi des connexions du dd/mm/yyyy<BR><BR>") is written when the
// day's file is created, then every snapshot is appended after the previous one: the HTML is never
// closed. Lines are Windows-1252 text ending in CR LF. The timer belongs to the server, which calls
// `TClassParametreSecuriteClientServeur::EcrireJournalConnexions` at each tick.
#pragma once

#include <string>
#include <string_view>

#include "runtime/DateHeure.h"

class TClassBlackListageClientServeur;
class TClassLimitationDemandeDePresence;

// The day's file name: year in four digits, month and day in two ("2026-03-05.log").
std::string NomFichierJournalConnexions(TypeDateHeure Jour);
// The head of a day's file, title line included, each line ending in CR LF.
std::string EnteteJournalConnexions(TypeDateHeure Jour);
// The six lines of one snapshot taken at Maintenant: the limiter's saturations, the black list's
// connected addresses and identified workstations (each report empty when its object is null).
std::string InstantaneJournalConnexions(TypeDateHeure Maintenant,
                                        const TClassLimitationDemandeDePresence* Limitation,
                                        const TClassBlackListageClientServeur* BlackListage);
// Appends the snapshot to the file of Maintenant's day in Dossier, creating the missing folders, and
// the file with its head. Raises EErreurFluxFichier when anything cannot be created or written.
void AjouterAuJournalConnexions(const std::string& Dossier, TypeDateHeure Maintenant,
                                std::string_view Instantane);
