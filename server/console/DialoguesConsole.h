// What every console window shares: modal waits of Qt's own dialogs on the program's loop, and file
// filters written "Description|patterns|Description|patterns|" turned into Qt's form.
//
// A QDialog is never run with exec (it would run a loop of its own): it is shown application-modal
// and waited for through the program's loop, as TFiche::MontrerModal waits for a form.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

class QDialog;

// Shows Dialogue modal and pumps the program's loop until it is hidden; answers its result
// (QDialog::Accepted or Rejected). During a request nobody may be asked: Rejected at once.
int AttendreDialogue(QDialog& Dialogue);

// "Bases Smp (*.Smp)|*.Smp" -> "Bases Smp (*.Smp)": each pair gives one Qt filter whose patterns are
// the pair's own (";" separated there, blanks here); a trailing "(...)" of the description is
// replaced by them. An empty pair (a final "|") gives nothing.
QStringList FiltresQt(std::string_view Filtre);

// Whether a file name matches one of a filter's patterns, ignoring case as the dialogs do.
bool FiltreAccepte(std::string_view Filtre, const QString& NomFichier);
