/*
 * Waits for Qt dialogs on the program's own loop, and translates "description|patterns" filters
 * into Qt's form or tests a file name against them. Both filter functions split on "|" and take
 * the patterns from the odd positions.
 */
#include "server/console/DialoguesConsole.h"

#include <QDialog>
#include <QPointer>
#include <QRegularExpression>

#include "platform/Boucle.h"
#include "runtime/Dialogues.h"
#include "ui/TexteQt.h"

int AttendreDialogue(QDialog& Dialogue) {
  if (RequeteEnExecution()) {
    TracerLigneDialogues("Dialogue non montre pendant une requete : " + DepuisQString(Dialogue.windowTitle()));
    return QDialog::Rejected;
  }
  // The dialog may be destroyed while the loop is pumped; the guard then turns null and the answer
  // is Rejected.
  const QPointer<QDialog> Garde(&Dialogue);
  // Clears the result of an earlier showing, so that a reused dialog merely hidden does not answer
  // Accepted again.
  Dialogue.setResult(QDialog::Rejected);
  Dialogue.setWindowModality(Qt::ApplicationModal);
  Dialogue.show();
  Dialogue.raise();
  Dialogue.activateWindow();
  plateforme::IBoucle* Boucle = plateforme::BoucleCourante();
  if (Boucle) Boucle->PomperEtAttendre([&Garde] { return !Garde || !Garde->isVisible(); }, 0);
  if (!Garde) return QDialog::Rejected;
  // Still visible means the wait ended without an answer, as when there is no loop to pump.
  const int Resultat = Dialogue.isVisible() ? QDialog::Rejected : Dialogue.result();
  Dialogue.hide();
  Dialogue.setWindowModality(Qt::NonModal);
  return Resultat;
}

QStringList FiltresQt(std::string_view Filtre) {
  const QStringList Parties = VersQString(Filtre).split(u'|');
  QStringList Resultat;
  // Steps by whole pairs; a description left without its patterns is ignored.
  for (qsizetype I = 0; I + 1 < Parties.size(); I += 2) {
    QString Description = Parties[I].trimmed();
    QStringList Motifs = Parties[I + 1].split(u';', Qt::SkipEmptyParts);
    for (QString& Motif : Motifs) Motif = Motif.trimmed();
    Motifs.removeAll(QString());
    if (Description.isEmpty() && Motifs.isEmpty()) continue;
    static const QRegularExpression Parentheses(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    Description.remove(Parentheses);
    Resultat << (Description + QStringLiteral(" (") + Motifs.join(u' ') + u')').trimmed();
  }
  return Resultat;
}

bool FiltreAccepte(std::string_view Filtre, const QString& NomFichier) {
  const QStringList Parties = VersQString(Filtre).split(u'|');
  for (qsizetype I = 1; I < Parties.size(); I += 2)
    for (const QString& Motif : Parties[I].split(u';', Qt::SkipEmptyParts)) {
      const QRegularExpression Expression(
          QRegularExpression::wildcardToRegularExpression(Motif.trimmed(), QRegularExpression::UnanchoredWildcardConversion),
          QRegularExpression::CaseInsensitiveOption);
      // Anchored so that the whole name must match: "*.Smp" takes "a.smp" but not "a.smp.bak".
      if (QRegularExpression(QRegularExpression::anchoredPattern(Expression.pattern()),
                             QRegularExpression::CaseInsensitiveOption)
              .match(NomFichier)
              .hasMatch())
        return true;
    }
  return false;
}
