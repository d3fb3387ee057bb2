// The console's side of the mail's window seam (base/DialoguesCourrier.h): the e-mail settings
// window and the send-a-base dialog, each made for its question, shown modal, read back and freed.
#pragma once

#include <string>

#include "base/DialoguesCourrier.h"

class TDialoguesCourrierConsole : public IDialoguesCourrier {
 public:
  // The settings window over Parametres: a stored password the field cannot hold whole comes back
  // unchanged unless the person typed another.
  void EditerParametresInternet(TParametresInternet& Parametres) override;
  // The send-a-base dialog (server/console/FicheEnvoieBaseAsssitance.h) over Infos; Infos takes
  // what it holds only when closed with OK.
  bool SaisirEnvoiBaseAssistance(TypeInfosEnvoiBase& Infos, const std::string& RepertoireTravail) override;
};

// Registers the console's mail windows, keeping the ones registered before; ArreterDialoguesCourrierConsole
// puts those back. Called by the console's unit at its start and at its end.
void DemarrerDialoguesCourrierConsole();
void ArreterDialoguesCourrierConsole();
