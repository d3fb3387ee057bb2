// The console's side of the mail's window seam (base/DialoguesCourrier.h): the e-mail settings
// window, made for each question, shown modal, read back and freed, which writes what it showed.
#pragma once

#include <string>

#include "base/DialoguesCourrier.h"

class TDialoguesCourrierConsole : public IDialoguesCourrier {
 public:
  // The settings window over Parametres: a stored password the field cannot hold whole comes back
  // unchanged unless the person typed another.
  void EditerParametresInternet(TParametresInternet& Parametres) override;
  // The send-a-base dialog is not the console's yet: answers False, nothing sent.
  bool SaisirEnvoiBaseAssistance(TypeInfosEnvoiBase& Infos, const std::string& RepertoireTravail) override;
};

// Registers the console's mail windows, keeping the ones registered before; ArreterDialoguesCourrierConsole
// puts those back. Called by the console's unit at its start and at its end.
void DemarrerDialoguesCourrierConsole();
void ArreterDialoguesCourrierConsole();
