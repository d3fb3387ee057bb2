/*
 * Answers the mail code's two questions with console windows: each call creates a form, fills it,
 * shows it modal, reads it back and destroys it. The single GDialogues object is registered at
 * start, and the one it replaced is put back at stop.
 */
#include "server/console/DialoguesCourrierConsole.h"

#include <QPointer>

#include "base/ParametresInternet.h"
#include "server/console/FicheEnvoieBaseAsssitance.h"
#include "server/console/FicheParametreInternet.h"

namespace {

TDialoguesCourrierConsole GDialogues;
IDialoguesCourrier* GPrecedents = nullptr;
bool GEnregistres = false;

}  // namespace

void TDialoguesCourrierConsole::EditerParametresInternet(TParametresInternet& Parametres) {
  const QPointer<TFicheParametreInternet> Fiche(TFiche::Creer<TFicheParametreInternet>());
  Fiche->Afficher(Parametres.Infos);
  Fiche->MontrerModal();
  // The form may have been destroyed during the modal wait; the settings then stay as they were.
  if (!Fiche) return;
  Fiche->hide();
  Fiche->LireFormulaire(Parametres.Infos);
  Fiche->Detruire();
}

bool TDialoguesCourrierConsole::SaisirEnvoiBaseAssistance(TypeInfosEnvoiBase& Infos,
                                                          const std::string& RepertoireTravail) {
  const QPointer<TFicheEnvoieBaseAsssitance> Fiche(TFiche::Creer<TFicheEnvoieBaseAsssitance>());
  Fiche->Charger(Infos, RepertoireTravail);
  const bool Valide = Fiche->MontrerModal() == mrOk;
  if (!Fiche) return false;
  Fiche->hide();
  // Copied only on OK, so a cancelled dialog leaves the caller's Infos untouched.
  if (Valide) Infos = Fiche->Infos();
  Fiche->Detruire();
  return Valide;
}

void DemarrerDialoguesCourrierConsole() {
  // A second start would otherwise record GDialogues as its own predecessor, and the stop would
  // put it back.
  if (GEnregistres) return;
  GPrecedents = EnregistrerDialoguesCourrier(&GDialogues);
  GEnregistres = true;
}

void ArreterDialoguesCourrierConsole() {
  if (!GEnregistres) return;
  EnregistrerDialoguesCourrier(GPrecedents);
  GPrecedents = nullptr;
  GEnregistres = false;
}
