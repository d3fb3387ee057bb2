#include "server/console/UnitesConsole.h"

#include <QApplication>
#include <stdexcept>

namespace {

void InitialiserUniteConsole() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw std::logic_error("the console needs a QApplication: a headless or daemon run must not start its units");
}

void FinaliserUniteConsole() {}

}  // namespace

std::span<const TypeUnite> UnitesConsole() {
  static const TypeUnite Unites[] = {
      {"Console", InitialiserUniteConsole, FinaliserUniteConsole},
  };
  return Unites;
}
