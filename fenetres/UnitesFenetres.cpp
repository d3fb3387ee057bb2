/*
 * Supplies the window layer's one unit: its start routine installs the protocol trace display, and
 * its end routine removes it and empties the login state.
 */
#include "fenetres/UnitesFenetres.h"

#include <QApplication>
#include <stdexcept>

#include "fenetres/Connexion.h"
#include "fenetres/FicheProtocole.h"

namespace {

void InitialiserUniteFenetres() {
  // The cast gives null both when no application exists and when it is a plain QCoreApplication,
  // so either case throws before anything is installed.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw std::logic_error("the windows need a QApplication: a headless or daemon run must not start their units");
  InstallerAffichageTraceProtocole();
}

// What the run remembered of its logins goes with it.
void FinaliserUniteFenetres() {
  RetirerAffichageTraceProtocole();
  DernierCodeLogin.clear();
  EchecsMotDePasse().Vider();
}

}  // namespace

std::span<const TypeUnite> UnitesFenetres() {
  // Static, because the returned span only points at this array and must outlive the call.
  static const TypeUnite Unites[] = {
      {"NetUser", InitialiserUniteFenetres, FinaliserUniteFenetres},
  };
  return Unites;
}
