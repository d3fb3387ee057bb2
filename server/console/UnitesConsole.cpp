/*
 * Supplies the console's units as start and stop pairs, the first of which starts and stops the
 * mail dialogues.
 */
#include "server/console/UnitesConsole.h"

#include <QApplication>
#include <stdexcept>

#include "server/console/BulleCellule.h"
#include "server/console/DialoguesCourrierConsole.h"

namespace {

void InitialiserUniteConsole() {
  // The cast gives null for a plain QCoreApplication and also when no application object exists.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw std::logic_error("the console needs a QApplication: a headless or daemon run must not start its units");
  DemarrerDialoguesCourrierConsole();
}

void FinaliserUniteConsole() { ArreterDialoguesCourrierConsole(); }

void FinaliserUniteBulleCellule() {}

}  // namespace

std::span<const TypeUnite> UnitesConsole() {
  // Static because the returned span only points at this array.
  static const TypeUnite Unites[] = {
      {"Console", InitialiserUniteConsole, FinaliserUniteConsole},
      {"BulleCellule", InitialiserUniteBulleCellule, FinaliserUniteBulleCellule},
  };
  return Unites;
}
