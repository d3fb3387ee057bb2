#include "ui/UnitesUi.h"

#include <QApplication>
#include <stdexcept>

#include "ui/Fiche.h"
#include "ui/Ressources.h"

namespace {

void InitialiserUniteUi() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw std::logic_error(
        "the user interface needs a QApplication: a headless or daemon run, on a QCoreApplication, "
        "must not start its units");
  InstallerTestFichePrincipale();
}

void FinaliserUniteUi() { RetirerTestFichePrincipale(); }

}  // namespace

std::span<const TypeUnite> UnitesUi() {
  static const TypeUnite Unites[] = {
      {"Ui", InitialiserUniteUi, FinaliserUniteUi},
      {"Ressources", InitialiserUniteRessourcesUi, FinaliserUniteRessourcesUi},
  };
  return Unites;
}
