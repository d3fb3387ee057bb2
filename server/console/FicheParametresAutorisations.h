// The shape of the weekly grid, asked before a base is created or converted: the working days, the
// hours per day and the time step.
//
// The window edits a working-day set of its own, made from the base parameters' and freed with it;
// confirming closes the open base (asking about unsaved changes), then gives the base parameters the
// days and the grid its dimensions. A grid the system cannot hold (no working day) is told and
// refused before anything changes.
#pragma once

#include <memory>

#include "ui/Fiche.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TJoursOuvres;
class TTyxStringList;

class TFicheParametresAutorisations : public TFiche {
 public:
  explicit TFicheParametresAutorisations(QWidget* Proprietaire = nullptr);
  ~TFicheParametresAutorisations() override;

  QLabel* LabelChoixJoursOuvres;
  QLabel* LabelJoursOuvres;
  // One row, a column of 47 pixels per weekday; a day not worked on a grey ground.
  TTyxStringList* ListeJoursOuvres;
  QLabel* LabelChoixPlageHoraire;
  QLabel* LabelNBHeuresParJour;
  // "2 heures" to "24 heures": item = hours − 2.
  QComboBox* ComboHeures;
  QLabel* LabelChoixPasHoraire;
  QRadioButton* RadioPas10;
  QRadioButton* RadioPas15;
  QRadioButton* RadioPas30;
  QRadioButton* RadioPas60;
  QLabel* LabelPasHoraire;
  QPushButton* ButtonAnnuler;
  QPushButton* ButtonValider;

  // The window's own working days.
  const TJoursOuvres& JoursOuvres() const { return *FJoursOuvres; }
  // Set once the grid was confirmed and given.
  bool Confirme() const { return FConfirme; }
  // Day (1 to 7) in or out of the window's working days, the list redrawn.
  void BasculerJour(int Jour);
  // The steps per hour of the checked button.
  int PasCoche() const;
  // The confirmation: see the paragraph above. The window closes only once the grid is given.
  void Valider();

 protected:
  void FormCreate() override;
  bool eventFilter(QObject* Objet, QEvent* Evenement) override;

 private:
  std::unique_ptr<TJoursOuvres> FJoursOuvres;
  bool FConfirme = false;
};

// Shows the window modal; True when the grid was confirmed. The window is queued for release.
bool ParametrerGrilleHoraire();
