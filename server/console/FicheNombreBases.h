// How many recent bases the reopen menus offer: a modal window with a choice of 1 to 20. Valider
// writes the number to the settings and has the menus rebuilt; it is enabled only for a number
// other than the current one, Annuler taking the focus otherwise. Main thread only.
#pragma once

#include <functional>

#include "ui/Fiche.h"

class QComboBox;
class QLabel;
class QPushButton;
class TTyxPanel;

class TFicheNombreBases : public TFiche {
 public:
  TFicheNombreBases();

  TTyxPanel* Panel;
  QLabel* LabelNombreBases;
  QLabel* LabelAfficherMenuRouvrir;
  QComboBox* ComboNombreBases;  // "1" to "20"
  QPushButton* BtnValider;
  QPushButton* BtnAnnuler;

  // What Valider calls once the number is written: the menus rebuilt (by default the console's
  // `RafraichirMenusBasesRecentes`).
  std::function<void()> SurValider;

  // The number chosen (1 to 20).
  int32_t Selection() const;
  void MettreAJourBoutons();
  void ComboNombreBasesChange();
  void BtnValiderClick();

 protected:
  void FormCreate() override;
  void FormShow() override;
};

// Shows the window modal, made for the occasion and freed after; SurValider as above (empty: the
// console's).
void ParametrerNombreBasesRecentes(std::function<void()> SurValider = {});
