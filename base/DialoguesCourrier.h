// The windows of the e-mail settings and of the sending of a base to the support service, as the
// base layer asks for them.
//
// The windows belong to the console, above this layer: it registers an `IDialoguesCourrier` when it
// starts, and tests plug a fake. Nothing is asked while nobody can answer (runtime/Dialogues.h): a
// server without a window, in daemon mode or executing a request, goes on with what it has.
#pragma once

#include <string>

class TParametresInternet;
struct TypeInfosEnvoiBase;

class IDialoguesCourrier {
 public:
  virtual ~IDialoguesCourrier() = default;
  // The settings window over Parametres, modal. The values shown when it closes are left in
  // Parametres, confirmed or not; it does not close while authentication is ticked with an empty
  // account.
  virtual void EditerParametresInternet(TParametresInternet& Parametres) = 0;
  // The dialog of a sending to the support service over Infos, modal; RepertoireTravail is where the
  // archive will be made. True when closed with OK, which it refuses until `VerifierInfosEnvoiBase`
  // answers 0.
  virtual bool SaisirEnvoiBaseAssistance(TypeInfosEnvoiBase& Infos, const std::string& RepertoireTravail) = 0;
};

// Registers the windows (null: none) and answers the previous ones, for the caller to put back. Not
// owned.
IDialoguesCourrier* EnregistrerDialoguesCourrier(IDialoguesCourrier* Dialogues);
// The windows registered, or null when there are none or nobody can answer now (`PeutDemander`).
IDialoguesCourrier* DialoguesCourrier();
