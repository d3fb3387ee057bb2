/*
 * Keeps the registered mail windows in one unowned pointer, swapped on registration and handed out
 * while somebody can answer.
 */
#include "base/DialoguesCourrier.h"

#include <utility>

#include "runtime/Dialogues.h"

namespace {

IDialoguesCourrier* GDialogues = nullptr;

}  // namespace

IDialoguesCourrier* EnregistrerDialoguesCourrier(IDialoguesCourrier* Dialogues) {
  return std::exchange(GDialogues, Dialogues);
}

IDialoguesCourrier* DialoguesCourrier() {
  return PeutDemander() ? GDialogues : nullptr;
}
