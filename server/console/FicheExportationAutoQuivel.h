// The settings of the automatic export for Quivel, edited in a modal window: the folder, the daily
// hour or the period in hours. The window works on a record of its own; the main window hands that
// record to the base parameters whatever the button pressed (after Cancel it is the loaded one).
// A folder is taken only as an existing absolute path (the daemon's working folder is not the user's).
// Main thread only.
#pragma once

#include "model/tables/ParametresBase.h"
#include "ui/Fiche.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TTyxPanel;

class TFicheExportationAutoQuivel : public TFiche {
 public:
  TFicheExportationAutoQuivel();
  ~TFicheExportationAutoQuivel() override;

  QCheckBox* CheckBoxActiver;
  QLabel* LabelCheminPrincipal;
  QLineEdit* EditChemin1Etab;  // read-only
  QPushButton* ParcourirOne;
  QLabel* LabelModification;
  QRadioButton* RadioFermeture;  // hidden: mode 0
  QRadioButton* RadioSave;       // hidden: mode 1
  QRadioButton* RadioHeureFixe;
  TTyxPanel* PanelHeureExport;  // "hh:nn"
  QRadioButton* RadioIntervalleHeures;
  QComboBox* CBFrequence;  // item i: i + 2 hours
  QLabel* LabelCommentaire;
  QPushButton* BtnFermer;
  QPushButton* BtnValider;

  const TParametresExportAutoQuivel& Parametres() const { return FParametres; }
  bool ParametresCharges() const { return FCharges; }
  // The record copied in and shown; with the export off and neither visible mode chosen, the daily
  // hour is selected.
  void ChargerParametres(const TParametresExportAutoQuivel& Parametres);
  // The controls enabled after the check box and the selected mode.
  void ActualiserActivation();

  // ---- handlers
  void PanelHeureExportClick();
  void ParcourirOneClick();
  // Takes the controls into the record and closes with OK; a missing folder with the export ticked
  // is told and keeps the window open; unticked, only `Actif` is cleared.
  void BtnValiderClick();

 protected:
  void FormCreate() override;
  bool eventFilter(QObject* Objet, QEvent* Evenement) override;

 private:
  QButtonGroup* FModes;
  TParametresExportAutoQuivel FParametres;
  bool FCharges = false;
};

// The main window's command: the window loaded with the base's settings and shown modally, its
// record then stored (`SetParametresExportAutoQuivel`, which re-arms the export when it changed)
// and the header written, whatever the button. Nothing without base parameters.
void ParametrerExportAutoQuivel();
