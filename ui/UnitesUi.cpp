/*
 * Builds the fixed table of user-interface units, each a name with its start and stop functions,
 * and hands it out as a span. The first entry acts as a guard: its start throws when no
 * QApplication exists, so it must stay ahead of the entries that need one.
 */
#include "ui/UnitesUi.h"

#include <QApplication>
#include <stdexcept>

#include "ui/DestinationCanevas.h"
#include "ui/Dialogue.h"
#include "ui/Fantome.h"
#include "ui/Fiche.h"
#include "ui/Imprimante.h"
#include "ui/ListeTyx.h"
#include "ui/Patience.h"
#include "ui/Ressources.h"
#include "ui/Saisies.h"

namespace {

void InitialiserUniteUi() {
  // The cast gives null both when there is no application object and when it is a plain
  // QCoreApplication, so one test covers both cases.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw std::logic_error(
        "the user interface needs a QApplication: a headless or daemon run, on a QCoreApplication, "
        "must not start its units");
  InstallerTestFichePrincipale();
}

void FinaliserUniteUi() { RetirerTestFichePrincipale(); }

}  // namespace

std::span<const TypeUnite> UnitesUi() {
  // Static storage is required, because the returned span points into this array after the call
  // ends.
  static const TypeUnite Unites[] = {
      {"Ui", InitialiserUniteUi, FinaliserUniteUi},
      {"Ressources", InitialiserUniteRessourcesUi, FinaliserUniteRessourcesUi},
      {"Patienc3", InitialiserUnitePatienc3, FinaliserUnitePatienc3},
      {"Dialogue", InitialiserUniteDialogue, FinaliserUniteDialogue},
      {"Imprimante", InitialiserUniteImprimante, FinaliserUniteImprimante},
      {"DestinationCanevas", InitialiserUniteDestinationCanevas, FinaliserUniteDestinationCanevas},
      {"Saisies", InitialiserUniteSaisies, FinaliserUniteSaisies},
      {"Fantome", InitialiserUniteFantome, FinaliserUniteFantome},
      {"ListeTyx", InitialiserUniteListeTyx, FinaliserUniteListeTyx},
  };
  return Unites;
}
