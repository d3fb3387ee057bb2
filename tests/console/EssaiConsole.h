// What the console's tests share: message boxes answered by the test, and a temporary tree on disk.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Dialogues.h"
#include "tests/platform/DossierTemporaire.h"

// Answers every box with Reponse and keeps their texts; registered for the object's life.
class TBoitesEssaiConsole final : public IDialogues {
 public:
  explicit TBoitesEssaiConsole(int32_t Reponse) : FReponse(Reponse) { FPrecedent = EnregistrerDialogues(this); }
  ~TBoitesEssaiConsole() override { EnregistrerDialogues(FPrecedent); }
  TBoitesEssaiConsole(const TBoitesEssaiConsole&) = delete;
  TBoitesEssaiConsole& operator=(const TBoitesEssaiConsole&) = delete;

  int32_t AfficherMessage(const TypeDemandeMessage& Demande) override {
    Textes.push_back(Demande.Texte);
    Titres.push_back(Demande.Titre);
    return FReponse;
  }
  void ExecuterAvecPatience(std::string_view, const std::function<void()>& Routine) override { Routine(); }

  std::vector<std::string> Textes;
  std::vector<std::string> Titres;

 private:
  int32_t FReponse;
  IDialogues* FPrecedent = nullptr;
};
