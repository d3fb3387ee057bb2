// What the windows' tests share: a local users base, the message boxes read from the trace (no box is
// registered in this program, so each one is written there and answered its default), a clock of
// their own for the failures' delays, and a driver that fills a modal dialog at each showing.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fenetres/Connexion.h"
#include "platform/Boucle.h"
#include "runtime/Dialogues.h"
#include "tests/users/BaseUtilisateursEssai.h"

// The lines the message boxes wrote, for the test running.
inline std::vector<std::string>& LignesMessages() {
  static std::vector<std::string> Lignes;
  return Lignes;
}

// Whether a message line holds Texte.
inline bool MessageContient(const std::string& Texte) {
  for (const std::string& L : LignesMessages())
    if (L.find(Texte) != std::string::npos) return true;
  return false;
}

class TFenetresEssai : public BaseUtilisateursEssai {
 protected:
  void SetUp() override {
    BaseUtilisateursEssai::SetUp();
    LignesMessages().clear();
    FTraceAvant = DefinirTraceDialogues([](std::string_view Ligne) { LignesMessages().emplace_back(Ligne); });
    FHorlogeAvant = EchecsMotDePasse().DefinirHorloge([this] { return Maintenant; });
    EchecsMotDePasse().Vider();
    FDernierAvant = DernierCodeLogin;
  }
  void TearDown() override {
    Pilote.reset();
    DefinirTraceDialogues(FTraceAvant);
    EchecsMotDePasse().DefinirHorloge(FHorlogeAvant);
    EchecsMotDePasse().Vider();
    DernierCodeLogin = FDernierAvant;
    BaseUtilisateursEssai::TearDown();
  }

  // Runs Action on the active modal form T at each of its showings (its modal result still none);
  // Action answers False once it has nothing more to do, and the form is then cancelled.
  template <class T>
  void Piloter(std::function<bool(T&)> Action) {
    Pilote = plateforme::BoucleCourante()->CreerMinuterie([Action] {
      auto* Fiche = dynamic_cast<T*>(QApplication::activeModalWidget());
      if (!Fiche || !Fiche->isVisible() || Fiche->ModalResult() != mrNone) return;
      // Focus moves only in the active window, which the first window of the run is not yet.
      QApplication::setActiveWindow(Fiche);
      if (!Action(*Fiche)) Fiche->DefinirModalResult(mrCancel);
    });
    Pilote->Demarrer(1, true);
  }

  std::chrono::steady_clock::time_point Maintenant{std::chrono::hours(1)};
  std::unique_ptr<plateforme::IMinuterie> Pilote;

 private:
  TypeTraceDialogues FTraceAvant = nullptr;
  TEchecsMotDePasse::TypeHorloge FHorlogeAvant;
  std::string FDernierAvant;
};
